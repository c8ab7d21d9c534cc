#!/usr/bin/env bash
# Installs every Debian package the project needs, then builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev llvm
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev libcpp-httplib-dev libssl-dev
  libboost-dev zlib1g-dev libzip-dev libtinygltf-dev
  libmpg123-dev libmp3lame-dev libsndfile1-dev libsamplerate0-dev libstb-dev libglm-dev
  libegl-dev libopengl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  libsdl2-dev libfreetype-dev fonts-wqy-microhei xvfb xauth
  python3
)

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${PACKAGES[@]}"

cmake --preset default
cmake --build --preset default -j "$(nproc)"
