#!/usr/bin/env bash
# Runs the built program on a private Xvfb display with a private HOME (a Desktop holding a few
# sample files and a "Samples" folder), waits for its main window by caption and then:
#   screenshot FILE   selects the Samples folder in the tree, expands it, adds two of its files
#                     to the project, clicks the folder again so that the tree has the focus,
#                     writes a PNG of the window to FILE and closes the program with Escape;
#   escape            checks that the window's class is the one its desktop entry names (so the
#                     desktop matches the window to the entry) and presses Escape at once;
#   use               uses the program as a person would, with the mouse and keys: selects the
#                     Samples folder, selects two files on the right, adds them to the project,
#                     sees them on the left, removes them again, chooses Custom, picks the Home
#                     folder in the selection dialog with OK, sees the tree rooted there and its
#                     path in the edit, and closes with Escape; its home has FIFOs where Qt and
#                     fontconfig read data files;
#   reader            with a window manager and a screen reader's view over AT-SPI (a session
#                     bus and the accessibility bus): reads both lists as tables (a known row's
#                     cells, the column titles, the sort direction) and the tree with its
#                     expanded and collapsed items, follows the focus and selection through Home
#                     and type-ahead in a list, and sees the focus back on "Custom" after the
#                     selection dialog is cancelled;
#   scale             with a window manager, at QT_SCALE_FACTOR=2 on a 1600x1200 screen, where
#                     the main window is larger than the screen: its title bar starts on the
#                     screen, and the frames are those the templates ask for (no minimise or
#                     maximise button, the selection dialog fixed in size);
#   drag              selects the Samples folder, selects two files on the right and drags them
#                     onto the left list with the mouse (press, move, release), sees two rows on
#                     the left and two on the right, drags both back and sees all four on the
#                     right again, and closes with Escape.
# The program speaks English, whatever the caller's locale, unless QUILLMERE_LANGUAGE names
# another language (LANGUAGE) and QUILLMERE_CAPTION the main window's caption in it.
# Every mode checks that the program then exits with 0. Exits non-zero when a window does not
# appear, a step does not show what it should, or the program does not end or ends badly.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:?usage: run-on-virtual-display.sh screenshot FILE | escape | use | reader | scale | drag}
# The modes that need a desktop around the program: a window manager, and for the screen
# reader a session bus of their own.
with_desktop=
[[ "$mode" == reader || "$mode" == scale ]] && with_desktop=1

if [[ -z "${QUILLMERE_ON_VIRTUAL_DISPLAY:-}" ]]; then
    export QUILLMERE_ON_VIRTUAL_DISPLAY=1
    screen=1280x900x24
    [[ "$mode" == scale ]] && screen=1600x1200x24
    session=()
    [[ -n "$with_desktop" ]] && session=(dbus-run-session --)
    exec xvfb-run --auto-servernum --server-args="-screen 0 $screen -nolisten tcp" \
        "${session[@]}" "$0" "$@"
fi

