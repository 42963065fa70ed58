#!/usr/bin/env bash
# The preset browser in a real window: the bundle's editor opened through its
# VST3 view by thrennox-window on a virtual display (Xvfb), driven with real
# mouse and keyboard events (xdotool), in a temporary home. It checks that
#   - a name typed right after "Save preset..." goes into the panel's name
#     field: the preset file of that name appears (three times);
#   - choosing the entry already shown applies it again, picked in the open
#     list with the keyboard (a user preset) and with the mouse (a factory
#     preset): the sound saved afterwards is the preset's, not the edited one.
# Sounds are compared through thrennox-render --list-parameters.
#
#   tests/window/PresetBrowserWindowTest.sh THRENNOX_WINDOW THRENNOX_RENDER
#
# Needs xvfb (xvfb-run), xauth and xdotool.
set -euo pipefail

if [ -z "${THRENNOX_VIRTUAL_DISPLAY:-}" ]; then
    exec env THRENNOX_VIRTUAL_DISPLAY=1 xvfb-run -a -s "-screen 0 1400x1000x24" bash "$0" "$@"
fi

window_tool="$1"
render_tool="$2"

home="$(mktemp -d)"
folder="$home/.config/Application Support/Ostrawen/Thrennox/Presets/User"
window_pid=""

finish() {
    if [ -n "$window_pid" ]; then
        kill "$window_pid" 2>/dev/null || true
        wait "$window_pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap finish EXIT

fail() {
    echo "FAILED: $*" >&2
    echo "--- user folder:" >&2
    ls -1 "$folder" >&2 2>/dev/null || echo "(none)" >&2
    echo "--- thrennox-window:" >&2
    cat "$home/window.log" >&2 || true
    exit 1
}

# The editor at 1200 wide is drawn at the scale of its 1200 x 750 design
# canvas, so the layout's canvas positions are window positions.
HOME="$home" "$window_tool" --seconds 600 --width 1200 >"$home/window.log" 2>&1 &
window_pid=$!

window="$(timeout 30 xdotool search --sync --onlyvisible --name '^Thrennox$' | head -n 1)" \
    || fail "no Thrennox window appeared"
for _ in $(seq 100); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -eq 1200 ] && break
    sleep 0.1
done
[ "$WIDTH" -eq 1200 ] || fail "the window is $WIDTH wide, not 1200"
left=$X
top=$Y
sleep 1

click_at() {   # canvas x, y
    xdotool mousemove "$((left + $1))" "$((top + $2))"
    sleep 0.2
    xdotool click 1
}

# The open list: its window and place.
list=""
list_top=0
list_left=0
open_list() {
    click_at 541 49
    list="$(timeout 10 xdotool search --sync --onlyvisible --name '^menu$' | head -n 1)" \
        || fail "the preset list did not open"
    eval "$(xdotool getwindowgeometry --shell "$list")"
    list_top=$Y
    list_left=$X
    sleep 0.5
}

wait_list_closed() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name '^menu$' >/dev/null 2>&1 || { sleep 0.5; return 0; }
        sleep 0.1
    done
    fail "the preset list did not close"
}

# Rows of the list: a 2-unit border, 48-unit section headings, 32-unit
# entries and a 13-unit separator. The middle of a row, from the list's top:
entry_row() { echo $((2 + 48 + 32 * $1 + 16)); }   # 0 "Default", 1... the factory presets
user_count=0
user_row() { echo $((2 + 48 + 32 * 11 + 48 + 32 * $1 + 16)); }
command_row() {   # 0 "Save preset..."
    local users=$(( user_count > 0 ? user_count : 1 ))
    echo $((2 + 48 + 32 * 11 + 48 + 32 * users + 13 + 32 * $1 + 16))
}

pick_row() {
    xdotool mousemove "$((list_left + 60))" "$((list_top + $1))"
    sleep 0.3
    xdotool click 1
    wait_list_closed
}

# Attack's dial dragged upwards: the sound moves away from any preset.
drag_attack() {
    local x=$((left + 339)) y=$((top + 450))
    xdotool mousemove "$x" "$y"
    sleep 0.2
    xdotool mousedown 1
    for step in 1 2 3 4 5 6; do
        sleep 0.05
        xdotool mousemove "$x" "$((y - 10 * step))"
    done
    sleep 0.1
    xdotool mouseup 1
    sleep 0.5
}

# "Save preset...", then the name typed straight away (no click into the
# field) and Return; the file of that name must appear.
save_as() {
    open_list
    pick_row "$(command_row 0)"
    sleep 1.5
    xdotool type --delay 40 "$1"
    sleep 0.3
    xdotool key Return
    for _ in $(seq 50); do
        [ -f "$folder/$1.thrennox" ] && { user_count=$((user_count + 1)); sleep 0.5; return 0; }
        sleep 0.1
    done
    fail "typed \"$1\" into the save panel, but no preset of that name was saved"
}

sound_of_file() { "$render_tool" --state "$folder/$1.thrennox" --list-parameters; }
sound_of_factory() { "$render_tool" --preset "$1" --list-parameters; }

started=$(date +%s)

# "Pan Pulse" from the list by mouse (entry 7), then Attack turned and the
# edited sound saved: the control that the turn changes the sound.
open_list
pick_row "$(entry_row 7)"
drag_attack
save_as "Turned Attack"
[ "$(sound_of_file "Turned Attack")" != "$(sound_of_factory "Pan Pulse")" ] \
    || fail "turning Attack did not change the sound"

# The user preset just saved is the one shown. Attack turned again, then the
# same entry chosen again in the list with the keyboard (the list opens with
# the shown entry highlighted; Return picks it).
drag_attack
open_list
xdotool key Return
wait_list_closed
save_as "Keyboard Pick"
[ "$(sound_of_file "Keyboard Pick")" == "$(sound_of_file "Turned Attack")" ] \
    || fail "choosing the user preset shown again with the keyboard did not load it again"

# "Pan Pulse" again, Attack turned, and "Pan Pulse" picked again with the mouse.
open_list
pick_row "$(entry_row 7)"
drag_attack
open_list
pick_row "$(entry_row 7)"
save_as "Mouse Pick"
[ "$(sound_of_file "Mouse Pick")" == "$(sound_of_factory "Pan Pulse")" ] \
    || fail "choosing the factory preset shown again with the mouse did not load it again"

saved="$(ls -1 "$folder")"
[ "$saved" == "$(printf '%s\n' "Keyboard Pick.thrennox" "Mouse Pick.thrennox" "Turned Attack.thrennox")" ] \
    || fail "the user folder holds other files than the three typed names"

echo "preset browser in a real window: typed names saved, entries chosen again by keyboard and mouse reloaded ($(( $(date +%s) - started )) s)"
