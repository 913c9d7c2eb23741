# Without a terminal on standard input or output the program says so on standard error and
# exits with 1, writing nothing on standard output.
. "$(dirname "$0")/lib.sh"
program="$1"

E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/dunexa-e2e.XXXXXX")
trap 'rm -rf "$E2E_DIR"' EXIT
cd "$E2E_DIR"
"$program" </dev/null >out 2>err
expect_eq "exit code without a terminal" "1" "$?"
expect_eq "standard output" "" "$(cat out)"
[ "$(wc -l <err)" -eq 1 ] || fail "expected one line on standard error, got: $(cat err)"
grep -q "terminal" err || fail "the message does not name the terminal: $(cat err)"
expect_eq "files left" "err out" "$(ls | tr '\n' ' ' | sed 's/ $//')"
[ "$E2E_FAILURES" -eq 0 ] || exit 1
echo "PASS"
