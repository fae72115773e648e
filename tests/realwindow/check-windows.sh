#!/usr/bin/env bash
# The Windows program as a Windows user gets it: installed by its installer,
# silently, under wine on Xvfb with a notification-area host (trayer), used
# with keys and clicks as a person would, and uninstalled again. Checks the
# outcome on disk and in the wine registry; leaves screenshots in the build
# folder. The wine prefix is the build's own (Windows 10).
#   tests/realwindow/check-windows.sh BUILD_WINDOWS_DIR SETUP_EXE
set -euo pipefail
build=$(cd "$1" && pwd)
setup=$(realpath "$2")
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d -t gryndle-wine-XXXXXX)
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wineserver --kill 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "Windows real-window check FAILED: $*" >&2
    if [ -n "${DISPLAY:-}" ]; then timeout 10 import -window root "$build/realwindow-windows-failed.png" || true; fi
    exit 1
}
wait_for() { # up to twenty seconds: wine is slower than a native program
    for _ in $(seq 1 100); do
        if "$@"; then return 0; fi
        sleep 0.2
    done
    return 1
}
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A Western code page: the names with é below are single bytes to the program.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
probe="$build/window_probe.exe"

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
start_tray || start_tray || fail "no notification area: $(cat "$work/trayer.out")"

reg_value() { # KEY NAME: the value's type and data as reg query shows them, one blank between
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2  *\(REG_[A-Z_]*\) *\(.*\)\$/\1 \2/p" | sed 's/ $//'
}
settings_key='HKCU\Software\Corvath\Gryndle\0.1'
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Gryndle'

# A clean start in the build's prefix: no settings, nothing left by an earlier run.
wine reg delete 'HKCU\Software\Corvath' /f >/dev/null 2>&1 || true
for root_key in HKCU HKLM; do wine reg delete "$root_key\\$uninstall_key" /f >/dev/null 2>&1 || true; done
rm -rf "$(winepath -u 'C:\users')/$(id -un)/AppData/Local/Programs/Gryndle" "$(winepath -u 'C:\Program Files')/Gryndle"

window_shown() { xdotool search --onlyvisible --name '^Gryndle v0\.83$' >/dev/null 2>&1; }
window_gone() { ! window_shown; }

# Installed for the current user, silently; a silent install starts nothing.
wine "$setup" /S || fail "the installer failed"
sleep 3
window_gone || fail "the silent install started Gryndle"
location=$(reg_value "HKCU\\$uninstall_key" InstallLocation | sed 's/^REG_SZ //')
[ -n "$location" ] || fail "no uninstall entry for the current user"
installed=$(winepath -u "$location" 2>/dev/null)
[ -f "$installed/gryndle.exe" ] && [ -f "$installed/uninstall.exe" ] || fail "nothing installed in $installed"
[ -f "$installed/Qt6Widgets.dll" ] && [ -f "$installed/platforms/qwindows.dll" ] || fail "the DLLs are missing"
start_menu="$(winepath -u 'C:\users')/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
[ -f "$start_menu/Gryndle.lnk" ] || fail "no Start-menu entry"
[ "$(reg_value "HKCU\\$uninstall_key" DisplayName)" = "REG_SZ Gryndle 0.83" ] ||
    fail "Add/Remove Programs shows '$(reg_value "HKCU\\$uninstall_key" DisplayName)'"
program="$installed/gryndle.exe"

start_program() {
    wine "$program" >>"$work/gryndle.out" 2>&1 &
    running_pid=$!
    pids+=($running_pid)
}
running() { kill -0 "$running_pid" 2>/dev/null; }
ended() { ! running; }
window() { xdotool search --onlyvisible --name '^Gryndle v0\.83$' | head -1; }
close_program() {
    xdotool windowfocus --sync "$(window)" key alt+c
    wait_for ended || fail "the Close button did not end the program"
}