program=${QUILLMERE_PROGRAM:-$PWD/build/app/quillmere}
export LANGUAGE=${QUILLMERE_LANGUAGE:-en}
caption=${QUILLMERE_CAPTION:-Quillmere Controls Demo}
work=$(mktemp -d)
program_pid=
desktop_pids=()
cleanup() {
    [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
    for pid in "${desktop_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME/Desktop/Samples/Drafts" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" \
    "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
echo "a note" >"$HOME/Desktop/notes.txt"
for name in budget.ods letter.txt photo.png report.pdf; do
    echo "sample $name" >"$HOME/Desktop/Samples/$name"
done
if [[ "$mode" == use ]]; then
    # A hostile home: FIFOs where Qt and fontconfig read the MIME cache and the font settings.
    mkdir -p "$XDG_DATA_HOME/mime" "$XDG_CONFIG_HOME/fontconfig"
    mkfifo "$XDG_DATA_HOME/mime/mime.cache" "$XDG_CONFIG_HOME/fontconfig/fonts.conf"
fi

if [[ -n "$with_desktop" ]]; then
    # The accessibility bus first, so that the program finds it as it starts.
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
    desktop_pids+=($!)
    openbox >"$work/openbox.log" 2>&1 &
    desktop_pids+=($!)
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    [[ "$mode" == scale ]] && export QT_SCALE_FACTOR=2
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi

"$program" >"$work/program.log" 2>&1 &
program_pid=$!

fail() {
    echo "$1" >&2
    cat "$work/program.log" >&2
    exit 1
}

find_window() { # caption
    local found=
    for _ in $(seq 200); do
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        [[ -n "$found" ]] && break
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "$found"
}

window=$(find_window "$caption")
[[ -n "$window" ]] || fail "The window \"$caption\" did not appear"
sleep 0.5
# Most modes run without a window manager: focus the window directly, then type and click as a
# person would, through the X server's test extension.
xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true

# The layout is the dialog template's, in dialog units that scale with the window's size. Tree
# and list rows are a line of the dialog font and a small icon high.
eval "$(xdotool getwindowgeometry --shell "$window")"
width=$WIDTH
height=$HEIGHT
x_of() { echo $(($1 * width / 511)); }
y_of() { echo $(($1 * height / 358)); }
row_height=18
header_height=18
tree_top=$(y_of 6)
list_top=$(y_of 182)

click() { # window x y [modifier]
    if [[ -n "${4:-}" ]]; then
        xdotool keydown "$4" mousemove --window "$1" "$2" "$3" click 1 keyup "$4"
    else
        xdotool mousemove --window "$1" "$2" "$3" click 1
    fi
    sleep 0.4
}
tree_row_y() { echo $((tree_top + 2 + row_height * $1 + row_height / 2)); }
list_row_y() { echo $((list_top + 1 + header_height + row_height * $1 + row_height / 2)); }

shot="$work/shot.png"
# How much of a region (dialog units) is ink: 0 for a blank list or edit.
ink() { # left top width height
    import -window "$window" "$shot"
    if [[ -n "${QUILLMERE_STEP_SHOTS:-}" ]]; then # keeps every step's view, to see a failure
        mkdir -p "$QUILLMERE_STEP_SHOTS"
        cp "$shot" "$QUILLMERE_STEP_SHOTS/step-$(date +%s%N).png"
    fi
    convert "$shot" -crop "$(x_of "$3")x$(y_of "$4")+$(x_of "$1")+$(y_of "$2")" +repage \
        -colorspace Gray -format "%[fx:1-mean]" info:
}
shows_something() { awk -v ink="$1" 'BEGIN { exit !(ink > 0.01) }'; }
left_list() { ink 6 196 240 110; }
right_list() { ink 259 196 240 110; }
tree_view() { ink 6 7 240 150; }
root_edit() { ink 267 42 228 12; }

# The Samples folder is the Desktop's first folder of its own, after Home, Computer and Trash.
more_ink() { awk -v more="$1" -v less="$2" 'BEGIN { exit !(more > less + 0.005) }'; }
select_samples() {
    local desktop_files
    desktop_files=$(right_list)
    click "$window" "$(x_of 60)" "$(tree_row_y 4)"
    more_ink "$(right_list)" "$desktop_files" ||
        fail "Selecting Samples did not show its four files on the right"
}
add_two_files() {
    local before
    click "$window" "$(x_of 300)" "$(list_row_y 0)"
    click "$window" "$(x_of 300)" "$(list_row_y 2)" ctrl
    before=$(right_list)
    click "$window" "$(x_of 382)" "$(y_of 323)"
    shows_something "$(left_list)" || fail "Add To Project Files showed nothing on the left"
    more_ink "$before" "$(right_list)" || fail "Add To Project Files left the files on the right"
}

# The rows a list shows: its row bands with ink, counted from the top until the first blank one.
rows_in() { # left edge of the list (dialog units)
    local count=0 band_top band_ink
    import -window "$window" "$shot"
    while ((count < 6)); do
        band_top=$((list_top + 1 + header_height + row_height * count))
        band_ink=$(convert "$shot" -crop "$(x_of 200)x$((row_height - 4))+$(x_of "$1")+$((band_top + 2))" \
            +repage -colorspace Gray -format "%[fx:1-mean]" info:)
        shows_something "$band_ink" || break
        count=$((count + 1))
    done
    echo "$count"
}
# Waits until the lists show the given numbers of rows, or fails with what they show.
expect_rows() { # left right what
    local left right
    for _ in $(seq 50); do
        left=$(rows_in 8)
        right=$(rows_in 261)
        [[ "$left" == "$1" && "$right" == "$2" ]] && return 0
        sleep 0.1
    done
    fail "$3: the lists show $left and $right rows, not $1 and $2"
}
# Presses on a point, moves in steps to another and releases there, as a hand drags.
drag() { # from_x from_y to_x to_y
    local step
    xdotool mousemove --window "$window" "$1" "$2" mousedown 1
    sleep 0.2
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove --window "$window" $(($1 + ($3 - $1) * step / 10)) \
            $(($2 + ($4 - $2) * step / 10))
        sleep 0.05
    done
    sleep 0.2
    xdotool mouseup 1
}
# What a screen reader reads (tests/e2e/read-accessibility.py), and one line of it expected.
read_accessibility() { /usr/bin/python3 tests/e2e/read-accessibility.py "$@"; }
expect_line() { # text line what
    grep -qxF -- "$2" <<<"$1" || fail "$3: no line \"$2\" in
$1"
}
# Keys go to the window with the focus. Under load the window manager may give a new window the
# focus late, or (openbox's focus-stealing guard, when the X server's timestamps lag) not at all:
# wait for it, then ask the window manager for it as a person's click would.
wait_focused() { # window
    for attempt in $(seq 40); do
        [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]] && return 0
        ((attempt == 20)) && xdotool windowactivate "$1" >/dev/null 2>&1
        sleep 0.1
    done
    fail "The window $1 did not get the focus"
}
wait_gone() { # caption
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "The window \"$1\" did not close"
}
# Where a window's frame (its title bar's start) lies on the root window.
frame_corner() { # window
    local x y left top
    x=$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *//p')
    y=$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left Y: *//p')
    read -r left _ top _ < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/^.* = //p' | tr -d ,)
    echo "$((x - ${left:-0})) $((y - ${top:-0}))"
}
on_screen() { # window what
    local corner_x corner_y screen_width screen_height
    read -r corner_x corner_y < <(frame_corner "$1")
    read -r screen_width screen_height < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) .*/\1 \2/p')
    ((corner_x >= 0 && corner_y >= 0 && corner_x < screen_width && corner_y < screen_height)) ||
        fail "$2: its frame starts at ($corner_x, $corner_y), off the ${screen_width}x$screen_height screen"
}
# Whether the window's Motif hints offer minimising or maximising, as a function (field 2) or a
# title bar button (field 3).
offers_minimise_or_maximise() { # window
    local flags functions buttons
    read -r flags functions buttons _ < <(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/^.* = //p' |
        tr -d ,)
    [[ -n "$buttons" ]] || fail "The window has no Motif hints"
    (((flags & 1) && (functions & 0x18) || (flags & 2) && (buttons & 0x60)))
}

