#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quorvane needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config git ccache
  # Qt 6 and its plugins
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins qt6-qpa-plugins libgl-dev
  # X11
  libx11-dev libxfixes-dev libxtst-dev libxi-dev libxres-dev libxdamage-dev
  # the text around a copied selection, where an accessibility bus runs; the
  # accessibility tests start that bus themselves (at-spi-bus-launcher)
  libatspi2.0-dev at-spi2-core
  # crypto, archives, checksums
  libssl-dev libzip-dev libxxhash-dev zlib1g-dev
  # item tools: text recognition, barcodes, the applications that open a file, e-mail drafts
  libtesseract-dev tesseract-ocr-eng libzxing-dev libglib2.0-dev xdg-utils
  # more item tools: QR codes made, the subject of a picture cut out
  libqrencode-dev libopencv-imgproc-dev
  # board panel thumbnails of PDF files
  qt6-pdf-dev
  # local AI: language detection and the translation engine with its English-Spanish pair
  libcld2-dev apertium apertium-eng-spa
  # tests and benchmarks (dbus-daemon: private buses for the D-Bus backend's tests;
  # clang and its runtime: the fuzz targets as libFuzzer programs)
  libgtest-dev libgmock-dev libbenchmark-dev dbus-daemon clang libclang-rt-14-dev
  # desktop integration: registers the board archive type (update-mime-database) and
  # tells file managers that Quorvane opens it (update-desktop-database)
  shared-mime-info desktop-file-utils
  # fonts for what the program shows beyond Latin text: emoji (the sample board's
  # greeting), Chinese, Japanese and Korean, and Devanagari (language names, copied text)
  fonts-noto-color-emoji fonts-noto-cjk fonts-lohit-deva
  # X11 test tools (xterm: a terminal that pastes with Shift+Insert, as a paste target;
  # xrandr: one screen split into two monitors; mousepad: a GTK 3 editor as a paste target)
  xvfb xauth openbox trayer xclip xdotool x11-utils x11-xserver-utils dbus-x11 fonts-dejavu-core xterm mousepad
)

# One query for all of them: a query a package took about a tenth of a
# second each, ten seconds of every test run.
declare -A installed=()
while read -r name status; do
  if [ "$status" = "install ok installed" ]; then installed[${name%%:*}]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
