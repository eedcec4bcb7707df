#!/usr/bin/env bash
# Builds the Debian package from a built tree, checks its name, its
# dependencies, its files (stripped program, compressed manual page,
# copyright, changelog) and that it recommends a spooler with lp, installs
# it with dpkg, runs the installed qz (--version, --csv and --plot on an
# installed example, the manual page through man) and removes the package
# again, also when a step fails.
#
#   scripts/package_test.sh [BUILD_DIR]     (default: build)
#
# Installing needs root (or sudo).  A qz package that is already installed
# is left alone: the script stops instead of replacing it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}

fail() {
    echo "package test: FAILED: $*" >&2
    exit 1
}

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || fail "installing the package needs root or sudo"
    SUDO=(sudo)
fi

[ -x "$BUILD_DIR/qz" ] || fail "$BUILD_DIR/qz is not built"
if dpkg-query -W -f='${Status}' qz 2>/dev/null | grep -q "install ok installed"; then
    fail "a qz package is installed already; remove it first (dpkg -r qz) so this test does not replace it"
fi

echo "package test: building the package"
rm -f "$BUILD_DIR"/qz_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
VERSION=$(sed -n 's/^CPACK_PACKAGE_VERSION:STRING=//p; s/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt" | head -n 1)
ARCH=$(dpkg --print-architecture)
DEB="$BUILD_DIR/qz_${VERSION}_${ARCH}.deb"
[ -f "$DEB" ] || fail "expected $DEB; made: $(ls "$BUILD_DIR"/*.deb 2>/dev/null | tr '\n' ' ')"

# The packages that provide the libraries the program names as NEEDED, as
# dpkg knows them; the package must depend on exactly these.
owning_package() {
    local path=$1 alternative
    case $path in
        /usr/*) alternative=${path#/usr} ;;
        *) alternative=/usr$path ;;
    esac
    { dpkg -S "$path" 2>/dev/null || dpkg -S "$alternative" 2>/dev/null; } | head -n 1 | cut -d: -f1
}
expected=()
for soname in $(readelf -d "$BUILD_DIR/qz" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # ldd names the dynamic loader by its path alone ("/lib64/ld-linux-x86-64.so.2 (0x...)").
    path=$(ldd "$BUILD_DIR/qz" | awk -v name="$soname" '$1 == name { print $3; exit }
        $2 ~ /^\(0x/ && $1 ~ ("/" name "$") { print $1; exit }')
    [ -n "$path" ] || fail "ldd does not resolve $soname"
    package=$(owning_package "$(readlink -f "$path")")
    [ -n "$package" ] || package=$(owning_package "$path")
    [ -n "$package" ] || fail "no package owns $path ($soname)"
    expected+=("$package")
done
expected_list=$(printf '%s\n' "${expected[@]}" | sort -u | tr '\n' ' ')
declared_list=$(dpkg-deb -f "$DEB" Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g' | grep -v '^$' | sort -u | tr '\n' ' ')
[ "$expected_list" = "$declared_list" ] ||
    fail "Depends lists [$declared_list] but qz links the libraries of [$expected_list]"
echo "package test: $DEB depends on $declared_list"

# What Debian's policy asks of the package's files: a stripped program, a
# compressed manual page, a copyright file and a changelog; and the spooler
# the printer listing needs, recommended.
CONTENTS=$(mktemp -d)
dpkg-deb -x "$DEB" "$CONTENTS"
file -b "$CONTENTS/usr/bin/qz" | grep -q ', stripped' || fail "/usr/bin/qz in the package is not stripped"
[ -f "$CONTENTS/usr/share/man/man1/qz.1.gz" ] || fail "the package has no compressed manual page qz.1.gz"
[ ! -e "$CONTENTS/usr/share/man/man1/qz.1" ] || fail "the package has an uncompressed manual page"
[ -f "$CONTENTS/usr/share/doc/qz/copyright" ] || fail "the package has no /usr/share/doc/qz/copyright"
gzip -t "$CONTENTS/usr/share/doc/qz/changelog.gz" 2>/dev/null || fail "the package has no changelog.gz"
changelog_version=$(gzip -dc "$CONTENTS/usr/share/doc/qz/changelog.gz" | sed -n '1s/^qz (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$VERSION" ] || fail "the changelog's latest entry is $changelog_version, the package $VERSION"
rm -rf "$CONTENTS"
recommends=$(dpkg-deb -f "$DEB" Recommends)
echo "$recommends" | grep -q 'cups-client' || fail "the package does not recommend a spooler with lp: [$recommends]"

cleanup() {
    if dpkg-query -W -f='${Status}' qz 2>/dev/null | grep -q "install ok installed"; then
        "${SUDO[@]}" dpkg -r qz >/dev/null || echo "package test: could not remove qz again" >&2
    fi
    rm -rf "$WORK"
}
WORK=$(mktemp -d)
trap cleanup EXIT

echo "package test: installing"
"${SUDO[@]}" dpkg -i "$DEB" >/dev/null

version=$(/usr/bin/qz --version)
[ "$version" = "QZR Version $VERSION" ] || fail "installed qz --version said \"$version\", the package is $VERSION"

example=/usr/share/qz/examples/RCLOWP.CKT
[ -f "$example" ] || fail "$example is not installed"
/usr/bin/qz --csv "$example" >"$WORK/installed.csv" || fail "installed qz --csv $example failed"
"$BUILD_DIR/qz" --csv "$example" >"$WORK/built.csv"
cmp -s "$WORK/installed.csv" "$WORK/built.csv" || fail "the installed qz gives other results than the built one"
[ "$(wc -l <"$WORK/installed.csv")" -eq 92 ] || fail "expected a heading and 91 points from --csv"

/usr/bin/qz --plot "$example" --png "$WORK/plot.png" || fail "installed qz --plot $example failed"
[ "$(head -c 8 "$WORK/plot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "installed qz --plot wrote no PNG"

page=$(man -w qz) || fail "man does not find the qz page"
[ "$page" = /usr/share/man/man1/qz.1 ] || [ "$page" = /usr/share/man/man1/qz.1.gz ] || fail "man finds $page"
MANWIDTH=80 man qz 2>"$WORK/man.err" | grep -q "qz - small-signal circuit analyser" || fail "man qz shows no NAME line"
[ ! -s "$WORK/man.err" ] || fail "man qz warns: $(cat "$WORK/man.err")"

echo "package test: removing"
"${SUDO[@]}" dpkg -r qz >/dev/null
[ ! -e /usr/bin/qz ] || fail "/usr/bin/qz is still there after dpkg -r"
[ ! -e /usr/share/man/man1/qz.1.gz ] || fail "the manual page is still there after dpkg -r"
echo "package test: passed"
