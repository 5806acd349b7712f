# Shared by run.sh and test.sh: package installation and the CMake build.
set -euo pipefail

EFFERVO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
EFFERVO_BUILD="${EFFERVO_BUILD:-$EFFERVO_ROOT/build}"
EFFERVO_JOBS="${EFFERVO_JOBS:-$(nproc)}"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs whatever the package list names that is not installed yet; a second run does nothing.
install_packages() {
    local wanted missing=()
    wanted=$(grep -v '^\s*#' "$EFFERVO_ROOT/scripts/debian-packages.txt" | grep -v '^\s*$')
    for package in $wanted; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing Debian packages: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# ccache keys on paths relative to the checkout, so clean clones share one cache, and takes the
# test programs' precompiled headers (their dates and macros are the build's own).
use_ccache_settings() {
    export CCACHE_BASEDIR="$EFFERVO_ROOT"
    export CCACHE_SLOPPINESS=pch_defines,time_macros
}

# A tree configured with the options asked for is left alone: the build re-runs CMake itself when
# its files change, and a needless configure makes JUCE regenerate the embedded fonts and relink
# everything. A tree configured otherwise (another compiler, other options) is configured anew.
# configure_tree DIR [CMAKE_ARGS...]: a Release tree in DIR; build_tree DIR [ARGS...] builds it.
configure_tree() {
    local dir="$1"; shift
    use_ccache_settings
    local wanted="CC=${CC:-} CXX=${CXX:-} $*" stamp="$dir/effervo-configured-with"
    if [ -f "$dir/build.ninja" ]; then
        [ "$(cat "$stamp" 2>/dev/null)" = "$wanted" ] && return 0
        echo "$dir was configured with '$(cat "$stamp" 2>/dev/null || echo "options not recorded")'; configuring it anew with '$wanted'"
        rm -f "$dir/CMakeCache.txt"
    fi
    cmake -S "$EFFERVO_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
    echo "$wanted" > "$stamp"
}

build_tree() {
    local dir="$1"; shift
    use_ccache_settings
    cmake --build "$dir" --parallel "$EFFERVO_JOBS" "$@"
}

configure() { configure_tree "$EFFERVO_BUILD" "$@"; }
build() { build_tree "$EFFERVO_BUILD" "$@"; }
