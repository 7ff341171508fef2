#!/usr/bin/env bash
# shellcheck disable=SC2016 # dpkg-query formats are meant literally
# Checks the Debian package on a fresh Debian 12: bootstraps a minimal bookworm system into a
# folder, installs the package there with apt, starts the program from its desktop entry as an
# ordinary user on a virtual X display inside that system, creates a student, opens a lesson,
# takes screenshots, checks where the settings and the database went, removes the package and
# checks that nothing of it is left.
#
#   sudo tools/deb-check.sh [options] build/typoria_2.0_amd64.deb
#
#   --root DIR      bootstrap into DIR (absent or empty); default a new folder under /var/tmp
#   --keep          leave the system in place afterwards (to look around with chroot)
#   --out DIR       where the screenshots and the logs of each step go (default: the current folder)
#   --display N     the X display number inside the system (default 95)
#   --mirror URL    the Debian mirror (default http://deb.debian.org/debian)
#   --security URL  the security mirror (default http://deb.debian.org/debian-security)
#   --cache DIR     keep the downloaded base packages in DIR for the next run (the system itself
#                   is still made afresh)
#
# Needs root (debootstrap, chroot, mount) and debootstrap (scripts/deps.sh). Builds
# nothing: make the package first (cd build && cpack -G DEB). Downloads about 200 MB the first time.
# Exits 0 only when every check passed.
set -euo pipefail

readonly suite=bookworm
readonly app_id=org.typoria.Typoria
readonly pupil=pupil
readonly pupil_name=Ala

root=""
keep=0
out=$PWD
display=95
mirror=http://deb.debian.org/debian
security=http://deb.debian.org/debian-security
cache=""
deb=""

usage() {
  sed -n '3,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --root) root=${2:?--root needs a folder}; shift 2 ;;
    --keep) keep=1; shift ;;
    --out) out=${2:?--out needs a folder}; shift 2 ;;
    --display) display=${2:?--display needs a number}; shift 2 ;;
    --mirror) mirror=${2:?--mirror needs a URL}; shift 2 ;;
    --security) security=${2:?--security needs a URL}; shift 2 ;;
    --cache) cache=${2:?--cache needs a folder}; shift 2 ;;
    -h | --help) usage ;;
    -*) echo "deb-check: unknown option $1" >&2; usage ;;
    *) [ -z "$deb" ] || usage; deb=$1; shift ;;
  esac
done

started=$(date +%s)
step() { printf '\n== %s (%ds)\n' "$*" $(($(date +%s) - started)); }
note() { printf '   %s\n' "$*"; }
fail() {
  printf '\ndeb-check: FAILED: %s\n' "$*" >&2
  exit 1
}
failed_log() { # step message: fails with the errors and the end of the step's log
  local log=$out/deb-check-$1.log
  echo "--- $log:" >&2
  { grep -E '^(E|dpkg): ' "$log" || true; tail -15 "$log"; } >&2
  fail "$2"
}

[ -n "$deb" ] || usage
[ -f "$deb" ] || fail "no package file \"$deb\""
case $display in '' | *[!0-9]*) fail "--display takes a number, not \"$display\"" ;; esac
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mount); run it with sudo"
command -v debootstrap > /dev/null || fail "debootstrap is not installed (scripts/deps.sh)"
command -v dpkg-deb > /dev/null || fail "dpkg-deb is not installed"
[ "$(dpkg-deb -f "$deb" Package 2> /dev/null)" = typoria ] || fail "\"$deb\" is not the typoria package"
deb=$(realpath "$deb")
mkdir -p "$out"
out=$(realpath "$out")

# The system's folder: one we make is removed at the end; one given must be absent or empty, so
# nothing of the caller's is ever deleted.
made_root=0
if [ -z "$root" ]; then
  root=$(mktemp -d /var/tmp/typoria-deb-check.XXXXXX)
  made_root=1
elif [ -e "$root" ]; then
  [ -d "$root" ] || fail "\"$root\" is not a folder"
  [ -z "$(ls -A "$root")" ] || fail "\"$root\" is not empty; give a new or empty folder"
  root=$(realpath "$root")
  made_root=1
else
  mkdir -p "$root"
  root=$(realpath "$root")
  made_root=1
