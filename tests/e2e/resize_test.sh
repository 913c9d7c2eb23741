# Resizing the terminal: too small a window gets a request to enlarge it and no key is taken
# meanwhile; back at 80x25, or larger, the screen is drawn again in full at the top left.
. "$(dirname "$0")/lib.sh"
program="$1"

e2e_setup
e2e_start_program "$program"
prompt="Input file name (.DXF type): "
e2e_wait_text "$prompt" 5
e2e_wait_cursor 30 5

e2e_resize 60 20
e2e_wait_visible "Please enlarge the terminal to 80 x 25" 1
# Keys typed now wait until the screen can be shown.
e2e_keys -l "ab"
sleep 0.3
e2e_tmux capture-pane -p | grep -q "Input file name" && fail "the screen was drawn in a small window"

e2e_resize 80 25
e2e_wait_visible "${prompt}ab" 5
expect_eq "title after the resize" "DUNEXA 1.0" "$(e2e_visible_row 1 | cut -c10-19)"
expect_eq "rule line after the resize" "$(printf '%.0s─' $(seq 80))" "$(e2e_visible_row 3)"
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
expect_eq "exit code" "255" "$(e2e_wait_exit)"
e2e_finish
