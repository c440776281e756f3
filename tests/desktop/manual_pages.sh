#!/usr/bin/env bash
# The manual pages format without a warning from man, and quillfax-font(1)
# documents every command, option and exit status that `--help` lists.
#   manual_pages.sh MAN_DIR QUILLFAX_FONT
set -euo pipefail
pages=$1
tool=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for page in "$pages"/*.1; do
  MANWIDTH=80 man --warnings -l "$page" > /dev/null 2> "$tmp/warnings" || fail "man cannot format $page"
  [[ ! -s "$tmp/warnings" ]] || fail "$page: $(cat "$tmp/warnings")"
done

page=$pages/quillfax-font.1
"$tool" --help > "$tmp/help"
# The lines of section NAME of the page, from its .SH line to the next. The
# checks read them through a process substitution: in a pipeline, grep -q
# leaving at the first match would fail the sed before it under pipefail.
section() { sed -n "/^\\.SH $1\$/,/^\\.SH /p" "$page"; }

# Commands: the first word of each entry of the help's "Commands:" block.
commands=$(sed -n '/^Commands:/,/^$/p' "$tmp/help" | sed -n 's/^  \([a-z][a-z-]*\).*/\1/p')
[[ -n "$commands" ]] || fail "no commands found in --help"
for command in $commands; do
  grep -Eq "^\\.BI? $command( |\$)" <(section COMMANDS) || fail "COMMANDS does not describe $command"
done
# Options: every -x and --word of the help's "Options:" block.
options=$(sed -n '/^Options:/,/^$/p' "$tmp/help" | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,')
for option in $options; do
  grep -q -- "$option" <(section OPTIONS | sed 's/\\-/-/g') || fail "OPTIONS does not describe $option"
done
# Exit statuses: every number of the help's "Exit status:" sentence.
statuses=$(sed -n '/^Exit status:/,/^$/p' "$tmp/help" | grep -oE '\b[0-9]+\b')
[[ -n "$statuses" ]] || fail "no exit statuses found in --help"
for status in $statuses; do
  grep -qx "\\.B $status" <(section 'EXIT STATUS') || fail "EXIT STATUS does not describe $status"
done

exit $((failures > 0))
