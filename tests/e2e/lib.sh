# Helpers for the whole-program tests: the real binary in a private, detached tmux server with
# one 80x25 pane, keys typed with send-keys, the screen read back with capture-pane.
# Every wait has a timeout; every test works in its own temporary folder, removed at the end.
# Not doing: any check of its own; the tests decide what is right.
#
# Use: source this file, call e2e_setup, then e2e_start_program (or e2e_start_command); for the
# command line without a terminal, cli_setup, then fresh and run.

set -u

# The screen text is compared character by character: U+2500 is one column.
export LC_ALL=C.UTF-8

# Every wait gives up after this many seconds; generous, since a loaded machine running the tests
# side by side may be slow, and a wait that succeeds returns at once.
E2E_TIMEOUT=${E2E_TIMEOUT:-30}
E2E_DIR=""
E2E_WORK=""
E2E_SOCKET=""
E2E_STATUS_FILE=""
E2E_FAILURES=0

e2e_tmux() {
  TMUX_TMPDIR="$E2E_DIR" tmux -u -L "$E2E_SOCKET" "$@"
}

e2e_cleanup() {
  if [ -n "$E2E_SOCKET" ] && [ -n "$E2E_DIR" ]; then
    e2e_tmux kill-server >/dev/null 2>&1 || true
  fi
  if [ -n "$E2E_DIR" ] && [ -d "$E2E_DIR" ]; then
    rm -rf "$E2E_DIR"
  fi
}

# A temporary folder with a work folder for the program, and a tmux server of its own: its
# socket lives in the folder and has a name no other test uses.
e2e_setup() {
  command -v tmux >/dev/null 2>&1 || { echo "FAIL: tmux is not installed" >&2; exit 1; }
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/dunexa-e2e.XXXXXX")
  E2E_WORK="$E2E_DIR/work"
  mkdir "$E2E_WORK"
  E2E_SOCKET="dunexa-e2e-$$-$RANDOM"
  E2E_STATUS_FILE="$E2E_DIR/status"
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM HUP
  cat >"$E2E_DIR/tmux.conf" <<'EOF'
set -g status off
set -g default-size 80x25
set -g remain-on-exit on
set -g history-limit 2000
EOF
}

fail() {
  echo "FAIL: $*" >&2
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

# Stops the test at once: for failures after which nothing else can be checked.
die() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  e2e_screen >&2 || true
  exit 1
}

e2e_finish() {
  if [ "$E2E_FAILURES" -ne 0 ]; then
    echo "--- screen ---" >&2
    e2e_screen >&2 || true
    echo "$E2E_FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "PASS"
  exit 0
}

# Runs a shell command line in the pane, in the work folder, with the terminal type and locale
# set explicitly (the caller's may be unset). The window stays 80x25 whatever attaches.
e2e_start_command() {
  local command="$1"
  e2e_tmux -f "$E2E_DIR/tmux.conf" new-session -d -x 80 -y 25 -c "$E2E_WORK" \
    "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 bash -c '$command'" \; \
    set -g window-size manual >/dev/null ||
    die "tmux could not start"
}

# Runs the program in the pane; its exit status is written to a file, because tmux does not
# always report the status of a dead pane.
e2e_start_program() {
  local program="$1"
  e2e_start_command "\"$program\"; echo \$? >\"$E2E_STATUS_FILE\""
}

# Runs the program like e2e_start_program, with the terminal settings saved before and after
# the run (the files "before" and "after" beside the work folder) and "rc=<status>" printed
# after it. `runner` is shell text ending in the word that starts the program, for a limit or
# another user ('ulimit -f 1; exec', 'exec setpriv ...'); it runs in a subshell of its own.
e2e_start_watched() {
  local program="$1" runner="${2:-exec}"
  e2e_start_command "stty -g >../before; ($runner \"$program\"); echo \"rc=\$?\"; stty -g >../after"
}

