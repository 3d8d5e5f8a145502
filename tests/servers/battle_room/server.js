// Loopback battle-room server for the client tests.
//
// Usage: node server.js [--heartbeat-ms MS] [--lead-turns N] [--ping-interval MS] [--ping-timeout MS]
//                       [--start-ms MS]
// --heartbeat-ms 0 turns the battle clock off: heartbeats then come only from the control channel
// ("heartbeat <turn>"), so a test on a fake clock decides which turns are released.
// --start-ms fixes the start time that Prepare gives (by default the time of the first Start): the
// clients seed their battle with it, so a test that needs one battle every run names it.
// Listens on 127.0.0.1 on a free port and prints "listening <port>" on stdout.
//
// Rooms are made on first join. A client joins ("socket_battle_room_join" {player_id, room_id}),
// then authorises ("socket_battle_room_auth" {auth_token}) with the token registered for its player
// id on the control channel; only authorised clients may send room messages ("m") and commands
// ("q"). Room messages are relayed on "n" with the sender's id in "f", to the ids in "p" or else to
// every other member; Prepare and Match come only from the room itself (with "f" 0), so a player's
// are not relayed. The room itself answers three of them:
//   Start (10)  the first one fixes the seats (its JSON array of player ids); once every seated
//               player has sent Start, Prepare (11) "[startMs,id,...]" goes to every member. A
//               player listed in more than one seat plays the last of them, as the client reads it;
//   Ready (12)  once every seated player is ready, Match (13) goes to every member and the battle
//               clock starts: a heartbeat [0, turn limit] on "s" every --heartbeat-ms;
//   Finish (14) is relayed and stops the heartbeats.
// Commands ("q" {c}) from a seated player for its own seat are logged and echoed on "s" to every
// member; a card use whose turn is too early for the released turns is moved later (entry 1). A
// command whose turn would not fit in 32 bits is dropped, and no heartbeat goes past that range.
// "socket_battle_room_log_get" answers {meta, log: {turn: last heartbeat turn, list: [{c}...]}}.
//
// Control commands arrive one per line on stdin; each is answered with "ok <command>" once applied:
//   auth <playerId> <token>     register the token that authorises a player
//   refuse-join on|off          answer joins with result_code 1
//   drop [playerId]             server-side disconnect of one player's clients, or of all
//   kill [playerId]             close the connection without a packet, of one player or all
//   delay <ms>                  answer and relay everything after <ms>
//   mute <event>|all on|off     ignore incoming events of that name (no answer, no relay)
//   stop-heartbeats             stop the battle heartbeats of every room
//   start-heartbeats            resume them
//   beat                        send a heartbeat now in every running battle
//   heartbeat <turn>            release turns up to <turn> in every running battle (if beyond the last)
//   reserve <roomId> <json>     send "on_battle_room_join_soon" with the JSON text to the room
//   message <roomId> <json>     send "n" with the JSON text to the room (a relayed message, forged)
//   count                       answer "ok count <n>" with the number of connected clients
// The server exits when stdin closes.
"use strict";

const http = require("http");
const readline = require("readline");
const { Server } = require("socket.io");

function argument(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? Number(process.argv[i + 1]) : fallback;
}

const heartbeatMs = argument("--heartbeat-ms", 100);
const fixedStartMs = argument("--start-ms", undefined);
// How far the released turns run ahead of the room's own clock (the clients aim 70..100 behind).
const leadTurns = argument("--lead-turns", 85);
// A card use must execute after every client's last released turn: it runs 50 turns early.
const useCardLeadTurns = 51;
const turnMs = 10;

const MessageID = { Start: 10, Prepare: 11, Ready: 12, Match: 13, Finish: 14 };
const CommandID = { HeartBeat: 0, SyncCheck: 1, UseCard: 2, SelectCard: 3, ShowEmotion: 4 };
const CommandSize = { 1: 5, 2: 8, 3: 5, 4: 5 };

const httpServer = http.createServer();
const io = new Server(httpServer, {
  pingInterval: argument("--ping-interval", 25000),
  pingTimeout: argument("--ping-timeout", 20000),
  transports: ["websocket"],
});

const tokens = new Map(); // player id -> token
const rooms = new Map(); // room id -> room
let refuseJoin = false;
let delayMs = 0;
let heartbeatsStopped = false;
const muted = new Set();

