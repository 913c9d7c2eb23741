# A long run of random bytes, escape sequences and named keys at both questions, through the
# real terminal: the program stays alive, keeps to its fields and leaves the banner alone, then
# takes a proper answer to each question and ends normally.
. "$(dirname "$0")/lib.sh"
program="$1"
fixtures="$2"

# Random keys, deterministic: raw bytes 1 to 255 but Ctrl+C (the break key) and CR (an answer),
# and keys that arrive as escape sequences.
RANDOM=2026
named=(Up Down Left Right Home End PageUp PageDown IC DC F1 F2 F5 F10 F12 Escape BSpace Tab)
send_noise() {
  local count="$1" i byte
  for ((i = 0; i < count; i++)); do
    if ((RANDOM % 4 == 0)); then
      e2e_keys "${named[RANDOM % ${#named[@]}]}"
    else
      byte=$((1 + RANDOM % 255))
      ((byte == 3 || byte == 13)) && byte=120
      e2e_keys -H "$(printf '%02x' "$byte")"
    fi
  done
}

# The rows of the screen other than the question's, and the question's row outside its field.
expect_only_the_field_changed() {
  local row="$1" question="$2" field_end="$3" r
  expect_eq "still running" "0" "$(e2e_tmux display -p '#{pane_dead}')"
  for r in 1 2 3; do expect_eq "banner row $r" "${banner[r]}" "$(e2e_row "$r")"; done
  for ((r = 4; r <= 25; r++)); do
    [ "$r" -eq "$row" ] && continue
    [ "$r" -eq 5 ] && [ "$row" -eq 6 ] && continue
    expect_eq "row $r" "$(printf '%80s' '')" "$(e2e_row "$r")"
  done
  expect_eq "row $row question" "$question" "$(e2e_text_at 1 "$row" ${#question})"
  expect_eq "row $row after the field" "$(printf '%*s' $((80 - field_end)) '')" \
    "$(e2e_text_at $((field_end + 1)) "$row" $((80 - field_end)))"
}

e2e_setup
cp "$fixtures/one_face.dxf" "$E2E_WORK/one_face.dxf"
e2e_start_watched "$program"
name_question="Input file name (.DXF type): "
e2e_wait_text "$name_question" 5
e2e_wait_cursor 30 5
banner=("" "$(e2e_row 1)" "$(e2e_row 2)" "$(e2e_row 3)")

send_noise 400
sleep 0.5
expect_only_the_field_changed 5 "$name_question" 79
e2e_keys -N 52 BSpace
e2e_type_answer 5 "$name_question" "one_face"
e2e_keys Enter

datum_question="Input minimum Z to compute volume <      0.0000> "
e2e_wait_text "$datum_question" 6
send_noise 400
sleep 0.5
expect_only_the_field_changed 6 "$datum_question" $((${#datum_question} + 20))
expect_eq "row 5 kept" "${name_question}one_face" "$(e2e_text_at 1 5 37)"
e2e_keys -N 22 BSpace
e2e_keys Enter

e2e_wait_text "Output file name with data report is: one_face.rep" 24
e2e_wait_pane_dead >/dev/null
e2e_screen | grep -q "^rc=0 *$" || fail "exit code: $(e2e_screen | grep '^rc=')"
[ -f "$E2E_WORK/one_face.rep" ] || fail "no report"
expect_eq "terminal settings after the run" "$(cat "$E2E_DIR/before")" "$(cat "$E2E_DIR/after")"
e2e_finish
