#!/usr/bin/env bash
# Builds the Debian source package and, from it, the binary packages (stock and its debug
# symbols, stock-dbgsym) with dpkg-buildpackage: debhelper with CMake, Debian's compiler and
# linker flags with every hardening option. It builds in a copy of the sources under FOLDER
# (build-package/ unless given), so the working copy stays as it is, and prints the path of
# the stock .deb as its last line. Install it with: sudo apt install ./build-package/stock_*.deb
# STOCK_PACKAGE_JOBS sets how many compilers run at once (one per processor unless given).
set -euo pipefail
STOCK_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$STOCK_SOURCE/tools/packages.sh"

ensure_packages "${STOCK_BUILD_PACKAGES[@]}"
out=$(mkdir -p "${1:-$STOCK_SOURCE/build-package}" && cd "${1:-$STOCK_SOURCE/build-package}" && pwd)
version=$(dpkg-parsechangelog -l "$STOCK_SOURCE/debian/changelog" -S Version)
tree=$out/stock-$version
rm -rf "$out"/stock-[0-9]* "$out"/stock_* "$out"/stock-dbgsym_*
mkdir "$tree"

# The sources: in a git working copy the files git keeps or would keep (changed or not, and
# not the build folders, a stock.db or a config.ini left by a run), otherwise every file but
# the build folders.
if git -C "$STOCK_SOURCE" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    (cd "$STOCK_SOURCE" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        tar --null -T - -cf -) | tar -xf - -C "$tree"
else
    tar -C "$STOCK_SOURCE" --exclude-vcs --exclude=./build --exclude='./build-*' -cf - . |
        tar -xf - -C "$tree"
fi

(cd "$tree" && dpkg-buildpackage -us -uc -j"${STOCK_PACKAGE_JOBS:-auto}") >&2
ls "$out"/stock_"$version"_*.deb