case "$mode" in
screenshot)
    file=${2:?screenshot needs a file}
    select_samples
    xdotool key Right
    sleep 0.4
    add_two_files
    # Back in the tree, so that its selection shows.
    click "$window" "$(x_of 60)" "$(tree_row_y 4)"
    mkdir -p "$(dirname "$file")"
    import -window "$window" "$file"
    ;;
escape)
    entry_class=$(sed -n 's/^StartupWMClass=//p' desktop/quillmere.desktop)
    window_class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p')
    if [[ -z "$entry_class" || "$window_class" != "$entry_class" ]]; then
        echo "The window's class \"$window_class\" is not the desktop entry's \"$entry_class\"" >&2
        exit 1
    fi
    ;;
use)
    shows_something "$(left_list)" && fail "The left list is not empty at start"
    select_samples
    add_two_files
    # The moved files come in selected on the left; Remove sends them back.
    click "$window" "$(x_of 129)" "$(y_of 323)"
    shows_something "$(left_list)" && fail "Remove From Project Files left files on the left"
    shows_something "$(root_edit)" && fail "The root path edit is not empty before Custom"
    tree_before=$(tree_view)
    click "$window" "$(x_of 332)" "$(y_of 27)"
    selection=$(find_window "Select Root Folder")
    [[ -n "$selection" ]] || fail "Custom did not open the selection dialog"
    sleep 0.5
    # Its tree opens on the file system's root; Home is the Desktop's first child, row 1.
    eval "$(xdotool getwindowgeometry --shell "$selection")"
    click "$selection" $((60 * WIDTH / 255)) $((5 * HEIGHT / 234 + 2 + row_height + row_height / 2))
    click "$selection" $((173 * WIDTH / 255)) $((222 * HEIGHT / 234))
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^Select Root Folder\$" >/dev/null 2>&1 || break
        sleep 0.1
    done
    xdotool search --onlyvisible --name "^Select Root Folder\$" >/dev/null 2>&1 &&
        fail "OK did not close the selection dialog"
    sleep 0.4
    shows_something "$(root_edit)" || fail "The chosen folder's path is not in the edit"
    [[ "$(tree_view)" != "$tree_before" ]] || fail "The tree did not change to the chosen root"
    xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
    ;;