const later = (fn) => (delayMs > 0 ? setTimeout(fn, delayMs) : fn());
const MaxInt = 2147483647;
const isInt = (v) => Number.isInteger(v) && v >= -2147483648 && v <= MaxInt;
// Messages only the room itself sends.
const roomOnly = new Set([MessageID.Prepare, MessageID.Match]);

function room(id) {
  if (!rooms.has(id)) {
    rooms.set(id, {
      id,
      members: [], // sockets in join order
      seats: null, // player ids per seat from the first Start
      started: new Set(),
      ready: new Set(),
      startMs: 0,
      matchMs: 0,
      lastHeartbeat: 0,
      timer: null,
      running: false,
      log: [],
    });
  }
  return rooms.get(id);
}

function send(socket, event, payload) {
  later(() => socket.emit(event, payload));
}

function toMembers(r, event, payload, except) {
  for (const s of r.members) if (s !== except) send(s, event, payload);
}

// The last seat a player is listed in, as the client picks its own.
function seatOf(r, playerId) {
  return r.seats ? r.seats.lastIndexOf(playerId) : -1;
}

// Each seated player once, however many seats list it.
function seatedIds(r) {
  return [...new Set(r.seats.filter((id) => id !== 0))];
}

function heartbeat(r, force) {
  if (heartbeatsStopped) return;
  let turn = Math.floor((Date.now() - r.matchMs) / turnMs) + leadTurns;
  if (turn <= r.lastHeartbeat) {
    if (!force || r.lastHeartbeat >= MaxInt) return;
    turn = r.lastHeartbeat + 1;
  }
  turn = Math.min(turn, MaxInt);
  r.lastHeartbeat = turn;
  toMembers(r, "s", { c: [CommandID.HeartBeat, turn] });
}

function stopBattle(r) {
  if (r.timer) clearInterval(r.timer);
  r.timer = null;
  r.running = false;
}

function releaseTo(r, turn) {
  if (!r.running || turn <= r.lastHeartbeat) return;
  r.lastHeartbeat = turn;
  toMembers(r, "s", { c: [CommandID.HeartBeat, turn] });
}

function onMessage(socket, payload) {
  const r = socket.data.room;
  if (!r || !socket.data.authed || !payload || !isInt(payload.t)) return;
  const content = typeof payload.c === "string" ? payload.c : "";
  const from = socket.data.playerId;
  if (roomOnly.has(payload.t)) return;
  switch (payload.t) {
    case MessageID.Start: {
      if (!r.seats) {
        let seats;
        try {
          seats = JSON.parse(content);
        } catch (e) {
          return;
        }
        if (!Array.isArray(seats) || !seats.every(isInt) || !seats.includes(from)) return;
        r.seats = seats;
        r.startMs = fixedStartMs !== undefined ? fixedStartMs : Date.now();
      }
      if (seatOf(r, from) < 0) return;
      r.started.add(from);
      if (r.started.size === seatedIds(r).length) {
        const text = "[" + [r.startMs, ...r.seats].join(",") + "]";
        toMembers(r, "n", { t: MessageID.Prepare, c: text, f: 0 });
      }
      return;
    }
    case MessageID.Ready:
      if (seatOf(r, from) < 0 || r.matchMs) return;
      r.ready.add(from);
      if (r.ready.size === seatedIds(r).length) {
        r.matchMs = Date.now();
        toMembers(r, "n", { t: MessageID.Match, c: "", f: 0 });
        r.running = true;
        if (heartbeatMs > 0) r.timer = setInterval(() => heartbeat(r), heartbeatMs);
      }
      return;
    case MessageID.Finish:
      stopBattle(r);
      break;
  }
  const out = { t: payload.t, c: content, f: from };
  if (Array.isArray(payload.p)) {
    for (const s of r.members) if (payload.p.includes(s.data.playerId)) send(s, "n", out);
  } else {
    toMembers(r, "n", out, socket);
  }
}

function onCommand(socket, payload) {
  const r = socket.data.room;
  if (!r || !socket.data.authed || !r.matchMs || !payload || !Array.isArray(payload.c)) return;
  const c = payload.c;
  if (!c.every(isInt) || CommandSize[c[0]] !== c.length) return;
  if (c[2] !== seatOf(r, socket.data.playerId)) return;
  const stamped = c.slice();
  if (c[0] === CommandID.UseCard) stamped[1] = Math.max(c[1], r.lastHeartbeat + useCardLeadTurns);
  if (stamped[1] > MaxInt) return;
  if (c[0] !== CommandID.SyncCheck) r.log.push({ c: stamped });
  toMembers(r, "s", { c: stamped });
}

