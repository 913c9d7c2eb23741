# The report while it is written, and the names it may be written under. A signal that ends the
# program while the report is being written leaves the earlier report byte for byte as it was (or
# no report where there was none), and once the report has its name, the new one whole: never a
# part of a report, and no temporary file beside it; the terminal is as it was found. A report
# name that is a link to the input, symbolic or hard, is replaced by the report, and the input
# stays byte for byte as it was.
. "$(dirname "$0")/lib.sh"
program="$1"

file_question="Input file name (.DXF type): "
datum_question="Input minimum Z to compute volume <      0.0000> "

# A terrain of 1000 faces on 1000 layers: its report takes two of the program's writes.
data_dir=$(mktemp -d "${TMPDIR:-/tmp}/dunexa-e2e-data.XXXXXX")
trap 'rm -rf "$data_dir"' EXIT
e2e_many_layers_dxf 1000 >"$data_dir/site.dxf"
printf 'earlier report\r\n' >"$data_dir/earlier.rep"

no_report() { :; }
earlier_report() { cp "$data_dir/earlier.rep" site.rep; }
symbolic_link() { ln -s site.dxf site.rep; }
hard_link() { ln site.dxf site.rep; }

# Starts a run on the terrain as site.dxf in a fresh work folder, `prepare` run in it first and
# the program held at `point` when one is given, and answers the file question; the datum
# question then waits for its Enter.
start_run() {
  local prepare="$1" point="${2:-}" environment=""
  e2e_setup
  trap 'e2e_cleanup; rm -rf "$data_dir"' EXIT
  cp "$data_dir/site.dxf" "$E2E_WORK/"
  (cd "$E2E_WORK" && "$prepare")
  [ -n "$point" ] && environment=$(e2e_hold_setting "$point")
  e2e_start_marked_watched "$program" "$environment"
  e2e_wait_cursor 30 5
  e2e_type_answer 5 "$file_question" site
  e2e_keys Enter
  e2e_wait_text "$datum_question" 6
}

expect_mark() {
  local what="$1" status="$2"
  e2e_wait_pane_dead >/dev/null
  e2e_screen | grep -q "^MARK rc=$status *\$" || fail "$what: no 'MARK rc=$status' after the run"
  expect_eq "$what: terminal settings" "$(cat "$E2E_DIR/before")" "$(cat "$E2E_DIR/after")"
}

# The report of an undisturbed run, to hold the others to.
start_run no_report
e2e_keys Enter
e2e_wait_text "Output file name with data report is: site.rep" 24
expect_mark "undisturbed run" 0
cp "$E2E_WORK/site.rep" "$data_dir/expected.rep"
[ "$(wc -c <"$data_dir/expected.rep")" -gt 65536 ] || die "the report fits one write: the test shows nothing"
e2e_end_case

# A signal at the first write of the report (part of it in the temporary file) or just after
# the report took its name.
check_signal_while_written() {
  local signal="$1" status="$2" point="$3" prepare="$4" what listing temporary
  what="SIG$signal at the report's $point, $prepare"
  start_run "$prepare" "$point"
  listing=$(e2e_work_listing)
  e2e_keys Enter
  e2e_wait_hold "$point"
  if [ "$point" = write ]; then
    temporary=$(cd "$E2E_WORK" && find . -name '.site.rep.*' -size 65536c)
    [ -n "$temporary" ] || fail "$what: no temporary file with the first 65536 bytes"
  fi
  kill -s "$signal" "$(e2e_pid)" || die "cannot send SIG$signal"
  expect_mark "$what" "$status"
  if [ "$point" = write ]; then
    expect_eq "$what: work folder" "$listing" "$(e2e_work_listing)"
  else
    expect_eq "$what: files" "site.dxf site.rep" "$(cd "$E2E_WORK" && echo $(ls -A))"
    cmp -s "$E2E_WORK/site.rep" "$data_dir/expected.rep" || fail "$what: the report is not the whole report"
  fi
  e2e_end_case
}

for signal in "TERM 143" "HUP 129"; do
  for point in write rename; do
    for prepare in no_report earlier_report; do
      check_signal_while_written $signal "$point" "$prepare"
    done
  done
done

# The report's name a link to the input: the run ends normally, the input untouched, the name a
# file of its own holding the report.
check_link_to_input() {
  local prepare="$1" what="report's name a $1 to the input"
  start_run "$prepare"
  e2e_keys Enter
  e2e_wait_text "Output file name with data report is: site.rep" 24
  expect_mark "$what" 0
  cmp -s "$E2E_WORK/site.dxf" "$data_dir/site.dxf" || fail "$what: the input was changed"
  expect_eq "$what: names of the input" 1 "$(stat -c %h "$E2E_WORK/site.dxf")"
  [ -f "$E2E_WORK/site.rep" ] && [ ! -L "$E2E_WORK/site.rep" ] || fail "$what: the report is no file of its own"
  cmp -s "$E2E_WORK/site.rep" "$data_dir/expected.rep" || fail "$what: the report is not the whole report"
  e2e_end_case
}

check_link_to_input symbolic_link
check_link_to_input hard_link
e2e_finish
