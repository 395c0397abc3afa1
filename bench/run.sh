#!/usr/bin/env bash
# Measures fontsetup against public tools, with nothing but bash, coreutils and util-linux:
#  1. install speed: 72 font files of 256 KB (and the four companions) installed headless by the
#     real binary, against cp of the same files into a fresh directory; each round times both,
#     back to back, and the median of the rounds' ratios is reported;
#     and the system calls each makes for one such install (strace -f -c), when strace is there;
#  2. terminal output: the bytes the terminal receives for a whole default run under a
#     pseudo-terminal (script), and those sent for the title screen before the first key, against
#     the 24x80 cells of the title screen's text.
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
TITLE_CELLS=$((24 * 80))

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ value[NR] = $1 } END { print (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'; }

make_disk() {
    local disk="$1"
    mkdir -p "$disk"
    cp examples/disk/fnx.exe examples/disk/presets.pjl examples/disk/manual.exe examples/disk/manual.txt "$disk"
    for index in $(seq -w 1 "$FONT_COUNT"); do
        head -c $((FONT_KB * 1024)) /dev/urandom > "$disk/font$index.sfs"
    done
}

time_install() {
    local target="$1" start end
    mkdir "$target"
    start=$EPOCHREALTIME
    printf '\r\r' | "$program" --source "$work/disk" --drive C="$target" >/dev/null 2>&1 || true
    end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
}

time_cp() {
    local target="$1" start end
    start=$EPOCHREALTIME
    mkdir "$target"
    cp "$work"/disk/* "$target"
    end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
}

make_disk "$work/disk"
ratios=()
for round in $(seq 1 "$rounds"); do
    installed=$(time_install "$work/install$round")
    copied=$(time_cp "$work/cp$round")
    [ "$(ls "$work/install$round/KFONT" | wc -l)" -eq $((FONT_COUNT + 4)) ] || { echo "round $round: not every file was installed" >&2; exit 1; }
    cmp -s "$work/disk/font01.sfs" "$work/install$round/KFONT/font01.sfs" || { echo "round $round: a copy differs" >&2; exit 1; }
    ratios+=("$(awk -v a="$installed" -v b="$copied" 'BEGIN { printf "%.3f", a / b }')")
    printf 'round %d: fontsetup %.1f ms, cp %.1f ms, ratio %s\n' "$round" \
        "$(awk -v n="$installed" 'BEGIN { print n / 1e3 }')" "$(awk -v n="$copied" 'BEGIN { print n / 1e3 }')" "${ratios[-1]}"
    rm -rf "$work/install$round" "$work/cp$round"
done
install_ratio=$(printf '%s\n' "${ratios[@]}" | median)
echo "install: median ratio fontsetup/cp over $rounds rounds: $install_ratio (goal: at most 1.1)"

# The calls counted by strace -c for one install and one cp of the same files; its last line is the total.
system_calls() { awk '$NF == "total" { print $4 }' "$1"; }
if command -v strace >/dev/null; then
    mkdir "$work/traced-install" "$work/traced-cp"
    printf '\r\r' | strace -f -c -o "$work/install.strace" "$program" --source "$work/disk" \
        --drive C="$work/traced-install" >/dev/null 2>&1 || true
    strace -f -c -o "$work/cp.strace" cp "$work"/disk/* "$work/traced-cp"
    files=$((FONT_COUNT + 4))
    install_calls=$(system_calls "$work/install.strace")
    cp_calls=$(system_calls "$work/cp.strace")
    echo "install: system calls for $files files: fontsetup $install_calls" \
        "($(awk -v a="$install_calls" -v n="$files" 'BEGIN { printf "%.1f", a / n }') a file)," \
        "cp $cp_calls ($(awk -v a="$cp_calls" -v n="$files" 'BEGIN { printf "%.1f", a / n }') a file)"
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
total_bytes=$(awk '{ sum += $2 } END { print sum + 0 }' "$work/default-run.timing")
title_bytes=$(awk '$1 < 0.5 { sum += $2; next } { exit } END { print sum + 0 }' "$work/default-run.timing")
echo "terminal: whole default run $total_bytes bytes"
echo "terminal: title screen with the drive prompt $title_bytes bytes for $TITLE_CELLS cells:" \
    "$(awk -v a="$title_bytes" -v b="$TITLE_CELLS" 'BEGIN { printf "%.2f", a / b }') per cell (goal: at most 1.5)"
# The whole default run against the fewest bytes that draw the same screens, write by write.
python3 bench/terminal_bytes.py "$program"
