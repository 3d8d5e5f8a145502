// The reference peer of the benchmark: npm socket.io-client driving the same server.
// Usage: node client.js <port> <round trips> <burst size>; prints one JSON line of results.
"use strict";

const path = require("path");
const { io } = require(path.join(__dirname, "..", "..", "tests", "servers", "node_modules", "socket.io-client"));

const [port, roundTrips, burst] = process.argv.slice(2).map(Number);
const socket = io(`ws://127.0.0.1:${port}`, { transports: ["websocket"], reconnection: false });

socket.on("connect", async () => {
  for (let i = 0; i < 200; i++) await socket.emitWithAck("ack", i);  // warm-up
  let start = process.hrtime.bigint();
  for (let i = 0; i < roundTrips; i++) await socket.emitWithAck("ack", i);
  const ackUs = Number(process.hrtime.bigint() - start) / 1000 / roundTrips;

  let ticks = 0;
  socket.on("tick", () => ticks++);
  start = process.hrtime.bigint();
  socket.once("burst_done", () => {
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    process.stdout.write(JSON.stringify({ ackRoundTripUs: ackUs, eventsPerSecond: ticks / seconds }) + "\n");
    socket.close();
    process.exit(0);
  });
  socket.emit("burst", burst);
});
socket.on("connect_error", (e) => {
  process.stderr.write(`connect_error ${e.message}\n`);
  process.exit(1);
});
