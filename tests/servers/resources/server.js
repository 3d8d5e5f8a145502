// Loopback resource server for the resource mirror tests and benchmark. Node's own http only.
//
// Usage: node server.js
// Listens on 127.0.0.1 on a free port, prints "listening <port>" and serves, from a file tree held in
// memory, GET /qzsync.manifest (path TAB size TAB Git-blob SHA-1 LF per file, in tree order) and
// GET /data/<path> (each segment percent-decoded). Every request is recorded (decoded path, raw URL,
// headers). Scenarios are switched on the control channel.
//
// Control commands, one per line on stdin, each answered with one line "ok ..." once applied:
//   tree standard               nested folders, an empty file, a 3 MiB file (made here), names with
//                               spaces, non-ASCII characters, "#" and "?"
//   tree five                   five small files f1.txt .. f5.txt
//   tree small <n>              n files of 64..1087 bytes in 100-file folders (benchmark)
//   tree big <mib>              one file of that many MiB (benchmark)
//   tree kib <n>                n files of 1 KiB in 100-file folders (benchmark)
//   tree dir <folder>           the files of a folder on disk, by their paths under it
//   put <json {path, text}>     adds or replaces a file (text as UTF-8; "bytes": n gives n made bytes)
//   remove <json path>          drops a file
//   crlf <on|off>               manifest rows end in CR LF
//   manifest <json text|null>   serve this manifest text verbatim (null: generate it again)
//   fault <json>                {path, kind, status?} (path "qzsync.manifest": the manifest):
//                               kind "status" (answer with status, an error
//                               page), "short" (one byte less, honest length), "cut" (half, then the
//                               connection closes), "badhash" (same length, one byte changed), "long"
//                               (one byte more), "slow" (half now, the rest never)
//   clearfaults                 forgets every fault
//   auth <json {user, password}|null>  require this Basic credential (401 otherwise)
//   requests                    "ok <json array of {path, url, headers}>"
//   forget                      forgets the recorded requests
//   hashes                      "ok <json object path -> hash>" of the current tree
// The server exits when stdin closes.
"use strict";

const crypto = require("crypto");
const fs = require("fs");
const http = require("http");
const readline = require("readline");

let files = new Map(); // path -> Buffer, in tree order

// The files of a folder on disk (its sub-folders too), by their paths under it, in name order.
function dirTree(root) {
  const tree = new Map();
  const walk = (folder, prefix) => {
    for (const name of fs.readdirSync(folder).sort()) {
      const full = folder + "/" + name;
      if (fs.statSync(full).isDirectory()) walk(full, prefix + name + "/");
      else tree.set(prefix + name, fs.readFileSync(full));
    }
  };
  walk(root, "");
  return tree;
}
let crlf = false;
let manifestOverride = null;
let faults = new Map();
let auth = null;
let records = [];
const sockets = new Set();

// Deterministic bytes, so a test can rebuild what it expects.
function madeBytes(n, seed) {
  const b = Buffer.allocUnsafe(n);
  let x = (seed * 2654435761) >>> 0 || 1;
  for (let i = 0; i < n; i++) {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    b[i] = x & 0xff;
  }
  return b;
}

function blobHash(buffer) {
  return crypto.createHash("sha1").update(`blob ${buffer.length}\0`).update(buffer).digest("hex");
}

function standardTree() {
  const t = new Map();
  t.set("readme.txt", Buffer.from("hello\n"));
  t.set("abc.txt", Buffer.from("abc"));
  t.set("empty.bin", Buffer.alloc(0));
  t.set("master/card.bin", madeBytes(4000, 1));
  t.set("master/deep/er/leaf.bin", madeBytes(1500, 2));
  t.set("master/deep/other.bin", madeBytes(700, 3));
  t.set("big/large.bin", madeBytes(3 * 1024 * 1024 + 17, 4));
  t.set("with space/file name.txt", Buffer.from("spaces in names\n"));
  t.set("ünïcödé/日本語.txt", Buffer.from("non-ASCII names\n"));
  t.set("odd/hash#tag?q=1&x.txt", Buffer.from("reserved characters\n"));
  t.set("odd/100%.txt", Buffer.from("percent\n"));
  return t;
}

function fiveTree() {
  const t = new Map();
  for (let i = 1; i <= 5; i++) t.set(`f${i}.txt`, Buffer.from(`file number ${i}\n`.repeat(i)));
  return t;
}

function smallTree(n) {
  const t = new Map();
  for (let i = 0; i < n; i++) {
    t.set(`d${Math.floor(i / 100)}/f${i}.bin`, madeBytes(64 + (i * 37) % 1024, i + 10));
  }
  return t;
}

function kibTree(n) {
  const t = new Map();
  for (let i = 0; i < n; i++) t.set(`k${Math.floor(i / 100)}/f${i}.bin`, madeBytes(1024, i + 20));
  return t;
}

function manifestText() {
  if (manifestOverride !== null) return manifestOverride;
  const end = crlf ? "\r\n" : "\n";
  let text = "";
  for (const [path, buffer] of files) text += `${path}\t${buffer.length}\t${blobHash(buffer)}${end}`;
  return text;
}

