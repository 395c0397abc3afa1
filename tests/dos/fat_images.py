"""FAT disk images for DOSBox, made and read with mtools and dosfstools: a 1.44 MB FAT12 floppy,
and a FAT16 hard disk with one partition (type 06h) from sector 63, 16 heads of 63 sectors."""

import os
import shutil
import struct
import subprocess

SECTOR = 512
HEADS = 16
SECTORS_PER_TRACK = 63
PARTITION_START = 63
PARTITION_ENTRY = 0x1BE
FAT16_PARTITION_TYPE = 0x06

# mtools refuses images whose geometry it does not know unless told to trust them.
COMPANIONS = ["FNX.EXE", "PRESETS.PJL", "MANUAL.EXE", "MANUAL.TXT"]
# Put on the floppy in this order, which is not the names' order: the run copies in FAT order.
FLOPPY_FONT_ORDER = ["TMSRMN10.SFS", "SYMBOL.DSS", "COURIER.SFS", "LINEPRT.DSS", "HELV12B.SFS"]


def copying_order(names):
    """The order a run copies names in: the .SFS files, then the .DSS files, then the companions."""
    fonts = [name for name in names if name.endswith(".SFS")] + [name for name in names if name.endswith(".DSS")]
    return fonts + COMPANIONS


class FatLayout:
    """Where a FAT file system's parts lie, in sectors from its boot sector, as that sector says."""

    def __init__(self, boot):
        self.sector_size, self.sectors_per_cluster = struct.unpack_from("<H", boot, 11)[0], boot[13]
        self.reserved, self.fats = struct.unpack_from("<H", boot, 14)[0], boot[16]
        self.root_entries, self.fat_sectors = struct.unpack_from("<H", boot, 17)[0], struct.unpack_from("<H", boot, 22)[0]
        self.root_start = self.reserved + self.fats * self.fat_sectors
        self.data_start = self.root_start + self.root_entries * 32 // self.sector_size


def fat_layout(path, first_sector=0):
    """The layout of the FAT file system that starts at first_sector of the image at path."""
    with open(path, "rb") as image:
        image.seek(first_sector * SECTOR)
        return FatLayout(image.read(SECTOR))


MTOOLS_ENVIRONMENT = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="1")


def missing_tools():
    """The programs that are needed and not installed, with their Debian packages."""
    wanted = {"mformat": "mtools", "mcopy": "mtools", "mdir": "mtools", "mkfs.fat": "dosfstools"}
    return [f"{program} ({package})" for program, package in wanted.items()
            if shutil.which(program) is None and not os.path.exists("/usr/sbin/" + program)]


