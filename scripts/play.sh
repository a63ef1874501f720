#!/usr/bin/env bash
# Sets the machine up, builds, and plays: a local server (unless one already answers on the port) plus
# the client. Closing the client stops the server this script started. Without a display the server
# runs alone in the foreground.
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=24500

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cd build/bin

server_answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the client cannot open its window."
  if server_answers; then
    echo "play: a server already answers on port $PORT; nothing else to run."
    exit 0
  fi
  echo "play: running the server alone in the foreground on port $PORT (Ctrl+C stops it)."
  exec ./Skarn_Server --open --port "$PORT"
fi

server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  server_pid=""
}
trap stop_server EXIT
trap 'exit 130' INT TERM

if server_answers; then
  echo "play: using the server that already answers on port $PORT."
else
  echo "play: starting a local server on port $PORT (its output: build/bin/server.out)."
  ./Skarn_Server --headless --open --port "$PORT" </dev/null >server.out 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    if server_answers || ! kill -0 "$server_pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  if ! server_answers; then
    echo "play: the server does not answer on port $PORT; see build/bin/server.out." >&2
    exit 1
  fi
fi

./Skarn
