# A corner below the datum in a real 80x25 terminal: after the first pass the tone sounds, row 20
# shows the lowest Z and row 21 proposes a lower datum; Enter takes it, the file is scanned again
# and the report, compared byte for byte with the one kept beside the fixture, is written. Its
# figures are those worked by hand at datum -4: a flat 10 x 10 square 5 above it (plan and true
# area 100, volume 500) and a triangle of plan area 50 dipping to -3.2 (mean height 3.6 above
# the datum, volume 180; true area half of |(10,0,4.2) x (0,10,4.2)| = 58.1550).
. "$(dirname "$0")/lib.sh"
program="$1"
fixtures="$2"

e2e_setup
cp "$fixtures/pit.dxf" "$E2E_WORK/pit.dxf"
e2e_start_watched "$program"
# Every bell the program rings is counted in a file.
bells="$E2E_DIR/bells"
e2e_tmux set -g monitor-bell on \; set -g bell-action any \; \
  set-hook -g alert-bell "run-shell 'echo bell >>\"$bells\"'" >/dev/null || die "no bell hook"

e2e_type_answer 5 "Input file name (.DXF type): " "pit"
e2e_keys Enter
e2e_wait_text "Input minimum Z to compute volume <      0.0000> " 6
[ -s "$bells" ] && fail "a tone before the first pass"
e2e_keys Enter

# The lowest corner is -3.2: the proposal is -4.
e2e_wait_text "Input the NEW minimum Z to compute volume <     -4.0000> " 21
expect_eq "row 20" "ATENTION! Minimum Z read from file is :         -3.2000" \
  "$(e2e_text_at 1 20 55)"
tries=40
while [ ! -s "$bells" ] && [ "$tries" -gt 0 ]; do sleep 0.05; tries=$((tries - 1)); done
[ -s "$bells" ] || fail "no tone with the warning"
e2e_keys Enter

e2e_wait_text "Output file name with data report is: pit.rep" 24
e2e_wait_pane_dead >/dev/null
e2e_screen | grep -q "^rc=0 *$" || fail "exit code: $(e2e_screen | grep '^rc=')"
cmp "$fixtures/pit.rep" "$E2E_WORK/pit.rep" ||
  fail "the report differs from the one kept in the tests"
expect_eq "terminal settings after the run" "$(cat "$E2E_DIR/before")" "$(cat "$E2E_DIR/after")"
e2e_finish
