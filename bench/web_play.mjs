// Frames per second and processor time of the game's web page while playing,
// in headless Chromium: the pages served from SITE, the game taken through its
// prompts with ball speed 0 (the ball stays in play) and the pointer sweeping
// left and right, as bench/game_cpu.sh does for the desktop game.
// Usage: node bench/web_play.mjs SITE [seconds]   (run by bench/web.sh)
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const puppeteer = createRequire(path.join(root, 'tests/web/package.json'))('puppeteer-core');
const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
const seconds = Number(process.argv[3] || 10);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css' };
const server = http.createServer((request, response) => {
  const file = path.join(site, new URL(request.url, 'http://x').pathname);
  if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    response.writeHead(404);
    return response.end();
  }
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--mute-audio'],
});
// The processor time (ticks) of every process of this browser, by its --type.
function browserTicks() {
  const byType = {};
  const top = browser.process().pid;
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), { ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch { /* gone */ }
  }
  for (const [pid, info] of parents) {
    let up = pid;
    while (up && up !== top && parents.has(up)) up = parents.get(up).ppid;
    if (up !== top) continue;
    let type = 'browser';
    try {
      const match = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
      if (match) type = match[1];
    } catch { /* gone */ }
    byType[type] = (byType[type] || 0) + info.ticks;
  }
  return byType;
}

const page = await browser.newPage();
await page.setViewport({ width: 1280, height: 1000 });
await page.goto(`http://127.0.0.1:${server.address().port}/game.html`);
await page.waitForFunction(() => document.body.classList.contains('graphics'), { timeout: 60000 });
const box = await (await page.$('#canvas')).boundingBox();
const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
const click = async (after = 600) => {
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  await sleep(150);
  await page.mouse.up();
  await sleep(after);
};
await click();  // takes the mouse
await click(1000);  // the title
await sleep(2000);
for (let i = 0; i < 3; ++i) await click(800);  // the intro
for (const answer of ['BENCH', '', '0', '', '', '']) {
  for (const c of answer) await page.keyboard.press(c);
  await page.keyboard.press('Enter');
  await sleep(150);
}
await sleep(500);
await click(1000);  // the level title
await click(1000);  // READY ?
await click(1000);  // the launch

let sweeping = true;
const sweep = (async () => {
  let x = cx;
  while (sweeping) {
    for (let i = 0; i < 20 && sweeping; ++i) { x += 6; await page.mouse.move(x, cy); await sleep(10); }
    for (let i = 0; i < 20 && sweeping; ++i) { x -= 6; await page.mouse.move(x, cy); await sleep(10); }
  }
})();
await sleep(1000);
const hz = 100;  // the kernel's USER_HZ on Linux
const frames = () => page.evaluate(() => [ZelvanorPage.stats.frames, Module._WebFramesPaced()]);
const framesBefore = await frames();
const metricsBefore = await page.metrics();
const ticksBefore = browserTicks();
const start = performance.now();
await sleep(seconds * 1000);
const wall = (performance.now() - start) / 1000;
const ticksAfter = browserTicks();
const metricsAfter = await page.metrics();
const framesAfter = await frames();
sweeping = false;
await sweep;

const cpu = (type) => ((ticksAfter[type] || 0) - (ticksBefore[type] || 0)) / hz / wall;
const all = Object.keys(ticksAfter).reduce((sum, type) => sum + cpu(type), 0);
console.log(`web game while playing over ${wall.toFixed(1)} s: ${((framesAfter[1] - framesBefore[1]) / wall).toFixed(1)} frames paced per s, ${((framesAfter[0] - framesBefore[0]) / wall).toFixed(1)} drawn on the canvas per s (an unchanged picture is not drawn again)`);
console.log(`  tab (renderer process): ${cpu('renderer').toFixed(3)} CPU s per wall s; its main thread busy ${((metricsAfter.TaskDuration - metricsBefore.TaskDuration) / wall).toFixed(3)} s per s`);
console.log(`  whole browser (renderer, GPU, browser and utility processes): ${all.toFixed(3)} CPU s per wall s`);
await browser.close();
server.close();
