#!/usr/bin/env bash
# Installs what qz needs to build and test on Debian 12, and builds with the
# presets of CMakePresets.json.  Sourced by run.sh and test.sh.
set -euo pipefail

QZ_PACKAGES=(g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev
             libbenchmark-dev tmux screen ngspice clang libclang-rt-14-dev
             libpng-dev hershey-fonts-data libsixel-dev
             xvfb xfonts-base xterm kitty xdotool imagemagick
             groff-base man-db dpkg-dev file clang-format clang-tidy python3-scikit-rf)

qz_missing_packages() {
    local missing=()
    for p in "${QZ_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    echo "${missing[@]:-}"
}

qz_install() {
    local missing
    missing=$(qz_missing_packages)
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "qz needs these Debian packages; install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
        exit 1
    fi
    echo "Installing: $missing"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
}

# qz_build PRESET [TARGET]: configure with PRESET (default, debug, sanitize
# or fuzz; all treat warnings as errors, as CI builds them) and build TARGET,
# or what the preset builds.
qz_build() {
    local preset=$1
    cmake --preset "$preset" >/dev/null
    if [ $# -ge 2 ]; then
        cmake --build --preset "$preset" --target "$2" -j"$(nproc)"
    else
        cmake --build --preset "$preset" -j"$(nproc)"
    fi
}
