// The game's web page while playing against the cheapest browser loop, in
// headless Chromium, in one run on one page size: bench/web_floor.html (a
// whole 320x200 frame put on the same CSS-scaled canvas 70 times a second),
// the same page as the band (8 rows a frame on a desynchronized canvas: what
// the game's page sends while the paddle moves, with no program behind it),
// the same page drawing nothing (what the pointer's events alone cost a page),
// then the game taken through its prompts with ball speed 0 (the ball stays
// in play). The pointer sweeps left and right over each page, as
// bench/game_cpu.sh plays the desktop game. Each run measures the four; the
// medians give the game's share of the loop (target: at most 0.5), the
// band's and the events'. Then, for the game: frames paced, sent and drawn per second, the
// 95th percentile of the gap between drawn frames, and what ASYNCIFY's
// unwinding and rewinding cost a sleep.
// Usage: node bench/web_play.mjs SITE [seconds] [runs]   (run by bench/web.sh)
// SWEEP=0 keeps every pointer still; LOOP_SWEEP=0 only the two loops' (as the
// bare loop was first measured); THREADS=1 adds each thread's time.
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const puppeteer = createRequire(path.join(root, 'tests/web/package.json'))('puppeteer-core');
const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
const seconds = Number(process.argv[3] || 10);
const runs = Number(process.argv[4] || 3);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css' };
const server = http.createServer((request, response) => {
  const name = new URL(request.url, 'http://x').pathname;
  const file = name === '/web_floor.html' ? path.join(root, 'bench/web_floor.html') : path.join(site, name);
  if ((file !== path.join(root, 'bench/web_floor.html') && !file.startsWith(site)) || !fs.existsSync(file) ||
      fs.statSync(file).isDirectory()) {
    response.writeHead(404);
    return response.end();
  }
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/`;

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--mute-audio'],
});

// Nanoseconds on a processor of every process of this browser, by its --type,
// from the scheduler's own count (/proc/PID/task/*/schedstat, every thread).
const threads = process.env.THREADS === '1';
const sweepGame = process.env.SWEEP !== '0';
const sweepLoops = process.env.LOOP_SWEEP ? process.env.LOOP_SWEEP === '1' : sweepGame;
function browserTime() {
  const byType = {}, byThread = {};
  const top = browser.process().pid;
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
    } catch { /* gone */ }
  }
  for (const pid of parents.keys()) {
    let up = pid;
    while (up && up !== top && parents.has(up)) up = parents.get(up);
    if (up !== top) continue;
    let type = 'browser';
    try {
      const match = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
      if (match) type = match[1];
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        const ns = Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
        byType[type] = (byType[type] || 0) + ns;
        if (threads) {
          // Threads of one name (the raster workers) are counted together.
          const name = `${type}/${fs.readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim().replace(/\d+$/, '')}`;
          byThread[name] = (byThread[name] || 0) + ns;
        }
      }
    } catch { /* gone */ }
  }
  return threads ? { ...byType, threads: byThread } : byType;
}

// Processor time per wall second over `seconds`, the renderer's and the whole
// browser's, and the page's frames drawn meanwhile with their gaps.
async function measure(page, framesOf) {
  const framesBefore = await framesOf();
  const before = browserTime();
  const start = performance.now();
  await sleep(seconds * 1000);
  const wall = (performance.now() - start) / 1000;
  const after = browserTime();
  const framesAfter = await framesOf();
  const cpu = (type) => ((after[type] || 0) - (before[type] || 0)) / 1e9 / wall;
  const all = Object.keys(after).filter((type) => type !== 'threads').reduce((sum, type) => sum + cpu(type), 0);
  const byThread = {};
  if (threads)
    for (const name of Object.keys(after.threads))
      byThread[name] = ((after.threads[name] || 0) - (before.threads[name] || 0)) / 1e9 / wall;
  // The gaps between the frames drawn in the window (the last 4096 are kept).
  const gaps = await page.evaluate((from, to) => {
    const s = window.ZelvanorPage ? ZelvanorPage.stats : window.stats;
    const times = [];
    for (let i = Math.max(from, to - s.drawnAt.length); i < to; ++i) times.push(s.drawnAt[i % s.drawnAt.length]);
    return times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
  }, framesBefore.drawn, framesAfter.drawn);
  const per = (key) => (framesAfter[key] - framesBefore[key]) / wall;
  return {
    renderer: cpu('renderer'), all, byThread, drawn: per('drawn'), paced: per('paced'), shown: per('shown'),
    gap95: gaps.length ? gaps[Math.floor(0.95 * (gaps.length - 1))] : NaN,
  };
}

async function openAt(name) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 1000 });
  await page.goto(base + name);
  return page;
}

// The pointer sweeping left and right over (x, y), 6 pixels every 10 ms.
function sweepPointer(page, x, y, on) {
  let sweeping = on;
  const done = (async () => {
    while (sweeping) {
      for (let i = 0; i < 20 && sweeping; ++i) { x += 6; await page.mouse.move(x, y); await sleep(10); }
      for (let i = 0; i < 20 && sweeping; ++i) { x -= 6; await page.mouse.move(x, y); await sleep(10); }
    }
  })();
  return { stop: () => { sweeping = false; return done; } };
}

async function floorRun(query = '') {
  const page = await openAt('web_floor.html' + query);
  const sweep = sweepPointer(page, 640, 500, sweepLoops);
  await sleep(1000);
  const result = await measure(page, () => page.evaluate(() => ({ drawn: stats.frames, paced: stats.frames, shown: stats.frames })));
  await sweep.stop();
  await page.close();
  return result;
}

async function gameRun(last) {
  const page = await openAt('game.html');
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

  const sweep = sweepPointer(page, cx, cy, sweepGame);
  await sleep(1000);
  const result = await measure(page, () => page.evaluate(() => (
    { drawn: ZelvanorPage.stats.frames, paced: Module._WebFramesPaced(), shown: ZelvanorPage.stats.shown })));
  if (last) result.asyncify = await asyncifyCost(page);
  await sweep.stop();
  await page.close();
  return result;
}

// ASYNCIFY's own work at each sleep, timed around the runtime's steps: the
// unwinding from the sleep to the browser's event loop, and the rewinding
// from the timer back to the sleep; between them, the program's own passes.
async function asyncifyCost(page) {
  await page.evaluate(() => {
    const a = window.Asyncify;
    const t = (window.zelvanorAsyncify = { sleeps: 0, unwind: 0, rewind: 0, program: 0 });
    let unwindFrom = 0, rewindFrom = 0, runFrom = 0;
    const handleSleep = a.handleSleep, stopUnwind = a.maybeStopUnwind, doRewind = a.doRewind;
    a.handleSleep = function (...args) {
      const now = performance.now();
      if (a.state === a.State.Normal) {
        unwindFrom = now;
        if (runFrom) t.program += now - runFrom;
      } else if (a.state === a.State.Rewinding) {
        t.rewind += now - rewindFrom;
        t.sleeps++;
        const result = handleSleep.apply(this, args);
        runFrom = performance.now();
        return result;
      }
      return handleSleep.apply(this, args);
    };
    a.maybeStopUnwind = function (...args) {
      const unwinding = a.currData && a.state === a.State.Unwinding && a.exportCallStack.length === 0;
      const result = stopUnwind.apply(this, args);
      if (unwinding) t.unwind += performance.now() - unwindFrom;
      return result;
    };
    a.doRewind = function (...args) {
      rewindFrom = performance.now();
      return doRewind.apply(this, args);
    };
  });
  const wall = 5;
  await sleep(wall * 1000);
  const t = await page.evaluate(() => window.zelvanorAsyncify);
  return { sleepsPerSecond: t.sleeps / wall, unwindUs: 1000 * t.unwind / t.sleeps,
    rewindUs: 1000 * t.rewind / t.sleeps, programUs: 1000 * t.program / t.sleeps,
    perSecondMs: (t.unwind + t.rewind) / wall };
}

const median = (values) => {
  const sorted = values.slice().sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
// Every page is given the same hand: the browser's cost of the pointer's
// events is paid whatever the page does with them.
const pages = [
  { key: 'loop', name: 'the loop (whole frames)', run: () => floorRun('') },
  { key: 'band', name: 'the band (8 rows, desynchronized)', run: () => floorRun('?desync=1&rows=8') },
  { key: 'events', name: 'the events alone (nothing drawn)', run: () => floorRun('?rows=0') },
  { key: 'game', name: 'the game', run: (last) => gameRun(last) },
];
const results = Object.fromEntries(pages.map((p) => [p.key, []]));
for (let run = 1; run <= runs; ++run) {
  const line = [];
  for (const p of pages) {
    const result = await p.run(run === runs);
    results[p.key].push(result);
    line.push(`${p.key} ${result.renderer.toFixed(3)} tab, ${result.all.toFixed(3)} browser`);
  }
  console.log(`run ${run}: ${line.join('; ')} (CPU s per wall s)`);
}
const f = (key, list) => median(list.map((r) => r[key]));
if (threads) {
  // Each thread's median on each page, the busiest first.
  const all = Object.values(results).flat();
  const names = [...new Set(all.flatMap((r) => Object.keys(r.byThread)))];
  const of = (list, name) => median(list.map((r) => r.byThread[name] || 0));
  const sum = (name) => pages.reduce((total, p) => total + of(results[p.key], name), 0);
  names.sort((x, y) => sum(y) - sum(x));
  console.log(`threads (CPU s per wall s): ${pages.map((p) => p.key).join(' / ')}`);
  for (const name of names.filter((n) => sum(n) >= 0.003))
    console.log(`  ${name.padEnd(36)} ${pages.map((p) => of(results[p.key], name).toFixed(3)).join(' / ')}`);
}
console.log(`medians of ${runs} runs of ${seconds} s, CPU s per wall s (and per frame drawn)` +
  `${sweepLoops ? ', every page given the same pointer sweep' : ''}:`);
for (const key of ['renderer', 'all']) {
  const cost = (which) => f(key, results[which]);
  const perFrame = (which) => {
    const drawn = f('drawn', results[which]);
    return drawn > 0 ? `${(1000 * cost(which) / drawn).toFixed(2)} ms a frame` : 'no frame';
  };
  console.log(`  ${key === 'all' ? 'whole browser' : 'tab (renderer)'}: ` +
    pages.map((p) => `${p.key} ${cost(p.key).toFixed(3)} (${perFrame(p.key)})`).join(', '));
  const share = (which) => (cost(which) / cost('loop')).toFixed(2);
  console.log(`    the game costs ${share('game')} of the loop (target: at most 0.5); the band ${share('band')} of it, ` +
    `the events alone ${share('events')}; the game ${(cost('game') / cost('band')).toFixed(2)} of the band`);
}
const loops = results.loop, games = results.game;
console.log(`  loop: ${f('drawn', loops).toFixed(1)} frames drawn per s, 95th percentile of the gap between them ${f('gap95', loops).toFixed(1)} ms`);
console.log(`  game: ${f('paced', games).toFixed(1)} frames paced per s, ${f('shown', games).toFixed(1)} sent to the page ` +
  `(an unchanged picture is not), ${f('drawn', games).toFixed(1)} drawn on the canvas (once a display refresh at most); ` +
  `95th percentile of the gap between drawn frames ${f('gap95', games).toFixed(1)} ms`);
const a = games[games.length - 1].asyncify;
console.log(`  ASYNCIFY (last run, 5 s): ${a.sleepsPerSecond.toFixed(1)} sleeps per s; a sleep unwinds in ${a.unwindUs.toFixed(1)} µs ` +
  `and rewinds in ${a.rewindUs.toFixed(1)} µs (${a.perSecondMs.toFixed(2)} ms per s); the program's own work between two sleeps ${a.programUs.toFixed(1)} µs`);
await browser.close();
server.close();
