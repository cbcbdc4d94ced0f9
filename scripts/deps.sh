#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the host need; a ready machine skips it.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang-format clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libtiff-dev zlib1g-dev libsqlite3-dev rapidjson-dev libpugixml-dev libpixman-1-dev
  libcurl4-openssl-dev libcpp-httplib-dev openjdk-17-jdk-headless libsdl2-dev
  libharfbuzz-dev libfreetype-dev fonts-dejavu-core fonts-tlwg-loma-otf fonts-droid-fallback
  python3 xvfb xauth time openssl
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
