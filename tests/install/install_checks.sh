#!/usr/bin/env bash
# Checks of the manual page, of qz --help against it, and of the installed
# tree, one per call:
#
#   install_checks.sh CHECK SOURCE_DIR BUILD_DIR QZ
#
#   man-renders      groff -ww and man -l render the page without a warning
#   help-matches-man qz --help and the page name the same options
#   man-example      the page's example of each component kind is a circuit
#                    that qz accepts
#   man-examples     every batch command of the page's EXAMPLES runs as shown
#                    and succeeds, the installed examples' place standing for
#                    the source tree's
#   install-tree     cmake --install puts qz, the compressed page, the
#                    examples, the copyright file and the changelog where
#                    they belong, and the installed qz runs
#   one-version      qz --version, the manual page, the changelog and the
#                    project (and so the package) give one version
#   readme-lp        the README says that printing needs lp
#   readme-picture   scripts/make_docs_picture.sh makes docs/plot.png again,
#                    byte for byte: the README shows the program's own output
#   readme-commands  every build/qz command line in the README's examples
#                    runs and succeeds
set -euo pipefail
CHECK=$1 SOURCE_DIR=$2 BUILD_DIR=$3 QZ=$4
PAGE=$SOURCE_DIR/docs/qz.1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The options a text names: words like --csv or --level-range.
options_in() { grep -o -- '--[a-z][a-z0-9-]*' | sort -u; }

case $CHECK in
man-renders)
    groff -ww -man -Tutf8 -z "$PAGE" >"$WORK/groff.out" 2>&1 || fail "groff failed: $(cat "$WORK/groff.out")"
    [ ! -s "$WORK/groff.out" ] || fail "groff -ww warns: $(cat "$WORK/groff.out")"
    MANWIDTH=80 man --warnings -l "$PAGE" >"$WORK/page.txt" 2>"$WORK/man.err" || fail "man -l failed: $(cat "$WORK/man.err")"
    [ ! -s "$WORK/man.err" ] || fail "man -l warns: $(cat "$WORK/man.err")"
    grep -q '^NAME' "$WORK/page.txt" || fail "no NAME section in the rendered page"
    grep -q 'qz - small-signal circuit analyser for the terminal' "$WORK/page.txt" || fail "no NAME line"
    # Lines of an 80-column terminal; a long literal would run past it.
    long=$(awk 'length > 80' "$WORK/page.txt")
    [ -z "$long" ] || fail "rendered lines wider than 80 columns: $long"
    ;;
help-matches-man)
    "$QZ" --help >"$WORK/help.txt" || fail "qz --help exits with $?"
    # From the source, where \- is a minus: a rendering may break a long
    # option at its hyphen.
    sed 's/\\-/-/g' "$PAGE" >"$WORK/page.txt"
    options_in <"$WORK/help.txt" >"$WORK/help.options"
    options_in <"$WORK/page.txt" >"$WORK/page.options"
    [ -s "$WORK/help.options" ] || fail "qz --help names no option"
    diff -u "$WORK/help.options" "$WORK/page.options" >"$WORK/diff" ||
        fail "qz --help (-) and the manual page (+) name different options: $(cat "$WORK/diff")"
    # The menu's commands, each with its letter.
    for command in "H)elp" "L)oad" "E)dit" "S)ave" "A)nalyse" "Z)ap" "X)it"; do
        grep -qF "$command" "$WORK/help.txt" || fail "qz --help does not list the menu command $command"
    done
    ;;
man-example)
    MANWIDTH=80 man -l "$PAGE" 2>/dev/null |
        sed -n '/One example of each kind:/,/^ *The *effective *length/p' | sed '1d;$d' | sed 's/^       //' |
        grep -v '^$' | sed 's/$/\r/' >"$WORK/EXAMPLE.CKT"
    [ "$(grep -c '^[RLCVITOS]' "$WORK/EXAMPLE.CKT")" -ge 12 ] || fail "the example has too few component lines"
    for kind in R L C V I T O S; do
        grep -q "^$kind" "$WORK/EXAMPLE.CKT" || fail "the example has no line of kind $kind"
    done
    "$QZ" --csv "$WORK/EXAMPLE.CKT" >"$WORK/example.csv" 2>"$WORK/example.err" ||
        fail "qz --csv refuses the page's example: $(cat "$WORK/example.err")"
    [ "$(wc -l <"$WORK/example.csv")" -eq 92 ] || fail "expected a heading and 91 points"
    ;;
