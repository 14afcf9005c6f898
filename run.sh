#!/usr/bin/env bash
# Builds Stock and stock-cli and starts Stock. stock.db and config.ini live in the directory it is started from.
set -euo pipefail
STOCK_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$STOCK_SOURCE/tools/packages.sh"

ensure_packages "${STOCK_BUILD_PACKAGES[@]}"
configure_and_build "$STOCK_SOURCE/build" stock -DCMAKE_BUILD_TYPE=RelWithDebInfo
# stock-cli too, so that build/bin/stock-cli is there beside the window.
cmake --build "$STOCK_SOURCE/build" --parallel --target stock-cli
exec "$STOCK_SOURCE/build/bin/stock" "$@"
