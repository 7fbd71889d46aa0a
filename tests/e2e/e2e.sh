#!/usr/bin/env bash
# End-to-end tests of the lumora executable: scene packages made with lumora-pack
# are started the ways a screensaver host, a user and the X11 host start them,
# under an X server of the test's own. Usage: e2e.sh BIN_DIR
set -u
BIN=$(cd "$1" && pwd)
XTOOL="$BIN/e2e_xtool"
WORK=$(mktemp -d /tmp/lumora-e2e.XXXXXX)
FAILED=0
BG=()
XVFB=

cleanup() {
  for p in "${BG[@]}"; do
    kill -9 "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; FAILED=1; }
START=$(date +%s%N)
note() { echo "-- $* ($((($(date +%s%N) - START) / 1000000)) ms)"; }

# --- an X server of our own, and a private temporary folder -------------------
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$WORK/display" 2>/dev/null &
XVFB=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
[ -s "$WORK/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$WORK/display")"
export XDG_RUNTIME_DIR="$WORK/run"  # the guard and the working folders go here
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset XSCREENSAVER_WINDOW WAYLAND_DISPLAY
"$XTOOL" intern _MOTIF_WM_HINTS  # windows then state their border there

# --- the test scene: a 200 x 100 picture in four coloured quadrants, no waves --
cd "$WORK"
"$XTOOL" picture pic.png 200 100
printf '[Scene]\nTitle=Café Lake\nPicture=pic.png\nQuality=100\n' >scene.ini
"$BIN/lumora-pack" build scene.ini -o "$WORK/Lake.scr" --engine "$BIN/lumora" >/dev/null || exit 1
"$BIN/lumora-pack" build scene.ini -o "$WORK/Lake.exe" --engine "$BIN/lumora" >/dev/null || exit 1
settings() { { echo "[Config]"; printf '%s\n' "$@"; } >"$WORK/Lake.ini"; }  # both files read Lake.ini

# --- helpers -------------------------------------------------------------------
# start FILE ARGS...: runs in the background; PID and WIN (its visible window).
start() {
  "$@" >"$WORK/out" 2>&1 &
  PID=$!
  BG+=("$PID")
  WIN=
  for _ in $(seq 100); do
    WIN=$(xdotool search --onlyvisible --pid "$PID" 2>/dev/null | head -n1)
    [ -n "$WIN" ] && break
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$WIN" ] || fail "$* shows no window"
  sleep 0.3  # a few frames
}
# ended PID SECONDS: true when the process ends within SECONDS; RC its exit code.
ended() {
  local i
  for i in $(seq $(($2 * 20))); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      RC=$?
      return 0
    fi
    sleep 0.05
  done
  return 1
}
alive() { kill -0 "$1" 2>/dev/null; }
# expect_end WHAT: the play process has ended with code 0 and left nothing behind.
expect_end() {
  if ! ended "$PID" 3; then
    fail "$1: still running"
    kill -9 "$PID"
    return
  fi
  [ "$RC" -eq 0 ] || fail "$1: exit code $RC"
  [ ! -e "$XDG_RUNTIME_DIR/$2" ] || fail "$1: working folder $2 left behind"
}
shot() { "$XTOOL" shot "$WORK/shot.png" ${1:-}; }
# expect_colour WHAT X Y RRGGBB on the last shot
expect_colour() { "$XTOOL" check "$WORK/shot.png" "$2" "$3" "$4" || fail "$1"; }
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width/{w=$NF} /Height/{h=$NF} END{print w "x" h "+" x "+" y}'; }
RED=FF0000 GREEN=00FF00 BLUE=0000FF WHITE=FFFFFF BLACK=000000

# --- start-up: switches that do not play ----------------------------------------
note "switches"
for arg in /x SX -R; do
  out=$(timeout 5 ./Lake.scr "$arg" 2>&1); rc=$?
  [ "$rc" -eq 0 ] && [ -z "$out" ] || fail "Lake.scr $arg: rc $rc, output '$out'"
done
for args in "/c:1234" "/C" ""; do
  out=$(timeout 5 ./Lake.scr $args 2>&1 >/dev/null); rc=$?
  [ "$rc" -eq 0 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] && [ -n "$out" ] ||
    fail "Lake.scr '$args' (configuration): rc $rc, stderr '$out'"
done
for args in "/a 1234" "/A abc" "-a"; do
  out=$(timeout 5 ./Lake.scr $args 2>&1); rc=$?
  [ "$rc" -eq 0 ] && [ -z "$out" ] || fail "Lake.scr $args (password): rc $rc, output '$out'"
done
out=$(timeout 5 ./Lake.scr /p abc 2>&1 >/dev/null); rc=$?
[ "$rc" -ne 0 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] && [[ "$out" == *"'ABC' is not a valid integer value"* ]] ||
  fail "/p abc: rc $rc, stderr '$out'"
out=$(DISPLAY= timeout 5 ./Lake.scr /s 2>&1); rc=$?
[ "$rc" -eq 1 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "no display: rc $rc, output '$out'"

# --- start-up: switches that play -------------------------------------------------
note "play switches"
settings "Stretch=0"
for arg in /s -S S /SAVER; do
  start ./Lake.scr "$arg"
  [ "$(geometry "$WIN")" = "640x480+0+0" ] || fail "Lake.scr $arg: not full screen: $(geometry "$WIN")"
  kill -TERM "$PID"
  expect_end "Lake.scr $arg ended by SIGTERM" Lake.scr
done
for args in "" "/C" "/X" "/s" "-c:5"; do
  start ./Lake.exe $args
  [ "$(geometry "$WIN")" = "200x100+220+190" ] || fail "Lake.exe '$args': not a picture-sized window: $(geometry "$WIN")"
  kill -INT "$PID"
  expect_end "Lake.exe '$args' ended by SIGINT" Lake.exe
done

# --- one scene at a time ---------------------------------------------------------
note "second instance"
start ./Lake.scr /s
for second in "./Lake.scr /s" "./Lake.exe" "./Lake.scr /c" "./Lake.scr /p 1"; do
  begin=$(date +%s%N)
  out=$(timeout 5 $second 2>&1); rc=$?
  ms=$((($(date +%s%N) - begin) / 1000000))
  [ "$rc" -eq 0 ] && [ -z "$out" ] && [ "$ms" -lt 1500 ] || fail "second instance '$second': rc $rc in $ms ms, '$out'"
done
alive "$PID" || fail "the first instance ended"
kill -HUP "$PID"
expect_end "ended by SIGHUP" Lake.scr

# --- full screen -----------------------------------------------------------------
note "full screen"
start ./Lake.scr /s
xprop -id "$WIN" _NET_WM_STATE | grep -q '_NET_WM_STATE_ABOVE' || fail "full-screen window is not on top"
xprop -id "$WIN" _MOTIF_WM_HINTS | grep -q '= 0x2, 0x0, 0x0' || fail "full-screen window has a border"
[ "$("$XTOOL" cursor)" = hidden ] || fail "full screen shows the cursor"
shot
# Stretch off: the 200 x 100 picture centred at (220, 190) on black.
expect_colour "centred: red quadrant" 270 215 $RED
expect_colour "centred: green quadrant" 370 215 $GREEN
expect_colour "centred: blue quadrant" 270 265 $BLUE
expect_colour "centred: white quadrant" 370 265 $WHITE
for p in "5 5" "215 240" "425 240" "320 185" "320 295" "634 474"; do expect_colour "black border at $p" $p $BLACK; done
# Five moves never close, however far; then 2 pixels stay, 3 close.
for p in "10 10" "600 400" "20 300" "500 50" "300 300"; do
  xdotool mousemove $p
  sleep 0.1
done
alive "$PID" || fail "five mouse moves closed the window"
xdotool mousemove 302 302
sleep 0.3
alive "$PID" || fail "a 2-pixel move closed the window"
xdotool mousemove 302 305
expect_end "a 3-pixel move" Lake.scr

start ./Lake.scr /s
xdotool key x
expect_end "a key" Lake.scr
start ./Lake.scr /s
xdotool click 1
expect_end "a click" Lake.scr

settings "Stretch=1" "ShowClock=1"
start ./Lake.scr /s
shot
# Stretch on, Proportional off: the picture fills the screen (the clock sits
# top right).
expect_colour "stretched: red" 160 120 $RED
expect_colour "stretched: blue" 160 360 $BLUE
expect_colour "stretched: white" 480 360 $WHITE
clock=$("$XTOOL" count shot.png 330 10 300 200 $GREEN)
[ "$clock" -gt 50 ] || fail "full screen with ShowClock=1 shows no clock ($clock pixels of the corner differ)"
kill -TERM "$PID"
expect_end "stretched run" Lake.scr

settings "Stretch=1" "Proportional=1"
start ./Lake.scr /s
shot
# Proportional: 640 x 320, centred on black above and below.
expect_colour "proportional: red" 160 120 $RED
expect_colour "proportional: white" 480 360 $WHITE
expect_colour "proportional: black above" 320 75 $BLACK
expect_colour "proportional: black below" 320 405 $BLACK
kill -TERM "$PID"
expect_end "proportional run" Lake.scr

# --- stand-alone -------------------------------------------------------------------
note "stand-alone"
start ./Lake.exe
[ "$(xprop -id "$WIN" _NET_WM_NAME)" = '_NET_WM_NAME(UTF8_STRING) = "Café Lake"' ] ||
  fail "caption: $(xprop -id "$WIN" _NET_WM_NAME)"
# Bordered, resizable, not on top. (_MOTIF_WM_HINTS: flags, functions,
# decorations; decorations 0 asks for no border.)
xprop -id "$WIN" _NET_WM_STATE | grep -q '_NET_WM_STATE_ABOVE' && fail "stand-alone window stays on top"
xprop -id "$WIN" _MOTIF_WM_HINTS | grep -q '= 0x2, 0x0, 0x1' || fail "stand-alone window has no border"
xprop -id "$WIN" WM_NORMAL_HINTS | grep -q 'program specified maximum size' && fail "stand-alone window is not resizable"
xdotool key x
xdotool click 1
for p in "10 10" "600 400" "20 300" "500 50" "300 300" "400 400" "10 470"; do xdotool mousemove $p; done
xdotool mousemove 300 230
sleep 0.3
alive "$PID" || fail "input closed the stand-alone window"
[ "$("$XTOOL" cursor)" = shown ] || fail "stand-alone hides the cursor"
shot
expect_colour "stand-alone: red" 250 200 $RED
expect_colour "stand-alone: white" 410 280 $WHITE
# No clock even with ShowClock=1: the green quadrant is all green.
clock=$("$XTOOL" count shot.png 325 193 90 43 $GREEN)
[ "$clock" -eq 0 ] || fail "stand-alone shows a clock ($clock pixels of the green quadrant differ)"
xdotool windowmove "$WIN" 0 0 windowsize "$WIN" 400 300
sleep 0.4
shot
# The frame stretched (nearest neighbour) over the new client area.
expect_colour "resized: red" 100 75 $RED
expect_colour "resized: green" 300 75 $GREEN
expect_colour "resized: blue" 100 225 $BLUE
expect_colour "resized: white" 390 290 $WHITE
"$XTOOL" close "$WIN"
expect_end "window close" Lake.exe

# --- preview -----------------------------------------------------------------------
note "preview"
host() {
  rm -f "$WORK/host"
  "$XTOOL" host "$@" >"$WORK/host.part" &
  BG+=($!)
  for _ in $(seq 100); do [ -s "$WORK/host.part" ] && break; sleep 0.05; done
  HOST=$(head -n1 "$WORK/host.part")
  rm -f "$WORK/host.part"
}
host 160 120
sleep 0.2
timeout 5 ./Lake.scr /p "$HOST"; rc=$?
[ "$rc" -eq 0 ] || fail "preview: rc $rc"
shot "$HOST"
expect_colour "preview: red" 40 30 $RED
expect_colour "preview: green" 120 30 $GREEN
expect_colour "preview: blue" 40 90 $BLUE
expect_colour "preview: white" 155 115 $WHITE
[ ! -e "$XDG_RUNTIME_DIR/~QVTemp.QVP" ] || fail "preview left ~QVTemp.QVP"
# A host shown later is waited for; /P on an ".EXE" file previews too.
host 100 60 --map-after 700
timeout 5 ./Lake.exe /P "$HOST"; rc=$?
[ "$rc" -eq 0 ] || fail "preview of a later host: rc $rc"
shot "$HOST"
expect_colour "later host: white" 90 50 $WHITE
# A host that does not exist: nothing to wait for.
timeout 5 ./Lake.scr /p 0x3fffff; rc=$?
[ "$rc" -eq 0 ] || fail "preview of a missing host: rc $rc"
[ ! -e "$XDG_RUNTIME_DIR/~QVTemp.QVP" ] || fail "preview left ~QVTemp.QVP"

# --- the X11 host's protocol ----------------------------------------------------------
note "X11 host"
settings "Stretch=0"
host 320 240
./Lake.scr -window-id "$HOST" &
PID=$!
BG+=("$PID")
XSCREENSAVER_WINDOW="$HOST" ./Lake.scr -root &
PID2=$!
BG+=("$PID2")
sleep 0.8
alive "$PID" && alive "$PID2" || fail "the host's second process was kept out"
timeout 5 ./Lake.scr /s; rc=$?
[ "$rc" -eq 0 ] || fail "play beside the host's processes: rc $rc"
shot "$HOST"
expect_colour "host: picture centred" 110 95 $RED
expect_colour "host: picture centred" 210 145 $WHITE
expect_colour "host: black border" 10 10 $BLACK
"$XTOOL" resize "$HOST" 400 300
sleep 0.5
shot "$HOST"
expect_colour "host resized: re-centred" 150 125 $RED
expect_colour "host resized: re-centred" 250 175 $WHITE
expect_colour "host resized: black border" 395 295 $BLACK
kill -TERM "$PID"
expect_end "first host process" "no-such-folder"
[ -d "$XDG_RUNTIME_DIR/Lake.scr" ] || fail "the first host process removed the folder the second uses"
PID=$PID2
kill -TERM "$PID"
expect_end "last host process" Lake.scr

# Stretch on: the scene is fitted to the host's size, and stretched to a new one.
settings "Stretch=1"
host 320 240
./Lake.scr -window-id "$HOST" &
PID=$!
BG+=("$PID")
sleep 0.8
shot "$HOST"
expect_colour "host, Stretch on: fitted" 80 60 $RED
expect_colour "host, Stretch on: fitted" 315 235 $WHITE
"$XTOOL" resize "$HOST" 400 300
sleep 0.5
shot "$HOST"
expect_colour "host, Stretch on: resized" 100 75 $RED
expect_colour "host, Stretch on: resized" 300 75 $GREEN
expect_colour "host, Stretch on: resized" 395 295 $WHITE
kill -TERM "$PID"
expect_end "host process, Stretch on" Lake.scr

# --- after SIGKILL the next run reuses the folder -----------------------------------
note "SIGKILL"
start ./Lake.scr /s
kill -KILL "$PID"
wait "$PID" 2>/dev/null
[ -d "$XDG_RUNTIME_DIR/Lake.scr" ] || fail "no working folder after SIGKILL"
start ./Lake.scr /s
shot
expect_colour "run after SIGKILL plays" 270 215 $RED
xdotool key x
expect_end "run after SIGKILL" Lake.scr

note "end"
exit $FAILED
