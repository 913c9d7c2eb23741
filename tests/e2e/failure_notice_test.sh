# A run-time failure (a malformed number in the DXF file): the notice is shown and waits for a
# key, a cursor key ends the wait, the exit code is the error number and the terminal is left
# as it was found.
. "$(dirname "$0")/lib.sh"
program="$1"
fixtures="$2"

e2e_setup
cp "$fixtures/bad_number.dxf" "$E2E_WORK/bad.dxf"
e2e_start_command "stty -g >../before; \"$program\"; echo \"rc=\$?\"; stty -g >../after"
e2e_wait_cursor 30 5
e2e_keys -l "bad"
e2e_wait_text "Input file name (.DXF type): bad" 5
e2e_keys Enter
e2e_wait_text "Input minimum Z to compute volume" 6
e2e_keys Enter
e2e_wait_text "ERRORE !!!" 11
expect_eq "row 11 from column 34" "ERRORE !!!" "$(e2e_text_at 34 11 10)"
expect_eq "row 13 from column 32" "     106" "$(e2e_text_at 32 13 8)"
expect_eq "colours of the notice" "14 4" "$(e2e_cell_colours 34 11)"
# The notice waits: the program is still there a moment later.
sleep 0.3
expect_eq "still waiting" "0" "$(e2e_tmux display -p '#{pane_dead}')"
e2e_keys Up
e2e_wait_pane_dead >/dev/null
expect_eq "row 25" "rc=106" "$(e2e_row 25 | sed 's/ *$//')"
expect_eq "notice kept" "ERRORE !!!" "$(e2e_text_at 34 11 10)"
e2e_screen | grep -q "Runtime error" && fail "the platform's own failure message was printed"
expect_eq "terminal settings after the run" "$(cat "$E2E_DIR/before")" "$(cat "$E2E_DIR/after")"
e2e_finish
