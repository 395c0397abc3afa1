#!/usr/bin/env bash
# Measures fontsetup against public tools, with nothing but bash, coreutils and util-linux:
#  1. install speed: 72 font files of 256 KB and the four companions installed headless by the
#     real binary, against one cp process doing the same work, each side followed by its files
#     reaching the disk (fontsetup flushes them itself; cp is followed by sync -f), in three
#     cases: a fresh install (KFONT made), an install into a KFONT that holds 2000 other files,
#     and a re-install there. Each round times both sides of each case in random order; the
#     median of the rounds' ratios is reported;
#     and the system calls per copied file (strace -f -c), when strace is there: the calls of an
#     install of 72 fonts less those of one with none, over 72;
#  2. terminal output: the bytes sent for the title screen before the first key of a default run
#     under a pseudo-terminal (script), against the 24x80 cells of the title screen's text; and
#     the whole default run's bytes against the fewest that draw the same screens
#     (bench/terminal_bytes.py).
# Usage: bench/run.sh [path/to/fontsetup] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
# Started from a terminal, fontsetup would draw on it; the install is timed headless, as in CI.
if [ -z "${FONTSETUP_BENCH_DETACHED:-}" ] && (: </dev/tty) 2>/dev/null; then
    FONTSETUP_BENCH_DETACHED=1 exec setsid -w bash "$0" "$@"
fi

