// The corpus's games played in the browser (scripts/record-corpus.sh): the
// game's page in headless Chromium, the mouse held, a hand that sweeps the
// pointer from side to side at changing speeds and clicks now and then (the
// serves), for a minute or more of play; then Esc, the score table, and the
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

// The games: the level typed at the password prompt, the console's codes
// typed after the launch (none: a game as any player's), the seconds of play.
const games = [
  { name: 'sweep', level: 0, codes: [], seconds: 75, seed: 7 },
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

async function play(game) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await page.goto(base + 'game.html');
  await page.waitForFunction(() => document.body.classList.contains('graphics'), { timeout: 60000 });
  const area = await box(page);
  await page.mouse.move(area.x + area.width / 2, area.y + area.height / 2);
  await click(page);  // takes the mouse
  await sleep(300);
  if (!await waitForText(page, 'NOM ?', 90, () => click(page))) throw new Error(`${game.name}: no name prompt`);
  const code = game.level ? execFileSync(autoplay, ['--code', String(game.level)], { encoding: 'utf8' }).trim() : '';
  for (const answer of ['NAVIGA', code, '', '', '', '']) await typeLine(page, answer);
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

  // The sweeps: the held mouse moves by the motion alone, so the hand goes
  // back and forth across the canvas, each sweep at its own speed and reach.
  const random = randomFrom(game.seed);
  let x = area.x + area.width / 2;
  const y = area.y + area.height / 2;
  const end = Date.now() + game.seconds * 1000;
  let nextClick = Date.now() + 1500;
  let toRight = true;
  while (Date.now() < end) {
    const reach = area.width * (0.1 + 0.4 * random());
    x = Math.min(area.x + area.width - 5, Math.max(area.x + 5, x + (toRight ? reach : -reach)));
    toRight = !toRight;
    await page.mouse.move(x, y, { steps: 3 + Math.floor(random() * 30) });
    await sleep(Math.floor(random() * 150));
    if (Date.now() >= nextClick) {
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
  if (!await waitForText(page, 'TABLEAU DES SCORES.', 60, tap)) throw new Error(`${game.name}: no score table`);
  await sleep(500);
  const over = () => page.evaluate(() => document.body.classList.contains('over'));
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
