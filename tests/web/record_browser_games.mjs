// The corpus's games played in the browser (scripts/record-corpus.sh): the
// game's page in headless Chromium, a hand that sweeps the pointer from side
// to side at changing speeds (the mouse held) or follows the ball swaying
// about it (no mouse held), and clicks now and then (the serves), for a
// minute or more of play; then Esc, the score table, and the
// game the page recorded written out as OUT/browser-NAME.zrec. The games are
// played in real time: each run is another game.
// Usage: node record_browser_games.mjs SITE DATA CANVAS_CHECK OUT
//   SITE: the hosted site (scripts/build-web.sh's BUILD/public); DATA: the data
//   it was built with; CANVAS_CHECK: zelvanor-canvas-check; OUT: demos/corpus.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [site, data, canvasCheck, out] = process.argv.slice(2, 6).map((arg) => arg && path.resolve(arg));
if (!out) {
  console.error('usage: node record_browser_games.mjs SITE DATA CANVAS_CHECK OUT');
  process.exit(2);
}
const autoplay = path.join(path.dirname(canvasCheck), '..', 'tools', 'zelvanor-autoplay');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvanor-browser-games-'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The games: the level typed at the password prompt, the ball's speed (the
// default when not given), the console's codes
// typed after the launch (none: a game as any player's), the seconds of play.
// `follow`: the page holds no mouse (a browser without pointer lock), the
// pointer is where the hand puts it over the picture, and the hand follows
// the lowest thing that moves (the ball coming down, a capsule), swaying
// about it; otherwise the mouse is held and the hand only sweeps.
const games = [
  { name: 'follow', level: 0, speed: '2.5', codes: [], seconds: 90, seed: 7, follow: true },
  { name: 'sweep-codes', level: 8, codes: ['TOSU', 'WEMI', 'HODY', 'HODY'], seconds: 75, seed: 11 },
];

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.data': 'application/octet-stream' };
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
  const file = path.join(site, name || 'index.html');
  if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: path.join(scratch, 'profile'),
  args: ['--no-sandbox', '--mute-audio', '--autoplay-policy=no-user-gesture-required'],
});

async function showsText(page, text) {
  const encoded = await page.evaluate(() => {
    const pixels = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 320, 200).data;
    let binary = '';
    for (let i = 0; i < pixels.length; i += 8192) binary += String.fromCharCode.apply(null, pixels.subarray(i, i + 8192));
    return btoa(binary);
  });
  const file = path.join(scratch, 'canvas.rgba');
  fs.writeFileSync(file, Buffer.from(encoded, 'base64'));
  try {
    execFileSync(canvasCheck, ['text', file, text], { stdio: 'ignore' });
    return true;
  } catch (e) {
    if (e.status === 1) return false;
    throw e;
  }
}

async function waitForText(page, text, seconds, nudge) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await showsText(page, text)) return true;
    if (nudge) await nudge();
    await sleep(300);
  }
  return false;
}

async function box(page) {
  return (await page.$('#canvas')).boundingBox();
}

async function click(page, button = 'left') {
  await page.mouse.down({ button });
  await sleep(80);
  await page.mouse.up({ button });
}

async function typeLine(page, text) {
  for (const c of text) {
    await page.keyboard.press(c);
    await sleep(30);
  }
  await page.keyboard.press('Enter');
  await sleep(150);
}

// A small generator of the hand's own, so each game sweeps its own way.
function randomFrom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

// Where the lowest thing that moved since the last look is, as a column of
// the picture (null: nothing moved). Runs in the page.
function lowestMoving() {
  const pixels = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 320, 189).data;
  const before = window.handLastLook;
  window.handLastLook = pixels;
  if (!before) return null;
  for (let y = 188; y >= 12; --y)
    for (let x = 0; x < 320; ++x) {
      const i = (y * 320 + x) * 4;
      if (pixels[i] !== before[i] || pixels[i + 1] !== before[i + 1] || pixels[i + 2] !== before[i + 2]) return x;
    }
  return null;
}

async function sweep(page, area, random) {
  const reach = area.width * (0.1 + 0.4 * random());
  sweep.x = Math.min(area.x + area.width - 5, Math.max(area.x + 5, (sweep.x ?? area.x + area.width / 2) +
    (sweep.toRight ? reach : -reach)));
  sweep.toRight = !sweep.toRight;
  await page.mouse.move(sweep.x, area.y + area.height / 2, { steps: 3 + Math.floor(random() * 30) });
  await sleep(Math.floor(random() * 150));
}