function decodePath(raw) {
  try {
    return raw.split("/").map(decodeURIComponent).join("/");
  } catch (e) {
    return null;
  }
}

function authorized(req) {
  if (!auth) return true;
  const expected = "Basic " + Buffer.from(`${auth.user}:${auth.password}`).toString("base64");
  return req.headers["authorization"] === expected;
}

function serveFile(res, path, buffer) {
  const fault = faults.get(path);
  const kind = fault ? fault.kind : null;
  if (kind === "status") {
    const page = Buffer.from(`<html>error ${fault.status}</html>`);
    res.writeHead(fault.status, { "Content-Type": "text/html", "Content-Length": page.length });
    res.end(page);
    return;
  }
  let body = buffer;
  if (kind === "short") body = buffer.subarray(0, Math.max(0, buffer.length - 1));
  if (kind === "long") body = Buffer.concat([buffer, Buffer.from("!")]);
  if (kind === "badhash") {
    body = Buffer.from(buffer);
    if (body.length > 0) body[body.length - 1] ^= 0x55;
  }
  res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": body.length });
  if (kind === "cut" || kind === "slow") {
    res.write(body.subarray(0, Math.floor(body.length / 2)));
    if (kind === "cut") setTimeout(() => res.socket && res.socket.destroy(), 20);
    return; // "slow": the rest never comes; the client gives up
  }
  res.end(body);
}

const server = http.createServer((req, res) => {
  const url = req.url;
  const rawPath = url.split("?")[0];
  const path = decodePath(rawPath);
  records.push({ path: path === null ? rawPath : path, url, headers: req.headers });
  if (req.method !== "GET" || path === null) {
    res.writeHead(400);
    res.end();
    return;
  }
  if (!authorized(req)) {
    res.writeHead(401, { "WWW-Authenticate": 'Basic realm="resources"', "Content-Type": "text/plain" });
    res.end("unauthorized");
    return;
  }
  if (path === "/qzsync.manifest") {
    const body = Buffer.from(manifestText());
    if (faults.has("qzsync.manifest")) {
      serveFile(res, "qzsync.manifest", body);
      return;
    }
    res.writeHead(200, { "Content-Type": "text/plain; charset=utf-8", "Content-Length": body.length });
    res.end(body);
    return;
  }
  if (path.startsWith("/data/")) {
    const name = path.slice(6);
    const buffer = files.get(name);
    if (buffer !== undefined) {
      serveFile(res, name, buffer);
      return;
    }
  }
  res.writeHead(404, { "Content-Type": "text/html" });
  res.end("<html>not found</html>");
});
server.on("connection", (s) => {
  sockets.add(s);
  s.on("close", () => sockets.delete(s));
});

function answer(text) {
  process.stdout.write(text + "\n");
}

function control(line) {
  const space = line.indexOf(" ");
  const command = space < 0 ? line : line.slice(0, space);
  const rest = space < 0 ? "" : line.slice(space + 1);
  switch (command) {
    case "tree": {
      const [name, arg] = rest.split(" ");
      if (name === "standard") files = standardTree();
      else if (name === "five") files = fiveTree();
      else if (name === "small") files = smallTree(parseInt(arg, 10));
      else if (name === "kib") files = kibTree(parseInt(arg, 10));
      else if (name === "big") files = new Map([["big.bin", madeBytes(parseInt(arg, 10) * 1024 * 1024, 99)]]);
      else if (name === "dir") files = dirTree(rest.slice(4));
      else return answer("error tree");
      return answer(`ok tree ${files.size}`);
    }
    case "put": {
      const p = JSON.parse(rest);
      files.set(p.path, p.bytes !== undefined ? madeBytes(p.bytes, 7) : Buffer.from(p.text, "utf8"));
      return answer("ok put");
    }
    case "remove":
      files.delete(JSON.parse(rest));
      return answer("ok remove");
    case "crlf":
      crlf = rest === "on";
      return answer("ok crlf");
    case "manifest":
      manifestOverride = JSON.parse(rest);
      return answer("ok manifest");
    case "fault": {
      const f = JSON.parse(rest);
      faults.set(f.path, f);
      return answer("ok fault");
    }
    case "clearfaults":
      faults = new Map();
      return answer("ok clearfaults");
    case "auth":
      auth = JSON.parse(rest);
      return answer("ok auth");
    case "requests":
      return answer("ok " + JSON.stringify(records));
    case "forget":
      records = [];
      return answer("ok forget");
    case "hashes": {
      const out = {};
      for (const [path, buffer] of files) out[path] = blobHash(buffer);
      return answer("ok " + JSON.stringify(out));
    }
    default:
      return answer("error unknown command");
  }
}

files = standardTree();
server.listen(0, "127.0.0.1", () => {
  answer(`listening ${server.address().port}`);
  const rl = readline.createInterface({ input: process.stdin });
  rl.on("line", (line) => {
    try {
      control(line.trim());
    } catch (e) {
      answer("error " + e.message);
    }
  });
  rl.on("close", () => {
    for (const s of sockets) s.destroy();
    server.close();
    process.exit(0);
  });
});
