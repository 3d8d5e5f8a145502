// Loopback game API peer for the web API client tests and benchmark. Node's own http/https only.
//
// Usage: node server.js --key <64 hex digits> [--tls-cert FILE --tls-key FILE]
// Listens on 127.0.0.1 on a free port, prints "listening <port>", serves POST <any prefix>/<endpoint>
// for every catalogue endpoint, and records each request (arrival time, path, raw body, headers, and
// whether its Request-Hash matches the keyed BLAKE2b of the Authorization header's token followed by
// the body). Replies are scripted per path and per attempt; an attempt beyond the script gets the
// default reply: HTTP 200 with a success envelope that echoes the request's player id, resource
// version and serial number, or, for a forwarded path, the reply of the peer it is forwarded to.
//
// Control commands, one per line on stdin, each answered with one line "ok ..." once applied:
//   script <path> <json array>   replies for the next attempts of <path>, in order; each reply is an
//                                object with any of: status (HTTP status, default 200); raw (body text
//                                sent verbatim, "" for an empty body); json (whole body object); meta
//                                (members merged over the default envelope, or null for "meta": null);
//                                extra (members added to the default body); delayMs; hold (answer only
//                                on "release"); close (close the connection without answering);
//                                never (keep the connection open and never answer)
//   always <path> <json reply>   the reply for every attempt of <path> beyond its script (a "json"
//                                body is rendered once, for benchmarks)
//                                In the members of "meta" and "extra", a string "@utc+N" is sent as
//                                the UTC time N seconds after the answer ("yyyy-MM-dd HH:mm:ss").
//   defaults <json object>       members merged over every default envelope from now on
//   release <path>               answers every held request of <path>: "ok release <n>"
//   requests                     "ok <json array of records>"
//   count <path>                 "ok <n>": requests seen for <path>
//   paths                        "ok <json array>": the routed paths
//   replays <json array>         the replay list ("data") of "/recommend_battle_replay_get" beyond its
//                                script
//   forward <port> <path>...     beyond their scripts, the named paths are posted on (same URL and
//                                body, no Authorization header) to http://127.0.0.1:<port>, e.g. the
//                                matching server for the battle endpoints, and its status and body
//                                are the reply (502 "502_0" when it cannot be reached):
//                                "ok forward <n paths>"; "forward off" forwards nothing
//   reset                        forgets records, scripts, attempts, defaults, held requests, the
//                                replay list, the shared replays and the forwards, and accepts
//                                repeated shares
//   refuse-repeated-shares       from now on, beyond their scripts, both replay share calls refuse a
//                                second share of the same id with "500_6", as the game's server does
//                                (off by default: a retried share would count as a second one)
// The server exits when stdin closes.
"use strict";

const fs = require("fs");
const http = require("http");
const https = require("https");
const readline = require("readline");
const { blake2b512Hex } = require("./blake2b.js");

const PATHS = [
  "/battle_cancel", "/battle_chest_unlock_start", "/battle_create", "/battle_end", "/battle_info_get",
  "/battle_npc_get", "/battle_replay_local_share", "/battle_replay_local_view", "/battle_replay_recommend_share",
  "/battle_replay_recommend_view", "/battle_replay_view", "/battle_start", "/gem_receipt_verify",
  "/guild_battle_chest_open", "/guild_battle_partner_cancel", "/guild_battle_partner_request", "/guild_card_present",
  "/guild_card_present_receive", "/guild_card_request", "/guild_chat_say", "/guild_create", "/guild_info_get",
  "/guild_info_set", "/guild_member_invite", "/guild_member_invite_refuse", "/guild_member_join",
  "/guild_member_join_approve", "/guild_member_join_deny", "/guild_member_join_request", "/guild_member_kick",
  "/guild_member_leave", "/guild_member_position_change", "/guild_recommend_get", "/guild_search",
  "/mission_list_get", "/mission_reward_get", "/pack_receipt_verify", "/player_card_buy", "/player_card_level_up",
  "/player_create", "/player_deck_set", "/player_info_get", "/player_login", "/player_login_by_os_id",
  "/player_login_by_transfer_code", "/player_name_set", "/player_os_id_set", "/player_transfer_code_create",
  "/present_get", "/ranking_get", "/recommend_battle_replay_get", "/shop_soft_purchase", "/shop_special_card",
  "/treasure_open",
];

