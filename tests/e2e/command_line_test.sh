# The command line without a terminal: help, version and usage errors; several files, one of
# them damaged; the report alone on standard output; every format read back by Python's csv and
# json readers and held to the report's figures; a corner below the datum with and without
# --strict-datum; standard input and output closed, a pipe without a reader, and SIGTERM during a
# pass. Every run has a time limit.
. "$(dirname "$0")/lib.sh"
cli_setup "$1" "$2"
bench="$3"

# --help and --version on standard output, nothing on standard error.
fresh
run --help
expect_eq "--help: status" 0 "$rc"
grep -q '^usage: dunexa \[OPTION\]\.\.\. FILE\.\.\.$' ../out || fail "--help: no usage line: $(head -n 2 ../out)"
grep -q -- '--strict-datum' ../out || fail "--help does not name --strict-datum"
expect_eq "--help: standard error" "" "$(cat ../err)"
run --version
expect_eq "--version: status" 0 "$rc"
expect_eq "--version" "dunexa 1.0" "$(cat ../out)"

# A bad command line: two lines on standard error, the first naming the fault, status 64, and
# nothing measured or written.
cp "$fixtures/site.dxf" .
for words in "--bogus site.dxf" "--format=xml site.dxf" "-d x site.dxf" "site.dxf -d" "-q" \
  "-o r.rep site.dxf site.dxf"; do
  # shellcheck disable=SC2086
  run $words
  expect_eq "'$words': status" 64 "$rc"
  expect_eq "'$words': standard output" "" "$(cat ../out)"
  expect_eq "'$words': lines on standard error" 2 "$(lines_of ../err)"
  grep -q "^usage: dunexa" ../err || fail "'$words': no usage hint: $(cat ../err)"
  expect_eq "'$words': files" "site.dxf" "$(listing)"
done
run --bogus site.dxf
grep -q -- "'--bogus'" ../err || fail "the fault is not named: $(head -n 1 ../err)"

# Two files, the first damaged on its line 16: one line on standard error naming it and the line,
# the second measured all the same, one report, the status of the failure.
fresh bad_number.dxf site.dxf
run -d 100 bad_number.dxf site.dxf
expect_eq "a damaged file first: status" 106 "$rc"
expect_eq "a damaged file first: lines on standard error" 1 "$(lines_of ../err)"
expect_eq "a damaged file first: the error line" \
  "dunexa: bad_number.dxf: error 106 (invalid numeric format) on line 16" "$(cat ../err)"
expect_eq "a damaged file first: files" "bad_number.dxf site.dxf site.rep" "$(listing)"
cmp -s site.rep "$fixtures/site.rep" || fail "the second file's report is not the kept one"
expect_eq "a damaged file first: standard output" \
  "site.dxf: 5 faces, datum 100.0000, plan area 130.0000, true area 151.9842, ratio 1.16911, volume 600.5000, 3 layers, 3 colours, report site.rep" \
  "$(cat ../out)"

# The report alone on standard output, and no report file.
fresh site.dxf
run -o - -d 100 site.dxf
expect_eq "-o -: status" 0 "$rc"
cmp -s ../out "$fixtures/site.rep" || fail "-o -: standard output is not the report"
expect_eq "-o -: files" "site.dxf" "$(listing)"
run -o elsewhere.txt -d 100,0 site.dxf
cmp -s elsewhere.txt "$fixtures/site.rep" || fail "-o PATH: the report is not there"
expect_eq "-o PATH: files" "elsewhere.txt site.dxf" "$(listing)"

# A report that would take the input's place, or an earlier file's report, is refused and the
# input stays as it was.
fresh site.dxf
cp site.dxf site.rep
run site.rep
expect_eq "a report named as its input: status" 5 "$rc"
cmp -s site.rep site.dxf || fail "a report named as its input: the input was changed"
rm site.rep
run -o site.dxf site.dxf
expect_eq "-o naming the input: status" 5 "$rc"
cmp -s site.dxf "$fixtures/site.dxf" || fail "-o naming the input: the input was changed"
run -d 100 site.dxf ./site.dxf
expect_eq "two files with one report: status" 5 "$rc"
expect_eq "two files with one report: the line" \
  "dunexa: ./site.dxf: error 5 (file access denied): the report would replace the report of an earlier file" \
  "$(cat ../err)"

