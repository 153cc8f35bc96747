#!/usr/bin/env bash
# Runs the built program on a private Xvfb display, waits for its main window by caption and then:
#   screenshot FILE   writes a PNG of the window to FILE and closes the program with Escape;
#   escape            presses Escape in the window and checks that the program exits with 0.
# Exits non-zero when the window does not appear, the program does not end or ends badly.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:?usage: run-on-virtual-display.sh screenshot FILE | escape}
program=${QUILLMERE_PROGRAM:-$PWD/build/app/quillmere}
caption="Quillmere Controls Demo"

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the descriptor.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 100); do
    read -r -t 0.1 display <&"$display_fd" && break || true
done
[[ -n "$display" ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

"$program" >"$work/program.log" 2>&1 &
program_pid=$!

window=
for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ -z "$window" ]]; then
    echo "The window \"$caption\" did not appear" >&2
    cat "$work/program.log" >&2
    exit 1
fi
sleep 0.5

if [[ "$mode" == screenshot ]]; then
    file=${2:?screenshot needs a file}
    mkdir -p "$(dirname "$file")"
    import -window "$window" "$file"
fi

xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" || true
xdotool key --window "$window" Escape

for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
    echo "The program did not end after Escape" >&2
    exit 1
fi
status=0
wait "$program_pid" || status=$?
program_pid=
if [[ "$status" -ne 0 ]]; then
    echo "The program exited with status $status" >&2
    cat "$work/program.log" >&2
    exit 1
fi
echo "The program closed on Escape and exited with 0."
