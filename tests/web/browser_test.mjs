// The web pages in a real browser: Debian's Chromium, headless, driven through
// its DevTools protocol by puppeteer-core. Plays the game from the title to the
// score table with the mouse held as a windowed browser holds it, checks that
// the score file outlives a reload, plays again without pointer lock, makes a
// level in the editor and plays it on the game's page; the pages in French and
// in English.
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

// What a windowed Chromium does and the headless one driven here does not:
// Esc frees a held mouse and the page never sees that key press, and a lock
// asked for within a second after that is refused. Put in the page before its
// own scripts.
function browserHoldsEscape() {
  let refusedUntil = 0;
  window.addEventListener('keydown', (event) => {
    if (event.code !== 'Escape' || !document.pointerLockElement) return;
    event.stopImmediatePropagation();
    event.preventDefault();
    document.exitPointerLock();
    refusedUntil = performance.now() + 1000;
  }, true);
  const request = Element.prototype.requestPointerLock;
  window.zelvanorLocksRefused = 0;
  Element.prototype.requestPointerLock = function (...args) {
    if (performance.now() >= refusedUntil) return request.apply(this, args);
    window.zelvanorLocksRefused++;
    setTimeout(() => document.dispatchEvent(new Event('pointerlockerror')));
    return Promise.reject(new DOMException('The lock was exited too recently', 'SecurityError'));
  };
}

// A browser without pointer lock (some embedded views, older mobile ones).
function browserWithoutPointerLock() {
  delete Element.prototype.requestPointerLock;
}

// Which keys the page kept from the browser (preventDefault), read after its
// own handlers ran. While zelvanorKeysStop is set, none then reaches the
// browser, whose keys would leave the page or cover it.
function recordKeysKept() {
  window.zelvanorKeysKept = [];
  window.addEventListener('keydown', (event) => {
    window.zelvanorKeysKept.push([event.code, event.defaultPrevented]);
    if (window.zelvanorKeysStop) event.preventDefault();
  });
}

