// A scratch directory for tests, removed with everything in it when the test ends, and a tmpfs
// mounted on a directory for as long as a test needs it (root only).
#ifndef FONTSETUP_TESTS_TEMP_DIR_H
#define FONTSETUP_TESTS_TEMP_DIR_H

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

class TempDir {
public:
    TempDir() : TempDir(default_base()) {}
    // In base instead of TMPDIR or /tmp.
    explicit TempDir(const std::string &base)
    {
        std::string pattern = base + "/fontsetup-test-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr)
            throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    // The host path of relative ("" for the directory itself).
    std::string file(const std::string &relative) const { return relative.empty() ? path_ : path_ + "/" + relative; }

    // Creates relative with contents, and any missing parent directories; returns its host path.
    std::string write_file(const std::string &relative, const std::string &contents = "") const
    {
        std::string target = file(relative);
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        std::ofstream stream(target, std::ios::binary | std::ios::trunc);
        stream << contents;
        if (!stream.flush())
            throw std::runtime_error("cannot write " + target);
        return target;
    }
    std::string make_directory(const std::string &relative) const
    {
        std::filesystem::create_directories(file(relative));
        return file(relative);
    }
    // A symbolic link at relative that points at target, taken as it is written.
    std::string make_symlink(const std::string &relative, const std::string &target) const
    {
        std::filesystem::create_symlink(target, file(relative));
        return file(relative);
    }
    std::string read_file(const std::string &relative) const
    {
        std::ifstream stream(file(relative), std::ios::binary);
        std::stringstream contents;
        contents << stream.rdbuf();
        return contents.str();
    }
    bool exists(const std::string &relative) const
    {
        struct stat status;
        return lstat(file(relative).c_str(), &status) == 0;
    }
    // The names in the directory relative, dot names included, sorted; "." and ".." left out.
    std::vector<std::string> list(const std::string &relative = "") const
    {
        std::vector<std::string> names;
        if (DIR *directory = opendir(file(relative).c_str())) {
            while (dirent *entry = readdir(directory))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.push_back(entry->d_name);
            closedir(directory);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static std::string default_base()
    {
        const char *base = std::getenv("TMPDIR");
        return base != nullptr && *base != '\0' ? base : "/tmp";
    }
    std::string path_;
};

// A tmpfs on directory with mount options such as "size=64k" or "ro", unmounted at the end.
// mounted() is false, and error() says why, where the kernel refuses (not root, no namespace).
class TmpfsMount {
public:
    TmpfsMount(const std::string &directory, const std::string &options) : directory_(directory)
    {
        if (mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            error_ = "mount -t tmpfs -o " + options + ": " + std::strerror(errno);
    }
    ~TmpfsMount()
    {
        if (mounted_)
            umount2(directory_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mounted() const { return mounted_; }
    const std::string &error() const { return error_; }
    // Makes the mounted file system read-only from now on.
    bool make_read_only()
    {
        return mounted_ && mount("tmpfs", directory_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string directory_;
    bool mounted_ = false;
    std::string error_;
};

#endif
