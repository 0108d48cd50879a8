#!/bin/sh
# Installs the Debian packages the game needs, only those missing.
#   install-deps.sh        what building and playing the game needs
#   install-deps.sh test   that, and what the tests, benchmarks and fuzzing add
#   install-deps.sh web    what building the game for the browser adds to play
#   install-deps.sh deb    what building the Debian package adds to play
set -e
play="cmake g++ make pkg-config libsdl2-dev libsdl2-mixer-dev libfluidsynth-dev timgm6mb-soundfont"
test="libgtest-dev nlohmann-json3-dev clang libclang-rt-14-dev \
desktop-file-utils appstream strace \
xvfb xauth xdotool x11-utils openbox libx11-dev"
# emcc's JavaScript tools need acorn; the web test drives Debian's chromium;
# the page bundle is a zip.
web="emscripten node-acorn binaryen chromium nodejs zip unzip"
# dpkg-buildpackage and debhelper, lintian to check the package, man for
# the manual page's check.
deb="dpkg-dev debhelper lintian man-db"
# A node of another origin brings its own npm; Debian's would replace it.
command -v npm >/dev/null 2>&1 || web="$web npm"
case "${1:-play}" in
  play) packages="$play" ;;
  test) packages="$play $test $web $deb" ;;
  web) packages="$play $web" ;;
  deb) packages="$play $deb" ;;
  *) echo "usage: $0 [play|test|web|deb]" >&2; exit 2 ;;
esac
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
