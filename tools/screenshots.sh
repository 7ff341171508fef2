#!/usr/bin/env bash
# Takes the README's screenshots of the real program: a copy of the program folder runs under an Xvfb
# of its own, a student is created, and the main menu, the students window, the exercise chooser, a
# lesson, its results, the statistics' speed chart, the course and the bomber game are shot as
# 800 x 600 frames (times the scale).
#
#   tools/screenshots.sh [--scale N] [--out FOLDER] [--check] [PROGRAM_FOLDER]
#
# PROGRAM_FOLDER defaults to build/typoria (the script builds nothing). The pictures go to
# docs/screenshots/ at scale 1; any other scale (QT_SCALE_FACTOR=N) needs --out. --check types and
# plays fast and only makes sure that every page appears (with --out; nothing is optimised).
# The build folder and the user's own settings and data are never written: everything the program
# writes lands in a temporary folder that goes, with the Xvfb, also when a step fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program_dir="$root/build/typoria"
out=""
scale=1
check=0

usage() {
  sed -n '2,12p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
}

die() {
  echo "screenshots: $*" >&2
  exit 1
}

while [ $# -gt 0 ]; do
  case "$1" in
    --scale) [ $# -ge 2 ] || die "--scale needs a number"; scale="$2"; shift 2 ;;
    --scale=*) scale="${1#--scale=}"; shift ;;
    --out) [ $# -ge 2 ] || die "--out needs a folder"; out="$2"; shift 2 ;;
    --out=*) out="${1#--out=}"; shift ;;
    --check) check=1; shift ;;
    -h | --help) usage; exit 0 ;;
    -*) die "unknown option $1 (see --help)" ;;
    *) program_dir="$1"; shift ;;
  esac
done

[[ "$scale" =~ ^[1-4]$ ]] || die "--scale takes a whole number from 1 to 4, not '$scale'"
if [ -z "$out" ]; then
  # The committed pictures are the 1x ones; other scales and checks never overwrite them.
  if [ "$scale" != 1 ] || [ "$check" = 1 ]; then die "--scale $scale and --check need --out FOLDER"; fi
  out="$root/docs/screenshots"
fi
[ -x "$program_dir/typoria" ] || die "no program in '$program_dir' (build it first: cmake --build build)"
for tool in Xvfb xdotool import convert identify iconv md5sum sqlite3; do
  command -v "$tool" >/dev/null || die "'$tool' is missing (scripts/deps.sh installs it)"
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"

# Frame and screen in device pixels; every position below is in the frame's own pixels.
frame_w=$((800 * scale))
frame_h=$((600 * scale))
screen_w=$((1024 * scale))
screen_h=$((768 * scale))
# Half of xdotool's delay passes between a key's press and its release: 300 ms makes about 400
# characters a minute, a believable pace for the results page.
if [ "$check" = 1 ]; then type_delay=20; game_seconds=3; else type_delay=300; game_seconds=10; fi
student="Zosia"

tmp="$(mktemp -d "${TMPDIR:-/tmp}/typoria-shots.XXXXXX")"
xvfb_pid=""
prog_pid=""
frame=""

stop_program() {
  if [ -n "$prog_pid" ] && kill -0 "$prog_pid" 2>/dev/null; then
    # SIGTERM closes the program the ordinary way; a hung one is killed.
    kill -TERM "$prog_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$prog_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$prog_pid" 2>/dev/null || true
    wait "$prog_pid" 2>/dev/null || true
  fi
  prog_pid=""
}