# The first start writes the twelve settings with their first values, and the
# placement when it closes.
start_program
wait_for window_shown || fail "the main window did not appear: $(cat "$work/gryndle.out")"
close_program
expected_settings=(
    'TrashDirectory|REG_SZ c:\trash_directory_not_set'
    'RelayDirectory|REG_SZ c:\you_must_set_relay_before_relaying_mail'
    'ArchiveDirectory|REG_SZ c:\you_must_set_archive_before_archiving_mail'
    'LogFile|REG_SZ'
    'DelayMinutes|REG_DWORD 0x5'
    'ConfirmDelete|REG_DWORD 0x0'
    'ConfirmRelay|REG_DWORD 0x1'
    'ConfirmArchive|REG_DWORD 0x0'
    'ShowHeader|REG_DWORD 0x1'
    'ShowpathSettings|REG_DWORD 0x1'
    'ShowMessage|REG_DWORD 0x0'
    'PopOnSpam|REG_DWORD 0x1'
)
for entry in "${expected_settings[@]}"; do
    name=${entry%%|*}
    value=$(reg_value "$settings_key" "$name")
    [ "$value" = "${entry#*|}" ] || fail "first start: $name is '$value', not '${entry#*|}'"
done
[ "$(wine reg query "$settings_key" 2>/dev/null | grep -c 'REG_')" -eq 12 ] || fail "not twelve settings values"
for name in Height Width Top Left; do
    reg_value "$settings_key\\WindowState" "$name" | grep -q '^REG_DWORD' || fail "no placement value $name"
done
[ "$(reg_value "$settings_key\\WindowState" 'Window State')" = "REG_DWORD 0x0" ] || fail "the window state is not normal"

# A quarantine in C:\ folders, with a name in the Western code page (É) first in the list.
root=$(winepath -u 'C:\gryndle-check')
rm -rf "$root"
"$here/scripts/demo-quarantine" "$work/demo" >/dev/null
mkdir -p "$root/relay" "$root/archive"
mv "$work/demo/quarantine" "$root/quarantine"
quarantine="$root/quarantine"
printf 'From: <a@example.net>\r\nSubject: caf\xe9\r\nX-ANTIRELAY: refused for caf\xe9@example.org\r\n\r\nbody\r\n' \
    >"$quarantine/ZÉBRE.MSG"
printf 'Return-Path: <a@example.net>\r\nRecipient: <caf\xe9@example.org>\r\n' >"$quarantine/ZÉBRE.RCP"
for entry in 'TrashDirectory|C:\gryndle-check\quarantine' 'RelayDirectory|C:\gryndle-check\relay' \
    'ArchiveDirectory|C:\gryndle-check\archive'; do
    wine reg add "$settings_key" /v "${entry%%|*}" /t REG_SZ /d "${entry#*|}" /f >/dev/null
done
# No question before a relay; and the window stays behind its icon when messages come.
wine reg add "$settings_key" /v ConfirmRelay /t REG_DWORD /d 0 /f >/dev/null
wine reg add "$settings_key" /v PopOnSpam /t REG_DWORD /d 0 /f >/dev/null
wine reg add "$settings_key" /v DelayMinutes /t REG_DWORD /d 1 /f >/dev/null
messages() { find "$quarantine" -maxdepth 1 -iname '*.msg' | wc -l; }
top_message() { find "$quarantine" -maxdepth 1 -iname '*.msg' -printf '%f\n' | LC_ALL=C sort -r | head -1; }
log="$installed/gryndle.LOG"
log_lines() { if [ -f "$log" ]; then wc -l <"$log"; else echo 0; fi; }

start_program
wait_for window_shown || fail "the main window did not appear the second time"
sleep 2
import -window root "$build/realwindow-windows-main.png"
xdotool windowfocus --sync "$(window)"

# Archive, Relay and Delete of the message on display, each pair moved or erased
# whole, each with one activity line beside the program.
xdotool key alt+a
wait_for test -f "$root/archive/ZÉBRE.MSG" -a -f "$root/archive/ZÉBRE.RCP" || fail "Archive did not move the É pair"
[ ! -e "$quarantine/ZÉBRE.MSG" ] || fail "the archived message is still in the quarantine"
wait_for test "$(log_lines)" -eq 1 || fail "Archive wrote no activity line"
grep -q $'SPAM: X-ANTIRELAY: refused for caf\xe9@example.org\r$' "$log" || fail "the archive line: $(tail -1 "$log")"
for disposition in relay delete; do
    name=$(top_message)
    if [ "$disposition" = relay ]; then xdotool key alt+r; else xdotool key Delete; fi
    wait_for test ! -e "$quarantine/$name" || fail "$disposition did not take $name"
    if [ "$disposition" = relay ]; then
        [ -f "$root/relay/$name" ] && [ -f "$root/relay/${name%.*}.RCP" ] || fail "Relay did not move $name's pair"
    fi
    [ ! -e "$quarantine/${name%.*}.RCP" ] || fail "$disposition left the envelope of $name"
