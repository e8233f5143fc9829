#!/usr/bin/env bash
# Installs the Debian packages the build and the suite need, only those missing, and makes the
# decimal-comma locale the suite's second run uses. Safe to run again.
# Supported: Debian 12 (bookworm) and Debian 13 (trixie).
set -euo pipefail

# The release decides the two packages whose names carry a version.
. /etc/os-release
case "${ID:-}:${VERSION_ID:-}" in
  debian:12) versioned=(libmozjs-102-dev openjdk-17-jdk-headless) ;;
  debian:13) versioned=(libmozjs-128-dev openjdk-21-jdk-headless) ;;
  *)
    echo "setup: ${PRETTY_NAME:-this system} is not supported; Debian 12 (bookworm) or 13 (trixie) is" >&2
    exit 1 ;;
esac

packages=(
  g++ cmake make pkg-config
  libboost-dev libcurl4-openssl-dev libssl-dev zlib1g-dev
  rapidjson-dev libtinyxml2-dev libbox2d-dev
  "${versioned[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  libdeflate-dev libzip-dev libphysfs-dev
  libpng-dev libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core
  locales
)

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  as_root=(__no_sudo)
fi
root_or_fail() {
  if [ "${as_root[*]}" = __no_sudo ]; then
    echo "setup: needs root for: $*; run as root or install sudo" >&2
    exit 1
  fi
  "${as_root[@]}" "$@"
}

# The pictures draw the games' Chinese texts from the phone's own fallback font; where a release
# lacks it, another packaged CJK font the renderer also looks for. A fresh machine may have no
# package lists yet to ask.
if ! dpkg-query -W -f='${Status}' fonts-droid-fallback 2>/dev/null | grep -q "install ok installed"; then
  apt-cache show fonts-dejavu-core >/dev/null 2>&1 || root_or_fail apt-get update -q
  if apt-cache show fonts-droid-fallback >/dev/null 2>&1; then
    packages+=(fonts-droid-fallback)
  else
    packages+=(fonts-wqy-microhei)
  fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  root_or_fail apt-get update -q
  root_or_fail apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A locale whose decimal separator is a comma, so the suite can show that no result depends on it.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "setup: generating the de_DE.UTF-8 locale"
  root_or_fail localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
