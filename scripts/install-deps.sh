#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent: apt runs only when one is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config g++
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libcurl4-openssl-dev libboost-dev
  libflatbuffers-dev flatbuffers-compiler
  nlohmann-json3-dev
  clang libclang-rt-14-dev
  nodejs
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libx11-dev
  fonts-dejavu-core fonts-ipafont-gothic
  xvfb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Debian's nodejs comes without npm; some node builds bundle it, and the two must not be mixed.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "install-deps: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The loopback test peers (npm socket.io and socket.io-client), pinned by the committed lockfile.
servers="$(dirname "$0")/../tests/servers"
if [ ! -d "$servers/node_modules" ] || [ "$servers/package-lock.json" -nt "$servers/node_modules" ]; then
  echo "install-deps: npm ci in tests/servers"
  npm ci --prefix "$servers" --no-audit --no-fund
  touch "$servers/node_modules"
fi
