#!/usr/bin/env bash
# The client's online path against the loopback test servers: the game API server with a demo
# account, the resource server serving the built-in data tree; each on a free loopback port, stopped
# when this script ends. The account's "ID:TOKEN" goes to a private file, never the command line.
# usage: scripts/demo-online.sh BUILD_DIR [zorvane options...]
set -euo pipefail
build=${1:?usage: demo-online.sh BUILD_DIR}
shift
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
  exec 3>&- 4>&- 2>/dev/null || true
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a server whose control lines are read from fd $2 and whose output goes to $work/$1.out;
# its port in $port.
start() {
  local name=$1 fd=$2; shift 2
  mkfifo "$work/$name.in"
  node "$here/tests/servers/$name/server.js" "$@" < "$work/$name.in" > "$work/$name.out" &
  pids+=($!)
  eval "exec $fd>\"$work/$name.in\""
  for _ in $(seq 100); do
    grep -q '^listening ' "$work/$name.out" 2>/dev/null && break
    sleep 0.05
  done
  port=$(sed -n 's/^listening \([0-9]*\).*/\1/p' "$work/$name.out" | head -1)
  [ -n "$port" ] || { echo "demo-online: $name did not start" >&2; exit 1; }
}

start game_api 3 --key 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
api_port=$port
start resources 4
res_port=$port
data="$build/src/app/zorvane-data"
token=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
echo "tree dir $data/mirror/data" >&4
echo 'defaults {"resource_version_client":"builtin","resource_version":"demo"}' >&3
echo "always /player_login {\"meta\":{\"player_id\":7},\"extra\":{\"access_token\":\"$token\",\"player_data\":{\"player\":{\"id\":7,\"name\":\"Demo\"}}}}" >&3
sleep 0.2
(umask 077; echo "7:$token" > "$work/account")
"$build/src/app/zorvane" --api-server "http://127.0.0.1:$api_port/api" --resource-server "http://127.0.0.1:$res_port" \
  --account-file "$work/account" --data-dir "$work/home" "$@"
