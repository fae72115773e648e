#!/usr/bin/env bash
# The program's terminal options, run with no display at all: --help and
# --version answer and exit 0, an unknown option gives one line and exit 2.
#   tests/app/check-options.sh PROGRAM
# GRYNDLE_RUNNER names what runs the program (wine for the Windows program).
set -uo pipefail
program=$1
out=$(mktemp -t gryndle-options-XXXXXX)
err=$(mktemp -t gryndle-options-XXXXXX)
trap 'rm -f "$out" "$err"' EXIT
failed=0
fail() { echo "options check FAILED: $*" >&2; failed=1; }

# Runs the program without any display; sets status and leaves its output in $out and $err.
run() {
    timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${GRYNDLE_RUNNER:-} "$program" "$@" >"$out" 2>"$err"
    status=$?
    # A Windows program ends its lines with CR LF.
    if [ -n "${GRYNDLE_RUNNER:-}" ]; then sed -i 's/\r$//' "$out" "$err"; fi
}

for option in --version -v; do
    run "$option"
    [ "$status" -eq 0 ] || fail "$option exits with $status: $(cat "$err")"
    [ "$(cat "$out")" = "Gryndle 0.83" ] || fail "$option prints '$(cat "$out")'"
    [ ! -s "$err" ] || fail "$option writes to stderr: $(cat "$err")"
done

for option in --help -h; do
    run "$option"
    [ "$status" -eq 0 ] || fail "$option exits with $status: $(cat "$err")"
    head -1 "$out" | grep -qx "Usage: $(basename "$program") \[options\]" || fail "$option usage line: $(head -1 "$out")"
    for named in --help --version; do
        grep -q -- "$named" "$out" || fail "$option does not name $named"
    done
    # The window's keys and where the settings, the activity log and the move journals live.
    if [ -n "${GRYNDLE_RUNNER:-}" ]; then places=(HKEY_CURRENT_USER LOCALAPPDATA); else places=(Gryndle.reg XDG_STATE_HOME); fi
    for named in Enter Delete Esc F5 gryndle.LOG "move journals" "${places[@]}"; do
        grep -q -- "$named" "$out" || fail "$option does not name $named"
    done
    # Qt's own options are accepted but are not this program's to explain.
    ! grep -q -- "-platform\|-style" "$out" || fail "$option lists Qt's options"
done

# A Qt option with its value is left to Qt; --version still answers.
run -style fusion --version
[ "$status" -eq 0 ] && [ "$(cat "$out")" = "Gryndle 0.83" ] || fail "-style fusion --version: $status $(cat "$out" "$err")"

for arguments in "--bogus" "-x" "--version --bogus" "--version=3" "-platform"; do
    # shellcheck disable=SC2086
    run $arguments
    [ "$status" -eq 2 ] || fail "'$arguments' exits with $status"
    [ "$(wc -l <"$err")" -eq 1 ] || fail "'$arguments' error is not one line: $(cat "$err")"
    [ ! -s "$out" ] || fail "'$arguments' writes to stdout: $(cat "$out")"
done
run --bogus
grep -qx "$(basename "$program"): Unknown option 'bogus'. Try '$(basename "$program") --help'." "$err" ||
    fail "unknown option message: $(cat "$err")"

[ "$failed" -eq 0 ] && echo "options check passed"
exit "$failed"
