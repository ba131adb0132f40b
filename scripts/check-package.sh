#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it, runs what it installed and
# removes it again. CI runs this after the tests; it needs root (or sudo) for dpkg.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

deb="$(bash scripts/package.sh | tail -n 1)"
echo "pacchetto: $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

# Errors and warnings both fail: the package has none today, so no tag is overridden. One
# that must stay gets a line in /usr/share/lintian/overrides/creavelt (installed from
# packaging/) with a comment saying why.
lintian --fail-on error,warning --tag-display-limit 0 "$deb"

cleanup() { $SUDO dpkg --purge creavelt >/dev/null 2>&1 || true; }
trap cleanup EXIT
$SUDO dpkg -i "$deb"

/usr/bin/creavelt-cli --version
[ "$(/usr/bin/creavelt-cli --version)" = "creavelt-cli $(dpkg-deb -f "$deb" Version)" ]
[ "$(/usr/bin/creavelt-cli types | wc -l)" -eq 37 ]
QT_QPA_PLATFORM=offscreen /usr/bin/creavelt --version
for page in creavelt creavelt-cli; do
  file="/usr/share/man/man1/$page.1.gz"
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)"
  if [ -n "$warnings" ]; then echo "$file: $warnings" >&2; exit 1; fi
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" | sed -n 1,4p
done
desktop-file-validate /usr/share/applications/it.creavelt.creavelt.desktop
appstreamcli validate --no-net /usr/share/metainfo/it.creavelt.creavelt.metainfo.xml
for size in 16 22 24 32 48 64 128 256; do
  [ -s "/usr/share/icons/hicolor/${size}x${size}/apps/creavelt.png" ]
done

$SUDO dpkg --purge creavelt
trap - EXIT
! dpkg-query -W creavelt >/dev/null 2>&1
echo "pacchetto verificato: $(basename "$deb")"
