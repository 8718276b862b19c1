#!/usr/bin/env bash
# Runs a checking tool and fails when it fails or says anything at all: a hint is a finding too.
# Ask the tool for a form that says nothing on a clean run (appstreamcli: --format=yaml), so that
# no verdict, worded and marked after the locale, needs forgiving.
# usage: quiet-check.sh TOOL ARGUMENT...
set -uo pipefail
said=$("$@" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$said" ]; then
  echo "FAIL: $* (status $status)" >&2
  echo "$said" >&2
  exit 1
fi
echo "ok: $1"