def _mtools(*words):
    return subprocess.run(list(words), env=MTOOLS_ENVIRONMENT, check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout.decode("ascii", "replace")


def _mkfs_fat():
    return shutil.which("mkfs.fat") or "/usr/sbin/mkfs.fat"


class DiskImage:
    """One image file; `drive` is how mtools names its file system (image@@offset for a disk)."""

    def __init__(self, path, drive, kind):
        self.path, self.drive, self.kind = path, drive, kind

    def mount_line(self, letter):
        if self.kind == "floppy":
            return f"imgmount {letter.lower()} {self.path} -t floppy"
        return f"imgmount {letter.lower()} {self.path} -t hdd -fs fat"

    def add_file(self, host_file, dos_path):
        """Copies host_file to dos_path (e.g. "KFONT/COURIER.SFS"), parents made as needed."""
        parts = dos_path.split("/")
        for depth in range(1, len(parts)):
            directory = "/".join(parts[:depth])
            if directory.upper() not in [name.upper() for name in self.names()]:
                _mtools("mmd", "-i", self.drive, "::" + directory)
        _mtools("mcopy", "-i", self.drive, str(host_file), "::" + dos_path)

    def make_directory(self, dos_path):
        _mtools("mmd", "-i", self.drive, "::" + dos_path)

    def add_bytes(self, contents, dos_path, scratch):
        file = scratch / "added.bin"
        file.write_bytes(contents)
        self.add_file(file, dos_path)
        file.unlink()

    def set_attributes(self, dos_path, *changes):
        """changes as mattrib takes them: "+h" hides dos_path, "+s" makes it a system file."""
        _mtools("mattrib", "-i", self.drive, *changes, "::" + dos_path)

    def attributes(self, dos_path):
        """The attribute letters mattrib shows for dos_path (A, R, S, H), as one string."""
        return _mtools("mattrib", "-i", self.drive, "::" + dos_path).split("::")[0].replace(" ", "")

    def names(self, directory=""):
        """The entries of directory in their FAT order, hidden and system ones too, paths as mdir -b
        gives them, without "::/"."""
        try:
            listing = _mtools("mdir", "-a", "-b", "-i", self.drive, "::/" + directory)
        except subprocess.CalledProcessError:
            return []
        return [line[3:].rstrip("/") for line in listing.splitlines() if line.startswith("::/")]

    def read(self, dos_path):
        return subprocess.run(["mtype", "-i", self.drive, "::" + dos_path], env=MTOOLS_ENVIRONMENT,
                              check=True, stdout=subprocess.PIPE).stdout

    def free_bytes(self):
        listing = _mtools("mdir", "-i", self.drive, "::/")
        for line in listing.splitlines():
            if "bytes free" in line:
                return int(line.split("bytes free")[0].replace(" ", ""))
        raise RuntimeError("mdir told no free space")

    def fill_until_free(self, free_bytes, scratch):
        """Adds FILLER.BIN so that about free_bytes are left (within one cluster)."""
        size = self.free_bytes() - free_bytes
        if size > 0:
            self.add_bytes(b"\xF6" * size, "FILLER.BIN", scratch)


    def cut_chain_after_first_cluster(self, root_name):
        """Marks the first cluster of root_name ("COURIER SFS", as the directory spells it) as the
        last of its file on this FAT12 image: DOS then reads one cluster of a file that claims
        more, as from a damaged disk."""
        layout = fat_layout(self.path)
        sector_size, reserved, fats, fat_sectors = layout.sector_size, layout.reserved, layout.fats, layout.fat_sectors
        with open(self.path, "r+b") as image:
            image.seek(layout.root_start * sector_size)
            root = image.read(layout.root_entries * 32)
            entries = [root[at:at + 32] for at in range(0, len(root), 32)]
            cluster = next(struct.unpack_from("<H", entry, 26)[0] for entry in entries
                           if entry[:11] == root_name.encode("ascii"))
            for fat in range(fats):
                at = (reserved + fat * fat_sectors) * sector_size + cluster * 3 // 2
                image.seek(at)
                pair = struct.unpack("<H", image.read(2))[0]
                pair = pair | 0xFFF0 if cluster % 2 else (pair & 0xF000) | 0x0FFF
                image.seek(at)
                image.write(struct.pack("<H", pair))


def writable_copy(image, path):
    """A copy of the floppy image at path, writable whatever the original's mode."""
    shutil.copyfile(image, path)
    os.chmod(path, 0o644)
    return DiskImage(str(path), str(path), "floppy")


def make_floppy(path, label="FONTS"):
    _mtools("mformat", "-C", "-f", "1440", "-v", label, "-i", str(path), "::")
    return DiskImage(str(path), str(path), "floppy")


def _chs(lba):
    cylinder = lba // (HEADS * SECTORS_PER_TRACK)
    head = (lba // SECTORS_PER_TRACK) % HEADS
    sector = lba % SECTORS_PER_TRACK + 1
    return bytes([head, ((cylinder >> 2) & 0xC0) | sector, cylinder & 0xFF])


def _partition_table(path, total, partition_type):
    entry = (bytes([0x80]) + _chs(PARTITION_START) + bytes([partition_type]) + _chs(total - 1) +
             struct.pack("<II", PARTITION_START, total - PARTITION_START))
    with open(path, "wb") as image:
        image.truncate(total * SECTOR)
        image.seek(PARTITION_ENTRY)
        image.write(entry)
        image.seek(SECTOR - 2)
        image.write(b"\x55\xAA")


def _format_fat16(path, total, *options):
    subprocess.run([_mkfs_fat(), "-F", "16", *options, "--offset", str(PARTITION_START), str(path),
                    str((total - PARTITION_START) * SECTOR // 1024)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return DiskImage(str(path), f"{path}@@{PARTITION_START * SECTOR}", "hdd")


def make_hard_disk(path, cylinders=20):
    """A FAT16 hard disk of cylinders x 16 x 63 sectors (20 make about 10 MB)."""
    total = cylinders * HEADS * SECTORS_PER_TRACK
    _partition_table(path, total, FAT16_PARTITION_TYPE)
    return _format_fat16(path, total, "-h", str(PARTITION_START), "-S", str(SECTOR),
                         "-g", f"{HEADS}/{SECTORS_PER_TRACK}")


# MS-DOS 4.00 trusts a hard disk's boot sector only with an OEM name such as this one, and
# otherwise writes as if the disk had 1 reserved sector and 2 FATs.
TRUSTED_OEM_NAME = b"MSDOS4.0"
SMALL_FAT16_PARTITION_TYPE = 0x04  # below 32 MB
LARGE_FAT16_PARTITION_TYPE = 0x06


def make_real_dos_hard_disk(path, cylinders=20, geometry=True):
    """A FAT16 hard disk that MS-DOS 4.00 and FreeDOS both take: 1 reserved sector, 2 FATs, FATs
    aligned, the OEM name MS-DOS trusts. geometry=False leaves the heads and sectors per track out
    of the boot sector: FreeDOS then fails every write to a disk of 32 MB or more."""
    total = cylinders * HEADS * SECTORS_PER_TRACK
    small = total * SECTOR < 32 << 20
    _partition_table(path, total, SMALL_FAT16_PARTITION_TYPE if small else LARGE_FAT16_PARTITION_TYPE)
    shape = ["-h", str(PARTITION_START), "-g", f"{HEADS}/{SECTORS_PER_TRACK}"] if geometry else []
    disk = _format_fat16(path, total, "-a", "-R", "1", "-f", "2", "-n", "TARGET", *shape)
    with open(path, "r+b") as image:
        image.seek(PARTITION_START * SECTOR + 3)
        image.write(TRUSTED_OEM_NAME)
    return disk
