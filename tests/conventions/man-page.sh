#!/usr/bin/env bash
# A program's manual page is in step with the program: it describes, and its synopsis names,
# exactly the options that --help names; it carries the version that --version prints; and groff
# reads it without a warning.
# usage: man-page.sh PROGRAM MANUAL-PAGE VERSION
set -euo pipefail
program=$1 page=$2 version=$3
name=$(basename "$program")
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$("$program" --version)" = "$name $version" ] || fail "$name --version prints \"$("$program" --version)\""
grep -q "^\.TH .*\"Zarel $version\"" "$page" || fail "$page does not carry version $version"

warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff cannot read $page"
[ -z "$warnings" ] || fail "groff warns about $page: $warnings"

# The options of one section of the page, with roff's escaped hyphens read as hyphens.
section() { sed -n "/^\.SH $1\$/,/^\.SH /p" "$page" | sed 's/\\-/-/g'; }
options_of() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }

help_options=$("$program" --help | options_of)
[ -n "$help_options" ] || fail "$name --help names no option"
described=$(section OPTIONS | grep -A1 '^\.TP' | grep -E '^\.B' | options_of)
synopsis=$(section SYNOPSIS | options_of)
if [ "$described" != "$help_options" ]; then
  fail "$page describes {$(echo $described)} but $name --help names {$(echo $help_options)}:" \
    "give each option of --help an entry under OPTIONS in ${page##*/}.in"
fi
[ "$synopsis" = "$help_options" ] \
  || fail "the synopsis of $page names {$(echo $synopsis)} but $name --help names {$(echo $help_options)}"
# The values an option offers in --help ("--format bmp|png") are each named under OPTIONS.
# The section is read once: grep -q leaving a pipe early would fail the pipeline under pipefail.
options_section=$(section OPTIONS)
for value in $("$program" --help | grep -oE -- '--[a-z-]+ [a-z0-9]+(\|[a-z0-9]+)+' | cut -d' ' -f2 | tr '|' ' '); do
  grep -qE "^\.BR? $value( |\$)" <<<"$options_section" || fail "$page does not describe the value $value that $name --help offers"
done
echo "ok: $name, options $(echo $help_options)"
