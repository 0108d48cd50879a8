#!/bin/sh
# Builds the Debian package as a distribution would: the source archive
# unpacked in a fresh folder, dpkg-buildpackage over its debian/ (debhelper
# and the CMake build), then lintian, which must find no error and no warning.
#   build-deb.sh ARCHIVE OUTDIR [JOBS]   writes OUTDIR/lopstrike_VERSION_ARCH.deb
set -e
[ $# -ge 2 ] || { echo "usage: $0 ARCHIVE OUTDIR [JOBS]" >&2; exit 2; }
archive=$(realpath "$1")
out=$2
jobs=${3:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/lopstrike-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
tar -xzf "$archive" -C "$work"
source=$(find "$work" -mindepth 1 -maxdepth 1 -type d)
# No debug-symbols package: the game's is the only one.
if ! (cd "$source" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }noautodbgsym" \
        dpkg-buildpackage -b -us -uc -j"$jobs") \
    >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  echo "build-deb: dpkg-buildpackage failed (the end of its output is above)" >&2
  exit 1
fi
deb=$(find "$work" -maxdepth 1 -name 'lopstrike_*.deb')
echo "lintian $(basename "$deb"):"
lintian --fail-on error,warning --display-info "$deb"
mkdir -p "$out"
cp "$deb" "$out/"
echo "Wrote $out/$(basename "$deb"), installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"
