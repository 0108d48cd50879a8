#!/bin/sh
# Keeps the layers in their place, from what each source file includes:
#   src/platform  includes only platform/ files (and SDL, FluidSynth, system
#                 headers, the angle-bracket includes), nothing of the game's
#   src/game, graphics, audio, input, core, session  never include app/
# Usage: check-includes.sh [SRC]   (SRC defaults to the repository's src/)
# Prints FILE:LINE and the include for every break, and fails if there is one.
set -e
SRC=${1:-"$(dirname "$0")/../src"}
[ -d "$SRC" ] || { echo "check-includes: no folder $SRC" >&2; exit 2; }
SRC=$(cd "$SRC" && pwd)
root=$(basename "$SRC")
# The top folders of our own code: an angle include of one of these is ours too.
OURS="app platform game graphics audio input core session"

# Where an include lands, relative to src/: beside the including file if it is
# there (quoted includes look there first), otherwise from src/ itself.
resolve() {  # resolve FOLDER NAME
  if [ -e "$1/$2" ]; then
    realpath -m --relative-to="$SRC" "$1/$2"
  else
    realpath -m --relative-to="$SRC" "$SRC/$2"
  fi
}

found=0
list=$(mktemp)
trap 'rm -f "$list"' EXIT
check_layer() {  # check_layer LAYER RULE
  [ -d "$SRC/$1" ] || return 0
  find "$SRC/$1" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.inc' \) | sort >"$list"
  while IFS= read -r file; do
    rel=$root/${file#"$SRC"/}
    folder=$(dirname "$file")
    # LINE<TAB>KIND<TAB>NAME for each include; KIND is " for quoted, < for angle.
    lines=$(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" |
            sed -n 's/^\([0-9]*\):[[:space:]]*#[[:space:]]*include[[:space:]]*\(["<]\)\([^">]*\)[">].*/\1\t\2\t\3/p') || true
    [ -n "$lines" ] || continue
    tab=$(printf '\t')
    while IFS="$tab" read -r line kind name; do
      [ "$kind" = '"' ] && shown="\"$name\"" || shown="<$name>"
      if [ "$kind" = '"' ]; then
        target=$(resolve "$folder" "$name")
      else
        top=${name%%/*}
        case " $OURS " in
          *" $top "*) [ "$top" != "$name" ] && target=$name || continue ;;
          *) continue ;;
        esac
      fi
      case "$2" in
        platform-only)
          case "$target" in
            platform/*) ;;
            *) echo "$rel:$line: includes $shown: platform code includes only platform/ files"
               found=1 ;;
          esac ;;
        no-app)
          case "$target" in
            app/*) echo "$rel:$line: includes $shown: only app/ includes app/"
                   found=1 ;;
          esac ;;
      esac
    done <<EOF
$lines
EOF
  done <"$list"
}

check_layer platform platform-only
for layer in game graphics audio input core session; do check_layer "$layer" no-app; done
exit $found
