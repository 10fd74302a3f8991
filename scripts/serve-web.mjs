// Serves the hosted site (scripts/web-site.mjs) on this machine as a web
// host would: the .br or .gz made beside each file when the browser takes it,
// .wasm as application/wasm, the hashed names kept by the browser for good
// and the pages asked again each time.
// Usage: node scripts/serve-web.mjs SITE [PORT] [HOST]
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const [siteArg, portArg = '8080', host = '127.0.0.1'] = process.argv.slice(2);
if (!siteArg) {
  console.error('usage: node serve-web.mjs SITE [PORT] [HOST]');
  process.exit(2);
}
const site = path.resolve(siteArg);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.zrec': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8', '.json': 'application/json',
};
const hashed = /\.[0-9a-f]{12}\.[a-z]+$/;

function isFile(file) {
  return fs.statSync(file, { throwIfNoEntry: false })?.isFile() ?? false;
}

const server = http.createServer((request, response) => {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' });
    return response.end();
  }
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
  } catch (e) {
    response.writeHead(400);
    return response.end();
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(site, path.normalize(name));
  if (!file.startsWith(site + path.sep) || !isFile(file)) {
    response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
    return response.end('not found\n');
  }
  const accepted = String(request.headers['accept-encoding'] || '');
  let sent = file, encoding = null;
  for (const [ext, coding] of [['.br', 'br'], ['.gz', 'gzip']]) {
    if (new RegExp(`\\b${coding}\\b`).test(accepted) && isFile(file + ext)) {
      sent = file + ext;
      encoding = coding;
      break;
    }
  }
  const headers = {
    'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    'Content-Length': fs.statSync(sent).size,
    'Cache-Control': hashed.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
    Vary: 'Accept-Encoding',
  };
  if (encoding) headers['Content-Encoding'] = encoding;
  response.writeHead(200, headers);
  if (request.method === 'HEAD') return response.end();
  fs.createReadStream(sent).pipe(response);
});
server.listen(Number(portArg), host, () => {
  console.log(`Zelvanor in the browser: http://${host}:${server.address().port}/ (Ctrl+C stops the server)`);
});
