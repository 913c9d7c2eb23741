# The command line's progress line on a terminal: standard error in an 80x25 tmux pane shows the
# file and the share read while a long pass runs, on one line that is erased at the end, so that
# the pane then holds only the summary; with -q, or with standard error not a terminal, there is
# no such line at all.
. "$(dirname "$0")/lib.sh"
program="$1"
bench="$3"

e2e_setup
timeout 60 "$bench" --make-dtm 400000 "$E2E_WORK/big.dxf" >/dev/null || die "no terrain written"

summary="big.dxf: 400000 faces"
# A whole pass of 400,000 faces in the sanitised build, beside the other tests of a parallel run,
# may take far longer than a screen takes to change: the waits for the end allow for it.
pass_timeout=80
e2e_start_command "\"$program\" big.dxf; echo rc=\$?"
e2e_wait_text "big.dxf: " 1
E2E_TIMEOUT=$pass_timeout e2e_wait_text "% read, " 1
E2E_TIMEOUT=$pass_timeout e2e_wait_text "rc=0"
E2E_TIMEOUT=$pass_timeout e2e_wait_pane_dead >/dev/null
# The summary runs over two rows, where the progress line stood.
case "$(e2e_row 1)" in "$summary"*) ;; *) fail "row 1 after the run: '$(e2e_row 1)'" ;; esac
expect_eq "row 3 after the run" "rc=0" "$(e2e_row 3 | sed 's/ *$//')"
e2e_screen | grep -q "% read" && fail "the progress line was left on the screen"
e2e_end_case

# Quiet, and standard error to a file: nothing but the summary on the terminal, nothing in the
# file.
e2e_setup
timeout 60 "$bench" --make-dtm 400000 "$E2E_WORK/big.dxf" >/dev/null || die "no terrain written"
e2e_start_command "\"$program\" -q big.dxf; \"$program\" big.dxf 2>../err; echo rc=\$?"
E2E_TIMEOUT=$pass_timeout e2e_wait_text "rc=0"
E2E_TIMEOUT=$pass_timeout e2e_wait_pane_dead >/dev/null
e2e_screen | grep -q "% read" && fail "a progress line with -q"
expect_eq "standard error to a file" "" "$(cat "$E2E_DIR/err")"
e2e_finish