done
tail -n +2 "$log" | grep -Evq $'^\\[[0-9]{2}/[A-Za-z]{3}/[0-9]{4}:[0-9]{2}:[0-9]{2}:[0-9]{2}\\] (SPAM|VALID): X-ANTIRELAY: .*\r$' &&
    fail "an activity line is not whole: $(cat -A "$log")"

# The size limits, asked as Windows asks them.
read -r maxW maxH maxX maxY minW minH trackW trackH <<<"$(wine "$probe" minmax | tr -d '\r')"
[ "$minW $minH" = "600 480" ] || fail "WM_GETMINMAXINFO gives the least size $minW x $minH"
[ "$maxW $maxH $trackW $trackH $maxX $maxY" = "1024 768 1024 768 1 1" ] ||
    fail "WM_GETMINMAXINFO gives the greatest size $maxW x $maxH at $maxX,$maxY, track $trackW x $trackH"

# A Delete key held down deletes one message, not one per repeat.
count=$(messages)
wine "$probe" held-delete 6
sleep 3
[ "$(messages)" -eq $((count - 1)) ] || fail "a held Delete key erased $((count - $(messages))) messages, not one"

# Esc hides the window behind its icon, where it stays when a message comes.
xdotool windowfocus --sync "$(window)" key Escape
window_hidden() { ! window_shown; }
wait_for window_hidden || fail "Esc did not hide the window"
icon_socket() {
    local panel
    for panel in $(xdotool search --class trayer 2>/dev/null); do
        xwininfo -id "$panel" -children 2>/dev/null | awk '$1 ~ /^0x/ && $0 ~ /[0-9]+x[0-9]+\+/ {
            split($(NF-1), size, /[x+]/); split($NF, at, "+");
            if (size[1] > 1) { print $1, at[2] + int(size[1] / 2), at[3] + int(size[2] / 2); exit } }'
    done | head -1
}
icon_present() { test -n "$(icon_socket)"; }
wait_for icon_present || fail "no icon in the notification area"
read -r _ x y <<<"$(icon_socket)"
printf 'Subject: new\r\n\r\nbody\r\n' >"$quarantine/ZZNEW.MSG"
printf 'Recipient: <b@example.org>\r\n' >"$quarantine/ZZNEW.RCP"
# The next refresh (one minute) finds it and the icon blinks: its picture changes.
icon_picture() { timeout 10 import -window root -crop "16x16+$((x - 8))+$((y - 8))" rgb:- | md5sum | cut -d' ' -f1; }
first_picture=$(icon_picture)
blinks() {
    for _ in $(seq 1 160); do
        [ "$(icon_picture)" != "$first_picture" ] && return 0
        sleep 0.5
    done
    return 1
}
blinks || fail "the icon did not blink for the new message"
import -window root "$build/realwindow-windows-icon.png"

# A double click on the icon brings the window back.
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
wait_for window_shown || fail "a double click on the icon did not bring the window back"

# The folder picker, from Preferences, with its drive box.
xdotool windowfocus --sync "$(window)" key alt+e p
preferences_shown() { xdotool search --onlyvisible --name '^Preferences$' >/dev/null 2>&1; }
wait_for preferences_shown || fail "Edit > Preferences did not open the dialog"
shown_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l; }
with_preferences=$(shown_windows)
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Preferences$' | head -1)" key alt+b
picker_shown() { [ "$(shown_windows)" -gt "$with_preferences" ]; }
wait_for picker_shown || fail "Browse did not open the folder picker"
sleep 1
import -window root "$build/realwindow-windows-picker.png"
xdotool key Escape
picker_gone() { ! picker_shown; }
wait_for picker_gone || fail "Esc did not close the folder picker"
xdotool key Escape
preferences_gone() { ! preferences_shown; }
wait_for preferences_gone || fail "Esc did not close Preferences"
sleep 1
close_program

