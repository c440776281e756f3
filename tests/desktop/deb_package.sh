#!/usr/bin/env bash
# CPack makes a Debian package whose dependencies come from the libraries the
# programs link, and the programs work from the unpacked package.
#   deb_package.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
id=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# -B keeps the package and CPack's staging folders out of the build folder.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" > "$tmp/cpack.log" ||
  { cat "$tmp/cpack.log"; exit 1; }
debs=("$tmp"/out/*.deb)
[[ ${#debs[@]} == 1 && -f "${debs[0]}" ]] || { echo "expected one .deb, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[[ "$(dpkg-deb -f "$deb" Package)" == quillfax ]] || fail "the package is not called quillfax"
depends=$(dpkg-deb -f "$deb" Depends)
[[ -n "$depends" ]] || fail "Depends is empty: the shared-library dependencies were not computed"
[[ "$depends" == *libqt6widgets6* ]] || fail "Depends lacks the Qt Widgets library: $depends"
[[ -n "$(dpkg-deb -f "$deb" Maintainer)" ]] || fail "no Maintainer"
[[ -n "$(dpkg-deb -f "$deb" Description)" ]] || fail "no Description"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/quillfax usr/bin/quillfax-font usr/share/applications/$id.desktop \
            usr/share/metainfo/$id.metainfo.xml usr/share/icons/hicolor/scalable/apps/$id.svg \
            usr/share/quillfax/samples/QuillfaxSans.FF; do
  [[ -f "$root/$file" ]] || fail "$file is not in the package"
done

if ldd "$root/usr/bin/quillfax" | grep -q 'not found'; then
  fail "the editor needs libraries this machine lacks: $(ldd "$root/usr/bin/quillfax" | grep 'not found')"
fi
tool=$root/usr/bin/quillfax-font
"$tool" --help > "$tmp/help" || fail "quillfax-font --help exits $?"
grep -q info "$tmp/help" || fail "quillfax-font --help does not tell about info"
"$tool" info "$root/usr/share/quillfax/samples/QuillfaxSans.FF" > "$tmp/info" ||
  fail "quillfax-font info on the installed sample exits $?"
grep -q 95 "$tmp/info" || fail "info does not count the 95 glyphs of the sample: $(cat "$tmp/info")"

if (( failures > 0 )); then
  dpkg-deb -I "$deb"
  exit 1
fi
