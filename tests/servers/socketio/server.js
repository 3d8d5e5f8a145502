// Loopback Socket.IO 4 peer for the client tests and the benchmark.
//
// Usage: node server.js [--ping-interval MS] [--ping-timeout MS] [--tls-cert FILE --tls-key FILE]
//                       [--advertise-ping-interval TEXT] [--advertise-ping-timeout TEXT]
// The --advertise options put TEXT (any JSON number, however large) into the open packet in place
// of the ping settings the server really runs with.
// Listens on 127.0.0.1 on a free port and prints "listening <port>" on stdout.
//
// Events from a client: "echo" and "broadcast" send the arguments back (to it, to everyone);
// "burst" <n> sends n "tick" events; "whoami" answers {nsp, query, auth}; "disconnect_me";
// "ask" <event> <args...> sends <event> with the arguments and an acknowledgement request to the
// client, then "answered" with the client's answer (or "unanswered" after 5 s). Any other event's
// acknowledgement gets the event's arguments back. Namespaces: "/", "/chat", "/private" (needs
// the query or auth token "letmein") and "/banned" (refuses with a message and data).
// Control commands arrive one per line on stdin; each is answered with "ok <command>" once applied:
//   drop               server-side disconnect of every client (DISCONNECT packet)
//   kill               close every client's connection without a packet
//   delay <ms>         answer events and acknowledgements after <ms>
//   mute on|off        ignore incoming events (no answers, no acknowledgements)
//   stop-pings         stop the heartbeat of every connected client
//   raw <text>         send <text> as one raw WebSocket text frame to every client
//   rawbin             send one binary WebSocket frame to every client
//   count              answer "ok count <n>" with the number of connected root-namespace clients
//   freeze             stop reading from every client's connection (it stays open)
//   reasons            answer "ok reasons <json>": "<namespace> <reason>" of every disconnect so far
// The server exits when stdin closes.
"use strict";

const fs = require("fs");
const http = require("http");
const https = require("https");
const readline = require("readline");
const { Server } = require("socket.io");
const engine = require("engine.io");

function argument(name) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : undefined;
}

const tlsCert = argument("--tls-cert");
const tlsKey = argument("--tls-key");
const httpServer = tlsCert
  ? https.createServer({ cert: fs.readFileSync(tlsCert), key: fs.readFileSync(tlsKey) })
  : http.createServer();

const io = new Server(httpServer, {
  pingInterval: Number(argument("--ping-interval") || 25000),
  pingTimeout: Number(argument("--ping-timeout") || 20000),
  transports: ["websocket"],
});

const advertisedInterval = argument("--advertise-ping-interval");
const advertisedTimeout = argument("--advertise-ping-timeout");
if (advertisedInterval !== undefined || advertisedTimeout !== undefined) {
  const sendPacket = engine.Socket.prototype.sendPacket;
  engine.Socket.prototype.sendPacket = function (type, data, ...rest) {
    if (type === "open") {
      const open = JSON.parse(data);
      const marker = (name) => `"@@${name}@@"`;
      if (advertisedInterval !== undefined) open.pingInterval = "@@interval@@";
      if (advertisedTimeout !== undefined) open.pingTimeout = "@@timeout@@";
      data = JSON.stringify(open)
        .replace(marker("interval"), advertisedInterval)
        .replace(marker("timeout"), advertisedTimeout);
    }
    return sendPacket.call(this, type, data, ...rest);
  };
}

let delayMs = 0;
const reasons = [];
let muted = false;
const later = (fn) => (delayMs > 0 ? setTimeout(fn, delayMs) : fn());

function serve(nsp) {
  nsp.on("connection", (socket) => {
    socket.on("disconnect", (reason) => reasons.push(`${nsp.name} ${reason}`));
    socket.onAny((event, ...args) => {
      if (muted) return;
      const ack = typeof args[args.length - 1] === "function" ? args.pop() : null;
      later(() => {
        switch (event) {
          case "echo":
            socket.emit("echo", ...args);
            break;
          case "broadcast":
            nsp.emit("broadcast", ...args);
            break;
          case "burst": {
            // burst <count>: <count> "tick" events carrying their index, then "burst_done".
            const count = Number(args[0]) || 0;
            for (let i = 0; i < count; i++) socket.emit("tick", i);
            socket.emit("burst_done", count);
            break;
          }
          case "whoami":
            if (ack) ack({ nsp: nsp.name, query: socket.handshake.query, auth: socket.handshake.auth });
            return;
          case "ask": {
            const [name, ...rest] = args;
            socket.timeout(5000).emit(name, ...rest, (err, ...answer) => {
              if (err) socket.emit("unanswered");
              else socket.emit("answered", ...answer);
            });
            break;
          }
          case "disconnect_me":
            socket.disconnect(false);
            return;
        }
        if (ack) ack(...args);
      });
    });
  });
}

serve(io.of("/"));
serve(io.of("/chat"));
const privateNsp = io.of("/private");
privateNsp.use((socket, next) => {
  const auth = socket.handshake.auth || {};
  if (socket.handshake.query.token === "letmein" || auth.token === "letmein") next();
  else next(new Error("not authorized"));
});
serve(privateNsp);
io.of("/banned").use((socket, next) => {
  const e = new Error("banned");
  e.data = { reason: "cheating", retry: 5 };
  next(e);
});

function rawSockets() {
  const out = [];
  for (const [, conn] of Object.entries(io.engine.clients)) {
    if (conn.transport && conn.transport.socket) out.push({ conn, ws: conn.transport.socket });
  }
  return out;
}

function control(line) {
  const [cmd, ...rest] = line.trim().split(" ");
  const arg = rest.join(" ");
  let reply = `ok ${line.trim()}`;
  switch (cmd) {
    case "drop":
      io.of("/").disconnectSockets(false);
      io.of("/chat").disconnectSockets(false);
      break;
    case "kill":
      for (const { ws } of rawSockets()) ws.terminate();
      break;
    case "delay":
      delayMs = Number(arg) || 0;
      break;
    case "mute":
      muted = arg === "on";
      break;
    case "stop-pings":
      for (const { conn } of rawSockets()) {
        clearTimeout(conn.pingIntervalTimer);
        clearTimeout(conn.pingTimeoutTimer);
        conn.pingIntervalTimer = null;
        conn.pingTimeoutTimer = null;
        conn.schedulePing = () => {};
        conn.resetPingTimeout = () => {};
      }
      break;
    case "raw":
      for (const { ws } of rawSockets()) ws.send(arg, { binary: false });
      break;
    case "rawbin":
      for (const { ws } of rawSockets()) ws.send(Buffer.from([1, 2, 3]), { binary: true });
      break;
    case "count":
      reply = `ok count ${io.of("/").sockets.size}`;
      break;
    case "freeze":
      for (const { ws } of rawSockets()) ws._socket.pause();
      break;
    case "reasons":
      reply = `ok reasons ${JSON.stringify(reasons)}`;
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
    io.close();
    process.exit(0);
  });
});
