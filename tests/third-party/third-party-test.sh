#!/usr/bin/env bash
# scripts/third-party.sh and cmake/RequirePatches.cmake on a small made-up release "lib": a
# third_party/ folder of our own, archives of our own, and patches of which the second rewrites
# the first one's context (as JUCE's wrapper patches do), so order matters.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
script="$root/scripts/third-party.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/third-party-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0

# expect RC PATTERN COMMAND...: the command exits RC and prints a line matching PATTERN
# ('' for any output).
expect() {
    local want="$1" pattern="$2" rc=0 output
    shift 2
    output="$("$@" 2>&1)" || rc=$?
    if [ "$rc" -ne "$want" ] || { [ -n "$pattern" ] && ! grep -qE -- "$pattern" <<< "$output"; }; then
        echo "FAILED: $* exited $rc (expected $want) and printed:"
        sed 's/^/    | /' <<< "$output"
        echo "    (expected a line matching: $pattern)"
        failures=$((failures + 1))
    fi
}
# The script keeps its scratch folder after a failed update: here it stays inside $work.
mkdir -p "$work/tmp"
third_party() { TMPDIR="$work/tmp" EFFERVO_THIRD_PARTY="$work/tp" EFFERVO_VENDOR_DIR="$work/vendor" bash "$script" "$@"; }
require_patches() {
    "${CMAKE:-cmake}" -DFOLDER=lib -DTREE="$1" -DSERIES="$work/tp/patches/series" -DWORK_DIR="$work/scratch" \
          -P "$root/cmake/RequirePatches.cmake"
}

# release VERSION FIRST_LINE BETA: lib-VERSION.tar.gz in vendor/, whose src/a.c starts with
# FIRST_LINE and holds BETA in the middle.
release() {
    local dir="$work/src/lib-$1"
    mkdir -p "$dir/src" "$dir/docs" "$work/vendor"
    printf '%s\n' "$2" one two three alpha "$3" gamma four five six > "$dir/src/a.c"
    printf 'src\ndocs\n' > "$dir/build.txt"
    printf 'about lib\n' > "$dir/docs/guide.txt"
    printf '#!/bin/sh\n' > "$dir/run.sh"
    chmod +x "$dir/run.sh"
    tar -czf "$work/vendor/lib-$1.tar.gz" -C "$work/src" "lib-$1"
}
# make_patch NAME FILE EDIT: a patch of FILE (relative to lib/) that the sed script EDIT makes,
# applied to tp/lib at once.
make_patch() {
    local name="$1" file="$2" edit="$3"
    sed "$edit" "$work/tp/lib/$file" > "$work/edited"
    diff -u --label "a/$file" --label "b/$file" "$work/tp/lib/$file" "$work/edited" > "$work/tp/patches/$name"
    cp "$work/edited" "$work/tp/lib/$file"
}

release 1.0 'lib 1.0' beta
mkdir -p "$work/tp/patches"
cp -a "$work/src/lib-1.0" "$work/tp/lib"
rm -r "$work/tp/lib/docs"
echo "lib  lib-1.0.tar.gz  $(sha256sum "$work/vendor/lib-1.0.tar.gz" | cut -d' ' -f1)" > "$work/tp/pinned.txt"
echo "lib/docs" > "$work/tp/removed.txt"
make_patch trim.patch build.txt '/docs/d'
make_patch first.patch src/a.c 's/^beta$/BETA/'
make_patch second.patch src/a.c 's/^alpha$/ALPHA/; s/^gamma$/GAMMA/'
printf '%s\n' '# comment' 'lib  trim.patch  copy-only' 'lib  first.patch' 'lib  second.patch' > "$work/tp/patches/series"
cp -a "$work/tp" "$work/tp-pristine"
restore() { rm -rf "$work/tp" && cp -a "$work/tp-pristine" "$work/tp"; }

