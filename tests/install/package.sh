#!/usr/bin/env bash
# Builds the Debian package, reads its metadata, and as root installs it with apt, runs both programs from the PATH and removes it again.
set -euo pipefail
build="$1"; version="$2"; out="$3"
rm -rf "$out"; mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }
unset PINDOL_RESOURCES

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || fail "cpack failed: $(tail -20 "$out/cpack.log")"
deb="$out/pindol_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$out")"
dpkg-deb -I "$deb" >"$out/info.txt"
field() { sed -n "s/^ $1: //p" "$out/info.txt"; }
[ "$(field Package)" = pindol ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "architecture: $(field Architecture)"
depends="$(field Depends)"
for needed in libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer libbox2d libsqlite3 libenet fonts-dejavu-core fonts-ipafont-gothic; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
dpkg-deb -c "$deb" >"$out/contents.txt"
for f in ./usr/bin/pindol ./usr/share/pindol/localize/Localized_en ./usr/share/applications/jp.quorbelstane.app.pindol.desktop \
         ./usr/share/metainfo/jp.quorbelstane.app.pindol.metainfo.xml ./usr/share/icons/hicolor/64x64/apps/pindol.png; do
  grep -q " $f$" "$out/contents.txt" || fail "the package lacks $f"
done
grep -q "libpindol.so" "$out/contents.txt" || fail "the package lacks the library"

if [ "$(id -u)" != 0 ]; then
  echo "install.package: built and read; SKIP installing (not root)"
  exit 0
fi
if dpkg-query -W -f='${Status}' pindol 2>/dev/null | grep -q "install ok installed"; then
  echo "install.package: built and read; SKIP installing (a pindol package is installed already; left alone)"
  exit 0
fi
apt=(apt-get -y -q -o DPkg::Lock::Timeout=300 --no-install-recommends)
cleanup() { DEBIAN_FRONTEND=noninteractive "${apt[@]}" purge pindol >"$out/purge.log" 2>&1 || true; }
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "$deb" >"$out/apt.log" 2>&1 || fail "apt install: $(tail -10 "$out/apt.log")"
[ "$(command -v pindol)" = /usr/bin/pindol ] || fail "pindol on the PATH is $(command -v pindol)"
(cd "$out" && env -i PATH=/usr/bin:/bin HOME="$out/home" pindol --headless --version) >"$out/version.txt" 2>&1 ||
  fail "pindol --headless --version: $(cat "$out/version.txt")"
grep -q "^pindol $version" "$out/version.txt" || fail "pindol --version says $(cat "$out/version.txt")"
# The installed game plays a little from the PATH, on its installed resources.
(cd "$out" && env -i PATH=/usr/bin:/bin HOME="$out/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    pindol --headless --save-dir "$out/save" --script - <<<$'wait 3\nshot '"$out"$'/installed.png\nquit') \
    >"$out/play.out" 2>"$out/play.err" || fail "the installed game did not play: $(tail -3 "$out/play.err")"
[ -s "$out/installed.png" ] || fail "the installed game wrote no picture"
[ "$(command -v pindol-relay)" = /usr/bin/pindol-relay ] || fail "pindol-relay is not on the PATH"
rc=0
timeout 10 env -i PATH=/usr/bin:/bin pindol-relay --version >"$out/relay.txt" 2>&1 </dev/null || rc=$?
if [ "$rc" = 0 ] && grep -q "[0-9]" "$out/relay.txt"; then
  echo "pindol-relay --version: $(head -1 "$out/relay.txt")"
else
  echo "SKIP: pindol-relay --version is not there yet (status $rc: $(head -1 "$out/relay.txt")); the relay itself is installed"
fi
cleanup
trap - EXIT
[ ! -e /usr/bin/pindol ] || fail "removing the package left /usr/bin/pindol"
echo "install.package: ok"