cleanup() {
  stop_program
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

fail() {
  local w
  echo "screenshots: $*" >&2
  if [ -n "$prog_pid" ] && kill -0 "$prog_pid" 2>/dev/null; then
    for w in $(xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null); do
      echo "screenshots: the program shows the window \"$(xdotool getwindowname "$w")\"" >&2
    done
  fi
  if [ -s "$tmp/typoria.log" ]; then
    echo "screenshots: the program's output:" >&2
    tail -n 20 "$tmp/typoria.log" >&2
  fi
  exit 1
}

# A fresh installation in the temporary folder: no settings, no database, no installed-program
# mode (which would send settings and database to the XDG folders, or to a classroom's server).
cp -a "$program_dir/." "$tmp/typoria/"
rm -rf "$tmp/typoria/data" "$tmp/typoria/typoria.ini" "$tmp/typoria/installed.txt"
mkdir -p "$tmp/typoria/data" "$tmp/config" "$tmp/share" "$tmp/cache" "$tmp/runtime"
chmod 700 "$tmp/runtime"

export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/share" XDG_CACHE_HOME="$tmp/cache"
export XDG_RUNTIME_DIR="$tmp/runtime"
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale"
unset QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI
unset QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME WAYLAND_DISPLAY
# A UTF-8 locale that every machine has, so xdotool types Polish letters (the program writes
# numbers and dates the same under any locale); no sound into the user's speakers, no talk with
# the user's desktop session.
export LC_ALL=C.UTF-8 TZ=UTC
export PULSE_SERVER="unix:$tmp/no-sound-server" DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-session-bus"

# An X server of our own on a free display (Xvfb picks it and writes its number).
Xvfb -displayfd 3 -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp -noreset \
  3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || die "Xvfb did not start: $(tail -n 3 "$tmp/xvfb.log")"
  sleep 0.1
done
[ -s "$tmp/display" ] || die "Xvfb did not start within 10 s"
DISPLAY=":$(tr -dc '0-9' <"$tmp/display")"
export DISPLAY

start_program() {
  "$tmp/typoria/typoria" "$@" >>"$tmp/typoria.log" 2>&1 &
  prog_pid=$!
  frame=""
}

# Polls `condition` every 0.1 s for up to `seconds`; fails with "what did not appear" otherwise,
# or at once when the program has ended.
wait_for() {
  local what="$1" seconds="$2"
  shift 2
  local end=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$end" ]; do
    "$@" && return 0
    kill -0 "$prog_pid" 2>/dev/null || fail "the program ended while waiting for $what"
    sleep 0.1
  done
  fail "$what did not appear within $seconds s"
}

program_windows() {
  xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null || true
}

# The frame is the program's window of exactly the frame's size.
find_frame() {
  local w WIDTH HEIGHT X Y
  for w in $(program_windows); do
    eval "$(xdotool getwindowgeometry --shell "$w" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    if [ "$WIDTH" = "$frame_w" ] && [ "$HEIGHT" = "$frame_h" ]; then
      frame="$w" frame_x="$X" frame_y="$Y"
      return 0
    fi
  done
  return 1
}

# Any other visible window of the program: the students window, the lesson's instruction, a message.
dialog=""
find_dialog() {
  local w
  dialog=""
  for w in $(program_windows); do
    [ "$w" = "$frame" ] || { dialog="$w"; return 0; }
  done
  return 1
}
no_dialog() { ! find_dialog; }

grab() {
  import -window root -crop "${frame_w}x${frame_h}+${frame_x}+${frame_y}" +repage "$1"
}

frame_hash() {
  import -window root -crop "${frame_w}x${frame_h}+${frame_x}+${frame_y}" +repage rgb:- | md5sum | cut -c1-32
}

# True when two grabs 0.2 s apart agree; `settled_hash` holds the grab.
settled_hash=""
settled() {
  local h
  h="$(frame_hash)"
  sleep 0.2
  settled_hash="$(frame_hash)"
  [ "$h" = "$settled_hash" ]
}
# Waits until the frame shows something other than `before` and has stopped changing, with no
# window of the program over it.
before=""
changed_and_settled() {
  settled && [ "$settled_hash" != "$before" ] || return 1
  if find_dialog; then
    fail "a window \"$(xdotool getwindowname "$dialog")\" came up unexpectedly"
  fi
}
animating() {
  local h1 h2 h3
  h1="$(frame_hash)"
  sleep 0.2
  h2="$(frame_hash)"
  sleep 0.2
  h3="$(frame_hash)"
  [ "$h1" != "$h2" ] && [ "$h2" != "$h3" ] && no_dialog
}
wait_page() {
  wait_for "$1" 20 changed_and_settled
}
remember() { before="$(frame_hash)"; }

click() {
  xdotool mousemove --window "$frame" $(($1 * scale)) $(($2 * scale)) click 1
}
hover() {
  xdotool mousemove --window "$frame" $(($1 * scale)) $(($2 * scale))
}
mouse_away() {
  xdotool mousemove 0 0 # the screen's corner lies outside the centred frame
}
keys_to() {
  local window="$1"
  shift
  xdotool windowfocus --sync "$window"
  xdotool key --delay 50 "$@"
}
type_into_frame() {
  xdotool windowfocus --sync "$frame"
  xdotool type --delay "$type_delay" "$1"
}

shot() {
  local name="$1" size
  grab "$tmp/raw.png"
  size="$(identify -format '%wx%h' "$tmp/raw.png")"
  [ "$size" = "${frame_w}x${frame_h}" ] || fail "$name: the picture is $size, not ${frame_w}x${frame_h}"
  # No time stamps or other metadata: a retake of the same page gives the same file.
  convert "$tmp/raw.png" -strip -define png:exclude-chunks=date,time \
    -define png:compression-level=9 "$out/$name.png"
  if [ "$check" = 0 ] && command -v optipng >/dev/null; then
    optipng -quiet -o2 "$out/$name.png"
  fi
  echo "screenshots: $out/$name.png"
}

# Main menu positions (centres of the buttons) and the lesson's fingering check box.
readonly MENU_COURSE=(119 188) MENU_EXERCISES=(139 249) CHOOSER_MENU=(500 560) LESSON_FINGERS=(664 336)
readonly MENU_RESULTS=(179 372) STATS_SPEED_TAB=(215 72) STATS_MENU=(685 558)
# The students window: its "new student" button and the "girl" choice.
readonly STUDENTS_NEW=(96 217) STUDENTS_GIRL=(196 152)

# The exercise the chooser offers first: its text lines as the typing table takes them (comment and
# marker lines and one-character lines left out, trailing blanks trimmed).
exercise="$(find "$tmp/typoria/courses/full" -maxdepth 1 -name 'l_*.txt' 2>/dev/null | LC_ALL=C sort | head -n 1 || true)"
[ -n "$exercise" ] || die "no standard exercise in $program_dir/courses/full"
mapfile -t lines < <(iconv -f CP1250 -t UTF-8 "$exercise" | tr -d '\r' |
  awk 'length($0) >= 2 && substr($0, 1, 1) != "#" { sub(/[ \t]+$/, ""); print }')
[ "${#lines[@]}" -ge 4 ] || die "$exercise has fewer than four lines"

# A line with one wrong key instead of the first letter at or after `column`.
with_mistake() {
  local line="$1" column="$2" i c wrong
  for ((i = column; i < ${#line}; i++)); do
    c="${line:i:1}"
    [[ "$c" =~ [a-z] ]] || continue
    case "$c" in f) wrong=d ;; j) wrong=k ;; d) wrong=s ;; k) wrong=l ;; a) wrong=s ;; *) wrong=a ;; esac
    printf '%s' "${line:0:i}$wrong${line:i+1}"
    return
  done
  printf '%s' "$line"
}