async function follow(page, area, random, startedAt) {
  const column = await page.evaluate(lowestMoving);
  const now = Date.now();
  if (column === null) return sleep(5);
  // Where it will be once the page has the pointer: a look and a move take
  // a few frames.
  const last = follow.last;
  follow.last = { column, now };
  const perMs = last && now > last.now && now - last.now < 100 ? (column - last.column) / (now - last.now) : 0;
  const ahead = column + perMs * 40;
  // The paddle's left edge goes where the pointer is: its middle under the
  // thing, give or take a sway of a few pixels that changes the bounces.
  const sway = 5 * Math.sin((now - startedAt) / 700) + 2 * (random() - 0.5);
  const x = Math.min(319, Math.max(0, ahead - 10 + sway));
  await page.mouse.move(area.x + (x + 0.5) * area.width / 320, area.y + area.height / 2);
}

async function play(game) {
  const page = await browser.newPage();
  if (game.follow) await page.evaluateOnNewDocument(() => { delete Element.prototype.requestPointerLock; });
  await page.setViewport({ width: 1000, height: 700 });
  await page.goto(base + 'game.html');
  await page.waitForFunction(() => document.body.classList.contains('graphics'), { timeout: 60000 });
  const area = await box(page);
  await page.mouse.move(area.x + area.width / 2, area.y + area.height / 2);
  await click(page);  // takes the mouse
  await sleep(300);
  if (!await waitForText(page, 'NOM ?', 90, () => click(page))) throw new Error(`${game.name}: no name prompt`);
  const code = game.level ? execFileSync(autoplay, ['--code', String(game.level)], { encoding: 'utf8' }).trim() : '';
  for (const answer of ['NAVIGA', code, game.speed || '', '', '', '']) await typeLine(page, answer);
  const title = `NIVEAU ${String(game.level || 1).padStart(3, '0')}`;
  if (!await waitForText(page, title, 30)) throw new Error(`${game.name}: no ${title}`);
  await click(page);
  if (!await waitForText(page, 'READY ?', 30)) throw new Error(`${game.name}: no READY ?`);
  await click(page);
  await sleep(400);
  await click(page);  // the launch
  if (game.codes.length) {
    await sleep(500);
    await click(page, 'right');
    await sleep(500);
    for (const code of game.codes) await typeLine(page, code);
    await click(page, 'right');
    await sleep(300);
  }

  // The held mouse moves by the motion alone: the hand sweeps back and forth
  // across the canvas, each sweep at its own speed and reach. A game over on
  // the way is clicked through to its end.
  const over = () => page.evaluate(() => document.body.classList.contains('over'));
  const random = randomFrom(game.seed);
  const startedAt = Date.now();
  const end = startedAt + game.seconds * 1000;
  let nextClick = Date.now() + 1500;
  while (Date.now() < end) {
    await (game.follow ? follow(page, area, random, startedAt) : sweep(page, area, random));
    if (Date.now() >= nextClick) {
      if (await over()) break;
      await click(page);  // a serve waits for it; in play it does nothing
      nextClick = Date.now() + 1000 + random() * 2000;
    }
  }

  // Esc is seen in play only: tapped, with clicks through a serve, until the table.
  const tap = async () => {
    await page.keyboard.down('Escape');
    await sleep(100);
    await page.keyboard.up('Escape');
    await click(page);
  };
  if (!await over() && !await waitForText(page, 'TABLEAU DES SCORES.', 60, tap))
    throw new Error(`${game.name}: no score table`);
  await sleep(500);
  for (let i = 0; i < 10 && !(await over()); ++i) {
    await click(page);
    await sleep(1000);
  }
  if (!await over()) throw new Error(`${game.name}: the game did not end`);
  await page.waitForFunction(() => ZelvanorShare.lastGame() !== null, { timeout: 10000 });
  const bytes = await page.evaluate(() => Array.from(ZelvanorShare.lastGame().bytes));
  const file = path.join(out, `browser-${game.name}.zrec`);
  fs.writeFileSync(file, Buffer.from(bytes));
  console.log(`${file}: ${bytes.length} bytes`);
  await page.close();
}

let status = 0;
try {
  for (const game of games) await play(game);
} catch (error) {
  console.error(`record_browser_games: ${error.stack || error}`);
  status = 1;
} finally {
  await browser.close();
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
process.exit(status);
