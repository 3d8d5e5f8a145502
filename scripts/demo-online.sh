#!/usr/bin/env bash
# The client's online path against the loopback test servers: the game API server with a demo
# account, the resource server serving the built-in data tree, and the matching server, to which
# the game API server forwards the battle endpoints: its rating rooms seat a scripted opponent and
# its heartbeats drive the battle, so home's battle button matches a battle. Each listens on a free
# loopback port and stops when this script ends. The account's "ID:TOKEN" goes to a private file,
# never the command line.
# usage: scripts/demo-online.sh BUILD_DIR [zorvane options...] (scripts/play.sh adds --window)
set -euo pipefail
build=${1:?usage: demo-online.sh BUILD_DIR}
shift
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
  exec 3>&- 4>&- 5>&- 2>/dev/null || true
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

# Waits until server $1 has answered the control line "$2" (its commands are applied in order).
applied() {
  for _ in $(seq 100); do
    grep -qx -- "$2" "$work/$1.out" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "demo-online: $1 did not apply its set-up" >&2
  exit 1
}

start game_api 3 --key 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
api_port=$port
start resources 4
res_port=$port
start matching 5 --heartbeat-ms 50
match_port=$port
data="$build/src/app/zorvane-data"
token=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
echo "tree dir $data/mirror/data" >&4
echo 'defaults {"resource_version_client":"builtin","resource_version":"demo"}' >&3
# The demo player: a locked chest (slot 1, five seconds to unlock) and a ready one (slot 2), two
# slots free (with none, home would first ask about a full chest book), one deck of cards it owns,
# and the same deck in its room record, which the battle deals.
ids=(2 3 5 6 9 10 11 13)
deck=$(printf '{"card_id":%s,"level":1},' "${ids[@]}"); deck="[${deck%,}]"
owned=$(for i in "${!ids[@]}"; do printf '{"id":%s,"card_id":%s,"level":1,"count":1},' $((100 + i)) "${ids[$i]}"; done); owned="[${owned%,}]"
locked='{"slot_no":1,"player_chest_slot_id":9001,"chest_id":101,"league":1,"chest_type":1,"release_datetime":"","is_video":false}'
ready='{"slot_no":2,"player_chest_slot_id":9002,"chest_id":102,"league":1,"chest_type":2,"release_datetime":"2020-01-01 00:00:00","is_video":false}'
free='{"slot_no":3,"chest_id":null},{"slot_no":4,"chest_id":null}'
slots="[$locked,$ready,$free]"
player='{"id":7,"name":"Demo","rank":5,"experience":420,"rating_point":1000,"active_deck_no":1}'
echo "always /player_login {\"meta\":{\"player_id\":7},\"extra\":{\"access_token\":\"$token\",\"player_data\":{\"player\":$player,\"chest_slots\":$slots,\"deck\":[{\"deck_no\":1,\"cards\":$deck}],\"cards\":$owned}}}" >&3
# Starting to unlock: slot 1 unlocks for its five seconds. Each chest opening gives 150 gold and three
# cards (one more Knight and Goblins, one Cannon, new to the player): the contents are what the
# reply's player and cards add to the client's, so each reply carries the totals after it.
unlocking=${locked/\"release_datetime\":\"\"/\"release_datetime\":\"@utc+5\"}
echo "always /battle_chest_unlock_start {\"extra\":{\"player\":$player,\"chest_slots\":[$unlocking,$ready,$free]}}" >&3
opened() { # $1: openings so far, $2: the slots left
  local n=$(( $1 + 1 ))
  printf '{"extra":{"chest":{"gold":150,"gem":0,"experience":2,"cards":[]},"player":%s,"chest_slots":%s,"cards":[{"id":100,"card_id":2,"level":1,"count":%d},{"id":101,"card_id":3,"level":1,"count":%d},{"id":120,"card_id":7,"level":1,"count":%d}]}}' \
    "${player%\}},\"free_gold\":$(( 150 * n ))}" "$2" $(( 1 + n )) $(( 1 + n )) "$n"
}
echo "script /treasure_open [$(opened 0 "[$locked,{\"slot_no\":2,\"chest_id\":null},$free]"),$(opened 1 "[{\"slot_no\":1,\"chest_id\":null},{\"slot_no\":2,\"chest_id\":null},$free]")]" >&3
echo "always /treasure_open $(opened 1 "[{\"slot_no\":1,\"chest_id\":null},{\"slot_no\":2,\"chest_id\":null},$free]")" >&3
# The battle endpoints go to the matching server, whose rating rooms seat its scripted opponent.
echo "forward $match_port /battle_create /battle_info_get /battle_start /battle_npc_get /battle_cancel" >&3
echo 'defaults {"resource_version_client":"builtin","resource_version":"demo"}' >&5
echo "player 7 {\"player\":{\"id\":7,\"name\":\"Demo\",\"rank\":5,\"rating_point\":1000,\"ranking\":null},\"deck\":$deck}" >&5
echo 'bot on' >&5
applied resources 'ok tree [0-9]*'
applied game_api 'ok forward 5'
applied matching 'ok bot on'
(umask 077; echo "7:$token" > "$work/account")
# The client runs beside this script, so that an interrupt or a TERM reaches the script at once: it
# passes the signal on (in a window the client ends as when the window closes) and stops the
# servers once the client is gone. The client holds none of the servers' control pipes, which would
# keep them running past this script.
client=
pass_on() { [ -z "$client" ] || kill -TERM "$client" 2>/dev/null || true; }
trap pass_on INT TERM HUP
"$build/src/app/zorvane" --api-server "http://127.0.0.1:$api_port/api" --resource-server "http://127.0.0.1:$res_port" \
  --account-file "$work/account" --data-dir "$work/home" "$@" 3>&- 4>&- 5>&- &
client=$!
# A trapped signal ends `wait` early; it waits again until the client has ended.
status=0
while :; do
  wait "$client" && status=0 || status=$?
  kill -0 "$client" 2>/dev/null || break
done
exit "$status"
