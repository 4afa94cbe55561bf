#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: nothing happens when everything is present; quiet on success.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang-format lld
  g++-mingw-w64-x86-64-posix
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libqt6sql6-sqlite
  qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev
  libgl-dev libvulkan-dev libxcb1-dev
  qtkeychain-qt6-dev
  libsqlite3-dev sqlite3
  libarchive-dev libarchive-tools zlib1g-dev
  mdbtools-dev libmdb3
  libcurl4-openssl-dev
  libicu-dev
  libxlsxwriter-dev
  mecab libmecab-dev mecab-ipadic-utf8
  fonts-ipafont-gothic fonts-ipafont-mincho
  libjs-leaflet
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3-openpyxl
  poppler-utils lhasa p7zip-full zip unzip xvfb xauth openssl ca-certificates
  locales
  qt6-translations-l10n
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