# Each format read back by its reader and held to the report's figures: every figure rounds to
# the report's text, in the report's order; a ratio shown as dashes is empty or null.
check_format() {
  local format="$1" input="$2" datum="$3"
  fresh "$input"
  run --format="$format" -d "$datum" "$input"
  expect_eq "$format: status" 0 "$rc"
  python3 - "$format" "${input%.dxf}.rep" ../out "$input" <<'EOF' || fail "$format: figures differ from the report"
import csv, json, re, sys

fmt, report_path, out_path, input_name = sys.argv[1:]
report = open(report_path, encoding="latin-1", newline="").read().split("\r\n")

# A table row: the key (a name may hold blanks), then five fields.
ROW = re.compile(r"^(.*?)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)$")

# The report's figures: the totals, then the rows of each table in order.
def value(label):
    line = next(l for l in report if l.startswith(label))
    return line[len(label):].strip()

expected = {"total": [("", value("Total number of 3DFACE counted:"), value("Total HORIZONTAL AREA:"),
                       value("Total OBLIQUE AREA:"), None, value("Total VOLUME:"))]}
datum = value("Minimum Z computing volume")
for kind, title in (("layer", "LAYER "), ("colour", "COLOR ")):
    rows = []
    if any(l.startswith(title + "      HORIZ. AREA") for l in report):
        start = next(i for i, l in enumerate(report) if l.startswith(title + "      HORIZ. AREA")) + 1
        for line in report[start:]:
            if not line:
                break
            key, horiz, oblique, ratio, volume, faces = ROW.match(line).groups()
            rows.append((key.strip(), faces, horiz, oblique, ratio, volume))
    expected[kind] = rows

def same(number, text, decimals):
    return format(float(number), "." + str(decimals) + "f") == text

def check_row(kind, key, faces, horiz, oblique, ratio, volume, want):
    wkey, wfaces, whoriz, woblique, wratio, wvolume = want
    ok = str(faces) == wfaces and same(horiz, whoriz, 4) and same(oblique, woblique, 4) and same(volume, wvolume, 4)
    if kind != "total":
        ok = ok and str(key) == wkey
        ok = ok and ((ratio is None and wratio == "----------") or (ratio is not None and same(ratio, wratio, 5)))
    if not ok:
        sys.exit(f"{kind} {key}: {faces} {horiz} {oblique} {ratio} {volume} against {want}")

if fmt == "csv":
    rows = list(csv.reader(open(out_path, newline="")))
    assert rows[0] == ["file", "kind", "key", "faces", "plan_area", "true_area", "ratio", "volume"], rows[0]
    got = {"total": [], "layer": [], "colour": []}
    for file, kind, key, faces, horiz, oblique, ratio, volume in rows[1:]:
        assert file == input_name, file
        got[kind].append((key, int(faces), horiz, oblique, ratio if ratio != "" else None, volume))
else:
    lines = open(out_path).read().splitlines()
    assert len(lines) == 1, lines
    obj = json.loads(lines[0])
    assert obj["file"] == input_name and obj["report"] == report_path, obj
    assert same(obj["datum"]["used"], datum, 4), obj["datum"]
    figures = lambda r: (r["faces"], r["plan_area"], r["true_area"], r["ratio"], r["volume"])
    got = {"total": [("",) + figures(obj["total"])],
           "layer": [(r["name"],) + figures(r) for r in obj["layers"]],
           "colour": [(r["colour"],) + figures(r) for r in obj["colours"]]}
# The report prints its tables only with two or more rows.
for kind in ("layer", "colour"):
    if len(got[kind]) < 2:
        got[kind] = []
for kind in ("total", "layer", "colour"):
    assert len(got[kind]) == len(expected[kind]), (kind, got[kind], expected[kind])
    for row, want in zip(got[kind], expected[kind]):
        check_row(kind, *row, want)
EOF
}
check_format csv site.dxf 100
check_format json site.dxf 100
check_format csv pit.dxf 0
check_format json pit.dxf 0

# A corner below the datum: measured again at the proposal and said in one line; with
# --strict-datum the file fails with 20 and has no report.
fresh pit.dxf
run pit.dxf
expect_eq "corner below the datum: status" 0 "$rc"
expect_eq "corner below the datum: the line" \
  "dunexa: pit.dxf: lowest corner -3.2 below the datum 0: measured at the datum -4" "$(cat ../err)"
cmp -s pit.rep "$fixtures/pit.rep" || fail "corner below the datum: the report is not the kept one"
fresh pit.dxf
run --strict-datum pit.dxf
expect_eq "--strict-datum: status" 20 "$rc"
expect_eq "--strict-datum: the line" \
  "dunexa: pit.dxf: error 20 (a corner below the datum): lowest corner -3.2 below the datum 0" \
  "$(cat ../err)"
expect_eq "--strict-datum: files" "pit.dxf" "$(listing)"
run --strict-datum -d -4 --format=json pit.dxf
expect_eq "--strict-datum at a datum below every corner: status" 0 "$rc"

# Standard input closed: nothing is read from it. Standard output closed: the report is written,
# the summary cannot be, and the status says so.
fresh site.dxf
$limit "$program" -d 100 site.dxf <&- >../out 2>../err
expect_eq "standard input closed: status" 0 "$?"
cmp -s site.rep "$fixtures/site.rep" || fail "standard input closed: the report is not the kept one"
rm site.rep
$limit "$program" -d 100 site.dxf >&- 2>../err
expect_eq "standard output closed: status" 6 "$?"
cmp -s site.rep "$fixtures/site.rep" || fail "standard output closed: the report is not the kept one"
grep -q "^dunexa: standard output: error 6" ../err || fail "standard output closed: $(cat ../err)"

# A pipe whose reader has gone: a failed write with its error number, not the end of the program.
python3 - "$program" <<'EOF' || fail "a pipe without a reader"
import os, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
done = subprocess.run([sys.argv[1], "-d", "100", "site.dxf"], stdout=write_end,
                      stderr=subprocess.PIPE, timeout=60)
assert done.returncode == 101, (done.returncode, done.stderr)
assert done.stderr.decode().startswith("dunexa: standard output: error 101"), done.stderr
EOF

# SIGTERM while a pass reads: no report, no further file, and the end by that signal.
fresh site.dxf
$limit "$bench" --make-dtm 400000 big.dxf >/dev/null || fail "the terrain was not written"
"$program" big.dxf site.dxf >../out 2>../err &
pid=$!
for _ in $(seq 1 1000); do
  ls -l "/proc/$pid/fd" 2>/dev/null | grep -q 'big\.dxf$' && break
  sleep 0.01
done
kill -TERM "$pid"
wait "$pid"
expect_eq "SIGTERM during a pass: status" 143 "$?"
expect_eq "SIGTERM during a pass: files" "big.dxf site.dxf" "$(listing)"
expect_eq "SIGTERM during a pass: the line" "dunexa: big.dxf: stopped, no report written" "$(cat ../err)"

[ "$E2E_FAILURES" -eq 0 ] || exit 1
echo "PASS"
