# The command line against levels, without a terminal: a drawing with a hill, a flat stretch, a
# pit, a warped slope and an upright wall measured against four levels in one run, each format
# read back by Python's csv and json readers and held to the figures worked out apart from the
# program in exact fractions (fixtures/hill_pit_levels.json, made by
# fixtures/tools/hill_pit_levels.py); with --datum the report of a plain run beside the levels,
# with a correction too; a bad level; a damaged file. Every run has a time limit.
#
# Some figures by hand: against 10, where the flat stretch lies on the level, the hill's cut is
# its pyramid, 100 * 6 / 3 = 200 over a plan of 100, and the pit's fill the same; against 13 the
# hill above it is the same pyramid at half the size, a cut of 200 / 8 = 25 over a plan of 25;
# against 7.5 the pit below it is its pyramid at 7/12 of the size, a fill of 200 * (7/12)^3 =
# 8575/216 over a plan of 100 * (7/12)^2 = 1225/36; against 20 every face lies below, a fill of
# 20 * 450 less the volume of the ground above 0, 4500.
. "$(dirname "$0")/lib.sh"
cli_setup "$1" "$2"
levels="--level=13 --level=10 --level=7,5 --level=20"

# Holds standard output in the given format to the expected figures: every figure, every name
# and colour in the report's order, one pass, and, as asked, a datum or none.
check_levels() {
  local format="$1" datum="$2" passes="$3"
  python3 - "$format" "$datum" "$passes" ../out "$fixtures/hill_pit_levels.json" <<'EOF' || fail "$format, datum '$datum': the figures differ"
import csv, json, re, sys

fmt, datum, passes, out_path, expected_path = sys.argv[1:]
expected = json.load(open(expected_path))
FIGURES = ("cut", "fill", "plan_above", "plan_below", "crossing", "faces")

def close(got, want, what):
    if isinstance(want, int):
        ok = got == want
    else:
        ok = abs(got - want) <= 1e-9 * max(1.0, abs(want))
    if not ok:
        sys.exit(f"{what}: {got!r} against {want!r}")

# The expected rows of each level: (kind, key, figures), in the report's order.
def rows_of(level):
    yield "total", "", level["total"]
    for layer in level["layers"]:
        yield "layer", layer["name"], layer
    for colour in level["colours"]:
        yield "colour", str(colour["colour"]), colour

if fmt == "json":
    lines = open(out_path).read().splitlines()
    assert len(lines) == 1, lines
    obj = json.loads(lines[0])
    assert obj["passes"] == int(passes), obj["passes"]
    if datum:
        assert obj["datum"]["used"] == float(datum) and obj["report"] == "hill_pit.rep", obj
        assert obj["total"]["volume"] is not None
    else:
        assert obj["datum"] is None and obj["report"] is None and obj["lowest_corner"] is None, obj
        assert obj["total"]["volume"] is None and obj["layers"][0]["volume"] is None
    assert len(obj["levels"]) == len(expected)
    for got, want in zip(obj["levels"], expected):
        close(got["level"], want["level"], "level")
        parts = [("total", "", got["total"])]
        parts += [("layer", r["name"], r) for r in got["layers"]]
        parts += [("colour", str(r["colour"]), r) for r in got["colours"]]
        wanted = list(rows_of(want))
        assert [(k, n) for k, n, _ in parts] == [(k, n) for k, n, _ in wanted], parts
        for (kind, key, g), (_, _, w) in zip(parts, wanted):
            for f in FIGURES:
                close(g[f], w[f], f"{want['given']} {kind} {key} {f}")
elif fmt == "csv":
    rows = list(csv.reader(open(out_path, newline="")))
    assert rows[0] == ["file", "kind", "key", "faces", "plan_area", "true_area", "ratio", "volume",
                       "level", "cut", "fill", "plan_above", "plan_below", "crossing"], rows[0]
    plain = [r for r in rows[1:] if r[8] == ""]
    level_rows = [r for r in rows[1:] if r[8] != ""]
    # The file's own rows first, then the levels' rows, level by level.
    assert rows[1:] == plain + level_rows
    assert len(plain) == 1 + 5 + 3, plain
    assert all((r[7] != "") == bool(datum) for r in plain), plain
    wanted = [(w, kind, key, fig) for w in expected for kind, key, fig in rows_of(w)]
    assert len(level_rows) == len(wanted), len(level_rows)
    for r, (w, kind, key, fig) in zip(level_rows, wanted):
        assert r[0] == "hill_pit.dxf" and r[1] == kind and r[2] == key, (r, kind, key)
        assert r[4:8] == ["", "", "", ""], r
        close(float(r[8]), w["level"], "level")
        close(int(r[3]), fig["faces"], f"{w['given']} {kind} {key} faces")
        for f, text in zip(FIGURES[:5], r[9:14]):
            got = int(text) if f == "crossing" else float(text)
            close(got, fig[f], f"{w['given']} {kind} {key} {f}")
else:
    lines = open(out_path).read().split("\n")
    summary = lines[0]
    assert summary.startswith("hill_pit.dxf: 13 faces, "), summary
    assert (", datum " in summary) == bool(datum) and (", volume " in summary) == bool(datum), summary
    # A table: its title, the columns' names, its rows, an empty line.
    at = 2
    for w in expected:
        title = "hill_pit.dxf, level " + format(w["level"], ".4f")
        assert lines[at] == title, (lines[at], title)
        assert lines[at + 1].split() == ["cut", "fill", "net", "plan", "above", "plan", "below",
                                         "faces", "crossing"], lines[at + 1]
        at += 2
        for kind, key, fig in rows_of(w):
            fields = lines[at].split()
            label = " ".join(fields[:-7])
            assert label == (kind + (" " + key if key else "")), (label, kind, key)
            want = [fig["cut"], fig["fill"], fig["cut"] - fig["fill"], fig["plan_above"],
                    fig["plan_below"]]
            # A net that rounds to zero from below keeps its minus.
            shown = [t.replace("-0.0000", "0.0000") for t in fields[-7:-2]]
            assert shown == [format(v + 0.0, ".4f").replace("-0.0000", "0.0000") for v in want], (fields, want)
            assert fields[-2:] == [str(fig["faces"]), str(fig["crossing"])], fields
            at += 1
        assert lines[at] == "", lines[at]
        at += 1
    assert lines[at:] == [""], lines[at:]
EOF
}

