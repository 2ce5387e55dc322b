#!/usr/bin/env bash
# The Debian package as an administrator and a clerk meet it: built from the build folder, its
# files as listed in contents.txt, no lintian error; then, where this machine allows it (root and
# apt-get), installed with apt-get, used by an unprivileged user on a small generated company
# (a new database, a month made and recalculated) whose files must land in his own folders, and
# removed again with his data left in place.
set -euo pipefail
cd "$(dirname "$0")/../.."
here=tests/package

scripts/package.sh >/dev/null
deb="$(ls build/lanhehr_*.deb | head -n 1)"
echo "package: $deb"

actual="$(mktemp)"
trap 'rm -f "$actual"' EXIT
dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./|/|' | sort >"$actual"
if ! diff -u "$here/contents.txt" "$actual"; then
  echo "FAIL: the package's files differ from $here/contents.txt"
  exit 1
fi
echo "contents: as listed ($(wc -l <"$actual") files)"

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb"
  echo "lintian: no errors"
else
  echo "SKIP lintian: not installed on this machine"
fi

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null || ! command -v runuser >/dev/null; then
  echo "SKIP installing the package: that needs root, apt-get and runuser on this machine"
  exit 0
fi

clerk=lanhe-ci
id "$clerk" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$clerk"
home="$(getent passwd "$clerk" | cut -d: -f6)"
rm -rf "$home/.config/lanhehr" "$home/.local/share/lanhehr"
as_clerk() { runuser -u "$clerk" -- env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen "$@"; }

DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "./$deb" >/dev/null
test -x /usr/bin/lanhehr
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' lanhehr)"

as_clerk lanhehr --init
db="$home/.local/share/lanhehr/data/DodEdazod.mdb"
test -f "$db" || { echo "FAIL: --init did not make $db"; exit 1; }
test -d "$home/.config/lanhehr" || { echo "FAIL: no $home/.config/lanhehr"; exit 1; }
# a small company in his database: the generator writes a new file, the program's own since
rm -f "$db"
build/bin/gendata --db "$db" --employees 30 --months 1 >/dev/null
chown -R "$clerk:" "$home/.local/share/lanhehr"
as_clerk lanhehr --new-month 202601 --source register
as_clerk lanhehr --recalc 202601
rows="$(runuser -u "$clerk" -- sqlite3 "$db" "select count(*) from wg_salaryREC where F_Month = '202601'" 2>/dev/null ||
  echo '?')"
echo "the clerk's month: $rows wage rows in $db"
if [ -e /usr/bin/data ] || [ -e /usr/bin/config.ini ]; then
  echo "FAIL: the program wrote beside itself in /usr/bin"
  exit 1
fi

DEBIAN_FRONTEND=noninteractive apt-get remove -y lanhehr >/dev/null
test ! -e /usr/bin/lanhehr || { echo "FAIL: the program is still there"; exit 1; }
test -f "$db" || { echo "FAIL: removing the package took $db"; exit 1; }
echo "removed: the clerk's database is still in $db"
userdel --remove "$clerk" 2>/dev/null || true
echo "PASS: package"
