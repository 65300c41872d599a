#!/usr/bin/env bash
# Makes the Debian package from a build folder (cpack -G DEB), unpacks it
# into a throw-away root (dpkg -x) and checks its fields, its file list and
# its first start: the script lays out the per-user installation folder with
# the packaged setup tool and hands it to the program (a stand-in here, so
# that no window opens).
#   tools/check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/packages.sh"
if ! command -v dpkg-deb >/dev/null || ! command -v cpack >/dev/null; then
  echo "dpkg-deb or cpack missing: skipped"; exit 77
fi
work=$(mktemp -d /tmp/qinghe-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single .deb in $work/out"
deb=${debs[0]}

# The fields: the runtime packages of tools/packages.sh, nothing to build with.
[ "$(dpkg-deb -f "$deb" Package)" = qinghe ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
expected=$(IFS=,; echo "${QINGHE_RUNTIME_PACKAGES[*]}" | sed 's/,/, /g')
[ "$depends" = "$expected" ] || fail "Depends: $depends (expected $expected)"
case "$depends" in *-dev*) fail "Depends names a -dev package: $depends" ;; esac
# A program to read the manual with ("操作手册" opens it through xdg-open).
recommends=$(dpkg-deb -f "$deb" Recommends)
expected=$(IFS=,; echo "${QINGHE_RECOMMENDED_PACKAGES[*]}" | sed 's/,/, /g; s/|/ | /g')
[ -n "$recommends" ] && [ "$recommends" = "$expected" ] ||
  fail "Recommends: $recommends (expected $expected)"

dpkg -x "$deb" "$work/root"
root=$work/root
files=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
want=$(LC_ALL=C sort <<'LIST'
usr/bin/qinghe
usr/bin/qinghe-setup
usr/lib/qinghe/qinghe
usr/share/applications/qinghe.desktop
usr/share/doc/qinghe/操作手册.html
usr/share/icons/hicolor/scalable/apps/qinghe.svg
LIST
)
[ "$files" = "$want" ] || fail "file list:
$files"
for exe in usr/bin/qinghe usr/bin/qinghe-setup usr/lib/qinghe/qinghe; do
  [ -x "$root/$exe" ] || fail "$exe is not executable"
done
sh -n "$root/usr/bin/qinghe" || fail "the start script does not parse"
grep -qx 'Exec=qinghe' "$root/usr/share/applications/qinghe.desktop" || fail "launcher Exec"
grep -qx 'Icon=qinghe' "$root/usr/share/applications/qinghe.desktop" || fail "launcher Icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/qinghe.desktop" || fail "launcher invalid"
fi

# The program itself would open its login window; the stand-in says what it got.
cat >"$root/usr/lib/qinghe/qinghe" <<'STANDIN'
#!/bin/sh
echo "program QINGHE_HOME=$QINGHE_HOME QINGHE_LAUNCHER=$QINGHE_LAUNCHER args=$*"
STANDIN
# A clean account: no display, its own home, nothing of the caller's.
start() {
  env -i PATH="$PATH" HOME="$work/home" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$@"
}
mkdir -p "$work/home"
folder=$work/home/.local/share/qinghe
first=$(start "$root/usr/bin/qinghe" --hello 2>&1) || fail "first start: $first"
grep -q "已为您建立本系统的安装文件夹：" <<<"$first" || fail "no message at the first start: $first"
grep -qF "$folder" <<<"$first" || fail "the message does not say where: $first"
grep -qF "program QINGHE_HOME=$folder QINGHE_LAUNCHER=$root/usr/bin/qinghe args=--hello" \
  <<<"$first" || fail "the program was not started on the folder: $first"
for path in Installation.ini data/data.db PrintFormat backup 图片 log.jpg 操作手册.html; do
  [ -e "$folder/$path" ] || fail "the first start made no $path"
done
[ -f "$work/home/.config/qinghe/secret.key" ] || fail "no key of the account's own"
[ "$(stat -c %a "$folder/data/data.db")" = 600 ] || fail "the data file is not the owner's only"
for path in . data PrintFormat backup 图片; do
  [ "$(stat -c %a "$folder/$path")" = 700 ] || fail "the folder $path is not the owner's only"
done
before=$(sha256sum "$folder/data/data.db" "$folder/Installation.ini")

# The next start finds the folder and leaves it alone.
second=$(start "$root/usr/bin/qinghe" 2>&1) || fail "second start: $second"
grep -q "已为您建立" <<<"$second" && fail "the second start made the folder again: $second"
grep -qF "program QINGHE_HOME=$folder " <<<"$second" || fail "second start: $second"
[ "$(sha256sum "$folder/data/data.db" "$folder/Installation.ini")" = "$before" ] ||
  fail "the second start changed the data"

# XDG_DATA_HOME and QINGHE_HOME choose the folder.
out=$(start XDG_DATA_HOME="$work/xdg" "$root/usr/bin/qinghe" 2>&1) || fail "$out"
[ -e "$work/xdg/qinghe/data/data.db" ] || fail "XDG_DATA_HOME not followed: $out"
out=$(start QINGHE_HOME="$work/studio" "$root/usr/bin/qinghe" 2>&1) || fail "$out"
[ -e "$work/studio/data/data.db" ] || fail "QINGHE_HOME not followed: $out"

# The packaged setup tool on its own.
out=$(start "$root/usr/bin/qinghe-setup" --install "$work/plain" 2>&1) || fail "setup: $out"
grep -q "初始登录：登录名称 sa" <<<"$out" || fail "setup: $out"
echo "PASS: $(basename "$deb") ($(wc -l <<<"$files") files)"
