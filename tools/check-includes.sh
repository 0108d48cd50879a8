#!/bin/sh
# Keeps the layers in their place, from what each source file includes: each
# folder of src/ includes only the folders and the outside headers its row of
# the table below names. A file belongs to the row of the longest folder that
# holds it (src/app/desktop is app's); a folder of the table that does not
# exist is passed over, a folder of src/ that the table lacks is a break.
# Usage: check-includes.sh [SRC]     (SRC defaults to the repository's src/)
#        check-includes.sh --table   prints the table
# Prints FILE:LINE and the include for every break, and fails if there is one.
set -e

# Layers, top to bottom: app, game, graphics|audio|input, core, session,
# platform (the pixels, the shared bookkeeping, the machines). Outside headers:
#   std         the standard C and C++ libraries (but <filesystem>)
#   system      the operating system's: <unistd.h>, <fcntl.h>, <sys/...>,
#               <dirent.h>, <dlfcn.h>, <signal.h>, <filesystem>, ...
#   vector      the processor's vector instructions (<immintrin.h>, ...)
#   sdl         SDL2 and SDL2_mixer          fluidsynth  FluidSynth
#   emscripten  the browser's
# An angle include that is none of these is a break anywhere.
table() {
  cat <<'END'
folder            | our folders it may include                                  | outside headers
app               | app game graphics audio input core session platform         | std
                  |   platform/pixels platform/web (the browser's entry point)  |
game              | game graphics audio input core session platform             | std
                  |   platform/pixels                                           |
graphics          | graphics core session platform platform/pixels              | std
audio             | audio core session platform platform/pixels                 | std
input             | input core session platform platform/pixels                 | std
core              | core session platform platform/pixels                       | std
session           | session platform platform/pixels                            | std
platform          | platform platform/pixels                                    | std system vector
platform/pixels   | platform/pixels                                             | std vector
platform/desktop  | platform/desktop platform platform/pixels                   | std system vector
                  |                                                             |   sdl fluidsynth
platform/web      | platform/web platform platform/pixels                       | std system vector
                  |                                                             |   emscripten
END
}

if [ "$1" = "--table" ]; then
  table
  exit 0
fi

SRC=${1:-"$(dirname "$0")/../src"}
[ -d "$SRC" ] || { echo "check-includes: no folder $SRC" >&2; exit 2; }
SRC=$(cd "$SRC" && pwd)
root=$(basename "$SRC")

# FOLDER<TAB>OURS<TAB>OUTSIDE, one line a row: a row's continuation lines
# are joined to it, words in parentheses and lines without columns dropped.
rows=$(table | sed '1d' | awk -F'|' '
  function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
  function flush() { if (name != "") print name "\t" ours "\t" outside }
  NF == 3 {
    gsub(/\([^)]*\)/, "")
    f = trim($1); o = trim($2); x = trim($3)
    if (f != "") { flush(); name = f; ours = o; outside = x }
    else { ours = trim(ours " " o); outside = trim(outside " " x) }
  }
  END { flush() }')
tab=$(printf '\t')
folders=$(printf '%s\n' "$rows" | cut -f1)
# Our top folders: an angle include of one of these is ours too.
tops=$(printf '%s\n' "$folders" | sed 's,/.*,,' | sort -u | tr '\n' ' ')

# The row a path below src/ belongs to: the longest folder of the table holding it.
row_of() {  # row_of PATH
  best=
  for f in $folders; do
    case "$1/" in
      "$f"/*) [ ${#f} -gt ${#best} ] && best=$f ;;
    esac
  done
  printf '%s' "$best"
}

# Which kind of outside header NAME is.
kind_of() {  # kind_of NAME
  case "$1" in
    SDL.h|SDL_*.h|SDL2/*) echo sdl ;;
    fluidsynth.h|fluidsynth/*) echo fluidsynth ;;
    emscripten.h|emscripten/*) echo emscripten ;;
    immintrin.h|emmintrin.h|smmintrin.h|tmmintrin.h|arm_neon.h|wasm_simd128.h) echo vector ;;
    filesystem|unistd.h|fcntl.h|sys/*|dirent.h|dlfcn.h|signal.h|poll.h|pthread.h|spawn.h|pwd.h|termios.h)
      echo system ;;
    */*|*.*) case "$1" in
               assert.h|ctype.h|errno.h|float.h|inttypes.h|limits.h|locale.h|math.h|setjmp.h|stdarg.h|\
               stddef.h|stdint.h|stdio.h|stdlib.h|string.h|time.h|wchar.h) echo std ;;
               *) echo other ;;
             esac ;;
    *) echo std ;;
  esac
}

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
find "$SRC" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.inc' \) | sort >"$list"
while IFS= read -r file; do
  inside=${file#"$SRC"/}
  rel=$root/$inside
  row=$(row_of "$(dirname "$inside")")
  if [ -z "$row" ]; then
    echo "$rel: in a folder the include table does not name"
    found=1
    continue
  fi
  ours=$(printf '%s\n' "$rows" | awk -F"$tab" -v r="$row" '$1 == r { print $2 }')
  outside=$(printf '%s\n' "$rows" | awk -F"$tab" -v r="$row" '$1 == r { print $3 }')
  folder=$(dirname "$file")
  # LINE<TAB>KIND<TAB>NAME for each include; KIND is " for quoted, < for angle.
  lines=$(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" |
          sed -n 's/^\([0-9]*\):[[:space:]]*#[[:space:]]*include[[:space:]]*\(["<]\)\([^">]*\)[">].*/\1\t\2\t\3/p') || true
  [ -n "$lines" ] || continue
  while IFS="$tab" read -r line kind name; do
    target=
    if [ "$kind" = '"' ]; then
      shown="\"$name\""
      target=$(resolve "$folder" "$name")
    else
      shown="<$name>"
      top=${name%%/*}
      case " $tops " in
        *" $top "*) [ "$top" != "$name" ] && target=$name ;;
      esac
    fi
    if [ -n "$target" ]; then
      to=$(row_of "$(dirname "$target")")
      case " $ours " in
        *" $to "*) [ -n "$to" ] && continue ;;
      esac
      echo "$rel:$line: includes $shown: src/$row includes only $ours"
      found=1
      continue
    fi
    what=$(kind_of "$name")
    case " $outside " in
      *" $what "*) continue ;;
    esac
    if [ "$what" = other ]; then
      echo "$rel:$line: includes $shown: an outside header the include table does not name"
    else
      echo "$rel:$line: includes $shown: src/$row may not include $what headers"
    fi
    found=1
  done <<EOF
$lines
EOF
done <"$list"
exit $found
