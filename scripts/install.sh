#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the tests and the benchmarks need.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libopencv-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # Qt's window-system interface, through which a test types keys as the keyboard does.
  qt6-base-private-dev
  libzmq3-dev cppzmq-dev
  libjpeg62-turbo-dev
  libqpdf-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstrtspserver-1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-tools
  # The network cameras' streams: RTSP (good), the H.264/H.265 parsers and OpenH264 (bad),
  # x264 for the test media server (ugly), the H.264/H.265/MJPEG decoders (libav).
  gstreamer1.0-plugins-bad
  imagemagick ghostscript
  xvfb xauth fonts-dejavu-core xdotool libx11-dev libxcb1-dev x11-xkb-utils
  # pgrep and pkill for the scripts and the run command's test.
  procps
  iproute2
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Locales that the settings tests use to check the decimal separator of the user's locale.
for loc in en_US.UTF-8 fr_FR.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc/UTF-8/utf8}$"; then
    $SUDO sed -i "s/^# *${loc} UTF-8/${loc} UTF-8/" /etc/locale.gen
    need_gen=1
  fi
done
if [ "${need_gen:-0}" = 1 ]; then $SUDO locale-gen >/dev/null; fi

# Debian's ImageMagick policy forbids the PDF coder; the viewer renders document pages and writes
# PDF copies of snapshots through it. Reading and writing are allowed for that coder alone: the
# other Ghostscript coders (PS, EPS, XPS, ...) keep the policy's "none".
pdf_rule='<policy domain="coder" rights="read|write" pattern="PDF" />'
pdf_line='^[[:space:]]*<policy domain="coder" rights="[^"]*" pattern="PDF" */>'
for policy in /etc/ImageMagick-6/policy.xml /etc/ImageMagick-7/policy.xml; do
  [ -f "$policy" ] || continue
  if grep -Eq "$pdf_line" "$policy"; then
    if grep -E "$pdf_line" "$policy" | grep -Fvq "$pdf_rule"; then
      $SUDO sed -i -E "s#${pdf_line}#  ${pdf_rule}#" "$policy"
    fi
  else
    $SUDO sed -i "s#</policymap>#  ${pdf_rule}\n</policymap>#" "$policy"
  fi
done
