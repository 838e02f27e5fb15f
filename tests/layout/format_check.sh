#!/bin/sh
# scripts/format --check passes a formatted file and fails on one line indented wrongly,
# naming the file and the line. Works on scratch copies outside the tree.
#   format_check.sh SOURCE_DIR
set -u
root=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/Classes/puzzle/PlaySession.cpp" "$scratch/Formatted.cpp"
if ! "$root/scripts/format" --check "$scratch/Formatted.cpp"; then
    echo "FAIL: a formatted file was refused"
    exit 1
fi
# The first line indented by four spaces, indented by three instead.
line=$(grep -n -m1 '^    [^ ]' "$scratch/Formatted.cpp" | cut -d: -f1)
sed "${line}s/^    /   /" "$scratch/Formatted.cpp" > "$scratch/Misindented.cpp"
out=$("$root/scripts/format" --check "$scratch/Misindented.cpp")
status=$?
if [ $status -eq 0 ]; then
    echo "FAIL: the check passed a line indented by three spaces"
    exit 1
fi
case "$out" in
*"Misindented.cpp:$line is not formatted"*) echo "ok: $out" ;;
*) echo "FAIL: the check did not name the file and line $line: $out"; exit 1 ;;
esac
