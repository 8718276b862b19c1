#!/usr/bin/env bash
# The core without the desktop's libraries: builds zarel-render with oneTBB, fontconfig, the PDF
# writer (libdeflate, HarfBuzz) and giflib left out (and no window, tests or benchmarks), checks
# that neither the program nor the drawing module it loads links any of them, nor Cairo, Qt or
# X11, that its pictures are byte for byte the full build's, and that PDF and the animation
# are refused as bad arguments. The build folder is kept, so a second run only rebuilds.
# usage: minimal-build.sh SOURCE-DIR BUILD-DIR FULL-ZAREL-RENDER GENERATOR C++-COMPILER BUILD-TYPE FULL-DRAWING-MODULE
set -euo pipefail
source_dir=$1
build_dir=$2
full=$(realpath "$3")
full_module=$(realpath "$7")
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake -S "$source_dir" -B "$build_dir" -G "$4" -DCMAKE_CXX_COMPILER="$5" -DCMAKE_BUILD_TYPE="$6" \
  -DZAREL_WITH_TBB=OFF -DZAREL_WITH_FONTCONFIG=OFF -DZAREL_WITH_PDF=OFF -DZAREL_WITH_GIF=OFF \
  -DZAREL_BUILD_APP=OFF -DZAREL_BUILD_TESTS=OFF -DZAREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --target zarel-render >/dev/null
minimal=$(realpath "$build_dir/tools/zarel-render")
# The module lies where the full build's lies, from the build folder.
minimal_module=$(realpath "$build_dir/${full_module#"$(realpath "$(dirname "$full")/..")/"}")

# Neither asked for by the program or its module itself nor brought in by what they ask for.
readonly Unwanted='tbb|fontconfig|deflate|harfbuzz|cairo|gif|Qt|X11|xcb'
for part in "$minimal" "$minimal_module"; do
  if readelf -d "$part" | grep NEEDED | grep -Ei "$Unwanted"; then
    fail "the minimal ${part##*/} asks for the libraries above"
  fi
  if ldd "$part" | grep -Ei "$Unwanted"; then
    fail "the minimal ${part##*/} loads the libraries above"
  fi
done
readelf -d "$full_module" | grep NEEDED | grep -q fontconfig || fail "the full build links no fontconfig: the check above proves nothing"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every picture from n = 0 to 10 in each format both builds write, at three sizes; the minimal
# build asked for threads it does not have.
for size in 256x257 333x1000 1920x1080; do
  for format in bmp png svg; do
    for build in full minimal; do
      folder=$work/$build-$size-$format
      mkdir "$folder"
      threads=()
      [ $build = full ] || threads=(--threads 4)
      "${!build}" --every --dimension 10 --size "$size" --format "$format" --dir "$folder" "${threads[@]}" >/dev/null \
        || fail "$build build: --size $size --format $format"
    done
    [ "$(ls "$work/full-$size-$format" | wc -l)" -eq 41 ] || fail "not every picture at $size in $format"
    diff -r "$work/full-$size-$format" "$work/minimal-$size-$format" >/dev/null \
      || fail "the pictures at $size in $format differ: $(diff -rq "$work/full-$size-$format" "$work/minimal-$size-$format" | head -3)"
    rm -rf "$work/full-$size-$format" "$work/minimal-$size-$format"
  done
done

# What the build lacks is a bad argument: one line naming it, the usage, exit status 2, no file.
expect_refusal() {
  local message=$1; shift
  local status=0
  (cd "$work" && "$minimal" "$@") >"$work/out" 2>"$work/err" || status=$?
  [ $status -eq 2 ] || fail "$*: exit status $status, not 2"
  [ "$(head -n 1 "$work/err")" = "zarel-render: $message" ] || fail "$*: $(head -n 1 "$work/err")"
  [ "$(tail -n +2 "$work/err")" = "$("$minimal" --help)" ] || fail "$*: no usage after the message"
  [ ! -s "$work/out" ] || fail "$*: wrote $(cat "$work/out")"
  [ -z "$(ls "$work" | grep -v -x -e out -e err)" ] || fail "$*: left $(ls "$work")"
}
expect_refusal "--format pdf: PDF is not in this build" --format pdf
expect_refusal "--animate: GIF is not in this build" --animate a.gif
expect_refusal "--animate: GIF is not in this build" --dimension 2 --animate a.gif --tween 3
echo "the minimal build links none of the optional libraries and draws the full build's pictures"
