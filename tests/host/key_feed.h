// Keys for an in-process run: written to a pipe that the host keyboard then reads, as it reads
// standard input. After the last key every read gives Esc.
#ifndef FONTSETUP_TESTS_KEY_FEED_H
#define FONTSETUP_TESTS_KEY_FEED_H

#include <unistd.h>

#include <string>

#include "platform/host/keyboard/keyboard.h"

class KeyFeed {
public:
    explicit KeyFeed(const std::string &keys)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        // Test key strings are far below a pipe's capacity, so one write cannot block.
        if (write(ends[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
            return;
        close(ends[1]);
        read_end_ = ends[0];
        use_keyboard_input(read_end_);
    }
    ~KeyFeed()
    {
        if (read_end_ >= 0)
            close(read_end_);
    }
    KeyFeed(const KeyFeed &) = delete;
    KeyFeed &operator=(const KeyFeed &) = delete;

private:
    int read_end_ = -1;
};

inline std::string extended_key(char scan_code) { return std::string(1, '\0') + scan_code; }

const std::string LEFT = extended_key('K');
const std::string RIGHT = extended_key('M');
const std::string INSERT = extended_key('R');
const std::string DELETE = extended_key('S');

inline std::string repeated(const std::string &key, int times)
{
    std::string keys;
    for (int index = 0; index < times; ++index)
        keys += key;
    return keys;
}

#endif
