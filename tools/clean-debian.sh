#!/usr/bin/env bash
# clean-debian.sh CACHE autopkgtest SOURCE.dsc PACKAGE.deb...
# clean-debian.sh CACHE build SOURCE.dsc FOLDER
# Works in a clean Debian 12, made with debootstrap --variant=minbase, where nothing is
# installed but what the work needs:
# - autopkgtest runs the package's autopkgtest (debian/tests) on the built packages, with
#   nothing else installed but what they depend on and what the tests name, so a dependency
#   the package lacks fails it;
# - build builds the binary packages from the source package with nothing else installed but
#   build-essential and the Build-Depends, as a build daemon does, and puts them in FOLDER.
# The clean system is made once, from the Debian mirror this machine's apt uses, and kept in
# CACHE/clean-debian/ with the packages apt fetched into it, so a later run fetches neither
# again; each run works on a new copy. Needs root for debootstrap and chroot; when the clean
# system cannot be made it says so and fails.
set -euo pipefail
cache=$(mkdir -p "$1/clean-debian" && cd "$1/clean-debian" && pwd)
task=$2
dsc=$(realpath "$3")
shift 3
fail() {
    printf '\n!!! clean-debian: %s\n\n' "$*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || fail "making and entering a clean Debian takes root; run this as root"

image=$cache/bookworm-minbase.tar
if [ ! -f "$image" ]; then
    # The first Debian archive (not its security archive) the sources of apt name.
    mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        /etc/apt/sources.list.d/*.sources 2> /dev/null | grep -v '^[[:space:]]*#' |
        grep -oE '(https?|file):[^[:space:]]*/debian/?([[:space:]]|$)' | head -n 1 |
        tr -d '[:space:]' || true)
    mirror=${mirror:-http://deb.debian.org/debian}
    echo "Making a clean Debian 12 (debootstrap --variant=minbase bookworm) from $mirror ..."
    rm -rf "$cache/making"
    debootstrap --variant=minbase bookworm "$cache/making" "$mirror" ||
        fail "debootstrap could not make a clean Debian 12 from $mirror, so the package is untested"
    tar -C "$cache/making" -cf "$image.part" . && mv "$image.part" "$image"
    rm -rf "$cache/making"
fi

work=$(mktemp -d -p "$cache" run.XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root" "$cache/archives"
tar -xf "$image" -C "$root"

# in_clean_debian COMMAND...: runs COMMAND (with $root naming the clean system) in a mount
# namespace of its own, where the kept packages, /proc and /dev are mounted into the clean
# system; the mounts end with the namespace.
in_clean_debian() {
    unshare --mount --propagation private -- bash -c '
        set -e
        root=$1 archives=$2
        shift 2
        mount --bind "$archives" "$root/var/cache/apt/archives"
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        export root
        exec "$@"
    ' in-clean-debian "$root" "$cache/archives" "$@"
}

case $task in
autopkgtest)
    in_clean_debian autopkgtest "$dsc" "$@" -- chroot "$root" ||
        fail "the autopkgtest failed in the clean Debian (see above)"
    ;;
build)
    folder=$(mkdir -p "$1" && cd "$1" && pwd)
    mkdir "$root/build"
    cp "$dsc" "$(dirname "$dsc")/$(basename "$dsc" .dsc).tar.xz" "$root/build/"
    in_clean_debian chroot "$root" sh -ec '
        export DEBIAN_FRONTEND=noninteractive
        cd /build
        apt-get install -y -q --no-install-recommends build-essential
        dpkg-source -x ./*.dsc source
        apt-get build-dep -y -q --no-install-recommends ./source
        cd source && dpkg-buildpackage -us -uc -b -j"$1"
    ' build "${STOCK_PACKAGE_JOBS:-$(nproc)}" || fail "the build in the clean Debian failed (see above)"
    cp "$root"/build/*.deb "$folder/"
    ;;
*)
    fail "unknown task \"$task\""
    ;;
esac
