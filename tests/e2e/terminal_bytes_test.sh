# The bytes the program writes for the tone, the end and the rule line, recorded from the pane
# from the first one on. Under TERM=linux each of the three tones of a correction sets the bell's
# pitch and length and then rings it, and every end, a fatal signal's included, puts both back
# to their defaults; on any other terminal a tone is a plain BEL and nothing is set or reset.
# The rule line is 80 U+2500 in a UTF-8 locale and 80 'q' of the VT100 line-drawing set elsewhere.
. "$(dirname "$0")/lib.sh"
program="$1"
fixtures="$2"

file_question="Input file name (.DXF type): "
datum_question="Input minimum Z to compute volume <      0.0000> "
tone=$'\e[10;390]\e[11;75]\a'
bell_reset=$'\e[10]\e[11]'
rule_utf8=$(printf '%.0s─' $(seq 80))
rule_vt100=$'\e(0'$(printf '%.0sq' $(seq 80))$'\e(B'

# How often the text stands in the file (bytes, no pattern).
count() { LC_ALL=C grep -aoF -- "$2" "$1" | wc -l; }
# How often the bell's pitch or length is set, to any value.
count_bell_settings() { LC_ALL=C grep -aoE $'\e\\[1[01];[0-9]*\\]' "$1" | wc -l; }
# The file without its CSI sequences (cursor, colours, modes): what is left are the characters
# and the character set changes.
without_csi() { LC_ALL=C sed -E 's/\x1b\[[0-9;?]*[@-~]//g' "$1" | LC_ALL=C tr -d '\n'; }

# A whole run on the site with a datum above it, so that the tone sounds; Enter takes the
# proposed datum and the run ends normally. The bytes are recorded in $record.
run_correction() {
  local environment="$1"
  e2e_setup
  record="$E2E_DIR/output"
  cp "$fixtures/site.dxf" "$E2E_WORK/"
  e2e_start_recorded "$program" "$environment" "$record"
  e2e_type_answer 5 "$file_question" site
  e2e_keys Enter
  e2e_type_answer 6 "$datum_question" 1000
  e2e_keys Enter
  e2e_wait_text "Input the NEW minimum Z to compute volume" 21
  e2e_keys Enter
  e2e_wait_pane_dead >/dev/null
  e2e_wait_file_text "$record" "MARK rc=0"
}

run_correction "TERM=linux"
expect_eq "linux: tones with pitch and length" 3 "$(count "$record" "$tone")"
expect_eq "linux: pitch and length settings" 6 "$(count_bell_settings "$record")"
expect_eq "linux: bells" 3 "$(LC_ALL=C tr -cd '\a' <"$record" | wc -c)"
expect_eq "linux: bell reset" 1 "$(count "$record" "$bell_reset")"
after_last_tone=$(LC_ALL=C awk -v RS='\a' 'END { printf "%s", $0 }' "$record")
case "$after_last_tone" in *"$bell_reset"*) ;; *) fail "linux: the bell is not reset after the tones" ;; esac
expect_eq "UTF-8: rule line" 1 "$(count "$record" "$rule_utf8")"
expect_eq "UTF-8: line-drawing set" 0 "$(count "$record" $'\e(0')"
e2e_end_case

run_correction "LC_ALL=C"
expect_eq "xterm: bells" 3 "$(LC_ALL=C tr -cd '\a' <"$record" | wc -c)"
expect_eq "xterm: bell pitch or length set" 0 "$(count_bell_settings "$record")"
expect_eq "xterm: bell reset" 0 "$(count "$record" "$bell_reset")"
expect_eq "C locale: rule line in the line-drawing set" 1 \
  "$(without_csi "$record" | LC_ALL=C grep -aoF -- "$rule_vt100" | wc -l)"
expect_eq "C locale: U+2500" 0 "$(count "$record" "─")"
e2e_end_case

# A fatal signal ends the run with the bytes prepared before it: the reset is among them.
e2e_setup
record="$E2E_DIR/output"
e2e_start_recorded "$program" "TERM=linux" "$record"
e2e_type_answer 5 "$file_question" abc
kill -TERM "$(e2e_pid)" || die "cannot send SIGTERM"
e2e_wait_pane_dead >/dev/null
e2e_wait_file_text "$record" "MARK rc=143"
expect_eq "linux, SIGTERM: bell reset" 1 "$(count "$record" "$bell_reset")"
e2e_end_case

e2e_finish
