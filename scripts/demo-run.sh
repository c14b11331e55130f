#!/usr/bin/env bash
# Inside the test bed: the demo scenario itself (called by demo.sh).
set -uo pipefail
bin="$DL_CROSS_BIN"; out="$DL_DEMO_OUT"
record="$out/devcenter.jsonl"
rm -f "$out/screenshot.png" "$out/window_menu.png" "$out/caption_buttons.png" "$record"
win_record="Z:${record//\//\\}"
rules="$(cd "$(dirname "$0")/.." && pwd)/tools/devcenter/examples/demo_rules.json"
win_rules="Z:${rules//\//\\}"

# Wine's programs reopen where they were last closed, maximized if they were: the prefix is a copy
# of the tests' one, so forget what the tests left, and the picture shows each program as it starts.
for key in 'HKCU\Software\Microsoft\Notepad' 'HKCU\Software\Microsoft\Windows\CurrentVersion\Applets\Wordpad' \
           'HKCU\Software\Microsoft\Windows\CurrentVersion\Applets\Regedit' 'HKCU\Software\Microsoft\WinMine' \
           'HKCU\Software\Wine\WineFile'; do
  timeout 30 "$DL_WINE_LOADER" reg delete "$key" /f >/dev/null 2>&1 || true
done

echo "--- devcenter: start the host, launch Wine's programs, check the library is mapped there, stop everything"
timeout 180 "$DL_WINE_LOADER" "$bin/devcenter.exe" run --launch 'C:\windows\system32\notepad.exe' \
  --launch regedit.exe --launch winecfg.exe --launch winemine.exe --launch taskmgr.exe --launch winefile.exe \
  --launch 'C:\Program Files\Windows NT\Accessories\wordpad.exe' \
  --hold-ms 90000 --show-event-log --rules "$win_rules" --log "$win_record" --ruled-window "Skin preview" \
  > "$out/devcenter.out" 2>&1 &
dc=$!

# While the programs are up (the devcenter holds them for a few seconds), take the screenshot.
for _ in $(seq 1 600); do
  grep -q "\"rule\":\"WordPad\"" "$record" 2>/dev/null && break
  kill -0 "$dc" 2>/dev/null || break
  sleep 0.1
done
# A rule's match comes before the window is on the screen: wait for wordpad's window to show,
# then give the programs a moment to paint what the picture is of.
if command -v xdotool >/dev/null; then
  for _ in $(seq 1 150); do
    [ -n "$(xdotool search --onlyvisible --name 'Wordpad' 2>/dev/null | head -1)" ] && break
    sleep 0.1
  done
  sleep 1
fi
/usr/bin/import -display "$DISPLAY" -window root "$out/screenshot.png" 2>/dev/null || echo "demo: screenshot failed" >&2

echo "--- notepad's window menu: Alt+Space, then the \"Move to\" sub-menu by its access key"
notepad_visible() { [ -n "$(xdotool search --onlyvisible --name 'Notepad$' 2>/dev/null | head -1)" ]; }
moved=0
if command -v xdotool >/dev/null && notepad=$(xdotool search --onlyvisible --name 'Notepad$' | head -1) && [ -n "$notepad" ]; then
  sleep 2  # the desktop list reaches each process right after it registered
  # A second try only when the first sent nothing (a busy machine may lose the keys' timing).
  for attempt in 1 2; do
    # Without a window manager a click on the caption activates a window; raised first so it lands.
    eval "$(xdotool getwindowgeometry --shell "$notepad")"
    xdotool windowraise "$notepad"; sleep 0.3
    xdotool mousemove $((X + 80)) $((Y + 10)) click 1; sleep 0.5
    xdotool key alt+space; sleep 0.8
    xdotool key v; sleep 0.8
    /usr/bin/import -display "$DISPLAY" -window root "$out/window_menu.png" 2>/dev/null || echo "demo: window-menu screenshot failed" >&2
    [ "$attempt" = 1 ] && echo "    screenshot with the sub-menu open: $out/window_menu.png" &&
      echo "--- choose \"Home\" by keyboard (Down, Return): notepad asks the stand-in to move it to desktop 2"
    xdotool key Down; sleep 0.3; xdotool key Return
    for _ in $(seq 1 50); do grep -q '"event":"desktop_move"' "$record" 2>/dev/null && break 2; sleep 0.1; done
    xdotool key Escape; sleep 0.2; xdotool key Escape; sleep 0.3
  done
  grep '"code":29.*"event":"request"' "$record" | tail -1 | tr -d '\r' | sed 's/^/    request: /'
  grep '"event":"desktop_move"' "$record" | tail -1 | tr -d '\r' | sed 's/^/    stand-in: /'
  for _ in $(seq 1 30); do notepad_visible || break; sleep 0.1; done
  if notepad_visible; then echo "    notepad is still on the screen"; else echo "    notepad is gone from the screen (it is on desktop 2; the current desktop is 1)"; moved=1; fi
  echo "--- switch to desktop 2: devcenter send --switch-desktop 2"
  timeout 30 "$DL_WINE_LOADER" "$bin/devcenter.exe" send --switch-desktop 2 | tr -d '\r' | sed 's/^/    /'
  for _ in $(seq 1 30); do notepad_visible && break; sleep 0.1; done
  if notepad_visible; then echo "    notepad is back on the screen"; else echo "    notepad did not come back"; moved=0; fi
