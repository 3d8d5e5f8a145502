// Loopback matching peer: the game API's battle endpoints and a battle room in one process, over
// one room table, on one port (HTTP for the API, Socket.IO for the room).
//
// Usage: node server.js [--start-rule first|all] [--start-ms MS] [--heartbeat-ms MS]
// Listens on 127.0.0.1 on a free port and prints "listening <port>" on stdout.
//
// API (POST <any prefix>/<endpoint>, the caller named by meta.player_id; the envelope echoes the
// request's player id, resource version and serial number):
//   /battle_create    puts the player in an open room of its battle type (or a new one), reserves
//                     its seat (and its partner's, given partner_player_id) and announces
//                     "on_battle_room_join_soon" with the record to the room's members; answers
//                     room_id and this server's address
//   /battle_info_get  the room's reserved records and an auth_token the room accepts from this player
//   /battle_start     computer players (ids 900, 901, ...) for the places of id 0, 8-card decks
//   /battle_npc_get   npc_player_count computer players
//   /battle_cancel    drops the room
// Free rooms (battle_type 3, two slots, or 4, four slots): /battle_create without a
// matchmake_token opens a new room under a fresh five-digit token; with one it joins the open room
// of that token whatever its type, or answers 404 "404_1". In a free room Join goes to every
// member, the new one too, a message without recipients reaches its sender too, and a member's
// disconnect sends Leave (9) from it to the others.
// Room (Socket.IO): a reserved player joins ("socket_battle_room_join") and hears the room's
// reservations, itself included; it authorises with its token ("socket_battle_room_auth", answered
// with the authorised ids), and the room tells the others with Join (1) from that player. The
// first Start (10) fixes the place order and the room answers it with Prepare (11)
// "[startMs,id,...]" (--start-rule all: once every seated player has sent Start). Match (13) goes
// out once every seated person has sent Ready (12); then heartbeats every --heartbeat-ms (0: none).
// The room never relays a player's Join, Leave, Prepare or Match; Health goes to every member,
// other messages to "p" or to every other member, with the sender's id in "f".
//
// Control commands, one per line on stdin, each answered with one line "ok ..." once applied:
//   defaults <json>          members merged over every envelope's meta
//   player <id> <json>       the record /battle_create reserves for that player
//   api <path> <json body>   runs an endpoint as if posted: "ok <json reply>"
//   create-not-found on|off  /battle_create answers 404 "404_1"
//   npc-count <n>|off        /battle_start gives at most n computer players
//   ping-ack on|off          off: pings are never acknowledged
//   refuse-join on|off       joins are answered with result_code 1
//   prepare <text>|off       the Prepare content sent in place of the room's own
//   ghost <roomId> <id>      reserves a player who never joins or authorises
//   health-relay on|off      off: Health (6) is no longer relayed
//   requests                 "ok <json array>" of {path, body}
//   messages                 "ok <json array>" of {room, f, t, c}: room messages received, and the
//                            room's own Prepare and Match (f 0)
//   rooms                    "ok <json>" of room id -> {seats, reserved ids}
//   bot on|off               on: every new rating room (battle_type 1) seats an opponent, player
//                            800 ("Bot", or the record "player 800" names), beside its first
//                            player. The opponent joins over its own Socket.IO connection and
//                            authorises before that player's /battle_create is answered over HTTP
//                            (at most 5 s later); it sends Start (the others first, itself last)
//                            once every reserved player is authorised, Ready on Prepare, plays no
//                            card and stays until the room is dropped; the room's heartbeats drive
//                            the turns
// The server exits when stdin closes.
"use strict";

const http = require("http");
const readline = require("readline");
const { Server } = require("socket.io");
const { io: connectClient } = require("socket.io-client");

