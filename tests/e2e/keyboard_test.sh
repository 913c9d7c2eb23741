# Cursor, function and editing keys, Alt with a letter, a lone Escape and the backspace keys
# at the name prompt: none of them shows in the field, and backspace erases.
. "$(dirname "$0")/lib.sh"
program="$1"

e2e_setup
e2e_start_program "$program"
prompt="Input file name (.DXF type): "
e2e_wait_text "$prompt" 5
e2e_wait_cursor 30 5

e2e_keys -l "ab"
e2e_wait_cursor 32 5
e2e_keys Up Down Left Right Home End IC DC PPage NPage F1 F2 F5 F10 F12 S-F3 C-Up M-x BTab
# A lone Escape is the key 27 only when nothing follows it at once.
sleep 0.3
e2e_keys Escape
sleep 0.3
e2e_keys -l "c"
e2e_wait_text "${prompt}abc" 5
expect_eq "field after the special keys" "${prompt}abc$(printf '%48s' '')" "$(e2e_row 5)"
e2e_wait_cursor 33 5

e2e_keys BSpace
e2e_wait_cursor 32 5
e2e_keys -l "d"
e2e_wait_cursor 33 5
e2e_keys C-h
e2e_wait_cursor 32 5
e2e_keys -l "e"
e2e_wait_text "${prompt}abe" 5
expect_eq "field after the backspaces" "${prompt}abe$(printf '%48s' '')" "$(e2e_row 5)"
e2e_wait_cursor 33 5

e2e_keys C-c
expect_eq "exit code" "255" "$(e2e_wait_exit)"
e2e_finish
