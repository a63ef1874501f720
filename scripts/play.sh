#!/usr/bin/env bash
# Sets the machine up, builds, and plays: a local server plus the client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
if [ ! -x build/bin/Skarn ]; then
  echo "The Skarn client is not built yet; only the server can run."
  if [ -x build/bin/Skarn_Server ]; then
    cd build/bin && exec ./Skarn_Server --open
  fi
  exit 1
fi
