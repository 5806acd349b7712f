#!/usr/bin/env bash
# Keeps third_party/ equal to the pinned releases (pinned.txt), less what removed.txt lists, plus
# the patches patches/series lists, applied in its order.
#
#   bash scripts/third-party.sh check [FOLDER...]
#       rebuilds each folder from its pinned archive (SHA-256 checked) and compares it with
#       third_party/: prints every difference and fails on any
#   bash scripts/third-party.sh update FOLDER ARCHIVE
#       the same from a new release: fails naming every patch that no longer applies and changes
#       nothing; otherwise replaces third_party/FOLDER with the result and pins ARCHIVE
#   bash scripts/third-party.sh make-patch FOLDER NAME
#       turns what third_party/FOLDER holds beyond its patches into patches/NAME.patch, the last of
#       that folder's lines in the series
#
# FOLDER is a folder of third_party/ (JUCE, clap-juce-extensions). Archives are looked for in
# $EFFERVO_VENDOR_DIR, by default ../shared/vendor beside the checkout. Exit codes: 0 done,
# 1 a difference or a patch that does not apply, 2 bad command line, 3 check NOT RUN for lack of
# an archive. $EFFERVO_THIRD_PARTY names another third_party folder (the script's test uses one).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
third_party="$(cd "${EFFERVO_THIRD_PARTY:-$root/third_party}" && pwd)"
vendor_dir="${EFFERVO_VENDOR_DIR:-$root/../shared/vendor}"
series="$third_party/patches/series"
pinned="$third_party/pinned.txt"
removed="$third_party/removed.txt"

usage() {
    sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}" >&2
    exit 2
}

# The lines of a list file, without comments and blank lines.
entries() { grep -v '^[[:space:]]*#' "$1" | grep -v '^[[:space:]]*$' || true; }

folders() { entries "$pinned" | awk '{ print $1 }'; }
pinned_field() { entries "$pinned" | awk -v f="$1" -v n="$2" '$1 == f { print $n }'; }
folder_patches() { entries "$series" | awk -v f="$1" '$1 == f { print $2 }'; }

known_folder() {
    folders | grep -qxF "$1" || { echo "third-party: no folder '$1' in $pinned (there: $(folders | xargs))" >&2; exit 2; }
}

work=""
keep_work=0
cleanup() { [ -n "$work" ] && [ "$keep_work" = 0 ] && rm -rf "$work"; return 0; }
trap cleanup EXIT
make_work() { [ -n "$work" ] || work="$(mktemp -d "${TMPDIR:-/tmp}/third-party.XXXXXX")"; }

