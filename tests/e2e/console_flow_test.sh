# A whole run in a real 80x25 terminal: a name that does not exist is asked again, an existing
# one is taken, the default datum accepted; the banner, its colours, the closing message and
# the exit code are checked.
. "$(dirname "$0")/lib.sh"
program="$1"
fixtures="$2"

e2e_setup
cp "$fixtures/one_face.dxf" "$E2E_WORK/one_face.dxf"
e2e_start_program "$program"

prompt="Input file name (.DXF type): "
e2e_wait_text "$prompt" 5
e2e_wait_cursor 30 5

# The banner: texts at column 10, the rule line of 80 U+2500, and the colours.
expect_eq "row 1 title" "DUNEXA 1.0" "$(e2e_text_at 10 1 10)"
expect_eq "row 1 left of the title" "         " "$(e2e_text_at 1 1 9)"
expect_eq "row 2" "Computing VOLUME and AREA of DTM from 3DFACEs in DXF files" \
  "$(e2e_text_at 10 2 58)"
rule=$(printf '%.0s─' $(seq 80))
expect_eq "row 3 rule line" "$rule" "$(e2e_row 3)"
# ANSI numbers: 1 red, 4 blue, 7 light grey, 14 bright cyan.
for cell in "1 1" "80 1" "1 2" "80 2"; do
  expect_eq "background of cell $cell" "7" "$(e2e_cell_colours $cell | cut -d' ' -f2)"
done
expect_eq "colours of the title" "1 7" "$(e2e_cell_colours 10 1)"
expect_eq "colours of row 2's text" "1 7" "$(e2e_cell_colours 10 2)"
expect_eq "colours of the rule line" "1 7" "$(e2e_cell_colours 1 3)"
expect_eq "colours of the rule line's end" "1 7" "$(e2e_cell_colours 80 3)"
expect_eq "colours of the prompt" "14 4" "$(e2e_cell_colours 1 5)"
for cell in "1 4" "80 4" "80 5" "40 12" "1 25" "80 25"; do
  expect_eq "background of cell $cell" "4" "$(e2e_cell_colours $cell | cut -d' ' -f2)"
done

# A name whose file does not exist: the row is cleared and the question asked again.
e2e_keys -l "nothere"
e2e_wait_text "${prompt}nothere" 5
e2e_keys Enter
e2e_wait_gone "nothere" 5
e2e_wait_cursor 30 5
expect_eq "row 5 asked again" "$prompt" "$(e2e_text_at 1 5 29)"
expect_eq "row 5 field after the question" "$(printf '%51s' '')" "$(e2e_text_at 30 5 51)"

# The existing file, then the default datum.
e2e_keys -l "one_face"
e2e_wait_text "${prompt}one_face" 5
e2e_keys Enter
e2e_wait_text "Input minimum Z to compute volume <      0.0000> " 6
e2e_keys Enter

status=$(e2e_wait_exit)
expect_eq "exit code" "0" "$status"
final="Output file name with data report is: one_face.rep        "
expect_eq "row 24 from column 14" "$final" "$(e2e_text_at 14 24 58)"
expect_eq "row 24 left of the message" "             " "$(e2e_text_at 1 24 13)"
expect_eq "colours of the final message" "14 4" "$(e2e_cell_colours 14 24)"
# Row 25 is where the shell goes on: blank, erased in the terminal's default colours at the end.
expect_eq "row 25 (COMPUTING gone)" "" "$(e2e_row 25 | tr -d ' ')"
expect_eq "row 5 after the run" "${prompt}one_face" "$(e2e_text_at 1 5 37)"
expect_eq "banner after the run" "DUNEXA 1.0" "$(e2e_text_at 10 1 10)"
[ -f "$E2E_WORK/one_face.rep" ] || fail "the report file one_face.rep was not written"
e2e_finish