fi
[ "$root" != / ] || fail "the system cannot be bootstrapped into /"
# It becomes the root folder of the system: every user must reach into it (mktemp makes it 0700).
chmod 755 "$root"

# Commands in the system run with a clean environment. One started in the background is started
# as "${in_root[@]}" ... & (not through a function), so that $! is the id of the command itself.
in_root=(chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8
  DEBIAN_FRONTEND=noninteractive)
in_root() { "${in_root[@]}" "$@"; }
x_tool() { in_root env DISPLAY=":$display" "$@"; }

mounted=()
pids=()
cleanup() {
  local rc=$?
  set +e
  for pid in "${pids[@]}"; do
    kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null
  done
  # Anything the program may have started on its own inside the system.
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/root" 2> /dev/null)" = "$root" ]; then kill -9 "${p#/proc/}" 2> /dev/null; fi
  done
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2> /dev/null || umount -l "${mounted[i]}" || echo "deb-check: cannot unmount ${mounted[i]}" >&2
  done
  if [ "$keep" -eq 1 ]; then
    echo "deb-check: the system is kept in $root"
  elif [ "$made_root" -eq 1 ] && [ -d "$root" ]; then
    # Never delete through a mount that is still there.
    if grep -q " $root/" /proc/mounts; then
      echo "deb-check: $root still has mounts; it is left in place" >&2
    else
      rm -rf --one-file-system "$root"
    fi
  fi
  exit $rc
}
trap cleanup EXIT
trap 'echo "deb-check: FAILED at line $LINENO: $BASH_COMMAND" >&2' ERR
trap 'exit 130' INT TERM

mount_in() { # type source target [options]
  mkdir -p "$root$3"
  mount -t "$1" ${4:+-o "$4"} "$2" "$root$3"
  mounted+=("$root$3")
}

step "bootstrapping Debian 12 ($suite, minbase) into $root"
bootstrap_args=(--variant=minbase)
if [ -n "$cache" ]; then
  mkdir -p "$cache"
  bootstrap_args+=(--cache-dir="$(realpath "$cache")")
fi
debootstrap "${bootstrap_args[@]}" "$suite" "$root" "$mirror" > "$out/deb-check-debootstrap.log" 2>&1 ||
  failed_log debootstrap "debootstrap did not finish"

mount_in proc proc /proc
mount_in sysfs sysfs /sys ro
mount_in none /dev /dev bind
mount_in devpts devpts /dev/pts newinstance,ptmxmode=0666
mount_in tmpfs tmpfs /dev/shm mode=1777

# As on an installed system: updates and security fixes, no services started by packages.
cat > "$root/etc/apt/sources.list" << EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
EOF
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2> /dev/null || true
in_root apt-get update -q > "$out/deb-check-update.log" 2>&1 || failed_log update "apt-get update in the new system failed"
note "base system: $(in_root dpkg-query -W -f='${Status}\n' | grep -c 'install ok installed') packages"

step "installing $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) with apt"
mkdir -p "$root/var/tmp/typoria-check"
cp "$deb" "$root/var/tmp/typoria-check/"
package=/var/tmp/typoria-check/$(basename "$deb")
in_root dpkg-query -W -f='${Package}\n' | sort > "$out/deb-check-packages-before.txt"
t0=$(date +%s)
in_root apt-get install -y -q "$package" > "$out/deb-check-install.log" 2>&1 ||
  failed_log install "apt-get install of the package failed"
in_root dpkg-query -W -f='${Package}\n' | sort > "$out/deb-check-packages-after.txt"
comm -13 "$out/deb-check-packages-before.txt" "$out/deb-check-packages-after.txt" > "$out/deb-check-packages-added.txt"
rm -f "$out/deb-check-packages-before.txt" "$out/deb-check-packages-after.txt"
added=$(wc -l < "$out/deb-check-packages-added.txt")
note "installed in $(($(date +%s) - t0)) s with $((added - 1)) dependencies"
note "Installed-Size of typoria: $(in_root dpkg-query -W -f='${Installed-Size}' typoria) KiB"
[ "$(in_root dpkg-query -W -f='${Status}' typoria)" = "install ok installed" ] || fail "typoria is not installed"
in_root dpkg-query -L typoria | sort > "$root/var/tmp/typoria-check/files"