function argument(name) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : undefined;
}

const key = Buffer.from(argument("--key") || "", "ascii");
const tlsCert = argument("--tls-cert");
const tlsKey = argument("--tls-key");

let records = [];
let scripts = new Map();
let attempts = new Map();
let defaults = {};
let held = [];
let always = new Map();
let replays = [];
let shared = new Set();
let refuseRepeatedShares = false;
let forwards = new Map(); // path -> port

const SHARE_IDS = { "/battle_replay_local_share": "player_battle_id", "/battle_replay_recommend_share": "battle_replay_id" };

// The default reply of the replay calls: the replay list, and a share refused when made before.
function replayReply(path, body) {
  if (path === "/recommend_battle_replay_get") return { extra: { data: replays } };
  const member = SHARE_IDS[path];
  if (!member || !refuseRepeatedShares) return {};
  let id;
  try {
    id = JSON.parse(body)[member];
  } catch (e) {
    return {};
  }
  const key = path + " " + id;
  if (shared.has(key)) {
    return { status: 500, json: { reason: "500_6", status: 500, message: "already shared" } };
  }
  shared.add(key);
  return {};
}

function utcNow() {
  return new Date().toISOString().replace("T", " ").slice(0, 19);
}

function defaultMeta(requestMeta) {
  return Object.assign(
    {
      response_datetime: utcNow(),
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

function replyBody(reply, requestBody) {
  if (reply.raw !== undefined) return String(reply.raw);
  if (reply.json !== undefined) return JSON.stringify(reply.json);
  let requestMeta = {};
  try {
    const parsed = JSON.parse(requestBody);
    if (parsed && typeof parsed.meta === "object" && parsed.meta) requestMeta = parsed.meta;
  } catch (e) {
    // not JSON: the envelope echoes nothing
  }
  const meta = reply.meta === null ? null : Object.assign(defaultMeta(requestMeta), reply.meta || {});
  return withTimes(JSON.stringify(Object.assign({ meta }, reply.extra || {})));
}

// A string "@utc+N" in a scripted reply becomes the server's UTC time N seconds after the answer.
function withTimes(body) {
  return body.replace(/"@utc\+(\d+)"/g, (_, seconds) =>
    JSON.stringify(new Date(Date.now() + Number(seconds) * 1000).toISOString().replace("T", " ").slice(0, 19)));
}

function answer(res, reply, requestBody) {
  const body = replyBody(reply, requestBody);
  // One request per connection: a client never reuses a connection this peer may close on purpose, so
  // every attempt it counts is one the client made.
  res.writeHead(reply.status || 200, {
    "Content-Type": "application/json",
    "Content-Length": Buffer.byteLength(body),
    Connection: "close",
  });
  res.end(body);
}

// Posts the request on to the loopback peer that serves its path and relays that peer's answer.
function forward(port, url, raw, res) {
  const onward = http.request(
    { host: "127.0.0.1", port, method: "POST", path: url, headers: { "Content-Type": "application/json", "Content-Length": raw.length } },
    (reply) => {
      const chunks = [];
      reply.on("data", (c) => chunks.push(c));
      reply.on("end", () => {
        const body = Buffer.concat(chunks);
        res.writeHead(reply.statusCode || 502, {
          "Content-Type": reply.headers["content-type"] || "application/json",
          "Content-Length": body.length,
          Connection: "close",
        });
        res.end(body);
      });
    },
  );
  onward.on("error", () => {
    if (res.headersSent) res.destroy();
    else answer(res, { status: 502, json: { message: "the forwarded peer did not answer", reason: "502_0", status: 502 } }, "");
  });
  onward.end(raw);
}

function handle(req, res) {
  const chunks = [];
  req.on("data", (c) => chunks.push(c));
  req.on("end", () => {
    const raw = Buffer.concat(chunks);
    const url = req.url || "";
    const path = PATHS.find((p) => url.endsWith(p)) || url;
    const token = req.headers["authorization"] || "";
    const expected = blake2b512Hex(key, Buffer.concat([Buffer.from(token, "utf8"), raw]));
    records.push({
      time: Date.now(),
      method: req.method,
      url,
      path,
      body: raw.toString("utf8"),
      headers: req.headers,
      signatureOk: req.headers["request-hash"] === expected,
    });
    if (req.method !== "POST" || !PATHS.includes(path)) {
      answer(res, { status: 404, json: { message: "no such endpoint", reason: "404_0", status: 404 } }, "");
      return;
    }
    const n = attempts.get(path) || 0;
    attempts.set(path, n + 1);
    const script = scripts.get(path) || [];
    if (n >= script.length && forwards.has(path)) {
      forward(forwards.get(path), url, raw, res);
      return;
    }
    const reply = n < script.length ? script[n] : always.get(path) || replayReply(path, raw.toString("utf8"));
    if (reply.never) return;
    if (reply.close) {
      req.socket.destroy();
      return;
    }
    const body = raw.toString("utf8");
    if (reply.hold) {
      held.push({ path, res, reply, body });
      return;
    }
    if (reply.delayMs) setTimeout(() => answer(res, reply, body), reply.delayMs);
    else answer(res, reply, body);
  });
}

const server = tlsCert
  ? https.createServer({ cert: fs.readFileSync(tlsCert), key: fs.readFileSync(tlsKey) }, handle)
  : http.createServer(handle);

function control(line) {
  const space = line.indexOf(" ");
  const command = space < 0 ? line : line.slice(0, space);
  const rest = space < 0 ? "" : line.slice(space + 1);
  switch (command) {
    case "script": {
      const split = rest.indexOf(" ");
      scripts.set(rest.slice(0, split), JSON.parse(rest.slice(split + 1)));
      attempts.set(rest.slice(0, split), 0);
      return "ok script";
    }
    case "always": {
      const split = rest.indexOf(" ");
      const reply = JSON.parse(rest.slice(split + 1));
      if (reply.json !== undefined) reply.raw = JSON.stringify(reply.json);
      always.set(rest.slice(0, split), reply);
      return "ok always";
    }
    case "defaults":
      defaults = JSON.parse(rest);
      return "ok defaults";
    case "release": {
      const mine = held.filter((h) => h.path === rest);
      held = held.filter((h) => h.path !== rest);
      for (const h of mine) answer(h.res, h.reply, h.body);
      return "ok release " + mine.length;
    }
    case "requests":
      return "ok " + JSON.stringify(records);
    case "count":
      return "ok " + records.filter((r) => r.path === rest).length;
    case "replays":
      replays = JSON.parse(rest);
      return "ok replays";
    case "refuse-repeated-shares":
      refuseRepeatedShares = true;
      return "ok refuse-repeated-shares";
    case "paths":
      return "ok " + JSON.stringify(PATHS);
    case "forward": {
      if (rest === "off") {
        forwards = new Map();
        return "ok forward 0";
      }
      const [port, ...paths] = rest.split(/\s+/);
      const number = Number(port);
      if (!Number.isInteger(number) || number <= 0 || number > 65535) return "error forward needs a port";
      const unknown = paths.filter((p) => !PATHS.includes(p));
      if (paths.length === 0 || unknown.length > 0) return "error forward needs endpoint paths: " + unknown.join(" ");
      for (const p of paths) forwards.set(p, number);
      return "ok forward " + paths.length;
    }
    case "reset":
      records = [];
      scripts = new Map();
      attempts = new Map();
      defaults = {};
      always = new Map();
      replays = [];
      shared = new Set();
      refuseRepeatedShares = false;
      forwards = new Map();
      for (const h of held) h.res.destroy();
      held = [];
      return "ok reset";
    default:
      return "error unknown command " + command;
  }
}

server.listen(0, "127.0.0.1", () => {
  process.stdout.write("listening " + server.address().port + "\n");
  const rl = readline.createInterface({ input: process.stdin });
  rl.on("line", (line) => {
    let reply;
    try {
      reply = control(line.trim());
    } catch (e) {
      reply = "error " + String(e.message).replace(/\n/g, " ");
    }
    process.stdout.write(reply + "\n");
  });
  rl.on("close", () => process.exit(0));
});
