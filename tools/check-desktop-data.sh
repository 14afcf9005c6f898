#!/usr/bin/env bash
# check-desktop-data.sh DESKTOP_ENTRY METAINFO MANUAL_PAGE...: the files a desktop reads are
# valid as its tools read them, with no error and no warning: the desktop entry for the menu,
# the AppStream data for software centres (without the network), and every manual page as man
# renders it at 80 columns.
set -uo pipefail
desktop=$1 metainfo=$2
shift 2
failed=0

if ! report=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$report" ]; then
    echo "desktop-file-validate $desktop:"; echo "$report"; failed=1
fi
if ! report=$(appstreamcli validate --no-net "$metainfo" 2>&1) ||
    grep -Eq '^[EW]: ' <<<"$report"; then
    echo "appstreamcli validate $metainfo:"; echo "$report"; failed=1
fi
for page in "$@"; do
    report=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
    if [ -n "$report" ]; then
        echo "man -l $page:"; echo "$report"; failed=1
    fi
done
exit $failed