step "checking that every library the program and the Qt plugins it loads need is there"
# The executable and its modules, and the Qt plugins the program loads at run time: the X11
# platform, the SQLite driver and the image formats. Checked before the
# test tools are installed, so their libraries cannot stand in for missing dependencies.
qt_plugins=/usr/lib/x86_64-linux-gnu/qt6/plugins
required=(/usr/lib/typoria/typoria
  "$qt_plugins/platforms/libqxcb.so" "$qt_plugins/sqldrivers/libqsqlite.so"
  "$qt_plugins/printsupport/libcupsprintersupport.so")
mapfile -t -O ${#required[@]} required < <(in_root find /usr/lib/typoria -type f -name '*.so*')
# Loaded when present: OpenGL on X11, image formats.
mapfile -t optional < <(in_root find "$qt_plugins/xcbglintegrations" "$qt_plugins/imageformats" -name '*.so' 2> /dev/null || true)
missing=""
checked=0
for f in "${required[@]}" "${optional[@]}"; do
  if [ ! -e "$root$f" ]; then
    missing+="   $f: not installed"$'\n'
    continue
  fi
  checked=$((checked + 1))
  lacking=$(in_root ldd "$f" 2>&1 | grep 'not found' || true)
  [ -z "$lacking" ] || missing+="   $f:"$'\n'"$lacking"$'\n'
done
[ -z "$missing" ] || fail "files or libraries missing:"$'\n'"$missing"
note "$checked files, every library found"
fonts=$(in_root fc-list : family 2> /dev/null | sort -u | tr '\n' ';' || true)
case $fonts in *DejaVu*) note "fonts: $fonts" ;; *) fail "no DejaVu font in the system (fonts: ${fonts:-none})" ;; esac

step "installing the test tools (Xvfb, xdotool, ImageMagick) after the package"
in_root apt-get install -y -q --no-install-recommends xvfb xauth xdotool imagemagick \
  > "$out/deb-check-tools.log" 2>&1 || failed_log tools "the test tools did not install"
in_root useradd --create-home --shell /bin/bash "$pupil"
# A command run as that user, with what a desktop session gives a program.
as_pupil=(chroot --userspec="$(in_root id -u "$pupil"):$(in_root id -g "$pupil")" "$root"
  /usr/bin/env -i HOME="/home/$pupil" USER="$pupil" LOGNAME="$pupil" SHELL=/bin/bash
  PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY=":$display")