# Ends one case of a test that runs the program more than once: the next e2e_setup starts
# afresh.
e2e_end_case() {
  e2e_cleanup
  E2E_DIR=""
}

# The whole pane, history first, as plain text: line N is row N of the program's screen
# (nothing is printed before the program clears the screen). -N keeps trailing blanks.
e2e_screen() {
  e2e_tmux capture-pane -p -N -S - 2>/dev/null
}

# The same with the colours as SGR sequences.
e2e_screen_with_colours() {
  e2e_tmux capture-pane -p -e -N -S - 2>/dev/null
}

# One row, all 80 columns.
e2e_row() {
  e2e_screen | sed -n "${1}p"
}

# A row of what the pane shows now, without the history (which a resize may fill).
e2e_visible_row() {
  e2e_tmux capture-pane -p -N 2>/dev/null | sed -n "${1}p"
}

# Waits until the visible row holds the text.
e2e_wait_visible() {
  local text="$1" row="$2" tries=$((E2E_TIMEOUT * 20))
  while [ "$tries" -gt 0 ]; do
    case "$(e2e_visible_row "$row")" in *"$text"*) return 0 ;; esac
    sleep 0.05
    tries=$((tries - 1))
  done
  die "timed out waiting for '$text' on visible row $row"
}

e2e_resize() {
  e2e_tmux resize-window -x "$1" -y "$2" || die "resize-window failed"
}

# Resizes the window and waits until the pane's terminal has taken the size (tmux passes it on
# to the terminal a moment later), so that the program is sure to find it.
e2e_resize_and_wait() {
  local tty
  e2e_resize "$1" "$2"
  tty=$(e2e_tmux display -p '#{pane_tty}') || die "no terminal for the pane"
  e2e_poll sh -c '[ "$(stty -F "$1" size 2>/dev/null)" = "$2 $3" ]' sh "$tty" "$2" "$1" ||
    die "the terminal did not take the size $1x$2"
}

# Text of a row from a column on, `length` characters long.
e2e_text_at() {
  local column="$1" row="$2" length="$3" text
  text=$(e2e_row "$row")
  printf '%s' "${text:$((column - 1)):$length}"
}

# Waits until the screen shows the text anywhere (or on the given row).
e2e_wait_text() {
  local text="$1" row="${2:-}" tries=$((E2E_TIMEOUT * 20))
  while [ "$tries" -gt 0 ]; do
    if [ -n "$row" ]; then
      case "$(e2e_row "$row")" in *"$text"*) return 0 ;; esac
    else
      case "$(e2e_screen)" in *"$text"*) return 0 ;; esac
    fi
    sleep 0.05
    tries=$((tries - 1))
  done
  die "timed out waiting for '$text'${row:+ on row $row}"
}

# Waits until the text is no longer on the given row.
e2e_wait_gone() {
  local text="$1" row="$2" tries=$((E2E_TIMEOUT * 20))
  while [ "$tries" -gt 0 ]; do
    case "$(e2e_row "$row")" in *"$text"*) ;; *) return 0 ;; esac
    sleep 0.05
    tries=$((tries - 1))
  done
  die "timed out waiting for '$text' to leave row $row"
}

# The terminal cursor as "column row", 1-based.
e2e_cursor() {
  local position
  position=$(e2e_tmux display -p '#{cursor_x} #{cursor_y}')
  set -- $position
  echo "$(($1 + 1)) $(($2 + 1))"
}

# Waits until the cursor stands at the given column and row: the program is then waiting at
# a field, its screen drawn.
e2e_wait_cursor() {
  local want="$1 $2" tries=$((E2E_TIMEOUT * 20))
  while [ "$tries" -gt 0 ]; do
    [ "$(e2e_cursor)" = "$want" ] && return 0
    sleep 0.05
    tries=$((tries - 1))
  done
  die "timed out waiting for the cursor at $want (it is at $(e2e_cursor))"
}

