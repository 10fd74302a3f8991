// The game's page over a slow network, as a first visit and as a visit after
// one (the service worker's kept copy): bytes over the wire and the time
// from the address to the title on the canvas, in headless Chromium with its
// network held to a phone's slow line (1.6 Mbps, 150 ms).
// The site is served as a web host serves it (scripts/serve-web.mjs: the .br
// beside each file).
// Usage: node bench/web_slow_start.mjs PUBLIC [runs]
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const puppeteer = createRequire(path.join(root, 'tests/web/package.json'))('puppeteer-core');
const site = path.resolve(process.argv[2] || path.join(root, 'build/web/public'));
const runs = Number(process.argv[3] || 3);
const hostPort = 18000 + Math.floor(Math.random() * 1000);
const server = spawn(process.execPath, [path.join(root, 'scripts/serve-web.mjs'), site, String(hostPort)], { stdio: 'ignore' });
await new Promise((resolve) => setTimeout(resolve, 800));

// The slow line itself, between the browser and the host: every answer
// starts a round trip late, and all of them share the line's rate. (The
// browser's own throttling misses what its service worker fetches.)
const RateBytes = 1.6e6 / 8, LatencyMs = 150;
let lineFreeAt = 0;  // when the line has sent everything queued so far
const line = http.createServer((request, response) => {
  const forward = http.request({ host: '127.0.0.1', port: hostPort, path: request.url, method: request.method,
    headers: request.headers }, (answer) => {
    setTimeout(() => {
      response.writeHead(answer.statusCode, answer.headers);
      answer.on('data', (chunk) => {
        answer.pause();
        const now = Date.now();
        lineFreeAt = Math.max(lineFreeAt, now) + chunk.length / RateBytes * 1000;
        setTimeout(() => { response.write(chunk); answer.resume(); }, lineFreeAt - now);
      });
      answer.on('end', () => setTimeout(() => response.end(), Math.max(0, lineFreeAt - Date.now())));
      wireBytes += Number(answer.headers['content-length'] || 0);
    }, LatencyMs);
  });
  request.pipe(forward);
});
let wireBytes = 0;
await new Promise((resolve) => line.listen(0, '127.0.0.1', resolve));
const port = line.address().port;

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const first = [], again = [], wire = [];
for (let run = 0; run < runs; ++run) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvanor-slow-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--mute-audio'],
  });
  // The first visit bypasses the service worker (its own fetches would not be
  // held to the slow line); a visit in between lets it keep the site.
  for (const visit of [first, null, again]) {
    const page = await browser.newPage();
    await page.setBypassServiceWorker(visit === first);
    wireBytes = 0;
    const started = Date.now();
    await page.goto(`http://127.0.0.1:${port}/game.html`);
    await page.waitForFunction(() => document.body.classList.contains('graphics'), { timeout: 120000, polling: 50 });
    if (visit === null) await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
    else visit.push(Date.now() - started);
    if (visit === first) wire.push(wireBytes);
    await page.close();
  }
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
server.kill();
line.close();
console.log(`over the wire, first visit: ${median(wire)} bytes`);
console.log(`to the title, first visit: ${median(first)} ms (runs: ${first.join(', ')})`);
console.log(`to the title, next visit: ${median(again)} ms (runs: ${again.join(', ')})`);
