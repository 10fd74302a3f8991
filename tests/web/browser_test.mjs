// The web pages in a real browser: Debian's Chromium, headless, driven through
// its DevTools protocol by puppeteer-core. Plays the game from the title to the
// score table, checks that the score file outlives a reload, then makes a level
// in the editor and plays it on the game's page.
// Usage: node browser_test.mjs SITE DATA CANVAS_CHECK
//   SITE: the built pages; DATA: the data they were built with.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [siteArg, data, canvasCheck] = process.argv.slice(2);
const site = siteArg && path.resolve(siteArg);
if (!siteArg || !data || !canvasCheck) {
  console.error('usage: node browser_test.mjs SITE DATA CANVAS_CHECK');
  process.exit(2);
}
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvanor-browser-'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let failures = 0;

function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
  return ok;
}

// ---- the static server, as any web host would serve the pages
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.data': 'application/octet-stream' };
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
  const file = path.join(site, name || 'index.html');
  if (!file.startsWith(path.resolve(site)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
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
  executablePath: chromium,
  headless: true,
  userDataDir: path.join(scratch, 'profile'),
  args: ['--no-sandbox', '--mute-audio', '--autoplay-policy=no-user-gesture-required'],
});

// ---- what a page shows, read back from its canvas
async function canvasPicture(page) {
  const encoded = await page.evaluate(() => {
    const data = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 320, 200).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 8192) binary += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    return btoa(binary);
  });
  const file = path.join(scratch, 'canvas.rgba');
  fs.writeFileSync(file, Buffer.from(encoded, 'base64'));
  return file;
}

function ask(...args) {
  try {
    execFileSync(canvasCheck, args, { stdio: ['ignore', 'pipe', 'inherit'] });
    return true;
  } catch (e) {
    if (e.status === 1) return false;
    throw e;
  }
}

async function showsText(page, text) {
  return ask('text', await canvasPicture(page), text);
}

// Waits until the canvas shows `text`, doing `nudge` (a click, say) between looks.
async function waitForText(page, text, seconds, nudge) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await showsText(page, text)) return true;
    if (nudge) await nudge();
    await sleep(400);
  }
  return false;
}

