# A fatal signal while the program waits for a key: the program dies of the signal, and the
# terminal is left as it was found, the program's screen kept above the shell's output.
. "$(dirname "$0")/lib.sh"
program="$1"

check_signal() {
  local signal="$1" status="$2"
  e2e_setup
  e2e_start_command "ulimit -c 0; stty -g >../before; bash -c \"echo \\\$\\\$ >../pid; exec \\\"\\\$0\\\"\" \"$program\"; echo \"rc=\$?\"; stty -g >../after"
  e2e_wait_text "Input file name (.DXF type): " 5
  e2e_wait_cursor 30 5
  e2e_keys -l "abc"
  e2e_wait_text "Input file name (.DXF type): abc" 5
  kill -s "$signal" "$(cat "$E2E_DIR/pid")" || die "cannot send SIG$signal"
  e2e_wait_pane_dead >/dev/null
  expect_eq "SIG$signal: row 5 kept" "Input file name (.DXF type): abc" "$(e2e_text_at 1 5 32)"
  # Row 25 gets the shell's word on the signal, then the status follows.
  e2e_row 25 | grep -q '^[^ ]' || fail "SIG$signal: the shell's output does not begin on row 25"
  e2e_screen | sed -n '25,$p' | grep -q "^rc=$status *\$" || fail "SIG$signal: no rc=$status"
  expect_eq "SIG$signal: colours after the end" "d d" "$(e2e_cell_colours 1 25)"
  expect_eq "SIG$signal: terminal settings" "$(cat "$E2E_DIR/before")" "$(cat "$E2E_DIR/after")"
  e2e_end_case
}

check_signal TERM 143
check_signal HUP 129
check_signal SEGV 139
e2e_finish
