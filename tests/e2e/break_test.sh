# The break key at the file prompt: exit code 255, no notice, nothing printed, and the
# terminal left exactly as it was found (the settings compared before and after the run).
. "$(dirname "$0")/lib.sh"
program="$1"

e2e_setup
e2e_start_command "stty -g >../before; \"$program\"; echo \"rc=\$?\"; stty -g >../after; stty -a"
e2e_wait_text "Input file name (.DXF type): " 5
e2e_wait_cursor 30 5
e2e_keys -l "abc"
e2e_wait_text "Input file name (.DXF type): abc" 5
e2e_keys C-c
e2e_wait_pane_dead >/dev/null

# The program's screen stays; the shell's output begins at row 25, column 1.
expect_eq "banner kept" "DUNEXA 1.0" "$(e2e_text_at 10 1 10)"
expect_eq "row 5 kept" "Input file name (.DXF type): abc" "$(e2e_text_at 1 5 32)"
expect_eq "row 25" "rc=255" "$(e2e_row 25 | sed 's/ *$//')"
expect_eq "colours after the end" "d d" "$(e2e_cell_colours 1 25)"
for row in $(seq 6 24); do
  expect_eq "row $row" "$(printf '%80s' '')" "$(e2e_row "$row")"
done
e2e_screen | grep -q -e "Runtime error" -e "dunexa:" -e "ERRORE" && fail "a notice was printed"

settings=$(e2e_screen | sed -n "26,40p")
for flag in icanon echo isig icrnl opost; do
  case " $(echo $settings) " in
    *" $flag "*) ;;
    *) fail "stty does not show '$flag' on: $(echo $settings)" ;;
  esac
done
[ -s "$E2E_DIR/before" ] || fail "the settings before the run were not saved"
expect_eq "terminal settings after the run" "$(cat "$E2E_DIR/before")" "$(cat "$E2E_DIR/after")"
e2e_finish
