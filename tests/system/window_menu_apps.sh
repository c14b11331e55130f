#!/usr/bin/env bash
# Wine's notepad, regedit, winemine and wordpad under the demo rules, whose rules give them the
# window menu's "Move to" entries. For each: the real keyboard (Alt+Space, the access key, arrows)
# and a right click on the caption choose a desktop; exactly one request 29 with that target
# reaches the stand-in, which hides the window until its desktop is switched to. Then the
# application's own system-menu command (Maximize) still works, a desktop list with junk from
# the stand-in replaces the list in every process, and an empty one takes the entries away. The
# sub-menus as the user saw them stay in the artefacts (window_menu_<title>.png).
#   window_menu_apps.sh <bin folder> <rules file> <artefacts folder>
set -uo pipefail
bin="$1"; rules="$2"; artifacts="$3"
loader="${DL_WINE_LOADER:-/usr/lib/wine/wine64}"
command -v xdotool >/dev/null || { echo "window_menu_apps: xdotool missing"; exit 77; }
mkdir -p "$artifacts"
work=$(mktemp -d); rec="$work/devcenter.jsonl"
win() { echo "Z:${1//\//\\}"; }
dc_pid=""
cleanup() {
  [ -n "$dc_pid" ] && { "$loader" "$bin/devcenter.exe" stop >/dev/null 2>&1; wait "$dc_pid" 2>/dev/null; }
  cp "$rec" "$artifacts/window_menu_apps.jsonl" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  /usr/bin/import -display "$DISPLAY" -window root "$artifacts/window_menu_failure.png" 2>/dev/null
  echo "window_menu_apps: FAILED: $* (screen: $artifacts/window_menu_failure.png)"
  exit 1
}

"$loader" "$bin/devcenter.exe" run --rules "$(win "$rules")" --log "$(win "$rec")" --hold-ms 240000 \
  --launch 'C:\windows\system32\notepad.exe' --launch regedit.exe --launch winemine.exe \
  --launch 'C:\Program Files\Windows NT\Accessories\wordpad.exe' > "$work/out.txt" 2>&1 &
