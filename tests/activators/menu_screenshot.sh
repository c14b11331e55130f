#!/usr/bin/env bash
# A popup menu built from a description, its sub-menu of images open, seen on the screen. The
# screenshot (kept in the artefacts) shows captions with access keys, the check mark, the greyed
# item, the sub-menu arrow and the images; the script checks the images' colours, the greyed
# text and, on the pixels, the height of the highlighted owner-drawn row against the measuring
# formula.
#   menu_screenshot.sh <menu_shot.exe> <artefacts folder> <name>
set -uo pipefail
exe="$1"; artifacts="$2"; name="$3"
loader="${DL_WINE_LOADER:-/usr/lib/wine/wine64}"
mkdir -p "$artifacts"
shot="$artifacts/$name.png"
work=$(mktemp -d)
trap 'touch "$work/done"; wait 2>/dev/null; rm -rf "$work"' EXIT
"$loader" "$exe" "Z:${work//\//\\}" &
for _ in $(seq 1 300); do [ -e "$work/ready" ] && break; sleep 0.1; done
[ -e "$work/ready" ] || { echo "menu_screenshot: the menus never showed"; exit 1; }
info() { sed -n "s/^$1 //p" "$work/ready" | tr -d '\r'; }
read -r left top right bottom <<<"$(info sub_rect)"
row=$(info row_height); highlight=$(info highlight); gray=$(info gray_text)
sleep 0.5
/usr/bin/import -display "$DISPLAY" -window root "$shot" 2>/dev/null || { echo "menu_screenshot: no screenshot"; exit 1; }
echo "sub-menu $left,$top-$right,$bottom; expected row height $row; screenshot $shot"

# Pixels of a region as "r,g,b" lines.
pixels() {  # x y w h
  /usr/bin/convert "$shot" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
    sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}
count() { grep -c -x "$1" || true; }
w=$((right - left)); h=$((bottom - top))
sub=$(pixels "$left" "$top" "$w" "$h")
fail=0
for colour in 255,0,0 0,160,0 0,0,255; do
  n=$(count "$colour" <<<"$sub")
  echo "image colour $colour: $n pixels"
  [ "$n" -ge 150 ] || { echo "menu_screenshot: the image in $colour is missing"; fail=1; }
done
# The highlighted first row, on a column near the right edge: one run of the highlight colour.
column=$(pixels $((right - 6)) "$top" 1 "$h" | awk -v c="$highlight" '{print ($0==c) ? 1 : 0}' | tr -d '\n')
run=$(grep -o '1*' <<<"$column" | awk '{ if (length($0) > m) m = length($0) } END { print m+0 }')
echo "highlighted row: $run pixels high"
[ "$run" = "$row" ] || { echo "menu_screenshot: highlighted row is $run pixels, the formula gives $row"; fail=1; }
# The main menu lies left of the sub-menu: its greyed item's text.
main=$(pixels 40 40 $((left - 40)) "$h")
n=$(count "$gray" <<<"$main")
echo "greyed text: $n pixels"
[ "$n" -ge 10 ] || { echo "menu_screenshot: no greyed item text"; fail=1; }
[ "$fail" = 0 ] && echo "menu_screenshot: passed"
exit "$fail"