man-examples)
    # Each .EX block of the section is one shell script, its roff escapes
    # undone; the one that only starts the interactive program is left out.
    sed -n '/^\.SH EXAMPLES/,/^\.SH "SEE ALSO"/p' "$PAGE" |
        awk -v dir="$WORK" '/^\.EX/ { n++; shown = 1; next } /^\.EE/ { shown = 0; next }
                            shown { print > (dir "/example" n ".sh") }'
    ls "$WORK"/example*.sh >/dev/null 2>&1 || fail "the page's EXAMPLES show no command"
    mkdir "$WORK/tree"
    ran=0
    for script in "$WORK"/example*.sh; do
        grep -q -- '\\-\\-' "$script" || continue
        sed -i -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g' \
            -e "s|/usr/share/qz/examples|$SOURCE_DIR/examples|g" "$script"
        (cd "$WORK/tree" && QZ="$QZ" bash -euo pipefail -c 'qz() { "$QZ" "$@"; }; source "$1"' _ "$script" \
            </dev/null >"$WORK/example.out" 2>"$WORK/example.err") ||
            fail "the page's example fails: $(cat "$script"): $(cat "$WORK/example.err")"
        ran=$((ran + 1))
    done
    [ "$ran" -ge 5 ] || fail "only $ran of the page's examples are batch commands"
    ;;
install-tree)
    cmake --install "$BUILD_DIR" --prefix "$WORK/prefix" >/dev/null
    for file in bin/qz share/man/man1/qz.1.gz share/qz/examples/RCLOWP.CKT share/qz/examples/LCLADDER.CKT \
                share/qz/examples/AMPSTAGE.CKT share/qz/examples/QWSTUB.CKT share/doc/qz/copyright \
                share/doc/qz/changelog.gz share/doc/qz/README.md; do
        [ -f "$WORK/prefix/$file" ] || fail "cmake --install did not install $file"
    done
    [ -x "$WORK/prefix/bin/qz" ] || fail "bin/qz is not executable"
    gzip -dc "$WORK/prefix/share/man/man1/qz.1.gz" | cmp -s "$PAGE" - || fail "the installed page differs from docs/qz.1"
    gzip -dc "$WORK/prefix/share/doc/qz/changelog.gz" | cmp -s "$SOURCE_DIR/docs/changelog" - ||
        fail "the installed changelog differs from docs/changelog"
    [ "$(od -An -tx1 -j4 -N4 "$WORK/prefix/share/man/man1/qz.1.gz" | tr -d ' ')" = 00000000 ] ||
        fail "the compressed page carries a time stamp (gzip -n)"
    grep -q '^Copyright: ' "$WORK/prefix/share/doc/qz/copyright" || fail "the copyright file names no copyright"
    "$WORK/prefix/bin/qz" --csv "$WORK/prefix/share/qz/examples/RCLOWP.CKT" >"$WORK/installed.csv"
    "$QZ" --csv "$SOURCE_DIR/examples/RCLOWP.CKT" >"$WORK/built.csv"
    cmp -s "$WORK/installed.csv" "$WORK/built.csv" || fail "the installed qz and example give other results"
    ;;
one-version)
    # qz --version, the manual page and the project (whose version the
    # package takes) give one version.
    project=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
    [ -n "$project" ] || fail "no project version in $BUILD_DIR/CMakeCache.txt"
    program=$("$QZ" --version)
    [ "$program" = "QZR Version $project" ] || fail "qz --version says \"$program\", the project is $project"
    page=$(sed -n 's/^\.TH QZ 1 [^ ]* "qz \([^"]*\)".*/\1/p' "$PAGE")
    [ "$page" = "$project" ] || fail "the manual page's .TH names version \"$page\", the project is $project"
    changelog=$(sed -n '1s/^qz (\([^)]*\)).*/\1/p' "$SOURCE_DIR/docs/changelog")
    [ "$changelog" = "$project" ] || fail "the changelog's latest entry is $changelog, the project is $project"
    ;;
readme-lp)
    grep -q 'Printing needs `lp`' "$SOURCE_DIR/README.md" || fail "the README does not say that printing needs lp"
    ;;
readme-picture)
    "$SOURCE_DIR/scripts/make_docs_picture.sh" "$QZ" "$BUILD_DIR/docs_plot.png"
    cmp "$SOURCE_DIR/docs/plot.png" "$BUILD_DIR/docs_plot.png" ||
        fail "docs/plot.png is not what scripts/make_docs_picture.sh makes now; run it and commit the picture"
    grep -qF '](docs/plot.png)' "$SOURCE_DIR/README.md" || fail "the README does not show docs/plot.png"
    grep -qF 'scripts/make_docs_picture.sh' "$SOURCE_DIR/README.md" || fail "the README does not name the script"
    ;;
readme-commands)
    # In a scratch tree with the examples and the program where the README
    # has them, so that the files the commands write land there.
    mkdir -p "$WORK/tree/build"
    ln -s "$SOURCE_DIR/examples" "$WORK/tree/examples"
    ln -s "$QZ" "$WORK/tree/build/qz"
    grep '^build/qz ' "$SOURCE_DIR/README.md" >"$WORK/commands" || fail "the README shows no build/qz command"
    while IFS= read -r command; do
        (cd "$WORK/tree" && bash -c "$command" </dev/null >/dev/null 2>"$WORK/command.err") ||
            fail "the README's command fails: $command: $(cat "$WORK/command.err")"
    done <"$WORK/commands"
    ;;
*)
    fail "unknown check $CHECK"
    ;;
esac
echo "$CHECK: passed"