# Uninstalled: the program goes; the settings, the activity log and the user's
# folder stay.
wine "$installed/uninstall.exe" /S "_?=$location" || fail "the uninstaller failed"
# Run in place, the uninstaller cannot remove itself; under wine it may finish
# after its first process has ended.
left() { (cd "$installed" && find . -mindepth 1 ! -name uninstall.exe | sort | tr '\n' ' '); }
only_log_left() { [ "$(left)" = "./gryndle.LOG " ]; }
wait_for only_log_left || fail "the uninstaller left '$(left)' instead of the activity log alone"
rm -f "$installed/uninstall.exe"
[ ! -e "$start_menu/Gryndle.lnk" ] || fail "the Start-menu entry is left"
! wine reg query "HKCU\\$uninstall_key" >/dev/null 2>&1 || fail "the uninstall entry is left"
[ "$(reg_value "$settings_key" TrashDirectory)" = 'REG_SZ C:\gryndle-check\quarantine' ] ||
    fail "the uninstaller touched the settings"

# For all users: into Program Files, and out again.
wine "$setup" /S /AllUsers || fail "the installer for all users failed"
all_users=$(winepath -u 'C:\Program Files')/Gryndle
[ -f "$all_users/gryndle.exe" ] || fail "nothing installed in Program Files"
wine reg query "HKLM\\$uninstall_key" >/dev/null 2>&1 || fail "no uninstall entry for all users"
wine "$all_users/uninstall.exe" /S /AllUsers "_?=$(winepath -w "$all_users")" || fail "the uninstaller for all users failed"
all_gone() { [ ! -e "$all_users" ] || [ "$(ls -A "$all_users")" = uninstall.exe ]; }
wait_for all_gone || fail "the uninstaller for all users left $(ls -A "$all_users" | tr '\n' ' ')"
rm -rf "$all_users"

# Installed as a person installs it, page by page. Every page keeps the
# installer's caption exactly (the probe finds the window by it), and the last
# one offers to run Gryndle, checked: Finish starts it.
setup_caption='Gryndle 0.83 Setup'
wine "$setup" >>"$work/setup.out" 2>&1 &
pids+=($!)
setup_window() { xdotool search --onlyvisible --name "^${1:-$setup_caption}" 2>/dev/null | head -1; }
setup_controls() { wine "$probe" controls "${1:-$setup_caption}" 2>/dev/null | tr -d '\r'; }
on_page() { setup_controls "${2:-}" | grep -qxF "$1"; } # BUTTON [CAPTION]: the button shown and enabled
# On the page with BUTTON, a moment later still under CAPTION exactly, press Return.
next_page() {
    wait_for on_page "$1" "$2" ||
        fail "no page with '$1' captioned '$2' (shown: '$(xdotool getwindowname "$(setup_window "$2")" 2>/dev/null)')"
    sleep 1
    local shown
    shown=$(xdotool getwindowname "$(setup_window "$2")")
    [ "$shown" = "$2" ] || fail "the page with '$1' is captioned '$shown', not '$2'"
    xdotool windowfocus --sync "$(setup_window "$2")" key Return
}
for button in 'I &Agree' '&Next >' '&Install'; do next_page "$button" "$setup_caption"; done
wait_for on_page '&Run Gryndle [checked]' ||
    fail "the last page does not offer to run Gryndle, checked: $(setup_controls | tr '\n' '|')"
import -window root "$build/realwindow-windows-setup.png"
next_page '&Finish' "$setup_caption"
wait_for window_shown || fail "Finish with 'Run Gryndle' checked did not start Gryndle"
xdotool windowfocus --sync "$(window)" key alt+c
wait_for window_gone || fail "the Close button did not end Gryndle started by the installer"
# And uninstalled page by page, each page captioned as the uninstaller.
uninstall_caption='Gryndle 0.83 Uninstall'
wine "$installed/uninstall.exe" "_?=$location" >>"$work/setup.out" 2>&1 &
pids+=($!)
for button in '&Uninstall' '&Close'; do next_page "$button" "$uninstall_caption"; done
wait_for only_log_left || fail "the uninstaller page by page left '$(left)'"
rm -rf "$root" "$installed"
echo "Windows real-window check passed (screenshots: $build/realwindow-windows-*.png)"
