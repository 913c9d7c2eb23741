# Run-time failures after the questions: a malformed number in the DXF file, the input gone, a
# report that cannot be written. Each one replaces the screen with the notice showing its error
# number and place, waits for a key (a cursor key, several bytes, ends the wait), then ends with
# the error number as exit code and the terminal as it was found. The work folder is left as
# the failure found it: no report, not even part of one, no temporary file, and whatever held
# the report's name untouched.
. "$(dirname "$0")/lib.sh"
program="$1"
fixtures="$2"

file_question="Input file name (.DXF type): "
datum_question="Input minimum Z to compute volume <      0.0000> "

# What a case's preparation may change: the shell text that starts the program (see
# e2e_start_watched) and the program file itself.
runner=exec
case_program="$program"

report_is_folder() { mkdir "$E2E_WORK/site.rep"; }
report_is_link_to_full_disk() { ln -s /dev/full "$E2E_WORK/site.rep"; }
remove_input() { rm "$E2E_WORK/site.dxf"; }

# A limit of 1024 bytes on the size of a file the program writes, smaller than the report. The
# program ignores the limit's signal itself, so that the write fails with "file too large" as
# under a quota.
limit_file_size() { runner='ulimit -f 1; exec'; }

# The report's name taken by a file of mode 0444, in a work folder the program's user can
# write in, so that only the mode can stop it. Root is not stopped by a mode: as root the
# program runs as the unprivileged id 65534 (from a copy that id can run, in a work folder it
# owns), or where that id cannot be taken, as root without the capabilities that override
# modes. The way is chosen once, by trying it on a file of that mode.
read_only_runner=none
for candidate in "exec" "exec setpriv --reuid=65534 --regid=65534 --clear-groups" \
  "exec setpriv --bounding-set=-dac_override,-dac_read_search --inh-caps=-all"; do
  probe=$(mktemp -d -t dunexa-e2e.XXXXXX)
  printf 'x' >"$probe/report"
  chmod 0755 "$probe"
  chmod 0444 "$probe/report"
  user=$(${candidate#exec} id -u 2>/dev/null) && chown "$user" "$probe" "$probe/report"
  (cd "$probe" && ${candidate#exec} sh -c ': >made && ! (: >>report) 2>/dev/null') 2>/dev/null
  found=$?
  rm -rf "$probe"
  if [ "$found" -eq 0 ]; then
    read_only_runner=$candidate
    read_only_user=$user
    break
  fi
done

make_read_only_report() {
  printf 'earlier report\r\n' >"$E2E_WORK/site.rep"
  chmod 0444 "$E2E_WORK/site.rep"
}

report_is_read_only() {
  make_read_only_report
  runner=$read_only_runner
  [ "$runner" = exec ] && return
  chmod 0755 "$E2E_DIR"
  chown -R "$read_only_user" "$E2E_WORK"
  cp "$program" "$E2E_DIR/dunexa"
  chmod 0755 "$E2E_DIR/dunexa"
  case_program="$E2E_DIR/dunexa"
}

# Starts a run on a copy of the fixture as site.dxf, `prepare` run first, and answers the file
# question; the datum question then waits.
start_run() {
  local fixture="$1" prepare="$2"
  e2e_setup
  runner=exec
  case_program="$program"
  cp "$fixtures/$fixture" "$E2E_WORK/site.dxf"
  "$prepare"
  e2e_start_watched "$case_program" "$runner"
  e2e_wait_cursor 30 5
  e2e_type_answer 5 "$file_question" site
  e2e_keys Enter
  e2e_wait_text "$datum_question" 6
}

# One failing run with the default datum: `at_datum` runs while the datum question waits
# (either hook may be ":").
check_failure() {
  local what="$1" code="$2" source_file="$3" fixture="$4" prepare="$5" at_datum="$6" files
  start_run "$fixture" "$prepare"
  "$at_datum"
  files=$(e2e_work_listing)
  e2e_keys Enter

  e2e_expect_notice "$what" "$code" "$source_file"
  # The notice waits: the program is still there a moment later.
  sleep 0.3
  expect_eq "$what: still waiting" "0" "$(e2e_tmux display -p '#{pane_dead}')"
  e2e_keys Up
  e2e_expect_failure_end "$what" "$code"
  expect_eq "$what: notice kept" "ERRORE !!!" "$(e2e_text_at 34 11 10)"
  expect_eq "$what: work folder after the failure" "$files" "$(e2e_work_listing)"
  e2e_end_case
}

# Where nothing makes the mode stop a writer (root without the means to give up its rights),
# the system lets the write through, and so must the program: it ends normally, its report in
# the place of the earlier file.
check_root_replaces_read_only_report() {
  local what="report's name a read-only file, as root"
  echo "NOTE: root's rights cannot be given up here; checking that root replaces the file"
  start_run site.dxf make_read_only_report
  e2e_keys Enter
  e2e_wait_text "Output file name with data report is: site.rep" 24
  e2e_wait_pane_dead >/dev/null
  expect_eq "$what: row 25" "rc=0" "$(e2e_row 25 | sed 's/ *$//')"
  expect_eq "$what: report's first line" "DUNEXA 1.0 - volume and area of a terrain model from 3DFACEs" \
    "$(head -n 1 "$E2E_WORK/site.rep" | tr -d '\r')"
  e2e_end_case
}

# Source files: 2 the scanner, 3 the report, 15 the job (which opens the input for each pass).
#             what                                  error file fixture           prepare                     at_datum
check_failure "letter O for a zero in a number"     106   2    bad_number.dxf    :                           :
check_failure "decimal comma in a coordinate"       106   2    decimal_comma.dxf :                           :
check_failure "a face without one of its Z"         106   2    missing_z.dxf     :                           :
check_failure "a file cut inside a face"            100   2    cut_face.dxf      :                           :
check_failure "input removed at the datum question" 2     15   site.dxf          :                           remove_input
check_failure "report's name taken by a folder"     5     3    site.dxf          report_is_folder            :
if [ "$read_only_runner" != none ]; then
  check_failure "report's name a read-only file"    5     3    site.dxf          report_is_read_only         :
else
  check_root_replaces_read_only_report
fi
check_failure "report larger than the size limit"   101   3    site.dxf          limit_file_size             :

# A report name that is a link is replaced by the report, never written through, whatever it
# points to: a link to a full disk is no failure, and the device stays as it is.
check_link_to_device_replaced() {
  local what="report's name a link to a full disk"
  start_run site.dxf report_is_link_to_full_disk
  e2e_keys Enter
  e2e_wait_text "Output file name with data report is: site.rep" 24
  e2e_wait_pane_dead >/dev/null
  expect_eq "$what: row 25" "rc=0" "$(e2e_row 25 | sed 's/ *$//')"
  [ -f "$E2E_WORK/site.rep" ] && [ ! -L "$E2E_WORK/site.rep" ] || fail "$what: the report is no file of its own"
  expect_eq "$what: report's first line" "DUNEXA 1.0 - volume and area of a terrain model from 3DFACEs" \
    "$(head -n 1 "$E2E_WORK/site.rep" | tr -d '\r')"
  [ -c /dev/full ] || fail "$what: /dev/full is no device any more"
  expect_eq "$what: files" "site.dxf site.rep" "$(cd "$E2E_WORK" && echo $(ls -A))"
  e2e_end_case
}
check_link_to_device_replaced
e2e_finish
