# Debian packages the program needs to build and run, and those the tests add.
# Sourced by ./run and ./test.
QINGHE_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql postgresql-client libsqlite3-dev libpq-dev
  qt6-charts-dev libqt6opengl6-dev qt6-serialport-dev
  libxlsxwriter-dev libminizip-dev libzint-dev libsodium-dev zlib1g-dev
  fonts-wqy-microhei fonts-arphic-ukai cups-client qt6-translations-l10n
)
# What the Debian package depends on: the libraries and tools the built
# program uses, no -dev package (packaging/CMakeLists.txt reads this list).
QINGHE_RUNTIME_PACKAGES=(
  libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6printsupport6 libqt6sql6
  libqt6sql6-sqlite libqt6sql6-psql libqt6charts6 libqt6opengl6 libqt6serialport6
  libxlsxwriter4 libminizip1 libzint2.11 libsodium23 zlib1g libsqlite3-0 libpq5
  postgresql-client cups-client fonts-wqy-microhei fonts-arphic-ukai qt6-translations-l10n
)
# What the Debian package recommends: a browser for the manual ("操作手册"),
# which opens through xdg-open. Alternatives are joined by "|".
QINGHE_RECOMMENDED_PACKAGES=(xdg-utils "firefox-esr|chromium|www-browser")
# cups-daemon: the printing tests start a CUPS print service of their own.
QINGHE_TEST_PACKAGES=(postgresql xvfb xauth x11-utils socat openssl poppler-utils libbenchmark-dev
  cups-daemon)

# Installs the packages of the given arrays that are missing: apt-get update
# only when something is missing, sudo when not root.
qinghe_install_missing() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo=(sudo); else
      echo "These packages are missing and there is no sudo to install them: ${missing[*]}" >&2
      return 1
    fi
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
