#!/usr/bin/env bash
# The house map stays true: every path, class and member it names in `code quotes` is still in the tree.
#   docs_check.sh TREE [DOC]
# A quoted word with a slash is a path (from the top, or from src/); Class::member must find the
# member in Class.h or Class.cpp; a bare name must be a header of that name, or appear in the code.
set -euo pipefail
root="$1"
doc="${2:-$root/docs/ARCHITECTURE.md}"
code=(engine src host server tools)
cd "$root"
[ -f "$doc" ] || { echo "docs_check: $doc is missing" >&2; exit 1; }

header_of() { find "${code[@]}" -type f \( -name "$1.h" -o -name "$1.cpp" \) 2>/dev/null; }
mapfile -t words < <(grep -o '`[^`]*`' "$doc" | tr -d '`' | sort -u)
missing=()
for w in "${words[@]}"; do
  w="${w%% *}"     # a command's first word: `scripts/format --check`
  w="${w%%(*}"     # a call's name: `ScreenRegistry::create("title")`
  w="${w%/}"
  case "$w" in
  */*)
    compgen -G "$w" >/dev/null || compgen -G "src/$w" >/dev/null || missing+=("the path $w") ;;
  *::*)
    cls="${w%%::*}"
    member="${w#*::}"
    files="$(header_of "$cls")"
    if [ -z "$files" ] || ! grep -q -w -- "$member" $files; then missing+=("the member $w"); fi ;;
  [A-Za-z_]*)
    [[ "$w" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || continue
    [ -n "$(header_of "$w")" ] || grep -rqF -- "$w" "${code[@]}" || missing+=("the name $w") ;;
  esac
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "docs_check: $(basename "$doc") names what the tree no longer has:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
echo "docs_check: all ${#words[@]} quoted names of $(basename "$doc") are in the tree"
