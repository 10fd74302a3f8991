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
const pages = names.filter((name) => name.endsWith('.html'));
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
  if (pages.includes(name)) bytes = Buffer.from(rewritePage(bytes.toString('utf8')));
  const target = pages.includes(name) ? name : located[name];
  fs.writeFileSync(path.join(building, target), bytes);
  fs.writeFileSync(path.join(building, `${target}.gz`), zlib.gzipSync(bytes, { level: 9 }));
  fs.writeFileSync(path.join(building, `${target}.br`), zlib.brotliCompressSync(bytes, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }));
  out.push(target);
}
// The new site takes the old one's place whole.
fs.rmSync(to, { recursive: true, force: true });
fs.renameSync(building, to);