async function openPage(name) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  page.on('pageerror', (error) => console.log(`${name}: page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' && !/favicon/.test(message.text())) console.log(`${name}: ${message.text()}`);
  });
  await page.goto(base + name);
  await page.waitForFunction(() => document.body.classList.contains('graphics'), { timeout: 60000 });
  return page;
}

async function canvasCentre(page) {
  const box = await (await page.$('#canvas')).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, box };
}

// A click on the picture; the first one only captures the mouse.
async function clickCanvas(page, button = 'left') {
  const { x, y } = await canvasCentre(page);
  await page.mouse.move(x, y);
  await page.mouse.down({ button });
  await sleep(80);
  await page.mouse.up({ button });
}

async function typeLine(page, text) {
  for (const c of text) {
    await page.keyboard.press(c === ' ' ? 'Space' : c);
    await sleep(30);
  }
  await page.keyboard.press('Enter');
  await sleep(150);
}

async function savedFile(page, name) {
  return page.evaluate((name) => new Promise((resolve) => {
    const open = indexedDB.open('/saved');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/saved/' + name);
      get.onsuccess = () => resolve(get.result && get.result.contents ? Array.from(get.result.contents) : null);
      get.onerror = () => resolve(null);
    };
  }), name);
}

// From the title through the prompts: name, level code, then the defaults.
async function startGame(page, name, code) {
  await clickCanvas(page);  // takes the mouse
  await sleep(300);
  const prompted = await waitForText(page, 'NOM ?', 90, () => clickCanvas(page));
  check(prompted, 'clicks go through the title and the intro to the name prompt');
  await typeLine(page, name);
  check(await showsText(page, `NOM ? ${name}`), `the typed name shows: NOM ? ${name}`);
  await typeLine(page, code);
  for (let i = 0; i < 4; ++i) await typeLine(page, '');
}

let failed = false;
try {
  // ---- the game: the title, the prompts, a short game, the score table
  const game = await openPage('game.html');
  await sleep(1500);
  check(ask('picture', await canvasPicture(game), path.join(data, 'tamizo.pcx'), '110', '199'),
        'the title picture shows on the canvas');
  await startGame(game, 'ALICE', '');
  check(await waitForText(game, 'NIVEAU 001', 20), 'the first level is announced');
  await clickCanvas(game);  // past the level's title
  check(await waitForText(game, 'READY ?', 20), 'the serve asks READY ?');
  // Clicks serve the ball; Esc, seen only during play, ends the game.
  const escape = async () => {
    await clickCanvas(game);
    await sleep(300);
    await game.keyboard.down('Escape');
    await sleep(300);
    await game.keyboard.up('Escape');
  };
  check(await waitForText(game, 'TABLEAU DES SCORES.', 30, escape), 'Esc ends the game at the score table');
  await game.reload();
  await game.waitForFunction(() => document.body.classList.contains('graphics'), { timeout: 60000 });
  const scores = await savedFile(game, 'zelvanor.top');
  check(scores !== null && scores.length > 0, `zelvanor.top is in the browser's storage after a reload (${scores ? scores.length : 0} bytes)`);
  await game.close();

  // ---- the editor: a level made and saved, then played on the game's page
  const editor = await openPage('editor.html');
  await clickCanvas(editor);  // takes the mouse
  check(await waitForText(editor, 'NOM DU NIVEAU ?', 30), 'the editor asks the level name');
  await typeLine(editor, 'WEBTEST');
  await typeLine(editor, '300');
  await typeLine(editor, '5');
  await sleep(500);
  // The shown pointer follows the hand: a sweep across the picture crosses it.
  const { box } = await canvasCentre(editor);
  const at = async (column, row) => {
    await editor.mouse.move(box.x + box.width - 2, box.y + box.height - 2);
    await editor.mouse.move(box.x - 5000, box.y - 5000, { steps: 4 });  // the top left corner
    await editor.mouse.move(box.x - 5000 + (column + 0.5) * box.width / 320,
                            box.y - 5000 + (row + 0.5) * box.height / 200, { steps: 2 });
  };
  const press = async (button = 'left') => {
    await editor.mouse.down({ button });
    await sleep(120);
    await editor.mouse.up({ button });
    await sleep(150);
  };
  await at(70, 5);  // the bar's second slot: brick kind 1
  await press();
  for (const [column, row] of [[50, 45], [70, 45], [90, 45], [110, 45]]) {
    await at(column, row);
    await press();
  }
  await press('right');  // saves
  await editor.waitForFunction(() => /level code/.test(document.getElementById('text').innerText), { timeout: 30000 });
  const report = await editor.evaluate(() => document.getElementById('text').innerText);
  const saved = /saved level (\d+) as (\S+), level code (\S+)/.exec(report);
  check(saved !== null, `the editor reports the save: ${report.trim().split('\n').pop()}`);
  await editor.close();
  if (saved) {
    const play = await openPage('game.html');
    const stored = await savedFile(play, saved[2]);
    check(stored !== null && stored.length > 0, `${saved[2]} is in the browser's storage`);
    await startGame(play, 'BOB', saved[3]);
    check(await waitForText(play, 'WEBTEST', 20), 'the game plays the level made in the editor');
    check(await showsText(play, `NIVEAU ${saved[1].padStart(3, '0')}`), `its number shows: NIVEAU ${saved[1].padStart(3, '0')}`);
    await play.close();
  }
} catch (error) {
  console.log(`FAILED: ${error.stack || error}`);
  failed = true;
} finally {
  await browser.close();
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
process.exit(failed || failures > 0 ? 1 : 0);