io.on("connection", (socket) => {
  socket.onAny((event, ...args) => {
    if (muted.has(event) || muted.has("all")) return;
    const ack = typeof args[args.length - 1] === "function" ? args.pop() : null;
    const payload = args[0];
    const answer = (value) => ack && later(() => ack(value));
    switch (event) {
      case "socket_battle_room_join": {
        if (refuseJoin || !payload || !isInt(payload.player_id) || typeof payload.room_id !== "string") {
          answer({ meta: { result_code: 1 } });
          return;
        }
        const r = room(payload.room_id);
        if (socket.data.room) socket.data.room.members = socket.data.room.members.filter((s) => s !== socket);
        socket.data.room = r;
        socket.data.playerId = payload.player_id;
        socket.data.authed = false;
        r.members.push(socket);
        answer({ meta: { result_code: 0 } });
        return;
      }
      case "socket_battle_room_auth": {
        const r = socket.data.room;
        const token = payload && payload.auth_token;
        const ok = !!r && typeof token === "string" && tokens.get(socket.data.playerId) === token;
        socket.data.authed = ok;
        answer({ meta: { result_code: ok ? 0 : 2 }, player_ids: ok ? r.members.map((s) => s.data.playerId) : [] });
        return;
      }
      case "socket_battle_room_log_get": {
        const r = socket.data.room;
        if (!r || !socket.data.authed) {
          answer({ meta: { result_code: 2 }, log: { turn: 0, list: [] } });
          return;
        }
        answer({ meta: { result_code: 0 }, log: { turn: r.lastHeartbeat, list: r.log.slice() } });
        return;
      }
      case "socket_battle_ping":
        answer({ meta: { result_code: 0 } });
        return;
      case "m":
        later(() => onMessage(socket, payload));
        return;
      case "q":
        later(() => onCommand(socket, payload));
        return;
    }
  });
  socket.on("disconnect", () => {
    const r = socket.data.room;
    if (r) r.members = r.members.filter((s) => s !== socket);
  });
});

function clientsOf(playerId) {
  const all = [...io.of("/").sockets.values()];
  return playerId === "" ? all : all.filter((s) => s.data.playerId === Number(playerId));
}

function control(line) {
  const trimmed = line.trim();
  const [cmd, ...rest] = trimmed.split(" ");
  const arg = rest.join(" ");
  let reply = `ok ${trimmed}`;
  switch (cmd) {
    case "auth":
      tokens.set(Number(rest[0]), rest[1]);
      break;
    case "refuse-join":
      refuseJoin = arg === "on";
      break;
    case "drop":
      for (const s of clientsOf(arg)) s.disconnect(true);
      break;
    case "kill":
      for (const s of clientsOf(arg)) s.conn.transport.socket.terminate();
      break;
    case "delay":
      delayMs = Number(arg) || 0;
      break;
    case "mute":
      if (rest[1] === "on") muted.add(rest[0]);
      else muted.delete(rest[0]);
      break;
    case "stop-heartbeats":
      heartbeatsStopped = true;
      break;
    case "start-heartbeats":
      heartbeatsStopped = false;
      break;
    case "beat":
      for (const r of rooms.values()) if (r.running) heartbeat(r, true);
      break;
    case "heartbeat":
      if (!isInt(Number(arg))) {
        reply = `error bad turn`;
        break;
      }
      for (const r of rooms.values()) releaseTo(r, Number(arg));
      break;
    case "reserve":
    case "message": {
      // <room> <json>: the record goes to the room's members as a join notice or a plain message.
      const r = rooms.get(rest[0]);
      let record;
      try {
        record = JSON.parse(rest.slice(1).join(" "));
      } catch (e) {
        reply = `error bad json`;
        break;
      }
      if (r) toMembers(r, cmd === "reserve" ? "on_battle_room_join_soon" : "n", record);
      break;
    }
    case "count":
      reply = `ok count ${io.of("/").sockets.size}`;
      break;
    default:
      reply = `error unknown command ${cmd}`;
  }
  process.stdout.write(reply + "\n");
}

httpServer.listen(0, "127.0.0.1", () => {
  process.stdout.write(`listening ${httpServer.address().port}\n`);
  const rl = readline.createInterface({ input: process.stdin });
  rl.on("line", control);
  rl.on("close", () => {
    for (const r of rooms.values()) stopBattle(r);
    io.close();
    process.exit(0);
  });
});