# ---- first run: a new student, the pages of an exercise and of the course ----------------------
start_program
wait_for "the program's frame" 30 find_frame
wait_for "the students window" 20 find_dialog
students="$dialog"
xdotool mousemove --window "$students" $((STUDENTS_NEW[0] * scale)) $((STUDENTS_NEW[1] * scale)) click 1
xdotool windowfocus --sync "$students"
xdotool type --delay 80 "$student"
xdotool mousemove --window "$students" $((STUDENTS_GIRL[0] * scale)) $((STUDENTS_GIRL[1] * scale)) click 1
mouse_away
wait_for "the new student's page" 10 settled
shot students

keys_to "$students" Return
wait_for "the main menu (the students window closing)" 20 no_dialog
hover "${MENU_EXERCISES[@]}" # the menu's hint for the button under the mouse
before=""
wait_page "the main menu"
shot main-menu

remember
click "${MENU_EXERCISES[@]}"
mouse_away
wait_page "the exercise chooser"
shot chooser

# Enter starts the selected (first) exercise; its instruction comes first.
keys_to "$frame" Return
wait_for "the lesson's instruction" 20 find_dialog
keys_to "$dialog" Return
wait_for "the lesson window (the instruction closing)" 20 no_dialog
click "${LESSON_FINGERS[@]}" # fingers' colours on the keyboard
mouse_away
typed=("${lines[0]}" "$(with_mistake "${lines[1]}" 17)" "${lines[2]}" "$(with_mistake "${lines[3]}" 9)" "${lines[@]:4}")
for i in 0 1 2; do
  type_into_frame "${typed[i]}"
  keys_to "$frame" Return
done
type_into_frame "${typed[3]:0:24}"
sleep 1.2 # the counters are brought up to date once a second
shot lesson

type_into_frame "${typed[3]:24}"
keys_to "$frame" Return
for ((i = 4; i < ${#typed[@]}; i++)); do
  type_into_frame "${typed[i]}"
  # The end of the last line ends the exercise.
  [ "$i" -lt $((${#typed[@]} - 1)) ] || remember
  keys_to "$frame" Return
done
# The lesson page settles too when a key went astray; the saved exercise tells the two apart.
saved_and_shown() {
  [ "$(sqlite3 -readonly "$tmp/typoria/data/typoria.db" 'SELECT COUNT(*) FROM "practice"' 2>/dev/null)" = 1 ] &&
    changed_and_settled
}
wait_for "the results page (the exercise saved)" 30 saved_and_shown
shot results

remember
keys_to "$frame" Return # back to the chooser
wait_page "the exercise chooser (back from the results)"
remember
click "${CHOOSER_MENU[@]}"
mouse_away
wait_page "the main menu (back from the chooser)"
remember
click "${MENU_RESULTS[@]}"
mouse_away
wait_page "the statistics window"
remember
click "${STATS_SPEED_TAB[@]}" # the per-key speed chart of the exercise just typed
mouse_away
wait_page "the speed chart"
shot statistics
remember
click "${STATS_MENU[@]}"
mouse_away
wait_page "the main menu (back from the statistics)"
remember
click "${MENU_COURSE[@]}"
mouse_away
wait_page "the course chooser"
remember
keys_to "$frame" Return # the first course
wait_page "the course page"
remember
keys_to "$frame" Return # its first step, a page to read
wait_page "the course's first page"
remember
keys_to "$frame" Return # read: back to the course, the step marked done
wait_page "the course page (after its first step)"
shot course
stop_program

# ---- second run: the bomber, started directly once the student is logged on ---------------------
start_program --bomber
wait_for "the program's frame (second start)" 30 find_frame
wait_for "the students window (second start)" 20 find_dialog
keys_to "$dialog" Return # the student created above, chosen as the last one
wait_for "the bomber (the students window closing)" 20 no_dialog
# The menu stands still once painted; the game's page moves all the time, before the first space too.
wait_for "the bomber" 20 animating
keys_to "$frame" space
sleep "$game_seconds" # bombs fall for a while
wait_for "the bomber in play" 5 animating
shot game
stop_program

echo "screenshots: done"
