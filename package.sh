#!/usr/bin/env bash
# Builds the Debian package of Stock with Debian's compiler and linker flags (hardening
# included) in build-package/, and prints the path of the .deb as its last line.
# Install it with: sudo apt install ./build-package/stock_*.deb
set -euo pipefail
STOCK_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$STOCK_SOURCE/tools/packages.sh"

ensure_packages "${STOCK_BUILD_PACKAGES[@]}"
cd "$STOCK_SOURCE"
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"
rm -f build-package/stock_*.deb
configure_and_build "$STOCK_SOURCE/build-package" all -DCMAKE_BUILD_TYPE=None -DSTOCK_TESTS=OFF
(cd build-package && cpack -G DEB)
ls "$STOCK_SOURCE"/build-package/stock_*.deb
