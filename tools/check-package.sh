#!/usr/bin/env bash
# Builds the Debian packages with package.sh and checks them as Debian and a desktop see them:
# lintian (pedantic) finds nothing in the source and binary packages that is not overridden,
# the package holds the programs, the menu entry, the icon in every theme size, the AppStream
# data and the manual pages under one application id, those files validate, the unpacked
# stock-cli prints the package's version and lists in an empty folder; a second build in
# another folder gives the same files, bit for bit; the binary packages build in a clean Debian
# made with debootstrap from the source package and its Build-Depends alone; and the package's
# autopkgtest passes in such a clean Debian, with nothing installed but the package, what it
# depends on and what the tests name.
set -euo pipefail
STOCK_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$STOCK_SOURCE/build-package

deb=$("$STOCK_SOURCE/package.sh" "$out" | tail -n 1)
version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "check-package: $*" >&2
    exit 1
}

echo "== lintian --pedantic of the source and binary packages"
lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
    "$out/stock_${version}_$(dpkg --print-architecture).changes" 2>&1 |
    { grep -v '^running with root privileges' || true; }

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
printed=$(cd "$empty" && "$root/usr/bin/stock-cli" --version)
echo "$printed"
[ "$printed" = "stock-cli $version" ] || fail "--version printed \"$printed\""
(cd "$empty" && "$root/usr/bin/stock-cli" list) || fail "stock-cli list failed"
[ -f "$empty/stock.db" ] || fail "stock-cli list made no stock.db in the folder it ran in"

echo "== a second build of the source package, in another folder and time zone, gives the same files"
again=$out/again
rm -rf "$again"
mkdir -p "$again"
dpkg-source -x "$out/stock_$version.dsc" "$again/stock-$version"
(cd "$again/stock-$version" &&
    TZ=Pacific/Kiritimati dpkg-buildpackage -us -uc -j"${STOCK_PACKAGE_JOBS:-auto}") > /dev/null
for file in "$out"/stock_"$version"_*.deb "$out"/stock-dbgsym_"$version"_*.deb \
    "$out/stock_$version.dsc" "$out/stock_$version.tar.xz"; do
    sha256sum "$file" "$again/$(basename "$file")"
    cmp -s "$file" "$again/$(basename "$file")" || fail "$(basename "$file") differs between builds"
done

echo "== a build in a clean Debian with nothing but build-essential and the Build-Depends"
"$STOCK_SOURCE/tools/clean-debian.sh" "$out" build "$out/stock_$version.dsc" "$work/clean-build"
sha256sum "$work"/clean-build/*.deb

echo "== the autopkgtest in a clean Debian"
"$STOCK_SOURCE/tools/clean-debian.sh" "$out" autopkgtest "$out/stock_$version.dsc" \
    "$out"/stock_"$version"_*.deb
echo "package checks passed"
