#!/usr/bin/env bash
# Builds the Debian package with package.sh and checks it as Debian and a desktop see it:
# lintian finds no error (its other findings are printed), the package holds the programs,
# the menu entry, the icon in every theme size, the AppStream data and the manual pages under
# one application id, those files validate, and the programs unpacked into a temporary root
# run: stock-cli --version prints the package's version, stock-cli list works in an empty
# folder.
set -euo pipefail
STOCK_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

deb=$("$STOCK_SOURCE/package.sh" | tail -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "check-package: $*" >&2
    exit 1
}

echo "== lintian $deb"
lintian --display-info --fail-on error "$deb" 2>&1 | { grep -v '^running with root privileges' || true; }

echo "== files of the package"
dpkg-deb -c "$deb"
root=$work/root
dpkg -x "$deb" "$root"
share=$root/usr/share
entries=("$share"/applications/*.desktop)
[ ${#entries[@]} -eq 1 ] && [ -f "${entries[0]}" ] || fail "expected one desktop entry"
id=$(basename "${entries[0]}" .desktop)
for file in usr/bin/stock usr/bin/stock-cli "usr/share/metainfo/$id.metainfo.xml" \
    "usr/share/icons/hicolor/scalable/apps/$id.svg" usr/share/man/man1/stock.1.gz \
    usr/share/man/man1/stock-cli.1.gz usr/share/doc/stock/copyright \
    usr/share/doc/stock/changelog.gz; do
    [ -f "$root/$file" ] || fail "$file is missing"
done
grep -qx "Icon=$id" "${entries[0]}" || fail "the desktop entry does not name the icon $id"
grep -q "<id>$id</id>" "$share/metainfo/$id.metainfo.xml" || fail "the AppStream id is not $id"
sizes=0
for image in "$share"/icons/hicolor/*x*/apps/"$id".png; do
    folder=$(basename "$(dirname "$(dirname "$image")")")
    # A PNG file holds its width and height as 4-byte big-endian numbers from byte 16.
    read -r width height < <(od -An -tu1 -j16 -N8 "$image" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "${width}x${height}" = "$folder" ] || fail "$image is ${width}x${height}"
    sizes=$((sizes + 1))
done
[ "$sizes" -ge 6 ] || fail "only $sizes PNG sizes of the icon"

echo "== the desktop entry, AppStream data and manual pages"
"$STOCK_SOURCE/tools/check-desktop-data.sh" "${entries[0]}" "$share/metainfo/$id.metainfo.xml" \
    "$share"/man/man1/*.1.gz

echo "== the unpacked stock-cli in an empty folder"
empty=$work/empty
mkdir "$empty"
version=$(cd "$empty" && "$root/usr/bin/stock-cli" --version)
echo "$version"
[ "$version" = "stock-cli $(dpkg-deb -f "$deb" Version)" ] || fail "--version printed \"$version\""
(cd "$empty" && "$root/usr/bin/stock-cli" list) || fail "stock-cli list failed"
[ -f "$empty/stock.db" ] || fail "stock-cli list made no stock.db in the folder it ran in"
echo "package checks passed"
