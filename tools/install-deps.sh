#!/bin/sh
# Installs the Debian packages the build and the tests need, only those missing.
set -e
packages="cmake g++ make pkg-config libsdl2-dev libsdl2-mixer-dev libfluidsynth-dev \
timgm6mb-soundfont libgtest-dev libbenchmark-dev nlohmann-json3-dev clang libclang-rt-14-dev \
xvfb xdotool x11-utils openbox libx11-dev"
missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
