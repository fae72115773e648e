#!/usr/bin/env bash
# The real program in a real window: under Xvfb with a notification-area host
# (trayer), keys and clicks as a person gives them (xdotool), and the outcome
# checked on disk. Leaves a screenshot of the main window in the build folder.
#   tests/realwindow/check.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d -t gryndle-realwindow-XXXXXX)
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
fail() { echo "real-window check FAILED: $*" >&2; exit 1; }

# Waits up to ten seconds for a condition given as a command.
wait_for() {
    for _ in $(seq 1 50); do
        if "$@"; then return 0; fi
        sleep 0.2
    done
    return 1
}

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
wait_for test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
start_tray() {
    trayer --edge top --align right --widthtype pixel --width 64 --height 32 >>"$work/trayer.out" 2>&1 &
    pids+=($!)
    wait_for xdotool search --class trayer >/dev/null
}
# A tray host started right after the server sometimes misses it: one more try.
start_tray || start_tray || fail "no notification area: $(cat "$work/trayer.out")"

"$here/scripts/demo-quarantine" "$work/demo"
quarantine="$work/demo/quarantine"
first=$(ls "$quarantine" | grep -i '\.msg$' | LC_ALL=C sort -r | head -1)
envelope="${first%.*}.RCP"
log="$build/gryndle.LOG"
lines_before=$( [ -f "$log" ] && wc -l <"$log" || echo 0)

start_program() {
    XDG_CONFIG_HOME="$work/demo/config" XDG_DATA_HOME="$work/data" "$build/gryndle" >>"$work/gryndle.out" 2>&1 &
    program=$!
    pids+=($program)
}
running() { kill -0 "$program" 2>/dev/null; }
ended() { ! running; }
start_program
window_shown() { xdotool search --onlyvisible --name '^Gryndle v0\.83$' >/dev/null 2>&1; }
wait_for window_shown || fail "the main window did not appear"
window=$(xdotool search --onlyvisible --name '^Gryndle v0\.83$' | head -1)
# The caption as the window system shows it: the window's own text, nothing appended.
caption=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME([^)]*) = "\(.*\)"$/\1/p')
[ "$caption" = "Gryndle v0.83" ] || fail "the caption reads '$caption'"
sleep 1
import -window "$window" "$build/realwindow-main.png"

# Delete on the first listed message: its pair goes and one activity line is written.
xdotool windowfocus --sync "$window"
xdotool key Delete
pair_gone() { [ ! -e "$quarantine/$first" ] && [ ! -e "$quarantine/$envelope" ]; }
wait_for pair_gone || fail "Delete did not erase $first and $envelope"
wait_for test "$(wc -l <"$log")" -eq $((lines_before + 1)) || fail "the activity log did not grow by one line"
tail -1 "$log" | grep -Eq '^\[[0-9]{2}/[A-Za-z]{3}/[0-9]{4}:[0-9]{2}:[0-9]{2}:[0-9]{2}\] SPAM: X-ANTIRELAY: ' ||
    fail "unexpected activity line: $(tail -1 "$log")"

# A message whose envelope went is shown after a refresh (F5) and archived
# alone, with its activity line where it has an X-ANTIRELAY line.
lone=$(ls "$quarantine" | grep -i '\.msg$' | LC_ALL=C sort -r | head -1)
logged=$(grep -c '^X-ANTIRELAY:' "$quarantine/$lone" || true)
rm "$quarantine/${lone%.*}.RCP"
xdotool key F5
sleep 0.5
xdotool key alt+a
lone_archived() { [ -e "$work/demo/archive/$lone" ] && [ ! -e "$quarantine/$lone" ]; }
wait_for lone_archived || fail "Archive did not take $lone, shown without its envelope"
wait_for test "$(wc -l <"$log")" -eq $((lines_before + 1 + logged)) ||
    fail "archiving $lone alone did not write its activity line"

