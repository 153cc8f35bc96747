#!/usr/bin/env bash
# Runs the built program on a private Xvfb display, waits for its main window by caption and then:
#   screenshot FILE   writes a PNG of the window to FILE and closes the program with Escape;
#   escape            checks that the window's class is the one its desktop entry names (so the
#                     desktop matches the window to the entry), presses Escape in the window and
#                     checks that the program exits with 0.
#                     The program runs with a private HOME, so no file of this machine shows.
# Exits non-zero when the window does not appear, or the program does not end or ends badly.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:?usage: run-on-virtual-display.sh screenshot FILE | escape}

if [[ -z "${QUILLMERE_ON_VIRTUAL_DISPLAY:-}" ]]; then
    export QUILLMERE_ON_VIRTUAL_DISPLAY=1
    exec xvfb-run --auto-servernum --server-args="-screen 0 1280x900x24 -nolisten tcp" \
        "$0" "$@"
fi

program=${QUILLMERE_PROGRAM:-$PWD/build/app/quillmere}
caption="Quillmere Controls Demo"
work=$(mktemp -d)
program_pid=
cleanup() {
    [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
if [[ "$mode" == escape ]]; then
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
        XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$HOME/Desktop" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    echo "a note" >"$HOME/Desktop/notes.txt"
fi

"$program" >"$work/program.log" 2>&1 &
program_pid=$!

window=
for _ in $(seq 200); do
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

if [[ "$mode" == escape ]]; then
    entry_class=$(sed -n 's/^StartupWMClass=//p' desktop/quillmere.desktop)
    window_class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p')
    if [[ -z "$entry_class" || "$window_class" != "$entry_class" ]]; then
        echo "The window's class \"$window_class\" is not the desktop entry's \"$entry_class\"" >&2
        exit 1
    fi
fi

if [[ "$mode" == screenshot ]]; then
    file=${2:?screenshot needs a file}
    mkdir -p "$(dirname "$file")"
    import -window "$window" "$file"
fi

# No window manager runs on the virtual display: focus the window directly, then type as a person
# would, through the X server's test extension.
xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
xdotool key Escape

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
