# Every way out leaves the shell a clean line: the program's screen stays, and the shell's output
# starts at column 1 of a row that holds no program text, in the terminal's default colours over
# the whole row. That row is row 25 when the program left it blank; when it holds text
# (COMPUTING while a pass runs) the terminal scrolls up one row and the shell starts below it.
# The ways out: a normal end, the failure notice, the break key at both questions, during a pass
# and during the tone, and the fatal signals at the questions and during a pass.
. "$(dirname "$0")/lib.sh"
program="$1"
fixtures="$2"
bench="$3"

file_question="Input file name (.DXF type): "
datum_question="Input minimum Z to compute volume <      0.0000> "
new_datum_question="Input the NEW minimum Z to compute volume"
computing_row="$(printf '%35s' '')COMPUTING"

# A terrain large enough that a pass lasts while the test looks at it and breaks in; made once
# for the cases that need it.
dtm_dir=$(mktemp -d "${TMPDIR:-/tmp}/dunexa-e2e-dtm.XXXXXX")
trap 'rm -rf "$dtm_dir"' EXIT
"$bench" --make-dtm 400000 "$dtm_dir/big.dxf" >/dev/null || { echo "FAIL: no DTM" >&2; exit 1; }

# Starts a case with the program in a fresh pane, in a work folder holding the site, the
# file with a malformed number (as bad.dxf) and the large terrain.
start_case() {
  case_failures=$E2E_FAILURES
  e2e_setup
  trap 'e2e_cleanup; rm -rf "$dtm_dir"' EXIT
  cp "$fixtures/site.dxf" "$E2E_WORK/"
  cp "$fixtures/bad_number.dxf" "$E2E_WORK/bad.dxf"
  ln -s "$dtm_dir/big.dxf" "$E2E_WORK/big.dxf"
  e2e_start_marked "$program"
}

# The shell's output after the end, rows counted with the history first (row N is the program's
# row N): from column 1 of `row` the shell's word on a signal, when one is given (which may run
# on to the next row), then the mark "MARK rc=<status>" alone on its row; every row of it in
# default colours up to column 80. A cell that tmux leaves out of the capture is an erased one
# in default colours.
expect_clean_shell() {
  local what="$1" row="$2" status="$3" word="${4:-}" mark_row="$2" r column colours
  e2e_wait_pane_dead >/dev/null
  if [ -n "$word" ]; then
    case "$(e2e_row "$row")" in
      "$word"* | "bash: "*"$word"*) ;;
      *) fail "$what: row $row does not start with the shell's word '$word': '$(e2e_row "$row")'" ;;
    esac
    mark_row=$(e2e_screen | grep -n "^MARK rc=" | head -n 1 | cut -d: -f1)
    [ -n "$mark_row" ] && [ "$mark_row" -gt "$row" ] || die "$what: no mark below row $row"
  fi
  expect_eq "$what: row $mark_row" "MARK rc=$status" "$(e2e_row "$mark_row" | sed 's/ *$//')"
  for r in $(seq "$row" "$mark_row"); do
    expect_eq "$what: colours of row $r, column 1" "d d" "$(e2e_cell_colours 1 "$r")"
    for column in 40 80; do
      colours=$(e2e_cell_colours "$column" "$r")
      [ "$colours" = none ] && colours="d d"
      expect_eq "$what: colours of row $r, column $column" "d d" "$colours"
    done
  done
}

# Ends a case; the screen of a case with a failed check is shown first.
end_case() {
  [ "$E2E_FAILURES" -ne "$case_failures" ] && { echo "--- screen ---" >&2; e2e_screen >&2; }
  e2e_end_case
}

answer_file() {
  e2e_type_answer 5 "$file_question" "$1"
  e2e_keys Enter
  e2e_wait_text "$datum_question" 6
}

# Waits for COMPUTING at column 36 of row 25, which stands there while the pass runs.
expect_computing() {
  local what="$1"
  e2e_wait_text "COMPUTING" 25
  expect_eq "$what: row 25 while the pass runs" "$computing_row" "$(e2e_text_at 1 25 44)"
}