# Esc hides the window behind the icon in the notification area. The refresh
# that follows cannot display the next message (its envelope cannot be read):
# the error box shows while the window is hidden, and closing it ends nothing.
second=$(ls "$quarantine" | grep -i '\.msg$' | LC_ALL=C sort -r | head -1)
mv "$quarantine/${second%.*}.RCP" "$work/envelope.away"
mkdir "$quarantine/${second%.*}.RCP"
xdotool key Escape
window_hidden() { ! window_shown; }
wait_for window_hidden || fail "Esc did not hide the window"
box_shown() { xdotool search --onlyvisible --name '^Gryndle$' >/dev/null; }
wait_for box_shown || fail "no error box for the message that cannot be displayed"
box=$(xdotool search --onlyvisible --name '^Gryndle$' | head -1)
xdotool windowfocus --sync "$box" key Return
box_gone() { ! box_shown; }
wait_for box_gone || fail "the error box did not close"
rmdir "$quarantine/${second%.*}.RCP"
mv "$work/envelope.away" "$quarantine/${second%.*}.RCP"
sleep 1
running || fail "closing an error box while the window was hidden ended the program"
window_hidden || fail "closing the error box showed the window"
icon_socket() {
    local panel
    for panel in $(xdotool search --class trayer 2>/dev/null); do
        xwininfo -id "$panel" -children 2>/dev/null | awk '$1 ~ /^0x/ && $0 ~ /[0-9]+x[0-9]+\+/ {
            split($(NF-1), size, /[x+]/); split($NF, at, "+");
            if (size[1] > 1) { print at[2] + int(size[1] / 2), at[3] + int(size[2] / 2); exit } }'
    done | head -1
}
# Evaluated on every try, unlike an argument given to wait_for.
icon_present() { test -n "$(icon_socket)"; }
wait_for icon_present || fail "no icon in the notification area"
read -r x y <<<"$(icon_socket)"

# A double click on the icon brings the window back.
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
wait_for window_shown || fail "a double click on the icon did not bring the window back"

# Hidden again, then closed from the icon's menu: the program ends without
# showing its window, and keeps the minimised state for the next start.
xdotool key Escape
wait_for window_hidden || fail "Esc did not hide the window a second time"
wait_for icon_present || fail "no icon in the notification area the second time"
read -r x y <<<"$(icon_socket)"
xdotool mousemove "$x" "$y" click 3
# The icon is one window of the program; the menu pops up as a second one.
menu_shown() { [ "$(xdotool search --onlyvisible --class gryndle 2>/dev/null | wc -l)" -ge 2 ]; }
wait_for menu_shown || fail "no menu on a right click on the icon"
sleep 0.3
(while running; do window_shown && touch "$work/shown-at-close"; sleep 0.02; done) &
watcher=$!
xdotool key c
wait_for ended || fail "Close in the icon's menu did not end the program"
wait "$watcher" 2>/dev/null || true
[ ! -e "$work/shown-at-close" ] || fail "closing from the icon's menu showed the window"
settings="$work/demo/config/Corvath/Gryndle.reg"
grep -q '^"Window State"=dword:00000001' "$settings" || fail "the minimised state was not kept"

# Started again, it waits behind its icon (without popping up for the waiting
# messages) until the icon is double-clicked.
sed -i 's/^"PopOnSpam"=dword:00000001/"PopOnSpam"=dword:00000000/' "$settings"
start_program
wait_for icon_present || fail "a start minimised put no icon in the notification area"
sleep 1
running || fail "the program did not start minimised"
window_hidden || fail "a start minimised showed the window"
read -r x y <<<"$(icon_socket)"
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
wait_for window_shown || fail "a double click on the icon did not bring a window started minimised back"
window=$(xdotool search --onlyvisible --name '^Gryndle v0\.83$' | head -1)

xdotool windowfocus --sync "$window" key alt+c
wait_for ended || fail "the Close button did not end the program"

