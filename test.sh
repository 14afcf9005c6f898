#!/usr/bin/env bash
# Builds Stock and runs the whole test suite headless.
set -euo pipefail
STOCK_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$STOCK_SOURCE/tools/packages.sh"

ensure_packages "${STOCK_BUILD_PACKAGES[@]}"
export QT_QPA_PLATFORM=offscreen

configure_and_build "$STOCK_SOURCE/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$STOCK_SOURCE/build" --output-on-failure --parallel "$(nproc)"
