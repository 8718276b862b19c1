#!/usr/bin/env bash
# zarel-render under a control group's memory limit, where the kernel kills a process that goes
# beyond it instead of refusing the memory: pictures whose pixels alone fit but whose line marks,
# encoders or animation frames do not either are drawn (without what does not fit) or end with the
# message of the memory that could not be had and exit status 1, never killed. Needs a memory
# control group of its own under the test's own, so root and a writable cgroup hierarchy;
# elsewhere it skips (exit status 77).
# usage: render-memory-limit.sh ZAREL-RENDER [sanitized]
set -euo pipefail
render=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

[ "${2:-}" != sanitized ] || skip "the sanitizers' shadow memory is outside the memory budget"
readonly Limit=$((1024 * 1024 * 1024))
# The machine must have the limit's memory to spare, or the budget refuses for want of it.
available_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
[ "${available_kb:-0}" -ge $((3 * Limit / 1024)) ] || skip "less than 3 GiB of memory available"

# The folder of this process's memory group: cgroup v1's memory hierarchy, or else cgroup v2's.
group_folder() {
  local line path version id root mount options
  while IFS= read -r line; do
    # id parent major:minor root mount-point options [optional fields] - type source super-options
    read -r id _ _ root mount _ <<<"$line"
    options=${line##* - }
    case $options in
      "cgroup "*) [[ ,${options##* }, == *,memory,* ]] || continue; version=1 ;;
      "cgroup2 "*) version=2 ;;
      *) continue ;;
    esac
    if [ $version = 1 ]; then
      path=$(sed -n 's/^[0-9]*:\([^:]*,\)\{0,1\}memory\(,[^:]*\)\{0,1\}:\(.*\)$/\3/p' /proc/self/cgroup)
    else
      path=$(sed -n 's/^0::\(.*\)$/\1/p' /proc/self/cgroup)
    fi
    [ -n "$path" ] || continue
    [ "$root" = / ] || path=${path#"$root"}
    echo "$version $mount${path%/}"
    return
  done </proc/self/mountinfo
}

# Read after the search has ended: a process substitution's end can come as a signal in the middle
# of a later write to the group, and the kernel refuses a limit with a signal pending.
found=$(group_folder) || true
read -r version parent <<<"$found" || true
[ -n "${parent:-}" ] || skip "no memory control group found"
group=$parent/zarel-render-memory-limit.$$
work=$(mktemp -d)
trap 'rmdir "$group" 2>/dev/null || true; rm -rf "$work"' EXIT
if [ "$version" = 1 ]; then
  limit_file=memory.limit_in_bytes peak_file=memory.max_usage_in_bytes
else
  limit_file=memory.max peak_file=memory.peak
fi

# Writes the value into the group's setting; a signal that comes during the write makes the kernel
# refuse it ("Interrupted system call"), so it is tried again a few times.
set_value() {
  local value=$1 file=$2 try
  for try in 1 2 3 4 5; do
    if echo "$value" 2>/dev/null >"$file"; then return 0; fi
  done
  return 1
}

# A new group for each run: the peak it reports is of its whole life.
make_group() {
  mkdir "$group" 2>/dev/null || skip "cannot make a memory control group under $parent"
  set_value $Limit "$group/$limit_file" || skip "cannot set a memory limit in $group"
  # Swap would let the process go past the limit slowly instead of being killed.
  if [ -e "$group/memory.memsw.limit_in_bytes" ]; then
    set_value $Limit "$group/memory.memsw.limit_in_bytes" || fail "cannot set the swap limit in $group"
  fi
  if [ -e "$group/memory.swap.max" ]; then
    set_value 0 "$group/memory.swap.max" || fail "cannot turn swap off in $group"
  fi
}

# Runs zarel-render in a new group, in a fresh folder, with the arguments; its status in $status
# and the group's peak in $peak (MiB).
run() {
  make_group
  rm -rf "$work/dir" && mkdir "$work/dir"
  set +e
  (cd "$work/dir" && echo $BASHPID >"$group/cgroup.procs" && exec "$render" "$@" >../out 2>../err)
  status=$?
  set -e
  peak=$(($(cat "$group/$peak_file") / 1024 / 1024))
  rmdir "$group"
}

# Each case: the arguments, the file a drawing writes, and what may come of it: "drawn", or the
# message of the memory that could not be had. At 1 GiB:
#  - 15000 and 15500 square: 858 and 916 MiB of pixels fit, the line marks (a quarter more) do not
#    and the edges are drawn straight; the BMP file (three quarters more) does not fit either;
#  - 16000 square: 977 MiB of pixels fit with the budget's margin only just, if at all;
#  - a 12000 x 12000 animation: 549 MiB of pixels fit, as many again for the GIF's frame do not;
#  - 8000 square and a 6000 x 6000 animation fit whole.
pixels_or_drawn="drawn|Out of system resources."
cases=(
  "--size 15000x15000|Zarel03.bmp|Out of memory while expanding memory stream."
  "--size 15500x15500|Zarel03.bmp|Out of memory while expanding memory stream."
  "--size 16000x16000|Zarel03.bmp|Out of memory while expanding memory stream.|Out of system resources."
  "--size 8000x8000|Zarel03.bmp|drawn"
)
for format in png svg pdf; do
  cases+=("--size 15000x15000 --format $format|Zarel03.$format|drawn"
          "--size 15500x15500 --format $format|Zarel03.$format|drawn"
          "--size 16000x16000 --format $format|Zarel03.$format|$pixels_or_drawn")
done
cases+=("--dimension 3 --size 12000x12000 --animate a.gif|a.gif|Out of memory."
        "--dimension 2 --size 6000x6000 --animate a.gif|a.gif|drawn")

# The first bytes of each kind of file.
declare -A Magic=([bmp]=BM [png]=$'\x89PNG' [svg]='<?xml' [pdf]=%PDF [gif]=GIF89a)

# The outcomes of the case, as words.
expected() { local list=${outcomes#|}; list=${list%|}; echo "${list//|/ or }"; }

for entry in "${cases[@]}"; do
  IFS='|' read -r args file outcomes <<<"$entry"
  outcomes="|$outcomes|"
  read -ra words <<<"$args"
  run "${words[@]}"
  [ $status -eq 0 ] || [ $status -eq 1 ] || fail "$args: status $status (peak $peak MiB), $(cat "$work/err")"
  if [ $status -eq 0 ]; then
    [[ $outcomes == *"|drawn|"* ]] || fail "$args: drawn, expected $(expected)"
    [ "$(cat "$work/out")" = "$file" ] || fail "$args: listed $(cat "$work/out")"
    [ ! -s "$work/err" ] || fail "$args: said $(cat "$work/err")"
    magic=${Magic[${file##*.}]}
    [ "$(head -c ${#magic} "$work/dir/$file")" = "$magic" ] || fail "$args: $file is no ${file##*.} file"
    echo "ok: $args: drawn (peak $peak MiB)"
  else
    message=$(cat "$work/err")
    [[ $outcomes == *"|$message|"* ]] || fail "$args: \"$message\", expected $(expected)"
    [ ! -s "$work/out" ] || fail "$args: listed $(cat "$work/out")"
    [ -z "$(ls -A "$work/dir")" ] || fail "$args: left $(ls -A "$work/dir")"
    echo "ok: $args: $message (peak $peak MiB)"
  fi
done