# Keys in tmux's names (Enter, Escape, BSpace, Up, F1, C-c) or literal text with -l.
e2e_keys() {
  e2e_tmux send-keys "$@" || die "send-keys failed"
}

# The colours of one cell as "text background", ANSI numbers 0 to 15 (8 to 15 the bright
# ones), "d" for the terminal's default. tmux writes only the changes, so the whole capture up
# to the cell is followed.
e2e_cell_colours() {
  local column="$1" row="$2"
  e2e_screen_with_colours | LC_ALL=C awk -v want_col="$column" -v want_row="$row" '
    function sgr(list,   n, p, i, v) {
      n = split(list, p, ";")
      if (n == 0) { fg = "d"; bg = "d"; return }
      for (i = 1; i <= n; i++) {
        v = p[i] + 0
        if (p[i] == "" || v == 0) { fg = "d"; bg = "d" }
        else if (v >= 30 && v <= 37) fg = v - 30
        else if (v == 39) fg = "d"
        else if (v >= 40 && v <= 47) bg = v - 40
        else if (v == 49) bg = "d"
        else if (v >= 90 && v <= 97) fg = v - 90 + 8
        else if (v >= 100 && v <= 107) bg = v - 100 + 8
        else if ((v == 38 || v == 48) && p[i + 1] == "5") {
          if (v == 38) fg = p[i + 2] + 0; else bg = p[i + 2] + 0
          i += 2
        } else if ((v == 38 || v == 48) && p[i + 1] == "2") i += 4
      }
    }
    BEGIN { fg = "d"; bg = "d" }
    {
      line = $0; len = length(line); col = 0; i = 1
      while (i <= len) {
        c = substr(line, i, 1)
        if (c == "\033" && substr(line, i + 1, 1) == "[") {
          j = i + 2
          while (j <= len && substr(line, j, 1) !~ /[@-~]/) j++
          if (substr(line, j, 1) == "m") sgr(substr(line, i + 2, j - i - 2))
          i = j + 1
          continue
        }
        if (c == "\033") { i += 2; continue }
        if (c < "\200" || c >= "\300") {
          col++
          if (NR == want_row && col == want_col) { print fg " " bg; found = 1; exit }
        }
        i++
      }
      if (NR >= want_row) exit
    }
    END { if (!found) print "none" }'
}

# Waits for the program to end and prints its exit status.
e2e_wait_exit() {
  local tries=$((E2E_TIMEOUT * 20))
  while [ "$tries" -gt 0 ]; do
    if [ "$(e2e_tmux display -p '#{pane_dead}' 2>/dev/null)" = "1" ] && [ -s "$E2E_STATUS_FILE" ]; then
      cat "$E2E_STATUS_FILE"
      return 0
    fi
    sleep 0.05
    tries=$((tries - 1))
  done
  die "timed out waiting for the program to end"
}

# Waits for the pane's command to end (for e2e_start_command) and prints its status as tmux
# reports it, which may be empty.
e2e_wait_pane_dead() {
  local tries=$((E2E_TIMEOUT * 20))
  while [ "$tries" -gt 0 ]; do
    if [ "$(e2e_tmux display -p '#{pane_dead}' 2>/dev/null)" = "1" ]; then
      e2e_tmux display -p '#{pane_dead_status}'
      return 0
    fi
    sleep 0.05
    tries=$((tries - 1))
  done
  die "timed out waiting for the pane's command to end"
}

expect_eq() {
  local what="$1" want="$2" got="$3"
  [ "$want" = "$got" ] || fail "$what: expected '$want', got '$got'"
}

# Types an answer at the question on the row and waits until it shows after the question.
e2e_type_answer() {
  local row="$1" question="$2" answer="$3"
  e2e_wait_text "$question" "$row"
  e2e_keys -l "$answer"
  e2e_wait_text "$question$answer" "$row"
}

