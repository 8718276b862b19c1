#!/usr/bin/env bash
# Runs a checking tool and fails when it fails or says anything at all: a hint is a finding too.
# usage: quiet-check.sh TOOL ARGUMENT...
set -uo pipefail
said=$("$@" 2>&1)
status=$?
# appstreamcli closes a clean run with its verdict; that alone is silence.
said=$(grep -v '^✔ Validation was successful' <<<"$said")
if [ $status -ne 0 ] || [ -n "$said" ]; then
  echo "FAIL: $* (status $status)" >&2
  echo "$said" >&2
  exit 1
fi
echo "ok: $1"