function argument(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const startRule = argument("--start-rule", "first");
const fixedStartMs = argument("--start-ms", undefined);
const heartbeatMs = Number(argument("--heartbeat-ms", 0));

const MessageID = { Join: 1, Health: 6, Leave: 9, Start: 10, Prepare: 11, Ready: 12, Match: 13, Finish: 14 };
const notRelayed = new Set([MessageID.Join, MessageID.Leave, MessageID.Prepare, MessageID.Match]);
const SampleDecks = [
  [2, 3, 5, 6, 9, 10, 11, 13],
  [1, 2, 3, 7, 8, 9, 18, 19],
  [2, 5, 6, 10, 11, 13, 18, 48],
];

let defaults = {};
let createNotFound = false;
let npcCount = null;
let pingAck = true;
let refuseJoin = false;
let prepareText = null;
let healthRelay = true;
let botOn = false;
const BotId = 800;
const players = new Map(); // player id -> record
const rooms = new Map(); // room id -> room
const requests = [];
const messages = []; // room messages received ({room, f, t, c}) and the room's Prepare and Match (f 0)
let nextRoom = 1;
let nextToken = 1;
let port = 0;

const isInt = (v) => Number.isInteger(v) && v >= -2147483648 && v <= 2147483647;

function deck(k) {
  return SampleDecks[k % SampleDecks.length].map((card_id) => ({ card_id, level: 1 }));
}

function recordOf(id) {
  if (players.has(id)) return players.get(id);
  return { player: { id, name: "Player " + id, rank: 5, rating_point: 1000, ranking: null }, deck: deck(id) };
}

function botRecord() {
  if (players.has(BotId)) return players.get(BotId);
  return { player: { id: BotId, name: "Bot", rank: 5, rating_point: 1000, ranking: null }, deck: deck(0) };
}

function computer(k) {
  return { player: { id: 900 + k, name: "Computer " + k, rank: 3, rating_point: 0, ranking: null }, deck: deck(k) };
}

function meta(requestMeta) {
  return Object.assign(
    {
      response_datetime: new Date().toISOString().replace("T", " ").slice(0, 19),
      status: 200,
      player_id: typeof requestMeta.player_id === "number" ? requestMeta.player_id : 0,
      resource_version: requestMeta.resource_version || "",
      resource_version_client: "",
      serial_number: typeof requestMeta.serial_number === "number" ? requestMeta.serial_number : 0,
      sync_data: {},
    },
    defaults,
  );
}

const isFree = (type) => type === 3 || type === 4;

function freshToken() {
  for (;;) {
    const token = String(10000 + Math.floor(Math.random() * 90000));
    if (![...rooms.values()].some((x) => x.token === token)) return token;
  }
}

function newRoom(battleType) {
  const id = "room-" + nextRoom++;
  const r = {
    id, battleType, capacity: battleType === 2 || battleType === 4 ? 4 : 2, free: isFree(battleType), token: null, reserved: [], tokens: new Map(), members: [],
    seats: null, started: new Set(), ready: new Set(), prepared: false, matched: false, timer: null, lastHeartbeat: 0,
    bot: null,
  };
  rooms.set(id, r);
  return r;
}

function send(socket, event, payload) {
  socket.emit(event, payload);
}

function toMembers(r, event, payload, except) {
  for (const s of r.members) if (s !== except) send(s, event, payload);
}

function reserve(r, record) {
  if (r.reserved.some((p) => p.player.id === record.player.id)) return;
  r.reserved.push(record);
  toMembers(r, "on_battle_room_join_soon", record);
}

function dropRoom(r) {
  if (r.timer) clearInterval(r.timer);
  if (r.bot) r.bot.disconnect();
  rooms.delete(r.id);
}

// Bounds the wait of a /battle_create answer for the room's opponent.
const BotWaitMs = 5000;

// The rating room's scripted opponent: a room member like any other, on its own connection. The
// promise settles once it has authorised (or could not): it then waits in the room, as a matched
// person would.
function addBot(r) {
  let settle;
  const waiting = new Promise((resolve) => {
    settle = resolve;
    setTimeout(resolve, BotWaitMs);
  });
  reserve(r, botRecord());
  const socket = connectClient("ws://127.0.0.1:" + port, { transports: ["websocket"], reconnection: false, forceNew: true });
  r.bot = socket;
  const authorised = new Set();
  let started = false;
  const startOnceAllAuthorised = () => {
    if (started || !rooms.has(r.id)) return;
    const others = r.reserved.map((p) => p.player.id).filter((id) => id !== BotId);
    if (!others.every((id) => authorised.has(id))) return;
    started = true;
    socket.emit("m", { t: MessageID.Start, c: JSON.stringify([...others, BotId]) });
  };
  socket.on("connect", () => {
    socket.emit("socket_battle_room_join", { room_id: r.id, player_id: BotId }, (joined) => {
      if (!joined || !joined.meta || joined.meta.result_code !== 0 || !rooms.has(r.id)) return settle();
      const token = "tok-" + BotId + "-" + nextToken++;
      r.tokens.set(BotId, token);
      socket.emit("socket_battle_room_auth", { auth_token: token }, (answer) => {
        settle();
        if (!answer || !answer.meta || answer.meta.result_code !== 0) return;
        for (const id of answer.player_ids || []) authorised.add(id);
        startOnceAllAuthorised();
      });
    });
  });
  socket.on("connect_error", () => settle());
  socket.on("n", (m) => {
    if (!m) return;
    if (m.t === MessageID.Join) {
      authorised.add(m.f);
      startOnceAllAuthorised();
    } else if (m.t === MessageID.Prepare) {
      socket.emit("m", { t: MessageID.Ready, c: "" });
    }
  });
  return waiting;
}

// Each endpoint: (player id, body) -> {status, body}
const endpoints = {
  "/battle_create": (pid, body) => {
    if (createNotFound) return { status: 404, body: { reason: "404_1", status: 404, message: "no room" } };
    const type = isInt(body.battle_type) ? body.battle_type : 1;
    if (typeof body.matchmake_token === "string" && body.matchmake_token !== "") {
      const r = [...rooms.values()].find(
        // The slots are the room's own business: a full room still lets a player in, and its host refuses it.
        (x) => x.free && x.token === body.matchmake_token && !x.seats,
      );
      if (!r) return { status: 404, body: { reason: "404_1", status: 404, message: "no room" } };
      reserve(r, recordOf(pid));
      return {
        body: { room_id: r.id, battle_type: r.battleType, battle_engine: "socketio", battle_engine_url: "ws://127.0.0.1:" + port, matchmake_token: r.token },
      };
    }
    if (isFree(type)) {
      const r = newRoom(type);
      r.token = freshToken();
      reserve(r, recordOf(pid));
      return {
        body: { room_id: r.id, battle_type: type, battle_engine: "socketio", battle_engine_url: "ws://127.0.0.1:" + port, matchmake_token: r.token },
      };
    }
    let r = [...rooms.values()].find(
      (x) => !x.free && x.battleType === type && !x.seats && x.reserved.length < x.capacity && x.reserved.some((p) => p.player.id === pid),
    );
    if (!r) r = [...rooms.values()].find((x) => !x.free && x.battleType === type && !x.seats && x.reserved.length < x.capacity);
    if (!r) r = newRoom(type);
    reserve(r, recordOf(pid));
    // A guild battle's invited partner has its seat in the same room.
    if (isInt(body.partner_player_id) && body.partner_player_id > 0) reserve(r, recordOf(body.partner_player_id));
    const ready = botOn && type === 1 && !r.bot && pid !== BotId && r.reserved.length < r.capacity ? addBot(r) : null;
    return { body: { room_id: r.id, battle_type: type, battle_engine: "socketio", battle_engine_url: "ws://127.0.0.1:" + port }, ready };
  },
  "/battle_info_get": (pid, body) => {
    const r = rooms.get(body.room_id);
    if (!r) return { status: 404, body: { reason: "404_1", status: 404, message: "no room" } };
    const token = "tok-" + pid + "-" + nextToken++;
    r.tokens.set(pid, token);
    return { body: { battle_players: r.reserved, auth_token: token } };
  },
  "/battle_start": (pid, body) => {
    const ids = Array.isArray(body.battle_player_ids) ? body.battle_player_ids : [];
    let wanted = ids.filter((id) => id === 0).length;
    if (npcCount !== null) wanted = Math.min(wanted, npcCount);
    const list = [];
    for (let k = 0; k < wanted; ++k) list.push(computer(k));
    return { body: { npc_players: list } };
  },
  "/battle_npc_get": (pid, body) => {
    let wanted = isInt(body.npc_player_count) ? body.npc_player_count : 0;
    if (npcCount !== null) wanted = Math.min(wanted, npcCount);
    const list = [];
    for (let k = 0; k < wanted; ++k) list.push(computer(k));
    return { body: { npc_players: list } };
  },
  "/battle_cancel": (pid, body) => {
    const r = rooms.get(body.room_id);
    if (r) dropRoom(r);
    return { body: {} };
  },
};

function runEndpoint(path, raw) {
  let body = {};
  try {
    body = JSON.parse(raw) || {};
  } catch (e) {
    body = {};
  }
  requests.push({ path, body: raw });
  const requestMeta = body && typeof body.meta === "object" && body.meta ? body.meta : {};
  const handler = endpoints[path];
  if (!handler) return { status: 404, body: { reason: "404_0", status: 404, message: "no such endpoint" } };
  const pid = typeof requestMeta.player_id === "number" ? requestMeta.player_id : 0;
  const out = handler(pid, body);
  if (out.status && out.status !== 200) return out;
  return { status: 200, body: Object.assign({ meta: meta(requestMeta) }, out.body), ready: out.ready };
}

function handle(req, res) {
  const chunks = [];
  req.on("data", (c) => chunks.push(c));
  req.on("end", () => {
    const url = req.url || "";
    const path = Object.keys(endpoints).find((p) => url.endsWith(p)) || url;
    const out = runEndpoint(path, Buffer.concat(chunks).toString("utf8"));
    const text = JSON.stringify(out.body);
    // An answer that seats a scripted opponent waits until it is in the room.
    Promise.resolve(out.ready).then(() => {
      res.writeHead(out.status, { "Content-Type": "application/json", "Content-Length": Buffer.byteLength(text), Connection: "close" });
      res.end(text);
    });
  });
}

const httpServer = http.createServer();
const io = new Server(httpServer, { transports: ["websocket"] });
// Socket.IO answers its own path; every other request is the API.
httpServer.on("request", (req, res) => {
  if (!(req.url || "").startsWith("/socket.io/")) handle(req, res);
});

function seatedPeople(r) {
  return [...new Set(r.seats.filter((id) => id > 0))];
}

function prepare(r) {
  r.prepared = true;
  const startMs = fixedStartMs !== undefined ? Number(fixedStartMs) : Date.now();
  const text = prepareText !== null ? prepareText : "[" + [startMs, ...r.seats].join(",") + "]";
  messages.push({ room: r.id, f: 0, t: MessageID.Prepare, c: text });
  toMembers(r, "n", { t: MessageID.Prepare, c: text, f: 0 });
}

function onMessage(socket, payload) {
  const r = socket.data.room;
  if (!r || !rooms.has(r.id) || !socket.data.authed || !payload || !isInt(payload.t)) return;
  const content = typeof payload.c === "string" ? payload.c : "";
  const from = socket.data.playerId;
  messages.push({ room: r.id, f: from, t: payload.t, c: content });
  if (notRelayed.has(payload.t)) return;
  switch (payload.t) {
    case MessageID.Start: {
      if (!r.seats) {
        let seats;
        try {
          seats = JSON.parse(content);
        } catch (e) {
          return;
        }
        // A free room's Start may come from an unseated member whose countdown ran out.
        if (!Array.isArray(seats) || !seats.every(isInt)) return;
        if (r.free ? seats.length !== r.capacity : !seats.includes(from)) return;
        r.seats = seats;
      }
      r.started.add(from);
      if (!r.prepared && (startRule === "first" || seatedPeople(r).every((id) => r.started.has(id)))) prepare(r);
      return;
    }
    case MessageID.Ready:
      if (!r.seats || r.matched) return;
      r.ready.add(from);
      if (seatedPeople(r).every((id) => r.ready.has(id))) {
        r.matched = true;
        messages.push({ room: r.id, f: 0, t: MessageID.Match, c: "" });
        toMembers(r, "n", { t: MessageID.Match, c: "", f: 0 });
        if (heartbeatMs > 0) {
          const t0 = Date.now();
          r.timer = setInterval(() => {
            r.lastHeartbeat = Math.max(r.lastHeartbeat + 1, Math.floor((Date.now() - t0) / 10) + 85);
            toMembers(r, "s", { c: [0, r.lastHeartbeat] });
          }, heartbeatMs);
        }
      }
      return;
    case MessageID.Health:
      // Every member hears it, the sender too: any Health in the room answers a host's ping.
      if (healthRelay) toMembers(r, "n", { t: payload.t, c: content, f: from });
      return;
    case MessageID.Finish:
      if (r.timer) clearInterval(r.timer);
      r.timer = null;
      break;
  }
  const out = { t: payload.t, c: content, f: from };
  if (Array.isArray(payload.p)) {
    for (const s of r.members) if (payload.p.includes(s.data.playerId)) send(s, "n", out);
  } else {
    toMembers(r, "n", out, r.free ? null : socket);
  }
}

io.on("connection", (socket) => {
  socket.onAny((event, ...args) => {
    const ack = typeof args[args.length - 1] === "function" ? args.pop() : null;
    const payload = args[0];
    const answer = (value) => ack && ack(value);
    switch (event) {
      case "socket_battle_room_join": {
        const r = payload && rooms.get(payload.room_id);
        const ok = !refuseJoin && r && isInt(payload.player_id) && r.reserved.some((p) => p.player.id === payload.player_id);
        if (!ok) {
          answer({ meta: { result_code: 1 } });
          return;
        }
        socket.data.room = r;
        socket.data.playerId = payload.player_id;
        socket.data.authed = false;
        r.members = r.members.filter((s) => s.data.playerId !== payload.player_id);
        r.members.push(socket);
        answer({ meta: { result_code: 0 } });
        for (const record of r.reserved) send(socket, "on_battle_room_join_soon", record);
        return;
      }
      case "socket_battle_room_auth": {
        const r = socket.data.room;
        const token = payload && payload.auth_token;
        const ok = !!r && typeof token === "string" && r.tokens.get(socket.data.playerId) === token;
        socket.data.authed = ok;
        const ids = ok ? r.members.filter((s) => s.data.authed).map((s) => s.data.playerId) : [];
        answer({ meta: { result_code: ok ? 0 : 2 }, player_ids: ids });
        if (ok) toMembers(r, "n", { t: MessageID.Join, c: "", f: socket.data.playerId }, r.free ? null : socket);
        return;
      }
      case "socket_battle_ping":
        if (pingAck) answer({ meta: { result_code: 0 } });
        return;
      case "m":
        onMessage(socket, payload);
        return;
      case "q": {
        const r = socket.data.room;
        if (r && socket.data.authed && r.matched && payload && Array.isArray(payload.c) && payload.c.every(isInt)) {
          const c = payload.c.slice();
          if (c[0] === 2) c[1] = Math.max(c[1], r.lastHeartbeat + 51);
          toMembers(r, "s", { c });
        }
        return;
      }
    }
  });
  socket.on("disconnect", () => {
    const r = socket.data.room;
    if (!r || !r.members.includes(socket)) return;
    r.members = r.members.filter((s) => s !== socket);
    // Even after "/battle_cancel": the members still hear that the player went.
    if (r.free && socket.data.authed) {
      messages.push({ room: r.id, f: socket.data.playerId, t: MessageID.Leave, c: "" });
      toMembers(r, "n", { t: MessageID.Leave, c: "", f: socket.data.playerId });
    }
  });
});

function control(line) {
  const trimmed = line.trim();
  const space = trimmed.indexOf(" ");
  const cmd = space < 0 ? trimmed : trimmed.slice(0, space);
  const rest = space < 0 ? "" : trimmed.slice(space + 1);
  const on = rest === "on";
  switch (cmd) {
    case "defaults":
      defaults = JSON.parse(rest);
      return "ok defaults";
    case "player": {
      const split = rest.indexOf(" ");
      players.set(Number(rest.slice(0, split)), JSON.parse(rest.slice(split + 1)));
      return "ok player";
    }
    case "api": {
      const split = rest.indexOf(" ");
      const out = runEndpoint(rest.slice(0, split), rest.slice(split + 1));
      return "ok " + JSON.stringify(out.body);
    }
    case "create-not-found":
      createNotFound = on;
      return "ok " + trimmed;
    case "npc-count":
      npcCount = rest === "off" ? null : Number(rest);
      return "ok " + trimmed;
    case "ping-ack":
      pingAck = on;
      return "ok " + trimmed;
    case "refuse-join":
      refuseJoin = on;
      return "ok " + trimmed;
    case "prepare":
      prepareText = rest === "off" ? null : rest;
      return "ok prepare";
    case "ghost": {
      const [roomId, id] = rest.split(" ");
      const r = rooms.get(roomId);
      if (!r) return "error no room " + roomId;
      reserve(r, recordOf(Number(id)));
      return "ok " + trimmed;
    }
    case "health-relay":
      healthRelay = on;
      return "ok " + trimmed;
    case "bot":
      botOn = on;
      return "ok " + trimmed;
    case "requests":
      return "ok " + JSON.stringify(requests);
    case "messages":
      return "ok " + JSON.stringify(messages);
    case "rooms": {
      const out = {};
      for (const r of rooms.values()) out[r.id] = { seats: r.seats, reserved: r.reserved.map((p) => p.player.id), token: r.token };
      return "ok " + JSON.stringify(out);
    }
    default:
      return "error unknown command " + cmd;
  }
}

httpServer.listen(0, "127.0.0.1", () => {
  port = httpServer.address().port;
  process.stdout.write("listening " + port + "\n");
  const rl = readline.createInterface({ input: process.stdin });
  rl.on("line", (line) => {
    let reply;
    try {
      reply = control(line);
    } catch (e) {
      reply = "error " + String(e.message).replace(/\n/g, " ");
    }
    process.stdout.write(reply + "\n");
  });
  rl.on("close", () => {
    for (const r of rooms.values()) {
      if (r.timer) clearInterval(r.timer);
      if (r.bot) r.bot.disconnect();
    }
    io.close();
    process.exit(0);
  });
});
