#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Typoria need.
# Idempotent: only what is missing is installed. This is the only place packages are named.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # the format check of CI
  clang-format
  # toolkit
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev
  libqt6svg6 qt6-qpa-plugins
  # the sound module's output stream (libpulse's asynchronous API)
  libpulse-dev
  # Qt's own dialogs and context menus in the interface language (qtbase_pl.qm)
  qt6-translations-l10n
  # libraries called directly
  zlib1g-dev libjpeg-dev libsqlite3-dev libpq-dev
  # the PostgreSQL backend: Qt's driver, and the server the tests and the classroom benchmark start
  libqt6sql6-psql postgresql
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # what the student hears, recorded: a private sound server with a null sink, and its recorder
  pulseaudio pulseaudio-utils
  # measuring: instruction counts (callgrind) and heap profiles (massif, heaptrack)
  valgrind heaptrack
  # fuzzing (libFuzzer needs the runtime, which clang only recommends)
  clang libclang-rt-14-dev
  # fonts the pages are drawn with
  fonts-dejavu-core fonts-liberation2
  # headless runs and screenshots (tools/screenshots.sh reads the saved exercise with sqlite3)
  xvfb xauth xdotool imagemagick sqlite3
  # printed pages (PDF) as pictures to look at
  poppler-utils
  # the Polish word list every dictionary word is checked against, and the spelling dictionary
  # that traces a word form to its lemma when tools/dictionary builds the list
  wpolish hunspell hunspell-pl
  # photographs of the gallery's picture themes, cut to size at build time (licences: data/README.md)
  mate-backgrounds lomiri-wallpapers-16.04
  # the Debian package (cpack with dpkg-shlibdeps) and the checks of the desktop entry and metainfo
  dpkg-dev file desktop-file-utils appstream
  # tools/deb-check.sh: the package installed and started on a freshly bootstrapped Debian 12
  debootstrap
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