step "starting Xvfb :$display in the system"
"${in_root[@]}" Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset \
  > "$out/deb-check-xvfb.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
  [ -S "$root/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
[ -S "$root/tmp/.X11-unix/X$display" ] || {
  cat "$out/deb-check-xvfb.log" >&2
  fail "Xvfb did not start (is display :$display in use? try --display)"
}

step "starting the program from its desktop entry as the user \"$pupil\""
entry=/usr/share/applications/$app_id.desktop
[ -f "$root$entry" ] || fail "no desktop entry $entry"
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/{s/^Exec=//p}' "$root$entry" | head -1)
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
note "Exec=$exec_line"
# Field codes (%f, %U, ...) expand to nothing without files; "%%" is a percent sign. The quoting of
# the rest is the shell's double quoting.
command_line=$(printf '%s' "$exec_line" | sed -e 's/%[fFuUdDnNickvm]//g' -e 's/%%/%/g')
t0=$(date +%s)
"${as_pupil[@]}" /bin/sh -c "exec $command_line" > "$out/deb-check-program.log" 2>&1 &
program=$!
pids+=("$program")

window_of() { # title: the visible window with that title, waiting up to 60 s; empty if none
  x_tool timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" 2> /dev/null | head -1 || true
}
other_window() { # window: a visible window of the program other than that one, waiting up to 30 s
  local w
  for _ in $(seq 60); do
    for w in $(x_tool xdotool search --onlyvisible --pid "$program" 2> /dev/null || true); do
      if [ "$w" != "$1" ]; then
        echo "$w"
        return
      fi
    done
    sleep 0.5
  done
}
running() { kill -0 "$program" 2> /dev/null; }
shoot() { # name
  x_tool import -window root "/var/tmp/typoria-check/$1.png"
  cp "$root/var/tmp/typoria-check/$1.png" "$out/$1.png"
  note "screenshot $out/$1.png"
}
program_failed() {
  shoot failure || true
  echo "--- the program's output:" >&2
  tail -30 "$out/deb-check-program.log" >&2
  fail "$*"
}

# At the first start the students window comes up over the main window.
logon=$(window_of Uczniowie)
[ -n "$logon" ] || program_failed "the students window did not appear within 60 s"
main=$(window_of "Typoria 2")
[ -n "$main" ] || program_failed "the main window did not appear"
note "main window $main and students window $logon up in $(($(date +%s) - t0)) s"
sleep 2
shoot deb-check-1-start

step "creating the student \"$pupil_name\" and opening a lesson"
# The students window (420 x 320): "new student" at (36, 200), OK at (284, 274), buttons 120 x 34.
# OK on the new student's page makes the student and logs on, which closes the window.
x_tool xdotool windowfocus --sync "$logon" mousemove --window "$logon" 96 217 click 1
sleep 1
x_tool xdotool windowfocus --sync "$logon" type --delay 50 "$pupil_name"
sleep 0.5
shoot deb-check-2-student
x_tool xdotool mousemove --window "$logon" 344 291 click 1
sleep 2
running || program_failed "the program ended after the student was made"
if x_tool xdotool search --onlyvisible --name '^Uczniowie$' > /dev/null 2>&1; then
  program_failed "the students window did not close after OK"
fi
# The main menu's exercises button (64, 230, 150 x 38); Enter starts the first exercise, whose
# instruction window is closed with Enter.
x_tool xdotool windowfocus --sync "$main" mousemove --window "$main" 139 249 click 1
sleep 2
shoot deb-check-3-chooser
x_tool xdotool windowfocus --sync "$main" key Return
instruction=$(other_window "$main")
[ -n "$instruction" ] || program_failed "the exercise's instruction window did not appear"
x_tool xdotool windowfocus --sync "$instruction" key Return
sleep 2
x_tool xdotool windowfocus --sync "$main" type --delay 150 "fff jj jjj"
sleep 1
running || program_failed "the program ended in the lesson"
shoot deb-check-4-lesson

step "checking where the program wrote"
home=$root/home/$pupil
ini=$home/.config/typoria/typoria.ini
data=$home/.local/share/typoria/data
[ -s "$ini" ] || fail "no settings file ~/.config/typoria/typoria.ini for the user"
note "settings: ~${ini#"$home"} ($(stat -c %s "$ini") bytes)"
[ -n "$(find "$data" -mindepth 1 -print -quit 2> /dev/null)" ] || fail "no database in ~/.local/share/typoria/data/"
note "database: $(find "$data" -mindepth 1 -printf '%P (%s bytes) ')"
grep -rqa "$pupil_name" "$data" || fail "the student \"$pupil_name\" is not in the database"
note "the student \"$pupil_name\" is in the database"
written=$(find "$root/usr/lib/typoria" -newer "$root/var/tmp/typoria-check/files" 2> /dev/null | head -5)
[ -z "$written" ] || fail "the program wrote into its installed folder: $written"
in_root dpkg --verify typoria || fail "files of the package changed"
note "the installed folder is unchanged"

kill "$program" 2> /dev/null || true
wait "$program" 2> /dev/null || true

step "removing the package"
in_root apt-get remove -y -q typoria > "$out/deb-check-remove.log" 2>&1 ||
  failed_log remove "apt-get remove typoria failed"
left=""
while read -r f; do
  if [ -e "$root$f" ] || [ -L "$root$f" ]; then
    # Shared folders (/usr/bin, /usr/share/icons/...) stay; every file and the program folder go.
    if [ ! -d "$root$f" ] || [[ $f == /usr/lib/typoria* ]]; then left+=" $f"; fi
  fi
done < "$root/var/tmp/typoria-check/files"
[ -z "$left" ] || fail "left after removal:$left"
note "no file of the package is left; /usr/lib/typoria is gone"

step "every check passed"
note "time: $(($(date +%s) - started)) s"
