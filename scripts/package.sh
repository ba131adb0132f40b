#!/usr/bin/env bash
# Builds the Debian package creavelt_<version>_<arch>.deb from the release tree and prints its
# path. Only the two programs and the package's generated files are built, not the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
# Dates inside the package (changelog, metainfo) are the last commit's, so the same sources
# give the same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
  export SOURCE_DATE_EPOCH
fi
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target creavelt creavelt-cli creavelt_package_files >&2
cd build/release
rm -f creavelt_*.deb
cpack -G DEB >&2
ls "$PWD"/creavelt_*.deb
