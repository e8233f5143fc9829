#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing. Safe to run again.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libboost-dev libcurl4-openssl-dev libssl-dev zlib1g-dev
  rapidjson-dev libtinyxml2-dev libbox2d-dev libmozjs-102-dev
  openjdk-17-jdk-headless
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  libdeflate-dev libzip-dev libphysfs-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt=(apt-get)
else
  apt=(sudo apt-get)
fi
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -q
"${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
