# Sourced by run.sh and test.sh: makes sure the Debian packages a step needs are installed.

# The packages that building and running the program need; libcups prints the labels,
# rsvg-convert renders the icon, and dpkg-dev, debhelper and file (which dh_strip and
# dh_shlibdeps run) build the Debian package.
STOCK_BUILD_PACKAGES=(build-essential cmake ninja-build pkgconf qt6-base-dev libsqlite3-dev
    libgtest-dev fontconfig fonts-dejavu-core fonts-liberation2 libcups2-dev librsvg2-bin
    dpkg-dev debhelper file)

# What the test suite needs besides: clang and its runtime for the sanitizers and fuzzers,
# poppler and zbar to render printed labels and read their barcodes back, a CUPS scheduler
# with the P-touch tape driver and its filters (the tests start a scheduler of their own), and
# the tools that check the Debian package, its menu entry, AppStream data and manual pages, and
# Python, whose csv module reads an export back as another program would; debootstrap makes the
# clean Debian the package's autopkgtest runs in.
STOCK_TEST_PACKAGES=(clang libclang-rt-dev poppler-utils zbar-tools cups cups-client cups-filters
    printer-driver-ptouch ghostscript lintian desktop-file-utils appstream man-db python3
    debootstrap autopkgtest)

# The label tests also print through DYMO's LabelManager driver and read the check character
# with zxing-cpp, told to verify it.
STOCK_TEST_PACKAGES+=(printer-driver-dymo libzxing-dev)

# The server store: libpq to build against, the PostgreSQL server its tests start for
# themselves, and nftables, with which they make the network to it fail.
STOCK_BUILD_PACKAGES+=(libpq-dev)
STOCK_TEST_PACKAGES+=(postgresql nftables)

# A FAT file system, as on a USB stick, made and mounted through FUSE by the file tests.
STOCK_TEST_PACKAGES+=(dosfstools fusefat)

# ensure_packages PACKAGE...: installs the missing ones when run as root, otherwise prints the
# exact apt-get line and stops.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing. Install them with:" >&2
        echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]} ..."
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build DIR TARGET [CMAKE OPTIONS...]: TARGET "all" builds everything.
configure_and_build() {
    local dir=$1 target=$2
    shift 2
    cmake -S "$STOCK_SOURCE" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel --target "$target"
}