# The work folder's entries, one a line: path, type, mode, owner and link target, then the
# checksum of every regular file; to compare the folder before and after a run.
e2e_work_listing() {
  (
    cd "$E2E_WORK" || exit 1
    find . -mindepth 1 -printf '%P %y %m %U %l\n' | LC_ALL=C sort
    find . -type f -exec cksum {} + | LC_ALL=C sort
  )
}

# The failure notice, all of it: the screen cleared, "ERRORE !!!" at row 11 from column 34, the
# error number right-aligned in 8 columns at row 13 from column 32, and at row 14 from column
# 29 the place of the failure (the source file's number and the line, 8 columns each), in the
# colours of the questions. Nothing of the run's screen is left, above all not its closing
# message naming the report.
e2e_expect_notice() {
  local what="$1" code="$2" source_file="$3" row
  e2e_wait_text "ERRORE !!!" 11
  expect_eq "$what: row 11 from column 34" "ERRORE !!!" "$(e2e_text_at 34 11 10)"
  expect_eq "$what: error number" "$(printf '%8d' "$code")" "$(e2e_text_at 32 13 8)"
  expect_eq "$what: source file of the failure" "$(printf '%8d' "$source_file")" "$(e2e_text_at 29 14 8)"
  [[ "$(e2e_text_at 37 14 9)" =~ ^\ +[1-9][0-9]*$ ]] || fail "$what: no line on row 14: '$(e2e_row 14)'"
  expect_eq "$what: colours of the notice" "14 4" "$(e2e_cell_colours 34 11)"
  for row in $(seq 1 24); do
    case "$row" in 11 | 13 | 14) continue ;; esac
    expect_eq "$what: row $row of the notice" "$(printf '%80s' '')" "$(e2e_row "$row")"
  done
}

# After the key that ends the notice, for a program started by e2e_start_watched: its status
# is the error number, printed by the shell on row 25, the platform's own failure message is
# not printed and the terminal settings are back as they were.
e2e_expect_failure_end() {
  local what="$1" code="$2"
  e2e_wait_pane_dead >/dev/null
  expect_eq "$what: row 25" "rc=$code" "$(e2e_row 25 | sed 's/ *$//')"
  e2e_screen | grep -q "Runtime error" && fail "$what: the platform's own failure message was printed"
  expect_eq "$what: terminal settings after the run" "$(cat "$E2E_DIR/before")" "$(cat "$E2E_DIR/after")"
}

# The shell text that runs the program with NAME=value words of `environment` added to its
# environment (TERM=linux, LC_ALL=C), its process id in the file "pid" beside the work folder,
# and after it "MARK rc=<status>" printed by the shell: the mark shows where the shell's output
# lands after the program.
e2e_marked_command() {
  local program="$1" environment="${2:-}"
  printf '%s' "ulimit -c 0; env $environment bash -c \"echo \\\$\\\$ >../pid; exec \\\"\\\$0\\\"\" \"$program\"; echo \"MARK rc=\$?\""
}

e2e_start_marked() {
  e2e_start_command "$(e2e_marked_command "$1" "${2:-}")"
}

# Like e2e_start_marked, with every byte the pane's programs write appended to `file` from the
# start: the program waits (at most the timeout) until the recording runs.
e2e_start_recorded() {
  local program="$1" environment="$2" file="$3"
  e2e_start_command "for i in \$(seq $((E2E_TIMEOUT * 20))); do [ -e ../go ] && break; sleep 0.05; done; $(e2e_marked_command "$program" "$environment")"
  e2e_tmux pipe-pane -o "cat >>\"$file\"" || die "pipe-pane failed"
  : >"$E2E_DIR/go"
}

# Runs the command every 50 ms until it succeeds, for at most the timeout; fails after that.
e2e_poll() {
  local tries=$((E2E_TIMEOUT * 20))
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}

# True when the file holds the text (bytes, no pattern).
e2e_file_has() {
  [ -f "$1" ] && LC_ALL=C grep -aqF -- "$2" "$1"
}

e2e_wait_file_text() {
  e2e_poll e2e_file_has "$1" "$2" || die "timed out waiting for '$2' in $1"
}

