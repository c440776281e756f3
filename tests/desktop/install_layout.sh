#!/usr/bin/env bash
# `cmake --install` into a temporary prefix puts every file of the desktop
# integration where desktops look for it, and nothing anywhere else. The
# build tree is the tests' own, so that its install_manifest.txt is theirs.
#   install_layout.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
id=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" > "$tmp/install.log"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

sizes=(16 32 48 64 128 256)
expected=(
  bin/quillfax
  bin/quillfax-font
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/quillfax/samples/QuillfaxSans.FF
  share/doc/quillfax/QuillfaxSans.txt
  share/doc/quillfax/README.md
  share/doc/quillfax/copyright
  share/doc/quillfax/changelog.gz
  share/man/man1/quillfax.1.gz
  share/man/man1/quillfax-font.1.gz
)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}"; do
  [[ -f "$prefix/$file" ]] || fail "$file is not installed"
done
for program in quillfax quillfax-font; do
  [[ -x "$prefix/bin/$program" ]] || fail "bin/$program is not executable"
done
# Anything else would be a stray install rule (a library, headers, a test).
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) > "$tmp/installed"
printf '%s\n' "${expected[@]}" | sort > "$tmp/expected"
extra=$(comm -23 "$tmp/installed" "$tmp/expected")
[[ -z "$extra" ]] || fail "unexpected files installed: $extra"

# Each PNG has the size its folder promises.
for size in "${sizes[@]}"; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  [[ -f "$png" ]] || continue
  got=$(identify -format '%m %wx%h' "$png")
  [[ "$got" == "PNG ${size}x${size}" ]] || fail "$png is $got"
done

# The desktop entry starts an installed program and names an installed icon;
# the metainfo launches that entry.
desktop=$prefix/share/applications/$id.desktop
if [[ -f "$desktop" ]]; then
  desktop-file-validate "$desktop" || fail "the installed desktop entry does not validate"
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  [[ -x "$prefix/bin/${exec_line%% *}" ]] || fail "Exec=$exec_line is not an installed program"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [[ "$icon" == "$id" ]] || fail "Icon=$icon is not $id"
fi
metainfo=$prefix/share/metainfo/$id.metainfo.xml
if [[ -f "$metainfo" ]]; then
  grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo id is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
fi

if (( failures > 0 )); then
  echo "installed files:"
  cat "$tmp/installed"
  exit 1
fi
