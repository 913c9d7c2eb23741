# File names as a Linux user has them: typed in small letters, a file whose name on disk has
# capitals is found all the same; a long base name is taken whole, so that of terrain2018.dxf
# and terrain2.dxf side by side the one typed is measured; a folder part in other letters finds
# its folder. The report is written beside the input under the name typed, and the final message
# names it whole, running on from row 24 into row 25 when it is long.
. "$(dirname "$0")/lib.sh"
program="$1"
fixtures="$2"

question="Input file name (.DXF type): "

# Runs the program in the work folder prepared by the caller, answers the file question with
# `typed` (its capitals show small: the editor turns them so) and the datum with Enter.
run_typed() {
  local typed="$1"
  e2e_start_watched "$program"
  e2e_wait_text "$question" 5
  e2e_keys -l "$typed"
  e2e_wait_text "$question$(printf '%s' "$typed" | tr 'A-Z' 'a-z')" 5
  e2e_keys Enter
  e2e_wait_text "Input minimum Z to compute volume <      0.0000> " 6
  e2e_keys Enter
  e2e_wait_pane_dead >/dev/null
}

faces_in() { tr -d '\r' <"$1" | sed -n 's/^Total number of 3DFACE counted: *//p'; }

# A file whose name on disk is in capitals.
e2e_setup
cp "$fixtures/site.dxf" "$E2E_WORK/SITE.DXF"
run_typed Site
expect_eq "capitals: final message" "Output file name with data report is: site.rep" \
  "$(e2e_text_at 14 24 46)"
[ -f "$E2E_WORK/site.rep" ] || fail "capitals: no site.rep beside SITE.DXF"
expect_eq "capitals: faces" "5" "$(faces_in "$E2E_WORK/site.rep")"
expect_eq "capitals: input line" "Input file name: site.dxf            " \
  "$(tr -d '\r' <"$E2E_WORK/site.rep" | sed -n 6p)"
e2e_end_case

# Two names alike in their first eight characters: the one typed is measured.
e2e_setup
cp "$fixtures/site.dxf" "$E2E_WORK/terrain2018.dxf"
cp "$fixtures/one_face.dxf" "$E2E_WORK/terrain2.dxf"
run_typed terrain2018
[ -f "$E2E_WORK/terrain2018.rep" ] || fail "long name: no terrain2018.rep"
[ -f "$E2E_WORK/terrain2.rep" ] && fail "long name: terrain2.dxf was measured"
expect_eq "long name: faces" "5" "$(faces_in "$E2E_WORK/terrain2018.rep")"
e2e_end_case

# A folder part, small on the screen, finds its folder in capitals; a name long enough
# that the final message runs on into row 25.
e2e_setup
mkdir "$E2E_WORK/Survey_December_2026"
cp "$fixtures/site.dxf" "$E2E_WORK/Survey_December_2026/North_Embankment_Final.DXF"
run_typed Survey_December_2026/North_Embankment_Final
report="$E2E_WORK/Survey_December_2026/north_embankment_final.rep"
[ -f "$report" ] || fail "folder: no report beside the input"
message="Output file name with data report is: survey_december_2026/north_embankment_final.rep"
expect_eq "folder: row 24" "${message:0:67}" "$(e2e_text_at 14 24 67)"
expect_eq "folder: row 25" "${message:67}" "$(e2e_text_at 1 25 $((${#message} - 67)))"
e2e_end_case

e2e_finish