reader)
    tree=$(read_accessibility tree Folders)
    expect_line "$tree" "role tree" "The folder tree is no tree to a screen reader"
    expect_line "$tree" "item Desktop: expanded" "The tree's expanded root does not say so"
    expect_line "$tree" "item Samples: collapsed" "A collapsed folder does not say so"
    select_samples
    table=$(read_accessibility table "Other Files")
    expect_line "$table" "size 4 4" "The right list is not a table of four rows and columns"
    column=0
    for title in Name Size Type Modified; do
        expect_line "$table" "header $column table column header: $title" "A column header"
        column=$((column + 1))
    done
    expect_line "$table" "sort 0 sorted ascending" "The Name column does not tell its sort"
    grep -qE '^row 3 report\.pdf \| 1 KB \| PDF document \| [^ ].*[0-9]$' <<<"$table" ||
        fail "The row of report.pdf does not read as its four cells:
$table"
    expect_line "$(read_accessibility table "Project Files")" "size 0 4" "The left list"
    # Three rows selected and the first one focused: Home leaves it the only one selected.
    click "$window" "$(x_of 300)" "$(list_row_y 0)"
    click "$window" "$(x_of 300)" "$(list_row_y 2)" shift
    xdotool key ctrl+Home
    sleep 0.4
    table=$(read_accessibility table "Other Files")
    expect_line "$table" "selected 0 1 2" "Shift and a click selected other rows"
    expect_line "$table" "focused 0 0" "Ctrl+Home did not move the focus to the first row"
    xdotool key Home
    sleep 0.4
    table=$(read_accessibility table "Other Files")
    expect_line "$table" "selected 0" "Home did not leave the first row the only one selected"
    expect_line "$table" "focused 0 0" "Home moved the focus"
    # Typed quickly, letters extend the name sought; after a pause a letter starts anew.
    xdotool type --delay 60 le
    sleep 0.4
    table=$(read_accessibility table "Other Files")
    expect_line "$table" "selected 1" "Typing \"le\" did not select letter.txt"
    expect_line "$table" "focused 1 0" "Typing \"le\" did not focus letter.txt"
    sleep 1
    xdotool type r
    sleep 0.4
    table=$(read_accessibility table "Other Files")
    expect_line "$table" "selected 3" "Typing \"r\" did not select report.pdf"
    expect_line "$table" "focused 3 0" "Typing \"r\" did not focus report.pdf"
    # The focus comes back to "Custom" when the selection dialog is cancelled.
    click "$window" "$(x_of 332)" "$(y_of 27)"
    selection=$(find_window "Select Root Folder")
    [[ -n "$selection" ]] || fail "Custom did not open the selection dialog"
    wait_focused "$selection"
    xdotool key Escape
    wait_gone "Select Root Folder"
    sleep 0.5
    expect_line "$(read_accessibility focus)" "focus radio button: Custom" \
        "The focus did not come back to Custom after Cancel"
    ;;
scale)
    on_screen "$window" "The main window at scale 2"
    offers_minimise_or_maximise "$window" && fail "The main window offers minimise or maximise"
    click "$window" "$(x_of 332)" "$(y_of 27)"
    selection=$(find_window "Select Root Folder")
    [[ -n "$selection" ]] || fail "Custom did not open the selection dialog"
    sleep 0.5
    on_screen "$selection" "The selection dialog at scale 2"
    hints=$(xprop -id "$selection" WM_NORMAL_HINTS)
    minimum=$(sed -n 's/^.*minimum size: //p' <<<"$hints")
    maximum=$(sed -n 's/^.*maximum size: //p' <<<"$hints")
    [[ -n "$minimum" && "$minimum" == "$maximum" ]] ||
        fail "The selection dialog is not fixed in size:
$hints"
    wait_focused "$selection"
    xdotool key Escape
    wait_gone "Select Root Folder"
    xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
    ;;
drag)
    select_samples
    expect_rows 0 4 "After selecting Samples"
    click "$window" "$(x_of 300)" "$(list_row_y 0)"
    click "$window" "$(x_of 300)" "$(list_row_y 2)" ctrl
    # Pressing on a selected row keeps the selection for the drag.
    drag "$(x_of 300)" "$(list_row_y 2)" "$(x_of 100)" "$(list_row_y 1)"
    expect_rows 2 2 "After dragging two files onto the left list"
    # The moved rows come in selected; both go back.
    drag "$(x_of 60)" "$(list_row_y 0)" "$(x_of 380)" "$(list_row_y 3)"
    expect_rows 0 4 "After dragging them back"
    ;;
*)
    fail "Unknown mode $mode"
    ;;
esac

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