# assemble FOLDER ARCHIVE: $work/release/FOLDER becomes the release less the removed paths, with
# the folder's patches applied. Prints why and returns 1 when a removed path is missing or a patch
# does not apply (every patch is tried, so one run names them all).
assemble() {
    local folder="$1" archive="$2" unpacked="$work/unpacked-$1" tree="$work/release/$1" tops
    mkdir -p "$unpacked" "$work/release"
    tar -xf "$archive" -C "$unpacked" --no-same-owner || { echo "third-party: cannot unpack $archive"; return 1; }
    mapfile -t tops < <(find "$unpacked" -mindepth 1 -maxdepth 1)
    if [ ${#tops[@]} -ne 1 ] || [ ! -d "${tops[0]}" ]; then
        echo "third-party: $archive holds ${#tops[@]} entries at its top, not one folder"
        return 1
    fi
    mv "${tops[0]}" "$tree"

    local path status=0
    while read -r path; do
        if [ -e "$work/release/$path" ] || [ -L "$work/release/$path" ]; then
            rm -rf "${work:?}/release/$path"
        else
            echo "third-party: $path, listed in $removed, is not in $(basename "$archive"): take its line out"
            status=1
        fi
    done < <(entries "$removed" | awk -v f="$folder" 'index($1, f "/") == 1 { print $1 }')

    # --force, not --batch: --batch takes a patch the release already holds for a reversed one and
    # quietly undoes it. A patch that does not apply is still applied as far as it goes, leaving a
    # *.rej beside each file with the hunks that failed.
    local name output patch_args
    while read -r name; do
        patch_args=(-p1 --force --fuzz=0 --no-backup-if-mismatch -d "$tree" -i "$third_party/patches/$name")
        if [ ! -f "$third_party/patches/$name" ]; then
            echo "third-party: patches/$name, listed in the series, does not exist"
            status=1
        elif ! output=$(patch "${patch_args[@]}" --dry-run 2>&1); then
            echo "third-party: patches/$name does not apply to $(basename "$archive"):"
            sed 's/^/    /' <<< "$output"
            if patch "${patch_args[@]}" --reverse --dry-run > /dev/null 2>&1; then
                echo "    The release holds this change already: take the patch's line out of the series."
            else
                patch "${patch_args[@]}" > /dev/null 2>&1 || true
            fi
            status=1
        else
            patch "${patch_args[@]}" > /dev/null || status=1
        fi
    done < <(folder_patches "$folder")
    return $status
}

pinned_archive() {
    local folder="$1" file sum
    file="$(pinned_field "$folder" 2)"
    sum="$(pinned_field "$folder" 3)"
    if [ ! -f "$vendor_dir/$file" ]; then
        echo "third-party: $folder: NOT RUN: no $file in $vendor_dir (the pinned archives come with the team's shared files; EFFERVO_VENDOR_DIR names another folder)"
        return 3
    fi
    if [ "$(sha256sum "$vendor_dir/$file" | cut -d' ' -f1)" != "$sum" ]; then
        echo "third-party: $vendor_dir/$file does not have the SHA-256 $pinned gives ($sum)"
        return 1
    fi
    echo "$vendor_dir/$file"
}

# compare FOLDER: the assembled release against third_party/FOLDER, contents, links and
# executable bits (what git keeps); prints every difference.
compare() {
    local folder="$1" status=0
    ln -sfn "$third_party" "$work/third_party"
    (cd "$work" && diff -ru --no-dereference "release/$folder" "third_party/$folder") || status=1
    local modes
    modes=$(diff <(cd "$work/release/$folder" && find . -type f -perm -u+x | sort) \
                 <(cd "$third_party/$folder" && find . -type f -perm -u+x | sort) | sed -n 's/^\([<>]\) \.\//\1 /p') || true
    if [ -n "$modes" ]; then
        sed -e "s|^< |Executable only in release/$folder: |" -e "s|^> |Executable only in third_party/$folder: |" <<< "$modes"
        status=1
    fi
    return $status
}

# Lines naming a folder that pinned.txt does not have, and patch files the series does not name,
# would otherwise be passed over without a word.
check_lists() {
    local status=0 line file
    while read -r line; do
        echo "third-party: '$line' names a folder that is not in pinned.txt"
        status=1
    done < <(entries "$series" | awk 'NR == FNR { known[$1] = 1; next } !($1 in known)' <(folders) -;
             entries "$removed" | awk -F/ 'NR == FNR { known[$1] = 1; next } !($1 in known)' <(folders) -)
    for file in "$third_party"/patches/*.patch; do
        [ -e "$file" ] || continue
        entries "$series" | awk '{ print $2 }' | grep -qxF "$(basename "$file")" \
            || { echo "third-party: patches/$(basename "$file") is in no line of patches/series"; status=1; }
    done
    return $status
}

cmd_check() {
    local folder archive status=0 not_run=0 list
    if [ $# -gt 0 ]; then list=("$@"); else mapfile -t list < <(folders); fi
    for folder in "${list[@]}"; do known_folder "$folder"; done
    make_work
    check_lists || status=1
    for folder in "${list[@]}"; do
        local rc=0
        archive="$(pinned_archive "$folder")" || rc=$?
        if [ $rc -ne 0 ]; then
            echo "$archive"
            [ $rc -eq 3 ] && not_run=1 || status=1
            continue
        fi
        if assemble "$folder" "$archive" && compare "$folder"; then
            echo "third-party: $folder is $(basename "$archive") less $(entries "$removed" | grep -c "^$folder/" || true) removed paths plus $(folder_patches "$folder" | wc -l) patches, nothing else"
        else
            echo "third-party: $folder FAILS: third_party/$folder is not $(basename "$archive") as removed.txt and patches/series make it (differences above)"
            status=1
        fi
    done
    [ $status -ne 0 ] && return 1
    [ $not_run -ne 0 ] && return 3
    return 0
}

cmd_update() {
    [ $# -eq 2 ] || usage
    local folder="$1" archive
    known_folder "$folder"
    archive="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
    [ -f "$archive" ] || { echo "third-party: no archive $2"; exit 2; }
    make_work
    if ! assemble "$folder" "$archive"; then
        keep_work=1
        echo "third-party: update of $folder FAILED; third_party/ is unchanged. The release as far as it got,"
        echo "with each rejected hunk beside its file (*.rej), is in $work/release/$folder."
        echo "Mend each patch named above against the new release (or drop its line from the series if the"
        echo "release makes it needless: check what it mends first) and run the update again."
        return 1
    fi

    local new_entries
    new_entries=$(comm -13 <(cd "$third_party/$folder" && find . -mindepth 1 -maxdepth 2 | sort) \
                           <(cd "$work/release/$folder" && find . -mindepth 1 -maxdepth 2 | sort)) || true
    rm -rf "${third_party:?}/$folder"
    mv "$work/release/$folder" "$third_party/$folder"
    local sum line
    sum="$(sha256sum "$archive" | cut -d' ' -f1)"
    line="$(printf '%-23s %-39s %s' "$folder" "$(basename "$archive")" "$sum")"
    awk -v f="$folder" -v l="$line" '!/^[[:space:]]*#/ && $1 == f { print l; next } { print }' "$pinned" > "$work/pinned"
    cat "$work/pinned" > "$pinned"
    echo "third-party: third_party/$folder is now $(basename "$archive") with its $(folder_patches "$folder" | wc -l) patches; pinned.txt names it."
    if [ -n "$new_entries" ]; then
        echo "New near the top of the release (keep what the build needs, list the rest in removed.txt):"
        sed 's/^\.\//    /' <<< "$new_entries"
    fi
    [ -f "$vendor_dir/$(basename "$archive")" ] && cmp -s "$archive" "$vendor_dir/$(basename "$archive")" \
        || echo "Put $(basename "$archive") into $vendor_dir: check looks for it there."
    echo "Next: the version in third_party/README.md, 'git status third_party', and bash scripts/test.sh from a fresh build."
}

cmd_make_patch() {
    [ $# -eq 2 ] || usage
    local folder="$1" name="${2%.patch}.patch" archive rc=0
    known_folder "$folder"
    [ ! -e "$third_party/patches/$name" ] || { echo "third-party: patches/$name exists already"; exit 2; }
    make_work
    archive="$(pinned_archive "$folder")" || rc=$?
    [ $rc -eq 0 ] || { echo "$archive"; return 1; }
    assemble "$folder" "$archive" || { echo "third-party: the series does not apply; mend it first"; return 1; }
    ln -sfn "$third_party" "$work/third_party"
    # Paths a/ and b/ relative to the folder, as the other patches; a file made or deleted is
    # written against /dev/null.
    local rc_diff=0
    (cd "$work" && TZ=UTC diff -ruN --no-dereference "release/$folder" "third_party/$folder" > "$work/raw.diff") || rc_diff=$?
    [ $rc_diff -le 1 ] || { echo "third-party: diff failed"; return 1; }
    awk -v a="release/$folder/" -v b="third_party/$folder/" '
        /^diff / { header = 2; next }
        header == 2 && /^--- / { header = 1; sub(/^--- /, ""); created = ($0 ~ /\t1970-01-01 /); sub(/\t.*$/, ""); sub("^" a, "")
                                 print (created ? "--- /dev/null" : "--- a/" $0); next }
        header == 1 && /^\+\+\+ / { header = 0; sub(/^\+\+\+ /, ""); deleted = ($0 ~ /\t1970-01-01 /); sub(/\t.*$/, ""); sub("^" b, "")
                                    print (deleted ? "+++ /dev/null" : "+++ b/" $0); next }
        /^Binary files / { print "third-party: " $0 > "/dev/stderr"; binary = 1; next }
        { print }
        END { exit binary }' "$work/raw.diff" > "$work/$name" || { echo "third-party: binary files differ; a patch cannot carry them"; return 1; }
    [ -s "$work/$name" ] || { echo "third-party: third_party/$folder holds nothing beyond its patches"; return 1; }
    cp "$work/$name" "$third_party/patches/$name"
    # After the folder's last line, so the folder's patches stay together.
    awk -v f="$folder" -v n="$name" '
        { lines[NR] = $0; if (!/^[[:space:]]*#/ && $1 == f) last = NR }
        END { for (i = 1; i <= NR; ++i) { print lines[i]; if (i == last) printf "%-23s %s\n", f, n }
              if (!last) printf "%-23s %s\n", f, n }' "$series" > "$work/series"
    cat "$work/series" > "$series"
    echo "third-party: wrote patches/$name ($(grep -c '^+++ ' "$third_party/patches/$name") files) and added it to the series:"
    rm -rf "${work:?}/release" "$work/unpacked-$folder"
    cmd_check "$folder"
}

[ $# -ge 1 ] || usage
command="$1"; shift
case "$command" in
    check) cmd_check "$@" ;;
    update) cmd_update "$@" ;;
    make-patch) cmd_make_patch "$@" ;;
    *) usage ;;
esac