# The same desktop with a framing window manager, as users have one.
openbox --sm-disable >>"$work/openbox.out" 2>&1 &
pids+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for wm_running || fail "openbox did not start: $(cat "$work/openbox.out")"
# Sets one value of the window's placement in the settings file.
set_placement() { sed -i "s/^\"$1\"=dword:.*/\"$1\"=dword:$2/" "$settings"; }
set_setting() { sed -i "s/^\"$1\"=dword:.*/\"$1\"=dword:$2/" "$settings"; }
placement() { sed -n '/\\WindowState\]/,/^$/p' "$settings"; }
main_window() { xdotool search --onlyvisible --name '^Gryndle v0\.83$' | head -1; }
messages_left() { ls "$quarantine" | grep -ic '\.msg$'; }
# The outer bounds of a client window: those of its outermost frame below the root.
outer_geometry() {
    local id=$1 parent root
    root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
    while parent=$(xwininfo -tree -id "$id" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
        [ -n "$parent" ] && [ "$parent" != "$root" ]; do
        id=$parent
    done
    xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}'
}
close_window() {
    xdotool windowfocus --sync "$1" key alt+c
    wait_for ended || fail "the Close button did not end the program"
}
set_setting PopOnSpam 00000000
set_placement "Window State" 00000000

# Holding Delete for two seconds deletes one message, with the X server
# sending its repeats as release and press pairs (a second is about this
# server's delay before it repeats).
start_program
wait_for window_shown || fail "the main window did not appear under openbox"
window=$(main_window)
sleep 1
before=$(messages_left)
xdotool windowfocus --sync "$window"
xdotool keydown Delete
sleep 2
xdotool keyup Delete
sleep 1
[ "$(messages_left)" -eq $((before - 1)) ] ||
    fail "holding Delete for two seconds deleted $((before - $(messages_left))) messages, not one"
close_window "$window"

# A first start puts the window at the design's outer size, 638 x 480, frame
# included; each start and close that changes nothing stores what it read.
sed -i '/\\WindowState\]/,/^$/d' "$settings"
start_program
wait_for window_shown || fail "the main window did not appear on a first start under openbox"
window=$(main_window)
sleep 1
read -r _ _ width height <<<"$(outer_geometry "$window")"
[ "$width x $height" = "638 x 480" ] || fail "the first start's outer size is $width x $height, not 638 x 480"
close_window "$window"
grep -q '^"Width"=dword:0000027e' "$settings" && grep -q '^"Height"=dword:000001e0' "$settings" ||
    fail "the first start did not store 638 x 480: $(placement)"
stored=$(placement)
for cycle in $(seq 1 10); do
    start_program
    wait_for window_shown || fail "the main window did not appear on start $cycle under openbox"
    window=$(main_window)
    sleep 1
    close_window "$window"
    [ "$(placement)" = "$stored" ] || fail "start $cycle moved the window: '$stored' became '$(placement)'"
done

# Stored maximised, the window comes up maximised; un-maximised it takes the
# stored normal bounds, and the close keeps them.
set_placement Width 00000258
set_placement Height 000001e0
set_placement Top 00000064
set_placement Left 000000c8
set_placement "Window State" 00000002
start_program
wait_for window_shown || fail "the main window did not appear maximised"
window=$(main_window)
maximised() { xprop -id "$window" _NET_WM_STATE | grep -q '_NET_WM_STATE_MAXIMIZED_VERT'; }
wait_for maximised || fail "a window stored maximised did not come up maximised"
sleep 1
read -r x y _ _ <<<"$(outer_geometry "$window")"
xdotool mousemove $((x + 300)) $((y + 8)) click --repeat 2 --delay 80 1
unmaximised() { ! maximised; }
wait_for unmaximised || fail "a double click on the title bar did not un-maximise the window"
# The frame comes back some moments after the state, later on a busy machine.
stored_bounds() { [ "$(outer_geometry "$window")" = "200 100 600 480" ]; }
wait_for stored_bounds ||
    fail "un-maximised, the window is at $(outer_geometry "$window"), not 600 x 480 at (200, 100)"
close_window "$window"
grep -q '^"Width"=dword:00000258' "$settings" && grep -q '^"Height"=dword:000001e0' "$settings" &&
    grep -q '^"Top"=dword:00000064' "$settings" && grep -q '^"Left"=dword:000000c8' "$settings" ||
    fail "the close after un-maximising stored $(placement)"

