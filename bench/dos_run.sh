#!/usr/bin/env bash
# Measures SETUP.COM in DOSBox against a batch file that does the same copies: the distribution
# floppy (a 1.44 MB FAT12 image) holds SETUP.COM, 72 font files of 16 KB and the four companions;
# SETUP.COM installs them onto a fresh FAT16 hard-disk image with Enter, Enter, and INSTALL.BAT
# runs the same 76 command lines, each through COMMAND.COM /c, after the same MKDIR. Each DOSBox
# run installs five times, into C:\K1 to C:\K5; each round also times DOSBox with the same images
# and nothing installed, and takes that off both. The median of the rounds' ratios is reported.
# The emulated PC runs at a fixed speed (DOSBOX_CYCLES, default "fixed 200000", about a fast 486):
# with "max", DOSBox raises the speed only while a program runs a while, which weighs on a short
# program's time more than on the shell's own commands.
# Usage: bench/dos_run.sh [build directory] [rounds]. Needs dosbox, mtools and dosfstools.
set -euo pipefail
cd "$(dirname "$0")/.."

build="$(realpath "${1:-build}")"
rounds="${2:-9}"
FONT_COUNT=72
FONT_KB=16
COMPANIONS=(fnx.exe presets.pjl manual.exe manual.txt)
CYLINDERS=20   # 20 x 16 heads x 63 sectors: about 10 MB
INSTALLS_PER_RUN=5
cycles="${DOSBOX_CYCLES:-fixed 200000}"
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1

work="$(mktemp -d)"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

median() { sort -g | awk '{ value[NR] = $1 } END { print (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'; }

make_floppy() {
    local image="$work/a.img"
    mformat -C -f 1440 -v FONTS -i "$image" ::
    mcopy -i "$image" "$build/dos/SETUP.COM" ::SETUP.COM
    : > "$work/INSTALL.BAT"
    printf 'mkdir C:\\%%1\r\n' >> "$work/INSTALL.BAT"
    for index in $(seq -w 1 "$FONT_COUNT"); do
        head -c $((FONT_KB * 1024)) /dev/urandom > "$work/font$index.sfs"
        mcopy -i "$image" "$work/font$index.sfs" "::FONT$index.SFS"
        printf 'Z:\\COMMAND.COM /c copy font%s.sfs C:\\%%1\\font%s.sfs >NUL\r\n' "$index" "$index" >> "$work/INSTALL.BAT"
    done
    for name in "${COMPANIONS[@]}"; do
        mcopy -i "$image" "examples/disk/$name" "::${name^^}"
        printf 'Z:\\COMMAND.COM /c copy %s C:\\%%1\\%s >NUL\r\n' "$name" "$name" >> "$work/INSTALL.BAT"
    done
    mcopy -i "$image" "$work/INSTALL.BAT" ::INSTALL.BAT
}

# A FAT16 disk with one partition from sector 63, as DOSBox's imgmount -t hdd takes it.
make_hard_disk() {
    local image="$1" total=$((CYLINDERS * 16 * 63))
    truncate -s $((total * 512)) "$image"
    printf '\x80\x01\x01\x00\x06\x0f\x3f\x13\x3f\x00\x00\x00%b' \
        "$(printf '%08x' $((total - 63)) | sed -E 's/(..)(..)(..)(..)/\\x\4\\x\3\\x\2\\x\1/')" |
        dd of="$image" bs=1 seek=$((0x1BE)) conv=notrunc status=none
    printf '\x55\xaa' | dd of="$image" bs=1 seek=510 conv=notrunc status=none
    mkfs.fat -F 16 --offset 63 -h 63 -S 512 -g 16/63 "$image" $(((total - 63) / 2)) >/dev/null
}

# Times one DOSBox run of the lines given, in microseconds of wall time.
time_dosbox() {
    local start end
    make_hard_disk "$work/c.img"
    cp "$work/a.img" "$work/run-a.img"
    {
        printf '[cpu]\ncore=normal\ncycles=%s\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n' "$cycles"
        printf '[autoexec]\n@echo off\n'
        printf 'imgmount a %s -t floppy\nimgmount c %s -t hdd -fs fat\nmount t %s\n' \
            "$work/run-a.img" "$work/c.img" "$work/tools"
        :
        # Enter at the drive prompt, then the directory name typed over KFONT.
        for install in $(seq 1 "$INSTALLS_PER_RUN"); do
            printf 'T:\\KEYS.COM ~E~D~D~D~D~DK%s~E\n' "$install"
            [ $# -eq 0 ] || printf '%s\n' "${@//DIRECTORY/K$install}"
        done
        printf 'exit\n'
    } > "$work/dosbox.conf"
    start=$EPOCHREALTIME
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work" timeout 60 dosbox -conf "$work/dosbox.conf" >/dev/null 2>&1
    end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
}

installed_count() { mdir -b -i "$work/c.img@@32256" ::/K$INSTALLS_PER_RUN 2>/dev/null | grep -c '^::/K' || true; }

mkdir "$work/tools"
cp "$build/dos/tools/KEYS.COM" "$work/tools/"
make_floppy
ratios=()
for round in $(seq 1 "$rounds"); do
    idle=$(time_dosbox)
    setup=$(time_dosbox 'A:' 'SETUP')
    [ "$(installed_count)" -eq $((FONT_COUNT + 4)) ] || { echo "round $round: SETUP.COM did not install every file" >&2; exit 1; }
    batch=$(time_dosbox 'A:' 'CALL INSTALL.BAT DIRECTORY')
    [ "$(installed_count)" -eq $((FONT_COUNT + 4)) ] || { echo "round $round: the batch did not copy every file" >&2; exit 1; }
    ratios+=("$(awk -v s="$setup" -v b="$batch" -v i="$idle" 'BEGIN { printf "%.3f", (s - i) / (b - i) }')")
    printf 'round %d: DOSBox alone %.0f ms, SETUP.COM %.0f ms, batch %.0f ms, ratio %s\n' "$round" \
        "$(awk -v n="$idle" 'BEGIN { print n / 1e3 }')" "$(awk -v n="$setup" 'BEGIN { print n / 1e3 }')" \
        "$(awk -v n="$batch" 'BEGIN { print n / 1e3 }')" "${ratios[-1]}"
done
echo "DOS install (cycles=$cycles): median ratio SETUP.COM/batch over $rounds rounds: $(printf '%s\n' "${ratios[@]}" | median) (goal: at most 1.1)"