# The process id of a program started by e2e_start_marked or e2e_start_recorded.
e2e_pid() {
  e2e_poll test -s "$E2E_DIR/pid" || die "timed out waiting for the program's process id"
  cat "$E2E_DIR/pid"
}

# Holds of the test build (src/platform/test_hold.h): the program stops at a named point ("read":
# the first read of the DXF file, in the first pass; "write": the first write of the report,
# before it is renamed; "rename": the report just renamed onto its name) until the test lets it
# go. e2e_hold_setting makes the fifo beside the work folder and prints the environment word
# for e2e_start_marked; e2e_wait_hold waits until the program stands at the point.
e2e_hold_setting() {
  [ -p "$E2E_DIR/hold" ] || mkfifo "$E2E_DIR/hold" || die "cannot make the hold's fifo"
  printf 'DUNEXA_TEST_HOLD=%s:%s' "$1" "$E2E_DIR/hold"
}

e2e_wait_hold() {
  local point
  point=$(timeout "$E2E_TIMEOUT" cat "$E2E_DIR/hold") || die "timed out waiting for the hold at $1"
  [ "$point" = "$1" ] || die "held at '$point', not at '$1'"
}

e2e_release_hold() {
  timeout "$E2E_TIMEOUT" sh -c ': >"$1"' sh "$E2E_DIR/hold" || die "the held program was not let go"
}

# Like e2e_start_marked, with the terminal settings as `stty -a` prints them saved before and
# after the run in the files "before" and "after" beside the work folder.
e2e_start_marked_watched() {
  local program="$1" environment="${2:-}"
  e2e_start_command "stty -a >../before; $(e2e_marked_command "$program" "$environment"); stty -a >../after"
}

# A DXF text of `faces` faces, each on a layer of its own (L0001, ...) and a colour of 1 to 255
# in turn: a report of them is larger than one block of the program's writes (64 KiB).
e2e_many_layers_dxf() {
  awk -v faces="$1" 'BEGIN {
    ORS = "\r\n"
    print "  0"; print "SECTION"; print "  2"; print "ENTITIES"
    for (i = 1; i <= faces; i++) {
      x = (i % 40) * 10; y = int(i / 40) * 10
      print "  0"; print "3DFACE"; print "  8"; printf "L%04d\r\n", i
      print " 62"; print (i - 1) % 255 + 1
      print " 10"; print x;      print " 20"; print y;      print " 30"; print i % 7 + 1
      print " 11"; print x + 10; print " 21"; print y;      print " 31"; print i % 5 + 2
      print " 12"; print x + 10; print " 22"; print y + 10; print " 32"; print i % 3 + 3
      print " 13"; print x;      print " 23"; print y + 10; print " 33"; print i % 7 + 1
    }
    print "  0"; print "ENDSEC"; print "  0"; print "EOF"
  }'
}

# For the tests of the command line, which run the program without a terminal: `program` and
# `fixtures` as given, a time limit on every run (`limit`), and a temporary folder around a work
# folder (`work`) that each case makes afresh. Removed at the end.
cli_setup() {
  program="$1"
  fixtures="$2"
  limit="timeout 60"
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/dunexa-e2e.XXXXXX")
  trap 'rm -rf "$E2E_DIR"' EXIT
  work="$E2E_DIR/work"
}

# A fresh work folder with the given fixtures in it, made the working folder.
fresh() {
  rm -rf "$work"
  mkdir "$work"
  for name in "$@"; do cp "$fixtures/$name" "$work/"; done
  cd "$work" || exit 1
}

# Runs the program in the work folder: standard output to "out", standard error to "err" beside
# it, the status to $rc.
run() {
  $limit "$program" "$@" >../out 2>../err
  rc=$?
}

lines_of() { wc -l <"$1" | tr -d ' '; }
listing() { ls | tr '\n' ' ' | sed 's/ $//'; }