start_case
answer_file site
e2e_type_answer 6 "$datum_question" 100
e2e_keys Enter
e2e_wait_text "Output file name with data report is: site.rep" 24
expect_clean_shell "normal end" 25 0
expect_eq "normal end: row 24 kept" "Output file name with data report is: site.rep" \
  "$(e2e_text_at 14 24 46)"
end_case

start_case
answer_file bad
e2e_keys Enter
e2e_wait_text "ERRORE !!!" 11
e2e_keys x
expect_clean_shell "failure notice" 25 106
expect_eq "failure notice: row 11 kept" "ERRORE !!!" "$(e2e_text_at 34 11 10)"
end_case

start_case
e2e_type_answer 5 "$file_question" "abc"
e2e_keys C-c
expect_clean_shell "break at the file question" 25 255
expect_eq "break at the file question: row 5 kept" "${file_question}abc" "$(e2e_text_at 1 5 32)"
end_case

start_case
answer_file site
e2e_type_answer 6 "$datum_question" "12"
e2e_keys C-c
expect_clean_shell "break at the datum question" 25 255
expect_eq "break at the datum question: row 6 kept" "${datum_question}12" "$(e2e_text_at 1 6 51)"
end_case

start_case
answer_file big
e2e_keys Enter
expect_computing "break during a pass"
e2e_keys C-c
expect_eq "break during a pass: row 25 kept" "$computing_row" "$(e2e_text_at 1 25 44)"
expect_clean_shell "break during a pass" 26 255
end_case

# The break key is sent by tmux itself as soon as the first tone's bell reaches the pane, while
# the program waits out the tone; the warning on row 20 is not written yet.
start_case
e2e_tmux set -g monitor-bell on \; set -g bell-action any \; \
  set-hook -g alert-bell "send-keys C-c" >/dev/null || die "no bell hook"
answer_file site
e2e_type_answer 6 "$datum_question" 1000
e2e_keys Enter
expect_clean_shell "break during the tone" 25 255
expect_eq "break during the tone: row 20" "$(printf '%80s' '')" "$(e2e_row 20)"
expect_eq "break during the tone: row 6 kept" "${datum_question}1000" "$(e2e_text_at 1 6 53)"
end_case

start_case
e2e_type_answer 5 "$file_question" "abc"
kill -TERM "$(e2e_pid)" || die "cannot send SIGTERM"
expect_clean_shell "SIGTERM at the file question" 25 143 Terminated
end_case

# A datum above site.dxf's corners: after a pass (COMPUTING came and went on row 25, which is
# blank again) the new-datum question waits, its proposal 100.
reach_new_datum_question() {
  answer_file site
  e2e_type_answer 6 "$datum_question" 1000
  e2e_keys Enter
  e2e_wait_text "$new_datum_question" 21
  e2e_wait_cursor 58 21
}

start_case
reach_new_datum_question
kill -HUP "$(e2e_pid)" || die "cannot send SIGHUP"
expect_clean_shell "SIGHUP at the new datum question" 25 129 Hangup
expect_eq "SIGHUP at the new datum question: row 20 kept" \
  "ATENTION! Minimum Z read from file is :        100.0000" "$(e2e_text_at 1 20 55)"
end_case

start_case
reach_new_datum_question
e2e_keys -l 5
e2e_keys C-c
expect_clean_shell "break at the new datum question" 25 255
expect_eq "break at the new datum question: row 21 kept" \
  "${new_datum_question} <    100.0000> 5" "$(e2e_text_at 1 21 58)"
end_case

start_case
answer_file big
e2e_keys Enter
expect_computing "SIGTERM during a pass"
kill -TERM "$(e2e_pid)" || die "cannot send SIGTERM"
expect_clean_shell "SIGTERM during a pass" 26 143 Terminated
expect_eq "SIGTERM during a pass: row 25 kept" "$computing_row" "$(e2e_text_at 1 25 44)"
end_case

e2e_finish
