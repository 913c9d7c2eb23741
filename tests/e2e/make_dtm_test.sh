# The benchmark's terrain generator from its command line: the forms kept from before give the
# same bytes as they always did (their checksums are kept here), every form ends with the EOF
# group, and options that cannot go together are a usage error (exit 2) that writes no file.
. "$(dirname "$0")/lib.sh"
bench="$3"

E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/dunexa-e2e.XXXXXX")
trap 'rm -rf "$E2E_DIR"' EXIT
cd "$E2E_DIR"

make() {
  timeout 60 "$bench" --make-dtm 300 "$@"
}

while read -r sum options; do
  make dtm.dxf $options || fail "--make-dtm $options failed"
  expect_eq "bytes of --make-dtm 300 $options" "$sum" "$(sha256sum <dtm.dxf | cut -c1-64)"
done <<'EOF'
0e85148a1fd19b3d6bbd76267e839d9a76bb8a7099bb5e3956ff2a75317131c8
4db48ad02d87245e45819c57cc03106132d26559ce3db9a6a3fbd361fea92c57 --lf
e59d8f0a2b9a0e79b224370da92f1918156e089caac8e3e564cf14dd19566285 --colour-column
5903055b0feda0d76b202db85cff4f4ecdbd04c4080a21765819789d32375d0c --lf --colour-column
3dad9f8ad5c870a98ec7504b74bf3d4f997157abe17a3c205eed9ce314c1ecc9 --binary
EOF

# The last groups of every form: ENDSEC, then code 0 and EOF, as text lines or as binary codes
# and strings ("_" stands for a blank).
hex() { od -An -tx1 | tr -d ' \n'; }
while read -r ending options; do
  make dtm.dxf $options || fail "--make-dtm $options failed"
  ending=${ending//_/ }
  count=$(printf "$ending" | wc -c)
  expect_eq "end of --make-dtm $options" "$(printf "$ending" | hex)" "$(tail -c "$count" dtm.dxf | hex)"
done <<'EOF'
\r\n__0\r\nENDSEC\r\n__0\r\nEOF\r\n --g17
\r\n__0\r\nENDSEC\r\n__0\r\nEOF\r\n --fixed16
\n__0\nENDSEC\n__0\nEOF\n --r2000
\n__0\nENDSEC\n__0\nEOF\n --r2000 --g17
\n__0\nENDSEC\n__0\nEOF\n --r2000 --fixed16
\0\0ENDSEC\0\0\0EOF\0 --r2000 --binary
\0ENDSEC\0\0EOF\0 --g17 --binary
EOF

for options in "--g17 --fixed16" "--binary --lf" "--binary --colour-column --r2000" "--r2001"; do
  rm -f bad.dxf
  make bad.dxf $options 2>/dev/null
  expect_eq "exit code of --make-dtm $options" "2" "$?"
  [ ! -e bad.dxf ] || fail "--make-dtm $options wrote a file"
done

[ "$E2E_FAILURES" -eq 0 ] || exit 1
echo "PASS"
