#!/usr/bin/env bash
# The manual pages format without a warning from man, and quillfax-font(1)
# documents every command, option and exit status that `--help` lists. The
# examples of the help, the page and the README run as written: a # that starts
# a word is quoted.
#   manual_pages.sh MAN_DIR QUILLFAX_FONT README
set -euo pipefail
pages=$1
tool=$2
readme=$3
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

# Examples, one a line on standard input, in which the shell would take a #
# for the start of a comment: one that starts a word outside quotes.
cut_by_comments() { sed -e "s/'[^']*'//g" -e 's/"[^"]*"//g' | grep -E '(^|[[:space:]])#' || true; }
# The help's "Examples:" block and its "Example: ..." sentences.
help_examples() {
  sed -n '/^Examples:/,/^$/p' "$tmp/help" | tail -n +2
  grep -o 'Example: .*' "$tmp/help" | sed 's/^Example: //'
}
# The page's EXAMPLES, as the shell gets them.
page_examples() { sed -n '/^\.EX$/,/^\.EE$/p' <(section EXAMPLES) | sed -e "s/\\\\(aq/'/g" -e 's/\\-/-/g'; }
# The README's shell blocks and its examples of quillfax-font in the text.
readme_examples() {
  sed -n '/^```sh$/,/^```$/p' "$readme"
  grep -o '`build/quillfax-font [^`]*`' "$readme" | tr -d '`'
}
[[ -n "$(help_examples)" ]] || fail "no examples found in --help"
[[ -n "$(page_examples)" ]] || fail "no EXAMPLES found in $page"
[[ -n "$(readme_examples)" ]] || fail "no examples found in $readme"
for source in help page readme; do
  cut=$("${source}_examples" | cut_by_comments)
  [[ -z "$cut" ]] || fail "an example of the $source loses the rest of its line to a shell comment: $cut"
done

exit $((failures > 0))
