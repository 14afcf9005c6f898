#!/usr/bin/env bash
# run-autopkgtest.sh CACHE SOURCE.dsc PACKAGE.deb...: runs the package's autopkgtest
# (debian/tests) on the built packages in a clean Debian 12, made with debootstrap
# --variant=minbase, where nothing is installed but the packages, what they depend on and what
# the tests name: a dependency the package lacks fails it. The clean system is made once, from
# the Debian mirror this machine's apt uses, and kept in CACHE/clean-debian/ with the packages
# apt fetched into it, so a later run fetches neither again; each run works on a new copy.
# Needs root for debootstrap and chroot; when the clean system cannot be made it says so and
# fails.
set -euo pipefail
cache=$(mkdir -p "$1/clean-debian" && cd "$1/clean-debian" && pwd)
dsc=$2
shift 2
fail() {
    printf '\n!!! run-autopkgtest: %s\n\n' "$*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || fail "making and entering a clean Debian takes root; run this as root"

image=$cache/bookworm-minbase.tar
if [ ! -f "$image" ]; then
    # The first Debian archive (not its security archive) the sources of apt name.
    mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        /etc/apt/sources.list.d/*.sources 2> /dev/null | grep -v '^[[:space:]]*#' |
        grep -oE '(https?|file):[^[:space:]]*/debian/?([[:space:]]|$)' | head -n 1 | tr -d '[:space:]' || true)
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
mkdir -p "$work/root" "$cache/archives"
tar -xf "$image" -C "$work/root"
# In a mount namespace of its own, so the mounts end with it: the kept packages, /proc and /dev.
unshare --mount --propagation private -- bash -c '
    set -e
    root=$1 archives=$2
    shift 2
    mount --bind "$archives" "$root/var/cache/apt/archives"
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    exec autopkgtest "$@" -- chroot "$root"
' run-autopkgtest "$work/root" "$cache/archives" "$dsc" "$@" ||
    fail "the autopkgtest failed in the clean Debian (see above)"
