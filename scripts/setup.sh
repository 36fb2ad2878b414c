#!/usr/bin/env bash
# Installs the Debian 12 packages the program, its tests and its benchmarks need, skipping those
# already present. Safe to run again; needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang-format clang-tidy
  # libraries
  qt6-base-dev qt6-base-dev-tools libsqlite3-dev
  libsdl2-mixer-dev timgm6mb-soundfont
  libical-dev
  # reminders on a CalDAV server: the password in the desktop's secret store
  qtkeychain-qt6-dev
  libx11-dev libxcb1-dev libxcb-keysyms1-dev libxss-dev libxext-dev
  # data used at build time and on screen
  unicode-data libbz2-dev fonts-noto-cjk
  # the toolkit's own texts (file dialogs, edit menus) in the user's language
  qt6-translations-l10n
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick trayer dbus python3-dbusmock remind sqlite3
  libxtst-dev libglib2.0-bin openbox xcompmgr
  radicale apache2-utils gnome-keyring libsecret-tools  # a CalDAV server and a secret store
  clang libclang-rt-14-dev  # libFuzzer and its sanitizer runtimes, for bench/fuzz
  # the install check: validators of the launcher and the metainfo
  desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
