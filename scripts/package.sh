#!/usr/bin/env bash
# Builds the Debian package build/lanhehr_<version>_<arch>.deb from the build (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j"$(nproc)"
(cd build && cpack -G DEB >/dev/null)
ls build/lanhehr_*.deb
