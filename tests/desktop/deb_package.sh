#!/usr/bin/env bash
# The Debian package that scripts/make-package made: its fields, its files,
# hardened and stripped programs that work from the unpacked package, and
# lintian (where installed) with no error and no warning.
#   deb_package.sh PACKAGE_TREE APP_ID VERSION
set -euo pipefail
tree=$1
id=$2
version=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

debs=("$tree"/quillfax_*.deb)
[[ ${#debs[@]} == 1 && -f "${debs[0]}" ]] || { echo "expected one .deb in $tree, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[[ "$(dpkg-deb -f "$deb" Package)" == quillfax ]] || fail "the package is not called quillfax"
[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "Version is not the project's $version"
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *libqt6widgets6* ]] || fail "Depends lacks the Qt Widgets library: $depends"
# The window's layout is measured in these fonts.
for font in fonts-liberation2 fonts-dejavu-core; do
  [[ ", $depends," == *", $font,"* ]] || fail "Depends lacks $font: $depends"
done
[[ -n "$(dpkg-deb -f "$deb" Maintainer)" ]] || fail "no Maintainer"
[[ -n "$(dpkg-deb -f "$deb" Description)" ]] || fail "no Description"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
doc=usr/share/doc/quillfax
for file in usr/bin/quillfax usr/bin/quillfax-font usr/share/applications/$id.desktop \
            usr/share/metainfo/$id.metainfo.xml usr/share/icons/hicolor/scalable/apps/$id.svg \
            usr/share/quillfax/samples/QuillfaxSans.FF $doc/QuillfaxSans.txt \
            $doc/copyright $doc/changelog.gz \
            usr/share/man/man1/quillfax.1.gz usr/share/man/man1/quillfax-font.1.gz; do
  [[ -f "$root/$file" ]] || fail "$file is not in the package"
done
if [[ -f "$root/$doc/copyright" ]]; then
  head -n 1 "$root/$doc/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
  grep -qx 'License: Expat' "$root/$doc/copyright" || fail "the copyright file names no MIT (Expat) licence"
fi
if [[ -f "$root/$doc/changelog.gz" ]]; then
  top=$(zcat "$root/$doc/changelog.gz" | head -n 1)
  [[ "$top" == "quillfax ($version) "* ]] || fail "the changelog begins with \"$top\", not version $version"
fi

# The hardening of Debian's dpkg-buildflags (hardening=+all), and no symbols.
for program in quillfax quillfax-font; do
  binary=$root/usr/bin/$program
  [[ -f "$binary" ]] || continue
  headers=$(readelf --file-header --program-headers --dynamic --dyn-syms --wide "$binary")
  grep -q 'Type:.*DYN' <<<"$headers" || fail "$program is not position-independent"
  grep -q 'GNU_RELRO' <<<"$headers" || fail "$program has no read-only relocations (-z relro)"
  grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$headers" || fail "$program is not linked with -z now"
  grep -q '__stack_chk_fail' <<<"$headers" || fail "$program has no stack protector"
  [[ "$(file -b "$binary")" == *", stripped"* ]] || fail "$program is not stripped"
done

if ldd "$root/usr/bin/quillfax" | grep -q 'not found'; then
  fail "the editor needs libraries this machine lacks: $(ldd "$root/usr/bin/quillfax" | grep 'not found')"
fi
tool=$root/usr/bin/quillfax-font
"$tool" --help > "$tmp/help" || fail "quillfax-font --help exits $?"
grep -q info "$tmp/help" || fail "quillfax-font --help does not tell about info"
[[ "$("$tool" --version)" == "quillfax-font $version" ]] || fail "quillfax-font --version does not say $version"
"$tool" info "$root/usr/share/quillfax/samples/QuillfaxSans.FF" > "$tmp/info" ||
  fail "quillfax-font info on the installed sample exits $?"
grep -q 95 "$tmp/info" || fail "info does not count the 95 glyphs of the sample: $(cat "$tmp/info")"

if command -v lintian > /dev/null; then
  # Errors and warnings fail; information and pedantic tags do not.
  lintian --tag-display-limit 0 "$deb" > "$tmp/lintian" 2> "$tmp/lintian.err" ||
    { cat "$tmp/lintian" "$tmp/lintian.err"; fail "lintian did not run"; }
  if grep -E '^(E|W): ' "$tmp/lintian"; then
    fail "lintian reports errors or warnings"
  fi
else
  echo "lintian is not installed: the package was not checked by it"
fi

if (( failures > 0 )); then
  dpkg-deb -I "$deb"
  exit 1
fi
