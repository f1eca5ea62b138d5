#!/usr/bin/env bash
# The style check on a copy of the tree: formatted it passes, one misformatted file fails it by name, and the printed fix mends it.
#   format_check.sh SOURCE WORK
set -euo pipefail
source_tree="$1"
work="$2"
tree="$work/tree"
rm -rf "$work"
mkdir -p "$tree"
cp "$source_tree/.clang-format" "$tree/"
for d in engine src host server tools tests bench; do
  cp -r "$source_tree/$d" "$tree/"
done
format="$source_tree/scripts/format"
fail() { echo "format_check: $*" >&2; exit 1; }

"$format" "$tree" >/dev/null
"$format" --check "$tree" >"$work/clean.out" 2>&1 || { cat "$work/clean.out"; fail "a freshly formatted tree fails the check"; }

# One file out of style, the way a hurried edit leaves it.
victim="src/save/SaveGroup.cpp"
printf 'int  plantedHelper( int a ){ if(a) {return a;} return 0 ; }\n' >>"$tree/$victim"
before="$(md5sum "$tree/$victim")"
status=0
"$format" --check "$tree" >"$work/bad.out" 2>&1 || status=$?
cat "$work/bad.out"
[ "$status" -eq 1 ] || fail "the check exited $status on a misformatted file, not 1"
[ "$(md5sum "$tree/$victim")" = "$before" ] || fail "the check changed the file it checked"
listed="$(sed -n 's/^  //p' "$work/bad.out")"
[ "$listed" = "$victim" ] || fail "the check listed '$listed' instead of $victim alone"
fix="$(sed -n 's/^Fix them with: //p' "$work/bad.out")"
[ -n "$fix" ] || fail "the check printed no fix command"

# The printed command, run as printed, brings the tree back into style.
eval "$fix" >/dev/null
"$format" --check "$tree" >/dev/null 2>&1 || fail "the printed fix ($fix) left the tree out of style"
rm -rf "$work"
echo "format_check: ok"