else
  echo "    (xdotool missing or notepad not found: skipped)"
fi
# After the window menu: once xdotool has moved notepad, Wine opens its window menu where notepad
# was before the move.
echo "--- caption buttons: notepad's (classic frames: its icons are the stand-in's, another process's) and the stand-in's own window (the skin's pictures)"
if command -v xdotool >/dev/null && notepad=$(xdotool search --onlyvisible --name 'Notepad$' | head -1) && [ -n "$notepad" ]; then
  xdotool windowmove "$notepad" 40 520; xdotool windowraise "$notepad"; sleep 0.5
  preview=$(xdotool search --onlyvisible --name '^Skin preview$' | head -1)
  [ -n "$preview" ] && { xdotool windowraise "$preview"; sleep 0.5; }
  /usr/bin/import -display "$DISPLAY" -window root "$out/caption_buttons.png" 2>/dev/null || echo "demo: caption-button screenshot failed" >&2
  echo "    $out/caption_buttons.png"
fi

timeout 30 "$DL_WINE_LOADER" "$bin/devcenter.exe" stop >/dev/null 2>&1
wait "$dc"; rc=$?
tr -d '\r' < "$out/devcenter.out"

echo "--- what happened"
step() { if grep -q "$2" "$record" 2>/dev/null; then echo "  [x] $1"; else echo "  [ ] $1"; fi; }
step "window rules published as service and rule blocks" '"rules_published"'
step "host reported ready (service message, wParam 73)" '"ready_message"'
step "host set the startup event" '"startup_event"'
step "notepad started" '"app_started"'
step "the stand-in opened its own ruled window" '"event":"ruled_window".*"window"'
step "dlmemb64.dll mapped into notepad" '"module".*"mapped":true'
step "the library built its application inside notepad" '"application":true,"event":"library_state"'
step "the stand-in's messenger server is up" '"server_ready"'
step "notepad's messenger client registered with the stand-in" '"client_registered".*notepad.exe'
step "notepad's library sent a request, decoded in the stand-in's log" '"event":"request".*"receiver":"Diagnostics"'
step "the desktop list went to every client (command 28)" '"code":28.*"event":"command_sent"'
step "notepad's window menu: a desktop chosen sent request 29" '"code":29.*"event":"request"'
step "the stand-in moved notepad (desktop property, hidden until its desktop was switched to)" '"event":"desktop_move".*"ok":true'
step "host stopped through the shutdown event" '"host_ended"'
step "host wrote its event log" '"event_log"'
echo "--- which window matched which rule, as the stand-in received it (rule types: 1 default, 2 specific, 3 exclusion)"
sed -n 's/.*"notice":{"caption":"\([^"]*\)","class":"\([^"]*\)","exe":"\([^"]*\)","rule":"\([^"]*\)","rule_type":\([0-9]*\).*/  \3  class "\2"  caption "\1"  ->  rule "\4" (type \5)/p' \
  "$record" 2>/dev/null | tr -d '\r' | sed 's/\\\\/\\/g' | sort -u
echo "--- processes that registered with the stand-in, and the requests they sent"
grep '"link_summary"' "$record" 2>/dev/null | tr -d '\r' || echo "  (no summary)"
echo "--- record: $record"
echo "--- screenshots: $out/screenshot.png, $out/caption_buttons.png, $out/window_menu.png"
exit "$rc"
