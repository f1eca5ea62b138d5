# The shared start of the end-to-end scripts (sourced): arguments, a fresh output folder, fail, the helpers' folder.
# Usage: source "$(dirname "$0")/lib/e2e.sh" "$@"  — then $bin is the program and $out the empty
# output folder, both absolute; fail MESSAGE ends the script; python helpers import from $PINDOL_E2E_LIB.
set -euo pipefail
bin="$(realpath "$1")"; out="$(realpath -m "$2")"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }
export PINDOL_E2E_LIB="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