# Started behind its icon with messages waiting, every start signals: the icon
# blinks, and with PopOnSpam the window comes back and stays. The pointer rests
# where the icon appears.
tray_picture() { import -window root -crop "32x32+$((x - 16))+$((y - 16))" rgb:- 2>/dev/null | md5sum; }
blinking() {
    local first
    first=$(tray_picture)
    for _ in $(seq 1 12); do
        sleep 0.25
        [ "$(tray_picture)" != "$first" ] && return 0
    done
    return 1
}
read -r x y <<<"$(icon_socket)"
for start in $(seq 1 20); do
    set_placement "Window State" 00000001
    set_setting PopOnSpam $([ $((start % 2)) -eq 0 ] && echo 00000001 || echo 00000000)
    xdotool mousemove 1000 16
    start_program
    if [ $((start % 2)) -eq 0 ]; then
        wait_for window_shown || fail "start $start behind the icon did not come back for the waiting messages"
        sleep 1.5
        window_shown || fail "start $start came back for the waiting messages and went behind the icon again"
        close_window "$(main_window)"
    else
        wait_for icon_present || fail "start $start behind the icon put no icon in the notification area"
        read -r x y <<<"$(icon_socket)"
        blinking || fail "start $start behind the icon gave no blink for the waiting messages"
        window_hidden || fail "start $start without PopOnSpam showed the window"
        xdotool mousemove "$x" "$y" click 3
        wait_for menu_shown || fail "no menu on a right click on the icon at start $start"
        sleep 0.3
        xdotool key c
        wait_for ended || fail "Close in the icon's menu did not end the program at start $start"
    fi
done

# View > Details shows the list as columns and is kept; there every waiting
# message is selected and deleted at once, after one question.
set_placement "Window State" 00000000
set_placement Width 0000027e
set_placement Height 000001e0
set_setting PopOnSpam 00000000
start_program
wait_for window_shown || fail "the main window did not appear for the details view"
window=$(main_window)
sleep 1
xdotool windowfocus --sync "$window" key alt+w d
details_kept() { grep -q '^"DetailsView"=dword:00000001' "$settings"; }
wait_for details_kept || fail "View > Details was not kept in the settings"
sleep 1
import -window "$window" "$build/realwindow-details.png"
waiting() { ls "$quarantine" | grep -ci '\.msg$' || true; }
[ "$(waiting)" -gt 1 ] || fail "too few messages left to select several"
question_shown() { xdotool search --onlyvisible --name '^Warning$' >/dev/null 2>&1; }
# At the window's first size, Find a sender, Down to the first hit, Ctrl+A
# and Delete: exactly the messages found go, the others stay.
[ "$(outer_geometry "$window" | cut -d' ' -f3,4)" = "638 480" ] || fail "the details view is not at 638 x 480"
hits=$(grep -li 'cheap-watches' "$quarantine"/*.[mM][sS][gG] | wc -l)
[ "$hits" -ge 2 ] || fail "too few messages from the sender to find"
before=$(waiting)
xdotool key ctrl+f
sleep 0.5
xdotool type --delay 30 cheap-watches
sleep 0.5
import -window "$window" "$build/realwindow-details-found.png"
xdotool key Down ctrl+a Delete
wait_for question_shown || fail "no question before deleting the messages found"
xdotool key Return
found_deleted() { [ "$(waiting)" -eq $((before - hits)) ]; }
wait_for found_deleted || fail "deleting the $hits found left $(waiting) of $before waiting"
! grep -qli 'cheap-watches' "$quarantine"/*.[mM][sS][gG] || fail "a message found was left"
# The Find box emptied, every message is found again; Down, Ctrl+A, Delete.
xdotool key ctrl+f ctrl+a BackSpace
sleep 0.5
xdotool key Down ctrl+a Delete
wait_for question_shown || fail "no question before deleting several messages"
xdotool key Return
none_waiting() { [ "$(waiting)" -eq 0 ]; }
wait_for none_waiting || fail "deleting every selected message left $(waiting) waiting"
running || fail "the program ended while deleting several messages"
close_window "$window"

echo "real-window check passed (screenshot: $build/realwindow-main.png)"