async function openPage(name, { language = 'fr-FR', before = [] } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  page.on('pageerror', (error) => console.log(`${name}: page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' && !/favicon/.test(message.text())) console.log(`${name}: ${message.text()}`);
  });
  await page.evaluateOnNewDocument((language) => {
    Object.defineProperty(navigator, 'language', { get: () => language });
    Object.defineProperty(navigator, 'languages', { get: () => [language, language.split('-')[0]] });
  }, language);
  for (const script of before) await page.evaluateOnNewDocument(script);
  await page.goto(base + name);
  if (name.startsWith('index')) return page;
  await page.waitForFunction(() => document.body.classList.contains('graphics'), { timeout: 60000 });
  return page;
}

const locked = (page) => page.evaluate(() => document.pointerLockElement === document.getElementById('canvas'));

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
// `atName`, when given, runs at the name prompt before the name is typed.
async function startGame(page, name, code, atName) {
  await clickCanvas(page);  // takes the mouse
  await sleep(300);
  const prompted = await waitForText(page, 'NOM ?', 90, () => clickCanvas(page));
  check(prompted, 'clicks go through the title and the intro to the name prompt');
  if (atName) await atName();
  await typeLine(page, name);
  check(await showsText(page, `NOM ? ${name}`), `the typed name shows: NOM ? ${name}`);
  await typeLine(page, code);
  for (let i = 0; i < 4; ++i) await typeLine(page, '');
}

// Past the level's title and READY ?, to the aim: the paddle follows the mouse.
async function toTheAim(page) {
  check(await waitForText(page, 'NIVEAU 001', 20), 'the first level is announced');
  await clickCanvas(page);  // past the level's title
  check(await waitForText(page, 'READY ?', 20), 'the serve asks READY ?');
  await clickCanvas(page);
  await sleep(500);
}

async function tapEscape(page) {
  await page.keyboard.down('Escape');
  await sleep(20);
  await page.keyboard.up('Escape');
}

// A key with Ctrl and Alt held, as Windows sends AltGr, typing `key`.
async function altGr(page, code, key) {
  const session = await page.createCDPSession();
  const event = { modifiers: 3, code, key, text: key, unmodifiedText: key };
  await session.send('Input.dispatchKeyEvent', { type: 'keyDown', ...event });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  await session.detach();
  await sleep(50);
}

// The columns of the paddle's rows (190 to 194) where two pictures differ.
async function paddleRows(page) {
  return page.evaluate(() => Array.from(
    document.getElementById('canvas').getContext('2d').getImageData(0, 190, 320, 5).data));
}
function changedColumns(before, after) {
  const columns = [];
  for (let x = 0; x < 320; ++x)
    for (let y = 0; y < 5; ++y)
      if ([0, 1, 2].some((c) => before[(y * 320 + x) * 4 + c] !== after[(y * 320 + x) * 4 + c])) {
        columns.push(x);
        break;
      }
  return columns;
}

let failed = false;
try {
  // ---- the game, the mouse held as a windowed browser holds it: the title,
  // the prompts, a short game ended by one tap of Esc, the score table
  const game = await openPage('game.html', { before: [browserHoldsEscape, recordKeysKept] });
  await sleep(1500);
  check(ask('picture', await canvasPicture(game), path.join(data, 'tamizo.pcx'), '110', '199'),
        'the title picture shows on the canvas');
  await startGame(game, 'AB C', '', async () => {
    check(await locked(game), 'the first click holds the mouse');
    // Esc frees the mouse (a name prompt takes no Esc); a click at once is refused.
    await tapEscape(game);
    await sleep(100);
    check(!(await locked(game)), 'Esc frees the mouse');
    await clickCanvas(game);
    await sleep(300);
    check(!(await locked(game)) && await game.evaluate(() => window.zelvanorLocksRefused) === 1,
          'a click within a second of Esc is refused the lock');
    await sleep(1000);
    await clickCanvas(game);
    await sleep(300);
    check(await locked(game), 'a later click holds the mouse again');
    // AltGr as Ctrl+Alt types its character (a blank cell in the game's font);
    // Cmd+letter types nothing.
    await game.keyboard.type('AB');
    await altGr(game, 'Digit0', '@');
    await game.keyboard.down('Meta');
    await game.keyboard.press('KeyX');
    await game.keyboard.up('Meta');
    await game.keyboard.type('C');
    await sleep(200);
    check(await showsText(game, 'NOM ? AB C'), 'AltGr as Ctrl+Alt types, Cmd+X does not: NOM ? AB C');
    for (let i = 0; i < 4; ++i) await game.keyboard.press('Backspace');
  });
  await toTheAim(game);
  await clickCanvas(game);  // the launch
  await sleep(300);
  // The browser's own keys during play stay the browser's.
  const browserKeys = [['F11'], ['Control', 'KeyF'], ['Alt', 'ArrowLeft'], ['Control', 'Equal'],
    ['Control', 'Minus'], ['Control', 'Digit0']];
  await game.evaluate(() => { window.zelvanorKeysKept = []; window.zelvanorKeysStop = true; });
  for (const keys of browserKeys) {
    for (const key of keys) await game.keyboard.down(key);
    for (const key of keys.slice().reverse()) await game.keyboard.up(key);
  }
  const kept = (await game.evaluate(() => { window.zelvanorKeysStop = false; return window.zelvanorKeysKept; }))
    .filter(([code]) => !/^(Control|Alt)/.test(code));
  check(kept.length === browserKeys.length && kept.every(([, prevented]) => !prevented),
        `F11, Ctrl+F, Alt+Left and the zoom keys are left to the browser during play (${JSON.stringify(kept)})`);
  // Esc during play, the mouse held: the browser keeps that key press to free the mouse.
  const held = await locked(game);
  check(held, 'the mouse is still held');
  await tapEscape(game);
  check(held && await waitForText(game, 'TABLEAU DES SCORES.', 15), 'one tap of Esc during play ends the game at the score table');
  check(!(await locked(game)), 'and frees the mouse');
  // A click takes the mouse back, the next ends the program.
  const over = async () => game.evaluate(() => document.body.classList.contains('over'));
  for (let i = 0; i < 10 && !(await over()); ++i) {
    await clickCanvas(game);
    await sleep(1200);
  }
  check(await over(), 'a click after the score table ends the game');
  // The page's keys are the page's again: Tab reaches the restart button, Enter presses it.
  await game.evaluate(() => { window.zelvanorKeysKept = []; });
  let onRestart = false;
  for (let i = 0; i < 6 && !onRestart; ++i) {
    await game.keyboard.press('Tab');
    onRestart = await game.evaluate(() => document.activeElement === document.querySelector('#ended button'));
  }
  const tabs = await game.evaluate(() => window.zelvanorKeysKept);
  check(onRestart && tabs.every(([, prevented]) => !prevented), 'after the end Tab moves to the restart button');
  const restarted = game.waitForNavigation({ timeout: 10000 }).then(() => true, () => false);
  await game.keyboard.press('Enter');
  if (!check(await restarted, 'and Enter presses it: the page starts again')) await game.reload();
  await game.waitForFunction(() => document.body.classList.contains('graphics'), { timeout: 60000 });
  const scores = await savedFile(game, 'zelvanor.top');
  check(scores !== null && scores.length > 0, `zelvanor.top is in the browser's storage after a reload (${scores ? scores.length : 0} bytes)`);
  await game.close();

  // ---- a browser without pointer lock: the clicks reach the game at once,
  // the paddle is where the pointer is
  const free = await openPage('game.html', { before: [browserWithoutPointerLock] });
  await startGame(free, 'NOLOCK', '');
  await toTheAim(free);
  const { box } = await canvasCentre(free);
  const pointTo = async (fraction) => {
    await free.mouse.move(box.x + fraction * box.width, box.y + 0.9 * box.height, { steps: 3 });
    await sleep(400);
    return paddleRows(free);
  };
  const atQuarter = await pointTo(0.25);
  const atThreeQuarters = await pointTo(0.75);
  const moved = changedColumns(atQuarter, atThreeQuarters);
  // The paddle, 20 columns wide, from its left edge at the pointer's column.
  check(moved.length > 0 && Math.abs(moved[0] - 80) <= 2 && Math.abs(moved[moved.length - 1] - 259) <= 2,
        `without pointer lock the paddle follows the pointer: columns ${moved[0]} to ${moved[moved.length - 1]} changed, 80 to 259 expected`);
  await free.close();

  // ---- the editor: a level made and saved, then played on the game's page
  const editor = await openPage('editor.html');
  await clickCanvas(editor);  // takes the mouse
  check(await waitForText(editor, 'NOM DU NIVEAU ?', 30), 'the editor asks the level name');
  await typeLine(editor, 'WEBTEST');
  await typeLine(editor, '300');
  await typeLine(editor, '5');
  await sleep(500);
  // The shown pointer follows the hand: a sweep across the picture crosses it.
  const editorBox = (await canvasCentre(editor)).box;
  const at = async (column, row) => {
    await editor.mouse.move(editorBox.x + editorBox.width - 2, editorBox.y + editorBox.height - 2);
    await editor.mouse.move(editorBox.x - 5000, editorBox.y - 5000, { steps: 4 });  // the top left corner
    await editor.mouse.move(editorBox.x - 5000 + (column + 0.5) * editorBox.width / 320,
                            editorBox.y - 5000 + (row + 0.5) * editorBox.height / 200, { steps: 2 });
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
  await editor.waitForFunction(() => /code du niveau/.test(document.getElementById('text').innerText), { timeout: 30000 });
  const report = await editor.evaluate(() => document.getElementById('text').innerText);
  const saved = /Niveau (\d+) enregistré sous (\S+), code du niveau ([^\s.]+)\./.exec(report);
  check(saved !== null, `the editor reports the save in French: ${report.trim().split('\n').pop()}`);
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

  // ---- the pages' language: French, English where the browser asks for it
  const languages = [
    { language: 'fr-FR', lang: 'fr', index: 'Jouer', help: 'Cliquez sur l’image pour jouer',
      restart: 'Recommencer', downloading: 'Téléchargement des données… 50 %',
      left: 'L’éditeur est fermé sans enregistrer de niveau.' },
    { language: 'de-DE', lang: 'fr', index: 'Jouer', help: 'Cliquez sur l’image pour jouer',
      restart: 'Recommencer', downloading: 'Téléchargement des données… 50 %' },
    { language: 'en-GB', lang: 'en', index: 'Play', help: 'Click the picture to play',
      restart: 'Start again', downloading: 'Downloading data… 50 %',
      left: 'The editor closed without saving a level.' },
  ];
  for (const c of languages) {
    const index = await openPage('index.html', { language: c.language });
    const front = await index.evaluate(() => [document.documentElement.lang, document.querySelector('main a').innerText]);
    check(front[0] === c.lang && front[1] === c.index, `${c.language}: the index page is in "${c.lang}" (${front.join(', ')})`);
    await index.close();
    const page = await openPage('game.html', { language: c.language });
    const shown = await page.evaluate(() => {
      Module.setStatus('Downloading data... (5/10)');
      return [document.querySelector('.help').innerText, document.querySelector('#ended button').innerText,
        document.getElementById('status').innerText];
    });
    check(shown[0].startsWith(c.help) && shown[1] === c.restart && shown[2] === c.downloading,
          `${c.language}: the game's page speaks it (${shown.join(' | ')})`);
    await page.close();
    if (!c.left) continue;
    // The editor left with Esc: a line says so on the page left behind.
    const quit = await openPage('editor.html', { language: c.language });
    await clickCanvas(quit);
    check(await waitForText(quit, 'NOM DU NIVEAU ?', 30), `${c.language}: the editor asks the level name`);
    for (const answer of ['QUIT', '300', '5']) await typeLine(quit, answer);
    await sleep(500);
    await tapEscape(quit);
    await quit.waitForFunction(() => document.body.classList.contains('over'), { timeout: 10000 }).catch(() => {});
    const after = await quit.evaluate(() => document.getElementById('text').innerText.trim());
    check(after.endsWith(c.left), `${c.language}: after the editor's Esc the page says: ${after.split('\n').pop()}`);
    await quit.close();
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
