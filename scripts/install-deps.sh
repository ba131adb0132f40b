#!/usr/bin/env bash
# Installs every Debian package creavelt needs to build, run and test.
# Idempotent: packages already present are left alone. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake pkg-config ninja-build ccache
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc libgl-dev
  qtkeychain-qt6-dev
  libssl-dev libxml2-dev libzip-dev libdeflate-dev libcurl4-openssl-dev
  unixodbc-dev tdsodbc libsqlite3-dev
  # fonts for the window and the summary report (Segoe UI fallback)
  fonts-open-sans fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  poppler-utils openssl python3 python3-aiosmtpd python3-openpyxl python3-xlwt
  libxlsxwriter-dev postgresql odbc-postgresql libsqliteodbc sqlite3 libxml2-utils
  xvfb xauth
  # fuzzing (scripts/fuzz.sh): clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  # the Debian package: icons, checks, and what it depends on at run time
  dpkg-dev fakeroot file lintian desktop-file-utils appstream man-db librsvg2-bin
  qt6-translations-l10n
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: tutto già installato"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installo ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