program="$(realpath "${1:-build/fontsetup}")"
rounds="${2:-9}"
FONT_COUNT=72
FONT_KB=256
OTHER_FILES=2000
TITLE_CELLS=$((24 * 80))

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ value[NR] = $1 } END { print (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'; }

make_disk() {
    local disk="$1" count="$2"
    mkdir -p "$disk"
    cp examples/disk/fnx.exe examples/disk/presets.pjl examples/disk/manual.exe examples/disk/manual.txt "$disk"
    for index in $(seq -w 1 "$count"); do
        head -c $((FONT_KB * 1024)) /dev/urandom > "$disk/font$index.sfs"
    done
}

# A KFONT holding 2000 files of the user's, and the same after an install.
make_targets() {
    mkdir -p "$work/crowded/KFONT"
    for index in $(seq -w 1 "$OTHER_FILES"); do
        printf 'a file of the user %s\n' "$index" > "$work/crowded/KFONT/user$index.txt"
    done
    cp -a "$work/crowded" "$work/installed"
    cp --preserve=timestamps "$work"/disk/* "$work/installed/KFONT"
}

# The clock is read in place (EPOCHREALTIME, microseconds), so no helper process falls inside a
# timed interval on either side.

# fontsetup installs into drive C: $1 with the keys in file $2; it flushes its copies itself.
time_install() {
    local drive="$1" keys="$2" start end
    start=${EPOCHREALTIME/./}
    "$program" --source "$work/disk" --drive C="$drive" <"$keys" >/dev/null 2>&1 || true
    end=${EPOCHREALTIME/./}
    echo $((end - start))
}

# cp does the same work into KFONT of $1: made by cp -r when it is not there.
time_cp() {
    local drive="$1" start end
    start=${EPOCHREALTIME/./}
    if [ -d "$drive/KFONT" ]; then
        cp --preserve=timestamps "$work"/disk/* "$drive/KFONT"
    else
        cp -r --preserve=timestamps "$work/disk" "$drive/KFONT"
    fi
    sync -f "$drive/KFONT"
    end=${EPOCHREALTIME/./}
    echo $((end - start))
}

# A fresh drive C: for case $1, as both sides get it: empty, crowded or installed.
prepare_drive() {
    local case_name="$1" drive="$2"
    case "$case_name" in
    fresh) mkdir "$drive" ;;
    crowded) cp -a "$work/crowded" "$drive" ;;
    reinstall) cp -a "$work/installed" "$drive" ;;
    esac
}

check_install() {
    local drive="$1" expected="$2"
    [ "$(ls "$drive/KFONT" | wc -l)" -eq "$expected" ] || { echo "$drive: not every file was installed" >&2; exit 1; }
    cmp -s "$work/disk/font01.sfs" "$drive/KFONT/font01.sfs" || { echo "$drive: a copy differs" >&2; exit 1; }
}

# One paired round of a case: both sides on drives prepared alike, the order drawn at random,
# and the disk quiet (sync) before each side so neither flushes the other's leftovers.
round_ratio() {
    local case_name="$1" keys="$2" expected="$3" round="$4" installed copied
    local ours="$work/ours-$case_name-$round" theirs="$work/cp-$case_name-$round"
    prepare_drive "$case_name" "$ours"
    prepare_drive "$case_name" "$theirs"
    if [ $((RANDOM % 2)) -eq 0 ]; then
        sync; installed=$(time_install "$ours" "$keys")
        sync; copied=$(time_cp "$theirs")
    else
        sync; copied=$(time_cp "$theirs")
        sync; installed=$(time_install "$ours" "$keys")
    fi
    check_install "$ours" "$expected"
    check_install "$theirs" "$expected"
    rm -rf "$ours" "$theirs"
    printf '%s round %d: fontsetup %.1f ms, cp %.1f ms, ratio %.3f\n' "$case_name" "$round" \
        "$(awk -v n="$installed" 'BEGIN { print n / 1e3 }')" "$(awk -v n="$copied" 'BEGIN { print n / 1e3 }')" \
        "$(awk -v a="$installed" -v b="$copied" 'BEGIN { print a / b }')" >&2
    awk -v a="$installed" -v b="$copied" 'BEGIN { printf "%.3f\n", a / b }'
}

make_disk "$work/disk" "$FONT_COUNT"
make_targets
files=$((FONT_COUNT + 4))
declare -A goals=([fresh]=0.95 [crowded]=1.1 [reinstall]=1.1)
declare -A keys=([fresh]='\r\r' [crowded]='\r\rI' [reinstall]='\r\rI')
declare -A expected=([fresh]=$files [crowded]=$((files + OTHER_FILES)) [reinstall]=$((files + OTHER_FILES)))
declare -A ratios
for case_name in fresh crowded reinstall; do
    printf "${keys[$case_name]}" >"$work/keys-$case_name"
done
for round in $(seq 1 "$rounds"); do
    for case_name in $(printf '%s\n' fresh crowded reinstall | shuf); do
        ratios[$case_name]+="$(round_ratio "$case_name" "$work/keys-$case_name" "${expected[$case_name]}" "$round") "
    done
done
for case_name in fresh crowded reinstall; do
    echo "install, $case_name: median ratio fontsetup/cp with the flush over $rounds rounds:" \
        "$(printf '%s\n' ${ratios[$case_name]} | median) (goal: at most ${goals[$case_name]})"
done

# The calls counted by strace -c; its last line is the total.
system_calls() { awk '$NF == "total" { print $4 }' "$1"; }
# The calls of fontsetup with keys $2 on drive C: $1.
traced_install() {
    local drive="$1" keys="$2" source="$3"
    printf "$keys" | strace -f -c -o "$work/traced.strace" "$program" --source "$source" \
        --drive C="$drive" >/dev/null 2>&1 || true
    system_calls "$work/traced.strace"
}
if command -v strace >/dev/null; then
    make_disk "$work/companions" 0
    for case_name in fresh reinstall; do
        prepare_drive "$case_name" "$work/traced-all"
        prepare_drive "$case_name" "$work/traced-none"
        all=$(traced_install "$work/traced-all" "${keys[$case_name]}" "$work/disk")
        none=$(traced_install "$work/traced-none" "${keys[$case_name]}" "$work/companions")
        echo "install, $case_name: system calls $all for $files files, $none for the 4 companions alone:" \
            "$(awk -v a="$all" -v b="$none" -v n="$FONT_COUNT" 'BEGIN { printf "%.1f", (a - b) / n }') a font file"
        rm -rf "$work/traced-all" "$work/traced-none"
    done
    # cp into KFONT of drive $1 from $2.
    traced_cp() {
        mkdir -p "$1/KFONT"
        strace -f -c -o "$work/cp.strace" cp --preserve=timestamps "$2"/* "$1/KFONT"
        system_calls "$work/cp.strace"
    }
    for case_name in fresh reinstall; do
        prepare_drive "$case_name" "$work/cp-all"
        prepare_drive "$case_name" "$work/cp-none"
        cp_all=$(traced_cp "$work/cp-all" "$work/disk")
        cp_none=$(traced_cp "$work/cp-none" "$work/companions")
        echo "cp, $case_name: system calls $cp_all for $files files, $cp_none for 4:" \
            "$(awk -v a="$cp_all" -v b="$cp_none" -v n="$FONT_COUNT" 'BEGIN { printf "%.1f", (a - b) / n }') a font file"
        rm -rf "$work/cp-all" "$work/cp-none"
    done
else
    echo "install: strace not found, system calls not counted"
fi

# The pty that script makes has no size of its own: give it 80x25 before the program starts.
# Keys come a second late, so everything before them is the title screen with the drive prompt.
terminal_run() {
    local keys="$1" log="$2" target="$work/terminal$RANDOM"
    mkdir "$target"
    (sleep 1; printf "$keys"; sleep 1) | TERM=xterm-256color LC_ALL=C.UTF-8 timeout 60 script -q -e \
        --log-out "$log" --log-timing "$log.timing" \
        -c "stty rows 25 cols 80; exec '$program' --source examples/disk --drive C='$target'" >/dev/null || true
}
terminal_run '\r\r' "$work/default-run"
# The timing log gives each chunk of the program's output as its delay and size (the log itself
# adds script's own header and footer lines); the title screen is what came before the pause.
title_bytes=$(awk '$1 < 0.5 { sum += $2; next } { exit } END { print sum + 0 }' "$work/default-run.timing")
echo "terminal: title screen with the drive prompt $title_bytes bytes for $TITLE_CELLS cells:" \
    "$(awk -v a="$title_bytes" -v b="$TITLE_CELLS" 'BEGIN { printf "%.2f", a / b }') per cell (goal: at most 1.5)"
# The whole default run against the fewest bytes that draw the same screens, write by write.
python3 bench/terminal_bytes.py "$program"