dc_pid=$!
wait_for() {  # pattern [tenths]
  for _ in $(seq 1 "${2:-300}"); do grep -q -E "$1" "$rec" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
count() { grep -c -E "$1" "$rec" 2>/dev/null || true; }
for rule in Notepad 'Registry Editor' Minesweeper WordPad; do
  wait_for "\"rule\":\"$rule\"" 600 || fail "no window of rule $rule registered"
done
# Each process gets the desktop list right after it registered.
for _ in $(seq 1 100); do
  [ "$(count '"code":28.*"reason":"client_registered"')" -ge "$(count '"event":"client_registered"')" ] && break
  sleep 0.1
done
sleep 1

# The top-level X window of an application, by its title.
window_of() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
# Without a window manager, a click on the caption is what activates a window: raised first so
# that the click lands on it.
activate() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool windowraise "$1"; sleep 0.2
  xdotool mousemove $((X + 80)) $((Y + 10)); sleep 0.1; xdotool click 1; sleep 0.3
}
visible() { [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)" ]; }
switch_to() { "$loader" "$bin/devcenter.exe" send --switch-desktop "$1" >/dev/null 2>&1 || fail "switch to desktop $1 refused"; }
moves() { count '"event":"desktop_move"'; }

choose_by_keyboard() {  # title, arrow presses to the desktop
  local w; w=$(window_of "$1"); [ -n "$w" ] || fail "no visible window titled $1"
  activate "$w"
  xdotool key alt+space; sleep 0.6
  xdotool key v; sleep 0.4
  for _ in $(seq 1 "$2"); do xdotool key Down; sleep 0.15; done
  xdotool key Return
}
choose_by_right_click() {  # title, arrow presses
  local w X Y WIDTH HEIGHT SCREEN WINDOW; w=$(window_of "$1"); [ -n "$w" ] || fail "no visible window titled $1"
  activate "$w"
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove $((X + 80)) $((Y + 10)); sleep 0.2; xdotool click 3; sleep 0.6
  xdotool key v; sleep 0.4
  for _ in $(seq 1 "$2"); do xdotool key Down; sleep 0.15; done
  # The sub-menu as the user sees it, the window's current desktop checked.
  /usr/bin/import -display "$DISPLAY" -window root "$artifacts/window_menu_${1// /_}.png" 2>/dev/null
  xdotool key Return
}

# A choice, tried again when the menu never opened (the machine may be too busy for the input's
# timing); a retry only follows a try that sent nothing, so "exactly one request" still holds.
choose() {  # how (keyboard or right_click), title, arrow presses, moves before
  for _ in 1 2 3; do
    "choose_by_$1" "$2" "$3"
    for _ in $(seq 1 40); do [ "$(moves)" -gt "$4" ] && return 0; sleep 0.1; done
    xdotool key Escape; sleep 0.2; xdotool key Escape; sleep 0.5
  done
  return 1
}

titles=('Notepad' 'Registry Editor' 'WineMine' 'Wordpad')
for title in "${titles[@]}"; do
  before=$(moves)
  choose keyboard "$title" 1 "$before" || fail "$title: no move request by keyboard"   # "Home" (id 2)
  grep '"event":"desktop_move"' "$rec" | tail -1 | grep -q '"target":2,' || fail "$title: the keyboard's request was not for desktop 2"
  sleep 0.5
  [ "$(moves)" -eq $((before + 1)) ] || fail "$title: $(( $(moves) - before )) requests instead of one"
  grep '"event":"desktop_move"' "$rec" | tail -1 | grep -q '"ok":true' || fail "$title: the stand-in could not move it"
  for _ in $(seq 1 30); do visible "$title" || break; sleep 0.1; done
  visible "$title" && fail "$title: still shown on another desktop"
  switch_to 2
  for _ in $(seq 1 30); do visible "$title" && break; sleep 0.1; done
  visible "$title" || fail "$title: not shown again on its desktop"
  echo "  [x] $title: keyboard choice sent one request (target 2); hidden, shown again on desktop 2"

  before=$(moves)
  choose right_click "$title" 0 "$before" || fail "$title: no move request by right click"   # "Work" (id 1)
  grep '"event":"desktop_move"' "$rec" | tail -1 | grep -q '"target":1,' || fail "$title: the right click's request was not for desktop 1"
  sleep 0.5
  [ "$(moves)" -eq $((before + 1)) ] || fail "$title: several requests from one right-click choice"
  switch_to 1
  for _ in $(seq 1 30); do visible "$title" && break; sleep 0.1; done
  visible "$title" || fail "$title: not shown again on desktop 1"
  echo "  [x] $title: right-click choice sent one request (target 1); shown again on desktop 1"
done

# Each move wrote its event-log line, named after the window menu it came from.
# One grep: a second one that quits at its first match would break the first's pipe (pipefail).
logged() { grep -q 'TMoveToVirtualDesktopAction;MOVETOVIRTUALDESKTOP;[^;]*\.WindowMenu;.*"receiver":"EventLogger"' "$rec"; }
for _ in $(seq 1 50); do logged && break; sleep 0.1; done
logged || fail "no event-log line of a move from the window menu (record: $artifacts/window_menu_apps.jsonl)"
echo "  [x] the moves' event-log lines reached the stand-in, context ending in .WindowMenu"

# The application's own entries still work: Maximize makes notepad larger.
w=$(window_of Notepad); eval "$(xdotool getwindowgeometry --shell "$w")"; width=$WIDTH
activate "$w"; xdotool key alt+space; sleep 0.5; xdotool key x; sleep 1
eval "$(xdotool getwindowgeometry --shell "$(window_of Notepad)")"
[ "$WIDTH" -gt "$width" ] || fail "notepad's own Maximize did not work ($width -> $WIDTH)"
echo "  [x] notepad's own Maximize still works"

# A list with junk from the stand-in: only id 5 stays; its first entry is now desktop 5.
list=$(printf '5=Five;x=Bad;0=Zero;-2=Neg' | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
"$loader" "$bin/devcenter.exe" send --receiver plugins/VirtualDesktops --code 28 --text "$list" >/dev/null 2>&1 ||
  fail "the desktop list reached no client"
sleep 1
for title in 'Registry Editor' 'Wordpad'; do
  choose keyboard "$title" 0 "$(moves)"
  wait_for "\"event\":\"request\".*\"receiver\":\"VirtualDesktops\"" 10
  sleep 0.8
  grep '"event":"desktop_move"' "$rec" | tail -1 | grep -q '"target":5' || fail "$title: the new list was not used"
  echo "  [x] $title: the pushed list (junk dropped) replaced the rule's"
done

# An empty list: no entries, so the access key finds nothing and nothing is sent.
"$loader" "$bin/devcenter.exe" send --receiver plugins/VirtualDesktops --code 28 --text '' >/dev/null 2>&1
sleep 1
before=$(count '"receiver":"VirtualDesktops"')
w=$(window_of Minesweeper); [ -n "$w" ] || w=$(window_of WineMine)
activate "$w"
xdotool key alt+space; sleep 0.6
/usr/bin/import -display "$DISPLAY" -window root "$artifacts/window_menu_empty_list.png" 2>/dev/null
xdotool key v; sleep 0.3; xdotool key Escape; sleep 0.2; xdotool key Escape; sleep 0.5
[ "$(count '"receiver":"VirtualDesktops"')" -eq "$before" ] || fail "a request went out with an empty list"
echo "  [x] an empty list took the entries away: nothing sent"
echo "window_menu_apps: passed"
