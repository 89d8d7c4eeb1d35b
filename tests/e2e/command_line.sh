#!/bin/bash
# The command-line manners of every program, from one table: --help and
# --version on standard output with status 0 (and status 1 with a message
# when that output cannot be written), a usage error as one line and where to
# read more on standard error with status 2, "--" ending the options, lines
# that fit 80 columns. No window is opened.
# Usage: command_line.sh <zavok> <zavok-headless>
set -u
zavok=$(realpath "$1")
headless=$(realpath "$2")
source "$(dirname "$0")/common.bash"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run PROGRAM ARGS...: status, out and err of one run; standard output goes
# to $to when a case sets it.
run() {
    rm -f "$work/out"
    "${game_env[@]}" "$@" </dev/null >"${to:-$work/out}" 2>"$work/err"
    status=$?
    out=$(cat "$work/out" 2>/dev/null)
    err=$(cat "$work/err")
}
# wide TEXT: the lines of TEXT longer than 80 columns.
wide() { awk 'length > 80' <<<"$1"; }
nl=$'\n'

for program in "$zavok" "$(dirname "$zavok")/zavok-fullscreen" "$headless"; do
    name=$(basename "$program")
    try="Try '$name --help'."
    # The table: what is given; the status; what standard output begins with
    # (a regular expression, NL for a line break; empty: nothing at all);
    # the first line on standard error after "NAME: " (a regular expression;
    # empty: nothing at all); whether "Try 'NAME --help'." follows it.
    while IFS='|' read -r args want_status want_out want_err want_try; do
        to=
        case "$args" in *'>/dev/full') to=/dev/full; args=${args%>/dev/full} ;; esac
        read -ra argv <<<"$args"
        run "$program" "${argv[@]}"
        what="$name $args${to:+ >$to}"
        [ "$status" -eq "$want_status" ] || fail "$what: status $status, not $want_status ($err)"
        if [ -z "$want_out" ]; then
            [ -z "$out" ] || fail "$what wrote to standard output: $(head -2 <<<"$out")"
        else
            [[ "$out" =~ ^${want_out//NL/$nl} ]] || fail "$what printed: $(head -3 <<<"$out")"
            [ -z "$(wide "$out")" ] || fail "$what: lines wider than 80 columns: $(wide "$out")"
        fi
        if [ -z "$want_err" ]; then
            [ -z "$err" ] || fail "$what wrote to standard error: $err"
            continue
        fi
        first=${err%%$nl*}
        [[ "$first" =~ ^$name:\ $want_err$ ]] || fail "$what said '$first', not '$name: $want_err'"
        if [ "$want_try" = try ]; then
            [ "$err" = "$first$nl$try" ] || fail "$what: not one line and \"$try\": $err"
        else
            [ "$err" = "$first" ] || fail "$what: more than one line on standard error: $err"
        fi
    done <<TABLE
--help|0|Usage: $name \[OPTION\]\.\.\.NL||
-h|0|Usage: $name \[OPTION\]\.\.\.NL||
--version|0|$name [0-9]+\.[0-9]+\.[0-9]+NLCopyright \(C\) 20[0-9][0-9] The zavok teamNLLicence: the code MIT \(Expat\); the pictures, music and sound CC BY 4\.0\.NL||
--version --|0|$name [0-9]||
--help>/dev/full|1||cannot write to standard output: No space left on device|
--version>/dev/full|1||cannot write to standard output: No space left on device|
--no-such-option|2||unknown option '--no-such-option'|try
--help=yes|2||.*--help'? takes no value|try
-- --help|2||unexpected argument '--help': no file names are taken|try
stray|2||unexpected argument 'stray': no file names are taken|try
TABLE
    # -h is --help, and the help names what the table relies on.
    to=
    run "$program" --help
    help=$out
    run "$program" -h
    [ "$out" = "$help" ] || fail "$name -h is not $name --help"
    for part in "-h, --help" --version --reduce-flashing; do
        grep -q -- "$part" <<<"$help" || fail "$name --help does not mention $part"
    done
done

# Only the window programs: a wrong value, and a recording that cannot be made.
run "$zavok" --scale 0
[ "$status" -eq 2 ] || fail "--scale 0 should end with status 2"
[ "$err" = "zavok: --scale needs a whole number from 1 to 16, not '0'$nl""Try 'zavok --help'." ] ||
    fail "--scale 0 said: $err"
run "$zavok" --record "$work/no-such-dir/rec"
[ "$status" -eq 1 ] || fail "--record into a missing folder should end with status 1"
grep -q "no-such-dir/rec" <<<"$err" || fail "--record: $err"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "command lines: all checks passed"