# Against levels alone: one pass, no report, no datum, in every format.
for format in json csv text; do
  fresh hill_pit.dxf
  # shellcheck disable=SC2086
  run --format=$format $levels hill_pit.dxf
  expect_eq "$format: status" 0 "$rc"
  expect_eq "$format: standard error" "" "$(cat ../err)"
  expect_eq "$format: files" "hill_pit.dxf" "$(listing)"
  check_levels "$format" "" 1
done

# With --datum the report is the plain run's, and the levels come from the same pass; at a datum
# above the pit's bottom, from the second pass, after the correction, counted once.
for datum in 4 5; do
  fresh hill_pit.dxf
  run -d "$datum" hill_pit.dxf
  expect_eq "plain run at $datum: status" 0 "$rc"
  mv hill_pit.rep ../plain.rep
  # shellcheck disable=SC2086
  run --format=json -d "$datum" $levels hill_pit.dxf
  expect_eq "levels at datum $datum: status" 0 "$rc"
  cmp -s hill_pit.rep ../plain.rep || fail "levels at datum $datum: the report is not the plain run's"
  if [ "$datum" = 5 ]; then
    expect_eq "levels at datum 5: the line" \
      "dunexa: hill_pit.dxf: lowest corner 4 below the datum 5: measured at the datum 4" "$(cat ../err)"
    check_levels json 4 2
  else
    check_levels json 4 1
  fi
done
fresh hill_pit.dxf
run --format=csv -d 4 --level=13 --level=10 --level=7.5 --level=20 hill_pit.dxf
check_levels csv 4 1

# A level that is not a number from -1e30 to 1e30: a usage error, nothing measured or written.
fresh hill_pit.dxf
for words in "--level=abc" "--level=1e5" "--level=inf" "--level=" "--level=-" \
  "--level=2000000000000000000000000000000" "--level=1 -o r.rep"; do
  # shellcheck disable=SC2086
  run $words hill_pit.dxf
  expect_eq "'$words': status" 64 "$rc"
  expect_eq "'$words': standard output" "" "$(cat ../out)"
  expect_eq "'$words': lines on standard error" 2 "$(lines_of ../err)"
  grep -q "^usage: dunexa" ../err || fail "'$words': no usage hint: $(cat ../err)"
  expect_eq "'$words': files" "hill_pit.dxf" "$(listing)"
done
run --level=abc hill_pit.dxf
expect_eq "a bad level: the line" "dunexa: the level 'abc' is not a number from -1e30 to 1e30" \
  "$(head -n 1 ../err)"

# A damaged file fails as it does without levels: the same line, its place, no report; the next
# file is measured all the same.
fresh bad_number.dxf hill_pit.dxf
run --level=0 --format=json bad_number.dxf hill_pit.dxf
expect_eq "a damaged file: status" 106 "$rc"
expect_eq "a damaged file: the error line" \
  "dunexa: bad_number.dxf: error 106 (invalid numeric format) on line 16" "$(cat ../err)"
expect_eq "a damaged file: files" "bad_number.dxf hill_pit.dxf" "$(listing)"
expect_eq "a damaged file: its object" \
  '{"file":"bad_number.dxf","error":{"number":106,"meaning":"invalid numeric format","line":16}}' \
  "$(head -n 1 ../out)"
expect_eq "a damaged file: the next file's levels" 1 \
  "$(tail -n 1 ../out | python3 -c 'import json, sys; print(len(json.load(sys.stdin)["levels"]))')"

[ "$E2E_FAILURES" -eq 0 ] || exit 1
echo "PASS"
