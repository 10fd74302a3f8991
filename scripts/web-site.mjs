// Makes the site to put on a web host from the built pages: every file but
// the pages under a name that carries a hash of its content (a browser may
// keep it for good, and a new build is fetched anew), the pages pointed at
// those names, and beside each file its .gz and .br, made once here so the
// server only sends them.
// Usage: node scripts/web-site.mjs BUILT_PAGES SITE
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [from, to] = process.argv.slice(2);
if (!from || !to || !fs.statSync(from, { throwIfNoEntry: false })?.isDirectory()) {
  console.error('usage: node web-site.mjs BUILT_PAGES SITE');
  process.exit(2);
}

const names = fs.readdirSync(from).filter((name) => fs.statSync(path.join(from, name)).isFile());
// Pages, the manifest and its icons keep their names: an address a player
// keeps or an installed page starts from must not change with each build.
const pages = names.filter((name) => name.endsWith('.html') || name.endsWith('.webmanifest') || /^icon-\d+\.png$/.test(name));
// zelvanor.wasm -> zelvanor.0123456789ab.wasm
const located = {};
for (const name of names) {
  if (pages.includes(name)) continue;
  const hash = crypto.createHash('sha256').update(fs.readFileSync(path.join(from, name))).digest('hex');
  const dot = name.lastIndexOf('.');
  located[name] = dot > 0 ? `${name.slice(0, dot)}.${hash.slice(0, 12)}${name.slice(dot)}` : `${name}.${hash.slice(0, 12)}`;
}

// A page names its files in src= and href=; the programs and their data,
// loaded by the page's script, are found through ZelvanorFiles.
function rewritePage(text) {
  const table = `<script>var ZelvanorFiles = ${JSON.stringify(located)};</script>\n`;
  text = text.replace(/(\s(?:src|href)=")([^"]+)(")/g,
    (all, before, name, after) => (name in located ? before + located[name] + after : all));
  const first = text.indexOf('<script');
  return first < 0 ? text.replace('</head>', table + '</head>') : text.slice(0, first) + table + text.slice(first);
}

const building = `${to}.new`;
fs.rmSync(building, { recursive: true, force: true });
fs.mkdirSync(building, { recursive: true });
const out = [];
for (const name of names) {
  let bytes = fs.readFileSync(path.join(from, name));
  if (name.endsWith('.html')) bytes = Buffer.from(rewritePage(bytes.toString('utf8')));
  const target = pages.includes(name) ? name : located[name];
  fs.writeFileSync(path.join(building, target), bytes);
  fs.writeFileSync(path.join(building, `${target}.gz`), zlib.gzipSync(bytes, { level: 9 }));
  fs.writeFileSync(path.join(building, `${target}.br`), zlib.brotliCompressSync(bytes, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }));
  out.push(target);
}
// The service worker: every file of this build kept in the browser at the
// first visit, so that the game starts at once and plays offline. Its text
// changes with any file's, which makes the browser take the new build.
const version = crypto.createHash('sha256');
for (const target of out.slice().sort()) version.update(target).update(fs.readFileSync(path.join(building, target)));
const worker = `// Made by scripts/web-site.mjs: keeps this build of the site for offline play.
'use strict';
const keep = 'zelvanor-${version.digest('hex').slice(0, 16)}';
const files = ${JSON.stringify(out.slice().sort())};
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(keep).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names.filter((name) => name.startsWith('zelvanor-') && name !== keep)
    .map((name) => caches.delete(name)))).then(() => self.clients.claim()));
});
// Files named by their content never change: the kept copy. A page (its name
// stays) is asked of the network first, and the kept copy serves offline.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  const page = request.mode === 'navigate' || /\\.(html|webmanifest)$|\\/$/.test(new URL(request.url).pathname);
  if (page) {
    event.respondWith(fetch(request).then((answer) => {
      if (answer.ok) {
        const copy = answer.clone();
        caches.open(keep).then((cache) => cache.put(request, copy));
      }
      return answer;
    }).catch(() => caches.match(request, { ignoreSearch: true }).then((kept) => kept || Response.error())));
    return;
  }
  event.respondWith(caches.match(request).then((kept) => kept || fetch(request)));
});
`;
for (const [name, bytes] of [['sw.js', Buffer.from(worker)]]) {
  fs.writeFileSync(path.join(building, name), bytes);
  fs.writeFileSync(path.join(building, `${name}.gz`), zlib.gzipSync(bytes, { level: 9 }));
  fs.writeFileSync(path.join(building, `${name}.br`), zlib.brotliCompressSync(bytes));
}
// The new site takes the old one's place whole.
fs.rmSync(to, { recursive: true, force: true });
fs.renameSync(building, to);