# check: the tree as the series makes it passes; every kind of stray change fails and is shown.
expect 0 'lib is lib-1.0.tar.gz less 1 removed paths plus 3 patches, nothing else' third_party check
sed -i 's/^one$/uno/' "$work/tp/lib/src/a.c"
expect 1 '^\+uno$' third_party check
restore; echo stray > "$work/tp/lib/src/new.c"
expect 1 'Only in third_party/lib/src: new.c' third_party check
restore; chmod -x "$work/tp/lib/run.sh"
expect 1 'Executable only in release/lib: run.sh' third_party check
restore; mkdir "$work/tp/lib/docs" && cp "$work/src/lib-1.0/docs/guide.txt" "$work/tp/lib/docs/"
expect 1 'Only in third_party/lib: docs' third_party check
restore; sed -i '/second.patch/d' "$work/tp/patches/series"
expect 1 '^\+GAMMA$' third_party check
restore; sed -i 's/^ BETA$/ DELTA/' "$work/tp/patches/second.patch"
expect 1 'patches/second.patch does not apply to lib-1.0.tar.gz' third_party check
restore; echo "lbi  first.patch" >> "$work/tp/patches/series"
expect 1 "'lbi  first.patch' names a folder that is not in pinned.txt" third_party check
restore; touch "$work/tp/patches/forgotten.patch"
expect 1 'patches/forgotten.patch is in no line of patches/series' third_party check
restore; echo "lib/manual" >> "$work/tp/removed.txt"
expect 1 'lib/manual, listed in .*removed.txt, is not in lib-1.0.tar.gz' third_party check
restore; sed -i 's/ [0-9a-f]\{64\}$/ 0000000000000000000000000000000000000000000000000000000000000000/' "$work/tp/pinned.txt"
expect 1 'does not have the SHA-256' third_party check
restore
expect 3 'lib: NOT RUN: no lib-1.0.tar.gz' env EFFERVO_THIRD_PARTY="$work/tp" EFFERVO_VENDOR_DIR="$work/none" bash "$script" check

# The configure guard: a tree with the series' patches passes, though the first no longer
# reverse-applies on its own there (the second changed its context); one lacking a patch fails
# naming it, and only it; the copy-only patch is not asked for.
expect 0 '' require_patches "$work/tp/lib"
cp -a "$work/src/lib-1.0" "$work/without-second"
patch -s -p1 -d "$work/without-second" -i "$work/tp/patches/first.patch"
expect 1 '^ +second\.patch$' require_patches "$work/without-second"
expect 1 'patch -p1 -d "[^"]*" < "[^"]*/second.patch"' require_patches "$work/without-second"
if require_patches "$work/without-second" 2>&1 | grep -qE '^ +first\.patch$'; then
    echo "FAILED: the guard named first.patch, which the tree holds"; failures=$((failures + 1))
fi
cp -a "$work/src/lib-1.0" "$work/whole"
for name in first.patch second.patch; do patch -s -p1 -d "$work/whole" -i "$work/tp/patches/$name"; done
expect 0 '' require_patches "$work/whole"

# update: a release the patches still fit (one more line at the top) replaces the folder and is
# pinned; one they no longer fit changes nothing and names the patch.
mkdir -p "$work/src/lib-1.1/manual" && echo 'new in 1.1' > "$work/src/lib-1.1/manual/index.txt"
release 1.1 'lib 1.1 has a longer first line' beta
expect 0 '^    manual$' third_party update lib "$work/vendor/lib-1.1.tar.gz"
grep -q '^lib 1.1 has a longer first line$' "$work/tp/lib/src/a.c" && grep -q '^BETA$' "$work/tp/lib/src/a.c" \
    || { echo "FAILED: update did not leave lib 1.1 with its patches"; failures=$((failures + 1)); }
expect 0 'lib is lib-1.1.tar.gz less 1 removed paths plus 3 patches, nothing else' third_party check
restore
release 2.0 'lib 2.0' beta-renamed
expect 1 'patches/first.patch does not apply to lib-2.0.tar.gz' third_party update lib "$work/vendor/lib-2.0.tar.gz"
expect 1 'update of lib FAILED; third_party/ is unchanged' third_party update lib "$work/vendor/lib-2.0.tar.gz"
diff -r "$work/tp-pristine" "$work/tp" > /dev/null || { echo "FAILED: a failed update changed third_party/"; failures=$((failures + 1)); }
# A release that took a patch upstream: that patch is named, not quietly reversed.
release 3.0 'lib 3.0' BETA
expect 1 'patches/first.patch does not apply to lib-3.0.tar.gz' third_party update lib "$work/vendor/lib-3.0.tar.gz"
expect 1 'The release holds this change already' third_party update lib "$work/vendor/lib-3.0.tar.gz"

# make-patch: what third_party/ holds beyond the series becomes one more patch after the folder's
# last, new files included, and the check then passes.
sed -i 's/^six$/SIX/' "$work/tp/lib/src/a.c"
echo 'made here' > "$work/tp/lib/src/b.c"
expect 0 'lib is lib-1.0.tar.gz less 1 removed paths plus 4 patches, nothing else' third_party make-patch lib fourth
grep -q '^--- /dev/null$' "$work/tp/patches/fourth.patch" && tail -n 1 "$work/tp/patches/series" | grep -qE '^lib +fourth.patch$' \
    || { echo "FAILED: make-patch wrote:"; cat "$work/tp/patches/fourth.patch" "$work/tp/patches/series"; failures=$((failures + 1)); }

if [ $failures -ne 0 ]; then
    echo "$failures checks of the third-party script failed"
    exit 1
fi
echo "every check of the third-party script passed"
