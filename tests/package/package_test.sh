#!/usr/bin/env bash
# The Debian package made from this build tree, checked as a user's machine
# would meet it: the files it places, the dependencies it declares (every
# shared library its programs load must come from one of them), its desktop
# entry and AppStream description, and its programs at work: the database
# script it ships makes a database from which its kelvo-print prints a list
# with its template.
#   package_test.sh BUILD_DIR SOURCE_DIR TEMPLATES_FROM_BINDIR
set -uo pipefail
BUILD=$1 SRC=$2 TEMPLATES_FROM_BINDIR=$3
WORK=$(mktemp -d)
DATABASE=kelvo_package_test
client() { mariadb -h "${KELVO_TEST_DB_HOST:-127.0.0.1}" -P "${KELVO_TEST_DB_PORT:?}" -u root "$@"; }
trap 'client -e "drop database if exists $DATABASE" 2>/dev/null; rm -rf "$WORK"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The package of what is built; cpack builds nothing (the tests stay as they are).
if ! (cd "$BUILD" && cpack -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1); then
    cat "$WORK/cpack.log"
    echo "FAIL: cpack could not make the package"
    exit 1
fi
DEB=$(find "$WORK/out" -maxdepth 1 -name 'kelvo_*.deb')
[ -f "$DEB" ] || { echo "FAIL: no kelvo_*.deb in $WORK/out"; exit 1; }

# --- The files it places.
dpkg-deb -c "$DEB" | awk '{print $NF}' | sed 's|^\./|/|' >"$WORK/files"
expected=(/usr/bin/kelvo /usr/bin/kelvo-print /usr/bin/kelvo-plan
    /usr/share/kelvo/sql/schema.sql /usr/share/kelvo/sql/seed.sql
    /usr/share/applications/cz.kelvo.kelvo.desktop /usr/share/metainfo/cz.kelvo.kelvo.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/cz.kelvo.kelvo.svg)
for size in 16 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/cz.kelvo.kelvo.png")
done
for template in "$SRC"/src/reports/templates/*; do
    expected+=("/usr/share/kelvo/templates/$(basename "$template")")
done
for file in "${expected[@]}"; do
    grep -qxF "$file" "$WORK/files" || fail "the package lacks $file"
done
grep -q '^/usr/bin/kelvo-demo$' "$WORK/files" && fail "the demo-data tool is not for users"
grep -q '/tests/\|_test$' "$WORK/files" && fail "the package carries test programs"

# --- What it declares.
dpkg-deb -f "$DEB" Package | grep -qx kelvo || fail "the package is not named kelvo"
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $DEPENDS"
depends_on() { tr ',' '\n' <<<"$DEPENDS" | sed 's/^ *//; s/ .*//' | grep -qx "$1"; }
for package in libmariadb3 libqt6widgets6 libqt6printsupport6 libcurl4 qt6-qpa-plugins \
    qt6-translations-l10n fonts-dejavu-core; do
    depends_on "$package" || fail "Depends lacks $package"
done
depends_on 'libxlsxwriter[0-9]*' || fail "Depends lacks libxlsxwriter"

# --- Unpacked into a throw-away root, as dpkg would place it.
ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"

# Every library a program loads directly comes from a declared package, so that
# the package installs on a machine that has none of them.
for program in kelvo kelvo-print kelvo-plan; do
    ldd "$ROOT/usr/bin/$program" >"$WORK/ldd" 2>&1
    grep -q 'not found' "$WORK/ldd" && fail "$program: $(grep 'not found' "$WORK/ldd")"
    for needed in $(objdump -p "$ROOT/usr/bin/$program" | awk '$1 == "NEEDED" {print $2}'); do
        path=$(awk -v lib="$needed" '$1 == lib {print $3}' "$WORK/ldd")
        owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null ||
            dpkg -S "${path#/usr}" 2>/dev/null)
        owner=${owner%%:*}
        if [ -z "$owner" ]; then
            fail "$program: no Debian package owns $needed ($path)"
        elif ! depends_on "$owner"; then
            fail "$program needs $needed of $owner, which Depends does not name"
        fi
    done
done

desktop-file-validate "$ROOT/usr/share/applications/cz.kelvo.kelvo.desktop" ||
    fail "the desktop entry is not valid"
grep -qx 'Categories=Office;Finance;' "$ROOT/usr/share/applications/cz.kelvo.kelvo.desktop" ||
    fail "the desktop entry is not under Office and Finance"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/cz.kelvo.kelvo.metainfo.xml" ||
    fail "the AppStream description is not valid"
for template in "$SRC"/src/reports/templates/*; do
    cmp -s "$template" "$ROOT/usr/share/kelvo/templates/$(basename "$template")" ||
        fail "the installed $(basename "$template") differs from the default"
done
# The program finds its templates at this path from its own directory.
[ -f "$ROOT/usr/bin/$TEMPLATES_FROM_BINDIR/karta.fr3" ] ||
    fail "no karta.fr3 at $TEMPLATES_FROM_BINDIR from the installed program"

# --- At work: the shipped script makes the database, the shipped kelvo-print
# prints from it with the shipped label template (whose barcodes need the
# packaged program's zint).
client -e "drop database if exists $DATABASE; create database $DATABASE" &&
    client "$DATABASE" <"$ROOT/usr/share/kelvo/sql/schema.sql" &&
    client "$DATABASE" <"$ROOT/usr/share/kelvo/sql/seed.sql" &&
    client "$DATABASE" -e "insert into karta (pora_cislo, cislokarty, nazev, cena)
        values ('1', '00042', 'Soustruh z balíčku', 125000)" ||
    fail "the shipped database script does not make a database"
printf '[LogOn]\r\nIP=%s\r\nPort=%s\r\n' "${KELVO_TEST_DB_HOST:-127.0.0.1}" "$KELVO_TEST_DB_PORT" \
    >"$ROOT/usr/bin/kelvo.ini"
if (cd "$WORK" && "$ROOT/usr/bin/kelvo-print" --database "$DATABASE" \
    --template "$ROOT/usr/share/kelvo/templates/stitky.fr3" \
    --sql 'select * from karta order by pora_cislo' --pdf "$WORK/stitky.pdf"); then
    pdftotext -layout "$WORK/stitky.pdf" - >"$WORK/stitky.txt"
    grep -q '00042' "$WORK/stitky.txt" || fail "the printed label lacks the inventory number"
    grep -q 'Soustruh z balíčku' "$WORK/stitky.txt" || fail "the printed label lacks the card"
else
    fail "the installed kelvo-print could not print the labels"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of the package failed"
    exit 1
fi
echo "the package $(basename "$DEB") passed its checks"
