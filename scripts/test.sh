#!/usr/bin/env bash
# Runs every test program offscreen through CTest: first on the embedded SQLite engine, then the
# programs that are ready for it on a throw-away PostgreSQL cluster on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2 --timeout 600 -L sqlite

cluster="$(mktemp -d /tmp/lanhe-pg.XXXXXX)"
export LANHE_TEST_PGHOST=127.0.0.1 LANHE_TEST_PGUSER=postgres
LANHE_TEST_PGPORT=$((50000 + $$ % 10000))
export LANHE_TEST_PGPORT
trap 'scripts/pgcluster.sh stop "$cluster"' EXIT
scripts/pgcluster.sh start "$cluster" "$LANHE_TEST_PGPORT"
echo "PostgreSQL pass on 127.0.0.1:$LANHE_TEST_PGPORT"
ctest --test-dir build --output-on-failure -j2 --timeout 600 -L postgresql

# the Debian package: built, listed, checked by lintian; installed and used where this machine
# allows (root and apt-get), else skipped with the reason
tests/package/check.sh
