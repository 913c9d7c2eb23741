# A fatal signal while the program waits for a key, or while a pass reads the file: the program
# dies of the signal, and the terminal is left as it was found (every setting `stty -a` shows),
# the program's screen kept above the shell's output, which starts on a row of its own.
. "$(dirname "$0")/lib.sh"
program="$1"
fixtures="$2"

check_signal() {
  local signal="$1" status="$2"
  e2e_setup
  e2e_start_command "ulimit -c 0; stty -a >../before; bash -c \"echo \\\$\\\$ >../pid; exec \\\"\\\$0\\\"\" \"$program\"; echo \"rc=\$?\"; stty -a >../after"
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

# The signal while the first pass stands at its first read of the file, COMPUTING on row 25:
# the shell's word on the signal starts column 1 of the row below it, in default colours.
check_signal_during_pass() {
  local signal="$1" status="$2" word="$3" what="SIG$1 during a pass"
  e2e_setup
  cp "$fixtures/site.dxf" "$E2E_WORK/"
  e2e_start_marked_watched "$program" "$(e2e_hold_setting read)"
  e2e_wait_cursor 30 5
  e2e_type_answer 5 "Input file name (.DXF type): " site
  e2e_keys Enter
  e2e_wait_text "Input minimum Z to compute volume" 6
  e2e_keys Enter
  e2e_wait_hold read
  e2e_wait_text "COMPUTING" 25
  kill -s "$signal" "$(e2e_pid)" || die "cannot send SIG$signal"
  e2e_wait_pane_dead >/dev/null
  expect_eq "$what: row 25 kept" "COMPUTING" "$(e2e_text_at 36 25 9)"
  case "$(e2e_row 26)" in
    "$word"* | "bash: "*"$word"*) ;;
    *) fail "$what: row 26 does not start with the shell's word '$word': '$(e2e_row 26)'" ;;
  esac
  expect_eq "$what: colours of row 26" "d d" "$(e2e_cell_colours 1 26)"
  e2e_screen | grep -q "^MARK rc=$status *\$" || fail "$what: no 'MARK rc=$status'"
  expect_eq "$what: terminal settings" "$(cat "$E2E_DIR/before")" "$(cat "$E2E_DIR/after")"
  [ -e "$E2E_WORK/site.rep" ] && fail "$what: a report was written"
  e2e_end_case
}

check_signal TERM 143
check_signal HUP 129
check_signal SEGV 139
check_signal_during_pass USR1 138 "User defined signal 1"
check_signal_during_pass ALRM 142 "Alarm clock"
check_signal_during_pass XCPU 152 "CPU time limit exceeded"
e2e_finish
