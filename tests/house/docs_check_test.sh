#!/usr/bin/env bash
# The house map's check: the real map passes, and a map naming what is gone fails, listing each gone name.
#   docs_check_test.sh TREE WORK
set -euo pipefail
root="$1"
work="$2"
check="$root/tests/house/docs_check.sh"
fail() { echo "docs_check_test: $*" >&2; exit 1; }
bash "$check" "$root"

mkdir -p "$work"
doc="$work/planted.md"
cat >"$doc" <<'MD'
Still here: `src/hub/PowerupLayer2.cpp`, `hub/TitleLayer2.h`, `PlayLayer2::update`, `moveFoward`, `host/*`.
Gone: `src/hub/GoneLayer.cpp`, `PlayLayer2::noSuchMember`, `NoSuchClass9`, `src/nofolder/`.
MD
status=0
bash "$check" "$root" "$doc" >"$work/out" 2>&1 || status=$?
cat "$work/out"
[ "$status" -eq 1 ] || fail "a map naming gone things passed"
listed="$(sed -n 's/^  //p' "$work/out" | sort | tr '\n' '|')"
expected="the member PlayLayer2::noSuchMember|the name NoSuchClass9|the path src/hub/GoneLayer.cpp|the path src/nofolder|"
[ "$listed" = "$expected" ] || fail "listed '$listed', expected '$expected'"
rm -rf "$work"
