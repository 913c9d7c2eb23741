# Resizing the terminal: too small a window gets a request to enlarge it, and what is typed
# meanwhile is dropped, never taken as an answer; back at 80x25, or larger, the screen is drawn
# again in full at the top left. A run that ends on too small a terminal leaves the line that
# names the report above the shell's prompt; one that was too small a moment before the end
# shows its whole last screen.
. "$(dirname "$0")/lib.sh"
program="$1"
fixtures="$2"

# The bytes the program has read so far, from all its files (it reads only the terminal while
# it waits for a key).
read_count() { awk '/^rchar:/ { print $2 }' "/proc/$1/io"; }
read_at_least() { [ "$(read_count "$1")" -ge "$2" ]; }
# Types the keys and waits until the program has read them.
type_and_wait_read() {
  local pid="$1" count="$2" before
  shift 2
  before=$(read_count "$pid")
  e2e_keys "$@"
  e2e_poll read_at_least "$pid" $((before + count)) || die "the program did not read the $count bytes typed"
}

e2e_setup
e2e_start_marked "$program"
prompt="Input file name (.DXF type): "
datum_question="Input minimum Z to compute volume <      0.0000> "
e2e_wait_text "$prompt" 5
e2e_wait_cursor 30 5
pid=$(e2e_pid)

e2e_resize 60 20
e2e_wait_visible "Please enlarge the terminal to 80 x 25" 1
# Keys typed now are typed blind: read and dropped.
type_and_wait_read "$pid" 2 -l "ab"
e2e_tmux capture-pane -p | grep -q "Input file name" && fail "the screen was drawn in a small window"

e2e_resize 80 25
e2e_wait_visible "$prompt" 5
expect_eq "title after the resize" "DUNEXA 1.0" "$(e2e_visible_row 1 | cut -c10-19)"
expect_eq "rule line after the resize" "$(printf '%.0s─' $(seq 80))" "$(e2e_visible_row 3)"
expect_eq "the field after the resize" "$(printf '%-80s' "$prompt")" "$(e2e_visible_row 5)"
e2e_wait_cursor 30 5
e2e_keys -l "ab"
e2e_wait_visible "${prompt}ab" 5
e2e_wait_cursor 32 5

# A larger window shows the screen at its top left; the rest stays blank.
e2e_resize 100 30
e2e_keys -l "c"
e2e_wait_visible "${prompt}abc" 5
expect_eq "title in a larger window" "DUNEXA 1.0" "$(e2e_visible_row 1 | cut -c10-19)"
expect_eq "right of the screen" "" "$(e2e_visible_row 1 | cut -c81- | tr -d ' ')"
for row in 26 30; do
  expect_eq "row $row below the screen" "" "$(e2e_visible_row "$row" | tr -d ' ')"
done
expect_eq "row 25" "$(printf '%80s' '')" "$(e2e_visible_row 25 | cut -c1-80)"
e2e_wait_cursor 33 5

e2e_keys C-c
e2e_wait_pane_dead >/dev/null
e2e_screen | grep -q "^MARK rc=255 *\$" || fail "no exit code 255 after the break"
e2e_end_case

# An Enter typed blind at the datum question takes no datum: back at 80x25 the question still
# waits, its field empty, and no pass has begun.
e2e_setup
cp "$fixtures/site.dxf" "$E2E_WORK/"
e2e_start_marked "$program"
e2e_wait_cursor 30 5
e2e_type_answer 5 "$prompt" site
e2e_keys Enter
e2e_wait_text "$datum_question" 6
e2e_wait_cursor 50 6
pid=$(e2e_pid)
e2e_resize 60 20
e2e_wait_visible "Please enlarge the terminal to 80 x 25" 1
type_and_wait_read "$pid" 1 -l "5"
type_and_wait_read "$pid" 1 Enter
e2e_resize 80 25
e2e_wait_visible "$datum_question" 6
e2e_wait_cursor 50 6
expect_eq "datum field after the resize" "$(printf '%-80s' "$datum_question")" "$(e2e_visible_row 6)"
expect_eq "row 25 after the resize" "$(printf '%80s' '')" "$(e2e_visible_row 25)"
e2e_keys C-c
e2e_wait_pane_dead >/dev/null
e2e_end_case

# A run held at its first read while the terminal is resized, then let go to its end.
run_resized_during_pass() {
  local columns="$1" rows="$2"
  e2e_setup
  cp "$fixtures/site.dxf" "$E2E_WORK/"
  e2e_start_marked "$program" "$(e2e_hold_setting read)"
  e2e_wait_cursor 30 5
  e2e_type_answer 5 "$prompt" site
  e2e_keys Enter
  e2e_wait_text "$datum_question" 6
  e2e_type_answer 6 "$datum_question" 100
  e2e_keys Enter
  e2e_wait_hold read
  e2e_resize_and_wait 60 20
  [ "$columns" = 60 ] || e2e_resize_and_wait "$columns" "$rows"
  e2e_release_hold
  e2e_wait_pane_dead >/dev/null
}

# The number of the last line of the pane, history first, that is the text; 0 for none.
last_line_of() { e2e_screen | sed 's/ *$//' | grep -nxF -- "$1" | tail -n 1 | cut -d: -f1; }
message="Output file name with data report is: site.rep"

# Still too small at the end: the terminal shows the line that names the report, from column 1,
# and the shell goes on on the row below it.
run_resized_during_pass 60 20
row=$(last_line_of "$message")
[ -n "$row" ] || fail "too small at the end: the report's name is not shown alone on a line"
expect_eq "too small at the end: the line after it" "MARK rc=0" "$(e2e_row $((${row:-0} + 1)) | sed 's/ *$//')"
[ -f "$E2E_WORK/site.rep" ] || fail "too small at the end: no report"
e2e_end_case

# Too small a moment before the end: the last screen is drawn whole, the report named on its
# row 24 from column 14 below the title and the answers, the shell's output after it.
run_resized_during_pass 80 25
row=$(last_line_of "$(printf '%13s' '')$message")
[ -n "$row" ] || die "large again at the end: the report is not named at column 14"
expect_eq "large again at the end: title" "DUNEXA 1.0" "$(e2e_row $((row - 23)) | cut -c10-19)"
expect_eq "large again at the end: row 5" "${prompt}site" "$(e2e_row $((row - 19)) | sed 's/ *$//')"
expect_eq "large again at the end: row 6" "${datum_question}100" "$(e2e_row $((row - 18)) | sed 's/ *$//')"
expect_eq "large again at the end: the shell" "MARK rc=0" "$(e2e_row $((row + 1)) | sed 's/ *$//')"
e2e_end_case
e2e_finish
