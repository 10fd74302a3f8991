// The web pages in a real browser: Debian's Chromium, headless, driven through
// its DevTools protocol by puppeteer-core. Plays the game from the title to the
// score table with the mouse held as a windowed browser holds it, checks that
// the score file outlives a reload, plays again without pointer lock, makes a
// level in the editor and plays it on the game's page (one opened before the
// save too, while a page that did not hear of the save leaves it in the
// storage); the pages in French and in English. Then the sharing: the game
// played here replays on the desktop game and in a hall of fame it is sent to,
// a desktop recording and a dropped one replay in the page to their recorded
// ends, a level dropped in (or given by the address) is played, and bad files
// are refused in one line. First of all, every recorded game of demos/ and of
// its corpus of long games replays in the page as a timedemo (&fast) to the
// end the desktop's timedemo reaches.
// Usage: node browser_test.mjs SITE DATA CANVAS_CHECK GAME DEMOS HALL
//   (ZELVANOR_WEB_ONLY=replays: those replays only)
//   SITE: the hosted site; DATA: the data it was built with; GAME: the desktop
//   game; DEMOS: its recorded games (demos/); HALL: the zelvanor-hall program.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { canvasBytes, launchChromium, serveFiles } from './pages.mjs';

const [site, data, canvasCheck, desktopGame, demos, hallProgram] =
  process.argv.slice(2, 8).map((arg) => arg && path.resolve(arg));
if (!hallProgram) {
  console.error('usage: node browser_test.mjs SITE DATA CANVAS_CHECK GAME DEMOS HALL');
  process.exit(2);
}
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvanor-browser-'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let failures = 0;

function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
  return ok;
}

// ---- a hall of fame on loopback, behind the site's own address (/hall/), as
// a reverse proxy puts it
const hall = spawn(hallProgram, ['--listen', '127.0.0.1:0', '--database', path.join(scratch, 'hall.sqlite'),
  '--pack', data, '--workers', '1'], { stdio: ['ignore', 'pipe', 'inherit'] });
const hallAddress = await new Promise((resolve, reject) => {
  let out = '';
  hall.stdout.on('data', (chunk) => {
    out += chunk;
    const found = /listening on (http:\/\/\S+?)\/?\s/.exec(out);
    if (found) resolve(found[1]);
  });
  hall.on('exit', (code) => reject(new Error(`zelvanor-hall ended with code ${code}`)));
});

// ---- the static server, as any web host would serve the pages; /demos/
// serves the desktop's recorded games
// /made/ serves the recordings this test makes; /hall/ goes to the hall.
const { server, base } = await serveFiles(
  (name) => (name.startsWith('demos/') ? path.resolve(demos, '..') : name.startsWith('made/') ? scratch : site),
  (request, response) => {
    if (!request.url.startsWith('/hall/')) return false;
    const forward = http.request(hallAddress + request.url.slice('/hall'.length),
      { method: request.method, headers: request.headers }, (answer) => {
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
      });
    forward.on('error', () => { response.writeHead(502); response.end(); });
    request.pipe(forward);
    return true;
  });

const browser = await launchChromium(path.join(scratch, 'profile'));

// ---- what a page shows, read back from its canvas
async function canvasPicture(page) {
  const file = path.join(scratch, 'canvas.rgba');
  fs.writeFileSync(file, await canvasBytes(page));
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

// A page that hears nothing of the site's other pages (a browser without
// BroadcastChannel, or a tab frozen while the others saved).
function browserWithoutBroadcast() {
  delete window.BroadcastChannel;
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

// The pages speak French unless the browser asks for English: a French
// player's browser unless told.
// `blocked`: the addresses the network does not reach (the page is not waited for).
async function openPage(name, { language = 'fr-FR', before = [], context = browser, blocked = null } = {}) {
  const page = await context.newPage();
  if (blocked) {
    // A first visit's network: what this profile's service worker kept from
    // the pages opened before would otherwise answer for it.
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    page.on('request', (request) => (blocked.test(request.url()) ? request.abort('internetdisconnected') : request.continue()));
  }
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
  if (name.startsWith('index') || blocked) return page;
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

// During play: a click serves, Esc (seen only during play) ends the game.
async function serveAndEscape(page) {
  await clickCanvas(page);
  await sleep(300);
  await page.keyboard.down('Escape');
  await sleep(300);
  await page.keyboard.up('Escape');
}

// The names of the files in the browser's storage.
async function savedNames(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/saved');
    open.onerror = () => resolve([]);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve([]);
      const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => resolve(keys.result.map(String).sort());
      keys.onerror = () => resolve([]);
    };
  }));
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

// In an editor's page: a level named `name`, 300 seconds, capsules every 5,
// four bricks in row 4, saved by a right click. `saved`: the number, file and
// code the page tells (null if it tells none); `report`: the page's text.
async function makeLevel(editor, name) {
  await clickCanvas(editor);  // takes the mouse
  check(await waitForText(editor, 'NOM DU NIVEAU ?', 30), 'the editor asks the level name');
  await typeLine(editor, name);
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
  // F6 asks the level checker, which the page runs beside the editor: the
  // verdict comes on the strip as on the desktop.
  await editor.keyboard.press('F6');
  check(await waitForText(editor, 'VERDICT : ', 120), 'the editor\'s F6 gives the checker\'s verdict in the browser');
  await press('right');  // saves
  // The saved level's code stays on the editor's strip until a click or a key.
  check(await waitForText(editor, 'PASSWORD : ', 30), 'the editor shows the saved level\'s code on its strip');
  await press();
  await editor.waitForFunction(() => document.body.classList.contains('over'), { timeout: 30000 }).catch(() => {});
  await editor.waitForFunction(() => /code du niveau/.test(document.getElementById('text').innerText), { timeout: 30000 })
    .catch(() => {});
  const report = await editor.evaluate(() => document.getElementById('text').innerText);
  const saved = /Niveau (\d+) enregistré sous (\S+), code du niveau ([^\s.]+)\./.exec(report);
  return { saved, report };
}

// ---- sharing: files dropped on the game's page, the page's one line
// `files`: [name, bytes] pairs, dropped together.
async function dropFiles(page, files) {
  await page.evaluate((files) => {
    const transfer = new DataTransfer();
    for (const [name, encoded] of files) {
      const binary = atob(encoded);
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
      transfer.items.add(new File([bytes], name));
    }
    document.getElementById('stage').dispatchEvent(
      new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files.map(([name, bytes]) => [name, Buffer.from(bytes).toString('base64')]));
}

async function dropFile(page, name, bytes) {
  await dropFiles(page, [[name, bytes]]);
}

async function shareLine(page) {
  return page.evaluate(() => {
    const line = document.getElementById('share-line');
    return line ? { key: line.dataset.key || '', text: line.textContent, shown: !line.hidden,
      end: line.dataset.end ? JSON.parse(line.dataset.end) : null } : null;
  });
}

// Waits for the line to say one of `keys` (after clearing what it said).
async function waitForLine(page, keys, seconds) {
  try {
    await page.waitForFunction((keys) => {
      const line = document.getElementById('share-line');
      return line && keys.includes(line.dataset.key);
    }, { timeout: seconds * 1000 }, keys);
  } catch (e) { /* told by the caller's check */ }
  return shareLine(page);
}

async function clearLine(page) {
  await page.evaluate(() => { document.getElementById('share-line').dataset.key = ''; });
}

// A recording whose first level read gives other bytes than the level it
// names (whose name, size and checksum its header still gives): a byte of the
// recorded read of a 358-byte record (kind 19) changed, the closing checksum
// made again.
function forgedLevelRead(recording) {
  const read = Buffer.from([19, 0, 0, 0xe6, 0x02]);
  const forged = Buffer.from(recording);
  const at = forged.indexOf(read);
  if (at < 0) return null;
  forged[at + read.length + 10] ^= 1;
  let hash = 14695981039346656037n;
  for (const byte of forged.subarray(0, forged.length - 8)) hash = ((hash ^ BigInt(byte)) * 1099511628211n) & 0xffffffffffffffffn;
  forged.writeBigUInt64LE(hash, forged.length - 8);
  return forged;
}

// A replay's end as demos/expected.txt and the timedemo's line give it.
function endText(end) {
  return end ? `${end.score}, level ${end.level}, lives ${end.lives}, page 0 ${end.page}` : 'no end';
}

// What the desktop game's --info says of a recording: its items by name ("rules", ...).
function desktopInfo(file) {
  const told = execFileSync(desktopGame, ['--info', file], { encoding: 'utf8' });
  return Object.fromEntries(told.split('\n').filter((line) => line.includes(': '))
    .map((line) => [line.slice(0, line.indexOf(': ')), line.slice(line.indexOf(': ') + 2)]));
}

// What the page shows of the recorded game it plays back, by item
// ("infoRules", ...; the console's lines joined by " | "), with the words it
// would give for an item a format lacks, and for "no".
async function pageInfo(page) {
  await page.waitForSelector('#share-info', { timeout: 30000 });
  return page.evaluate(() => {
    const items = {};
    document.querySelectorAll('#share-info dd').forEach((value) => {
      const key = value.dataset.key;
      items[key] = items[key] ? items[key] + ' | ' + value.textContent : value.textContent;
    });
    const format = Number(/format (\d+)/.exec(items.infoProgram || '')?.[1]);
    return { items, lacking: ZelvanorTexts.say('infoNotRecorded', { format }),
             no: ZelvanorTexts.say('infoTakenOverNo') };
  });
}

// The recorded games and their ends, as an expected.txt beside them lists
// them: [name, end] pairs.
function expectedEnds(file) {
  if (!fs.existsSync(file)) return [];
  return fs.readFileSync(file, 'utf8').split('\n').filter((line) => line && !line.startsWith('#'))
    .map((line) => [line.split(' ')[0], line.slice(line.indexOf(' ') + 1)]);
}

// Every recorded game of demos/ and of its corpus (games of minutes, made on
// the desktop's build and in this browser) played back in the page as a
// timedemo (&fast): each must reach its recorded end, so the page's
// WebAssembly takes every ball and capsule the way the desktop game does.
async function replaysToTheirEnds() {
  const games = [...expectedEnds(path.join(demos, 'expected.txt')).map(([name, end]) => [`demos/${name}.zrec`, end]),
    ...expectedEnds(path.join(demos, 'corpus', 'expected.txt')).map(([name, end]) => [`demos/corpus/${name}.zrec`, end])];
  check(games.length > 0, `recorded games to replay in the page: ${games.length}`);
  for (const [file, end] of games) {
    const started = Date.now();
    const warnings = [];
    const viewer = await browser.newPage();
    viewer.on('console', (message) => { if (['warn', 'warning'].includes(message.type())) warnings.push(message.text()); });
    await viewer.goto(`${base}game.html?replay=${encodeURIComponent(file)}&fast`);
    const line = await waitForLine(viewer, ['replayReached', 'replayStopped', 'replayOutOfStep', 'otherData', 'damaged'], 120);
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    check(line.key === 'replayReached' && endText(line.end) === end,
          `${file} replays in the page as a timedemo to ${endText(line.end)} (recorded: ${end}) in ${seconds} s` +
          (line.key === 'replayReached' ? '' : `: ${line.text} ${warnings.join(' ')}`));
    await viewer.close();
  }
}

// The desktop game's timedemo of a recording, from another directory: its line, or null.
function desktopTimedemo(file) {
  const elsewhere = fs.mkdtempSync(path.join(scratch, 'desktop-'));
  try {
    return execFileSync(desktopGame, ['--data', data, '--timedemo', file], {
      cwd: elsewhere, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'],
      env: { ...process.env, XDG_DATA_HOME: path.join(elsewhere, 'share'),
        XDG_CONFIG_HOME: path.join(elsewhere, 'config'), SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' },
    }).trim();
  } catch (e) {
    console.log(`desktop timedemo of ${file}: exit code ${e.status}: ${e.stderr}`);
    return null;
  }
}

async function hallJson(address) {
  const response = await fetch(hallAddress + address);
  return response.json();
}

async function hallGames() {
  const packs = await hallJson('/packs');
  return packs.packs.reduce((sum, pack) => sum + pack.games, 0);
}

// A level file: its name, 300 seconds, capsules every 5, one row of bricks.
function levelFile(name) {
  const bytes = Buffer.alloc(358);
  bytes[0] = name.length;
  bytes.write(name, 1, 'latin1');
  bytes.writeUInt16LE(300, 51);
  bytes[53] = 5;
  for (let column = 2; column < 14; ++column) bytes[54 + column * 19 + 3] = 1;
  return bytes;
}

const levelText = ['# a level shared by its address', 'NAME: PAR LIEN', 'TIME: 200', 'FREQUENCY: 3', 'GRID:',
  ...Array.from({ length: 19 }, (_, row) => (row === 4 ? '..222222222222..' : '................')), ''].join('\n');


// ---- the hosted site: each file's .gz and .br, the names the pages give, and
// the files as ./play web serves them (scripts/serve-web.mjs)
function checkHostedSite() {
  const names = fs.readdirSync(site).filter((name) => !/\.(gz|br)$/.test(name));
  const badCompressed = names.filter((name) => {
    const bytes = fs.readFileSync(path.join(site, name));
    const read = (ext, unpack) => {
      try { return Buffer.compare(unpack(fs.readFileSync(path.join(site, name + ext))), bytes) === 0; } catch (e) { return false; }
    };
    return !read('.gz', zlib.gunzipSync) || !read('.br', zlib.brotliDecompressSync);
  });
  check(badCompressed.length === 0, `each of the site's ${names.length} files has its .gz and .br beside it${badCompressed.length ? `, but not: ${badCompressed}` : ''}`);
  const page = fs.readFileSync(path.join(site, 'game.html'), 'utf8');
  const table = /var ZelvanorFiles = (\{.*?\});/.exec(page);
  const located = table ? JSON.parse(table[1]) : {};
  const named = [...page.matchAll(/\s(?:src|href)="([^":]+)"/g)].map((m) => m[1]).concat(Object.values(located));
  const missing = named.filter((name) => !names.includes(name));
  check(table && /^zelvanor\.[0-9a-f]{12}\.wasm$/.test(located['zelvanor.wasm']) && missing.length === 0,
        `the game's page names its files by their content's hash, all there (${named.length})${missing.length ? `; missing: ${missing}` : ''}`);
  return located;
}

async function checkServedSite(located) {
  const serving = spawn(process.execPath, [path.join(path.dirname(new URL(import.meta.url).pathname), '../../scripts/serve-web.mjs'), site, '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const address = await new Promise((resolve, reject) => {
      let out = '';
      serving.stdout.on('data', (chunk) => {
        out += chunk;
        const found = /(http:\/\/[\d.:]+)\//.exec(out);
        if (found) resolve(found[1]);
      });
      serving.on('exit', () => reject(new Error('serve-web.mjs ended')));
    });
    const get = (name, encodings) => new Promise((resolve) => {
      http.get(address + name, { headers: { 'Accept-Encoding': encodings } }, (response) => {
        const chunks = [];
        response.on('data', (chunk) => chunks.push(chunk));
        response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
      });
    });
    const cases = [
      { name: '/game.html', encodings: 'gzip, deflate, br', status: 200, encoding: 'br', type: /^text\/html/, cache: /no-cache/ },
      { name: `/${located['zelvanor.wasm']}`, encodings: 'gzip', status: 200, encoding: 'gzip', type: /^application\/wasm$/, cache: /immutable/ },
      { name: `/${located['zelvanor.data']}`, encodings: '', status: 200, encoding: undefined, type: /octet-stream/, cache: /immutable/ },
      { name: '/', encodings: 'br', status: 200, encoding: 'br', type: /^text\/html/, cache: /no-cache/ },
      { name: '/..%2f..%2fetc%2fpasswd', encodings: '', status: 404 },
      { name: '/zelvanor.wasm', encodings: 'br', status: 404 },
    ];
    for (const c of cases) {
      const got = await get(c.name, c.encodings);
      let ok = got.status === c.status;
      if (ok && c.status === 200) {
        const file = path.join(site, c.name === '/' ? 'index.html' : c.name.slice(1));
        const body = got.headers['content-encoding'] === 'br' ? zlib.brotliDecompressSync(got.body)
          : got.headers['content-encoding'] === 'gzip' ? zlib.gunzipSync(got.body) : got.body;
        ok = got.headers['content-encoding'] === c.encoding && c.type.test(got.headers['content-type']) &&
          c.cache.test(got.headers['cache-control']) && Buffer.compare(body, fs.readFileSync(file)) === 0;
      }
      check(ok, `served ${c.name} (${c.encodings || 'no compression'}): ${got.status} ${got.headers['content-type'] || ''} ${got.headers['content-encoding'] || ''} ${got.headers['cache-control'] || ''}`);
    }
  } finally {
    serving.kill();
  }
}

async function closeAll() {
  await browser.close();
  server.close();
  hall.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
}

let failed = false;
try {
  await replaysToTheirEnds();
  // ZELVANOR_WEB_ONLY=replays: the recorded games only (a build being compared).
  if (process.env.ZELVANOR_WEB_ONLY === 'replays') {
    await closeAll();
    process.exit(failures > 0 ? 1 : 0);
  }
  await checkServedSite(checkHostedSite());

  // ---- the game, the mouse held as a windowed browser holds it: the title,
  // the prompts, a short game ended by one tap of Esc, the score table
  const game = await openPage('game.html?hall=/hall/', { before: [browserHoldsEscape, recordKeysKept] });
  await sleep(1500);
  check(ask('picture', await canvasPicture(game), path.join(data, 'tamizo.pcx'), '110', '199'),
        'the title picture shows on the canvas');
  await startGame(game, 'ALICE', '', async () => {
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
  // The held mouse moves the paddle by the hand's motion over the picture as
  // it is now shown: the same motion over a narrower picture goes further.
  const shifts = [], widths = [];
  for (const width of [1000, 500]) {
    await game.setViewport({ width, height: 700 });
    await sleep(400);  // the page laid out again
    const start = await canvasCentre(game);
    widths.push(start.box.width);
    await game.mouse.move(start.x, start.y);
    await sleep(200);
    const before = await paddleRows(game);
    await game.mouse.move(start.x + 50, start.y, { steps: 5 });
    await sleep(300);
    const moved = changedColumns(before, await paddleRows(game));
    // From the paddle's old left edge to its new right edge, 20 columns wide.
    shifts.push(moved.length ? moved[moved.length - 1] - moved[0] + 1 - 20 : 0);
  }
  await game.setViewport({ width: 1000, height: 700 });
  await sleep(400);
  const expectedShift = shifts[0] * widths[0] / widths[1];
  check(await locked(game) && shifts[0] > 0 && Math.abs(shifts[1] - expectedShift) <= 2,
        `the held mouse moves the paddle by the picture's size as shown: ${shifts[0]} columns over ${widths[0]} pixels, ` +
        `then ${shifts[1]} over ${widths[1]} (${expectedShift.toFixed(1)} expected)`);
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
  const keysKept = (await game.evaluate(() => { window.zelvanorKeysStop = false; return window.zelvanorKeysKept; }))
    .filter(([code]) => !/^(Control|Alt)/.test(code));
  check(keysKept.length === browserKeys.length && keysKept.every(([, prevented]) => !prevented),
        `F11, Ctrl+F, Alt+Left and the zoom keys are left to the browser during play (${JSON.stringify(keysKept)})`);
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
  // The program has ended, and the game it recorded is kept.
  await game.waitForFunction(() => !document.getElementById('share-download').hidden, { timeout: 10000 });
  const kept = await game.evaluate(async () => {
    const last = ZelvanorShare.lastGame();
    const link = document.getElementById('share-download');
    const linked = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    return { bytes: last ? Array.from(last.bytes) : [], linked: Array.from(linked), name: link.download };
  });
  const played = Buffer.from(kept.bytes);
  check(played.length > 0 && Buffer.compare(played, Buffer.from(kept.linked)) === 0 && /\.zrec$/.test(kept.name),
        `the game played is offered for download as ${kept.name} (${played.length} bytes)`);
  const playedFile = path.join(scratch, 'alice.zrec');
  fs.writeFileSync(playedFile, played);
  const desktopEnd = desktopTimedemo(playedFile);
  check(desktopEnd !== null && /score \d+, level \d+, lives \d+, page 0 [0-9a-f]{16}$/.test(desktopEnd),
        `the game recorded in the browser replays on the desktop to its recorded end: ${desktopEnd}`);

  // The program has ended; the page still takes a level.
  await dropFile(game, 'fin.niv', levelFile('APRES LA FIN'));
  const afterEnd = await waitForLine(game, ['levelAdded', 'levelThere', 'notOurs', 'cannotWrite'], 10);
  check(afterEnd.key === 'levelAdded', `a level dropped once the game has ended: ${afterEnd.text}`);

  // The hall of fame: offered, but nothing sent until the player asks.
  await game.waitForFunction(() => !document.getElementById('share-send').hidden, { timeout: 10000 })
    .catch(() => {});
  check(await game.evaluate(() => !document.getElementById('share-send').hidden), 'the end offers to send the game');
  check(await hallGames() === 0, 'nothing reached the hall before the player asked');
  await game.click('#share-send');
  const sent = await waitForLine(game, ['sent', 'sentAlready', 'sendRefused', 'sendFailed'], 30);
  const scoresThere = (await hallJson('/packs')).packs.filter((pack) => pack.games > 0);
  const table = scoresThere.length === 1 ? await hallJson(scoresThere[0].scores) : null;
  const row = table && (table.scores || table.games || [])[0];
  check(sent.key === 'sent' && row && row.name === 'ALICE' && desktopEnd && desktopEnd.includes(`score ${row.score},`),
        `the hall replayed the game sent and keeps it: ${sent.text} (${JSON.stringify(row)})`);
  // Sent signed by the name's key, which the browser keeps and no script can read.
  const nameKey = await game.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('zelvanor-keys', 1);
    open.onsuccess = () => {
      const request = open.result.transaction('keys').objectStore('keys').get('ALICE');
      request.onsuccess = () => resolve(request.result ? {
        secret: request.result.privateKey.extractable, type: request.result.privateKey.algorithm.name } : null);
      request.onerror = () => resolve(null);
    };
    open.onerror = () => resolve(null);
  }));
  check(nameKey && nameKey.secret === false && nameKey.type === 'Ed25519',
        `the name's Ed25519 key is kept in the browser, its private half not extractable: ${JSON.stringify(nameKey)}`);

  // The hall's link to the game plays it back in the page (its French page's ?replay=).
  if (row) {
    const fromHall = await openPage(`game.html?replay=${encodeURIComponent('/hall' + row.game)}`);
    const line = await waitForLine(fromHall, ['replayReached', 'replayStopped', 'otherData', 'damaged', 'fetchFailed'], 120);
    check(line.key === 'replayReached' && desktopEnd && desktopEnd.endsWith(`score ${endText(line.end)}`),
          `the game kept by the hall replays in the page from its link: ${line.text}`);
    await fromHall.close();
  }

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
  await game.waitForFunction(() => !document.getElementById('share-download').hidden, { timeout: 10000 })
    .catch(() => {});
  const keptAfter = await game.evaluate(() => { const g = ZelvanorShare.lastGame(); return g ? g.bytes.length : 0; });
  check(keptAfter === played.length, `the last game is still offered for download after a reload (${keptAfter} bytes)`);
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
  const { saved, report } = await makeLevel(editor, 'WEBTEST');
  check(saved !== null, `the editor reports the save in French: ${report.trim().split('\n').pop()}`);
  // A file dropped on the editor's page stays out: the browser keeps the page
  // (and the level being made) and one line says where files go.
  const refused = await editor.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(358)], 'niveau.051'));
    const drop = new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true });
    document.getElementById('stage').dispatchEvent(drop);
    return { kept: drop.defaultPrevented, said: document.getElementById('text').innerText.trim().split('\n').pop() };
  });
  check(refused.kept && refused.said === 'Les niveaux et les parties se déposent sur la page du jeu\u202f: l’éditeur n’en prend pas.',
        `a file dropped on the editor's page is refused in one line: ${JSON.stringify(refused)}`);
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

  // ---- a file of the program out of reach (the connection lost while the
  // page loads): the page says so in its language instead of loading for ever
  for (const c of [
    { name: 'game.html', language: 'fr-FR', blocked: /\.data$/, says: /^Les fichiers de Zelvanor n’ont pas pu être chargés \(.+\)\u202f: rechargez la page\.$/ },
    { name: 'editor.html', language: 'en-GB', blocked: /zelvanor-editor(\.[0-9a-f]{12})?\.js$/, says: /^Zelvanor’s files could not be loaded \(.+\): reload the page\.$/ },
  ]) {
    const page = await openPage(c.name, { language: c.language, blocked: c.blocked });
    const told = await page.waitForFunction(() => document.getElementById('status').className === 'error', { timeout: 30000 })
      .then(() => true, () => false);
    const text = await page.evaluate(() => document.getElementById('status').innerText);
    check(told && c.says.test(text), `${c.name} without ${c.blocked} says so (${c.language}): ${text}`);
    await page.close();
  }

  // ---- a desktop recording, given by the address, replays to its recorded end
  const expected = Object.fromEntries(fs.readFileSync(path.join(demos, 'expected.txt'), 'utf8').split('\n')
    .filter((line) => line && !line.startsWith('#')).map((line) => [line.split(' ')[0], line.slice(line.indexOf(' ') + 1)]));
  const viewer = await openPage('game.html?replay=demos/esc.zrec');
  const replayed = await waitForLine(viewer, ['replayReached', 'replayStopped'], 90);
  check(replayed.key === 'replayReached' && endText(replayed.end) === expected.esc,
        `demos/esc.zrec replays in the page to ${endText(replayed.end)} (recorded: ${expected.esc}): ${replayed.text}`);
  // What it says of itself, as the desktop's --info says it: a demo of an
  // older format lacks the rules.
  {
    const shown = await pageInfo(viewer);
    const told = desktopInfo(path.join(demos, 'esc.zrec'));
    const rules = /^not recorded/.test(told.rules) ? shown.lacking : told.rules;
    check(shown.items.infoRules === rules && shown.items.infoProgram.startsWith(told.program),
          `the page tells what demos/esc.zrec says of itself: rules ${shown.items.infoRules} (${told.rules}), ` +
          `${shown.items.infoProgram}`);
  }
  await viewer.close();

  // A recording that carries its own level under the data's: the page reads its
  // own level, and the replay stops at the read, naming the file.
  const forged = forgedLevelRead(fs.readFileSync(path.join(demos, 'esc.zrec')));
  fs.mkdirSync(path.join(scratch, 'made'), { recursive: true });
  if (forged) fs.writeFileSync(path.join(scratch, 'made', 'autre.zrec'), forged);
  const forgedViewer = await openPage('game.html?replay=made/autre.zrec');
  const forgedLine = await waitForLine(forgedViewer, ['replayReached', 'replayStopped', 'replayOutOfStep', 'otherData', 'damaged'], 90);
  check(forged && forgedLine.key === 'otherData' && forgedLine.text.includes('niveaux/niveau.001'),
        `a recording carrying another level under the data's name is stopped in one line: ${forgedLine.text}`);
  await forgedViewer.close();

  // Esc stops a replay, as on the desktop; a replay is never kept as the last game.
  const stopped = await openPage('game.html?replay=demos/timeup.zrec');
  await sleep(2000);
  await stopped.keyboard.press('Escape');
  const stopLine = await waitForLine(stopped, ['replayStopped', 'replayReached', 'replayOutOfStep'], 20);
  const lastThere = await stopped.evaluate(() => { const g = ZelvanorShare.lastGame(); return g ? g.bytes.length : 0; });
  check(stopLine.key === 'replayStopped' && lastThere === played.length,
        `Esc stops a replay (${stopLine.text}); the last game kept is still the one played (${lastThere} bytes)`);
  await stopped.close();

  // Addresses that give no game to play back: one line, and a game as usual.
  for (const bad of [
    { what: 'a file that is no recording', replay: 'demos/expected.txt', key: 'notOurs' },
    { what: 'a file that is not there', replay: 'demos/none.zrec', key: 'fetchFailed' },
    { what: 'another site', replay: 'http://example.invalid/game.zrec', key: 'badAddress' },
  ]) {
    const refused = await openPage(`game.html?replay=${encodeURIComponent(bad.replay)}`);
    const line = await shareLine(refused);
    await sleep(1000);
    check(line.key === bad.key && ask('picture', await canvasPicture(refused), path.join(data, 'tamizo.pcx'), '110', '199'),
          `?replay= of ${bad.what} is refused in one line, and the game starts: ${line.text}`);
    await refused.close();
  }

  // ---- files dropped on a game's page
  const page = await openPage('game.html');
  await page.waitForFunction(() => typeof ZelvanorShare === 'object');
  await page.evaluate(() => { window.notReloaded = true; });
  const demo = fs.readFileSync(path.join(demos, 'esc.zrec'));
  const savedBefore = await savedNames(page);
  const refusals = [
    { what: 'a cut recording', name: 'coupee.zrec', bytes: demo.subarray(0, demo.length >> 1), key: 'damaged' },
    { what: 'a recording with a flipped byte', name: 'abimee.zrec',
      bytes: Buffer.from(demo.map((b, i) => (i === demo.length >> 2 ? b ^ 0x40 : b))), key: 'damaged' },
    { what: 'a picture', name: 'tamizo.pcx', bytes: fs.readFileSync(path.join(data, 'tamizo.pcx')), key: 'notOurs' },
    { what: 'a level text with a fault', name: 'faux.txt', bytes: Buffer.from('NAME: X\nTIME: 0\n'), key: 'badLevelText' },
    { what: 'an empty file', name: 'vide', bytes: Buffer.alloc(0), key: 'notOurs' },
    { what: 'a game longer than the longest', name: 'longue.zrec', key: 'tooLong',
      bytes: fs.readFileSync(path.join(demos, '..', 'fuzz', 'corpus', 'recording', 'passes-past-longest')).subarray(1) },
  ];
  for (const bad of refusals) {
    await clearLine(page);
    await dropFile(page, bad.name, bad.bytes);
    const line = await waitForLine(page, [bad.key, 'notOurs', 'damaged', 'badLevelText', 'otherData', 'tooLong', 'levelAdded', 'levelThere'], 10);
    const still = await page.evaluate(() => window.notReloaded === true && !document.body.classList.contains('over'));
    check(line.key === bad.key && line.shown && !line.text.includes('\n') && /rien n’a été changé/.test(line.text) && still,
          `${bad.what} is refused in one French line, the game going on: ${line.text}`);
  }
  check(JSON.stringify(await savedNames(page)) === JSON.stringify(savedBefore),
        `the refused files left the player's files as they were (${savedBefore.length} files)`);

  // A level dropped in is added and announced; dropped again, it is the same level.
  const levels = [];
  for (const round of [0, 1]) {
    await clearLine(page);
    await dropFile(page, 'partage.niv', levelFile('PARTAGE'));
    const line = await waitForLine(page, ['levelAdded', 'levelThere', 'notOurs', 'cannotWrite'], 10);
    const told = /niveau (\d+)\D*code ([A-Z]+)/i.exec(line.text);
    levels.push(told && { number: told[1], code: told[2], key: line.key });
    check(told && line.key === (round === 0 ? 'levelAdded' : 'levelThere'), `a level dropped in: ${line.text}`);
  }
  check(levels[0] && levels[1] && levels[0].number === levels[1].number, 'the same level dropped twice is added once');

  // Several files dropped together are a pack of levels: all added, or none.
  for (const pack of [
    { what: 'a pack of two levels', files: [['a.niv', levelFile('PACK UN')], ['b.niv', levelFile('PACK DEUX')]], key: 'packAdded', more: 2 },
    { what: 'a pack with a picture in it', files: [['c.niv', levelFile('PACK TROIS')], ['d.pcx', fs.readFileSync(path.join(data, 'tamizo.pcx'))]],
      key: 'packRefused', more: 0 },
  ]) {
    const before = (await savedNames(page)).length;
    await clearLine(page);
    await dropFiles(page, pack.files);
    const line = await waitForLine(page, ['packAdded', 'packRefused', 'levelAdded', 'notOurs'], 10);
    await sleep(500);  // the storage written
    const more = (await savedNames(page)).length - before;
    check(line.key === pack.key && more === pack.more, `${pack.what}: ${more} files more in the storage: ${line.text}`);
  }
  await page.close();

  // A level given by the address (a data: address of its text).
  const linked = await openPage(`game.html?level=${encodeURIComponent('data:text/plain,' + encodeURIComponent(levelText))}`);
  const linkedLine = await waitForLine(linked, ['levelAdded', 'levelThere', 'notALevel', 'badLevelText', 'badAddress', 'fetchFailed'], 20);
  check(linkedLine.key === 'levelAdded', `a level given by the address: ${linkedLine.text}`);
  await linked.close();

  // The dropped level, played on a new page from its code.
  if (levels[0]) {
    const player = await openPage('game.html');
    await startGame(player, 'DAVE', levels[0].code);
    check(await waitForText(player, 'PARTAGE', 20), `the dropped level plays from its code ${levels[0].code}`);
    check(await showsText(player, `NIVEAU ${levels[0].number.padStart(3, '0')}`), `its number shows: NIVEAU ${levels[0].number.padStart(3, '0')}`);
    // Its game, ended and kept, is refused where that level is not (another
    // browser's storage): recorded on other data.
    await clickCanvas(player);  // past the level's title
    check(await waitForText(player, 'TABLEAU DES SCORES.', 30, () => serveAndEscape(player)), 'Esc ends the game on the dropped level');
    await sleep(500);
    await clickCanvas(player);
    await player.waitForFunction(() => document.body.classList.contains('over'), { timeout: 30000 });
    const daveGame = Buffer.from(await player.evaluate(() => Array.from(ZelvanorShare.lastGame().bytes)));
    const stranger = await browser.createBrowserContext();
    const elsewhere = await openPage('game.html', { context: stranger });
    await elsewhere.evaluate(() => { window.notReloaded = true; });
    await dropFile(elsewhere, 'dave.zrec', daveGame);
    const otherLine = await waitForLine(elsewhere, ['otherData', 'damaged', 'notOurs'], 10);
    const level = `niveaux/niveau.${levels[0].number.padStart(3, '0')}`;
    check(otherLine.key === 'otherData' && otherLine.text.includes(level) &&
          await elsewhere.evaluate(() => window.notReloaded === true),
          `a game on a level this browser lacks is refused in one line: ${otherLine.text}`);
    await stranger.close();

    // A recording dropped during a game takes its place, once the player
    // says so, and replays to its recorded end.
    await player.reload();
    await player.waitForFunction(() => document.body.classList.contains('graphics'), { timeout: 60000 });
    await dropFile(player, 'alice.zrec', played);
    await player.waitForSelector('#ask:not([hidden]) .yes', { timeout: 10000 });
    const navigated = player.waitForNavigation({ timeout: 30000 });
    await player.click('#ask .yes');
    await navigated;
    const again = await waitForLine(player, ['replayReached', 'replayStopped'], 120);
    check(again.key === 'replayReached' && desktopEnd && desktopEnd.endsWith(`score ${endText(again.end)}`),
          `the game dropped in replays in the page to ${endText(again.end)}, as on the desktop: ${desktopEnd}`);
    // A game recorded in the page is of the newest format: it tells all.
    const shown = await pageInfo(player);
    const told = desktopInfo(playedFile);
    check(shown.items.infoRules === told.rules && /« ALICE »/.test(shown.items.infoName) &&
          shown.items.infoLevels.includes(told.levels.split(', checksum ')[1]) &&
          shown.items.infoTakenOver === shown.no,
          `the game dropped in tells the page its rules ${shown.items.infoRules} (${told.rules}), ` +
          `name ${shown.items.infoName}, levels ${shown.items.infoLevels}, taken over: ${shown.items.infoTakenOver}`);
    await player.close();
  }

  // ---- two game pages open while the editor's page saves a level: the one
  // that hears of the save plays it from its code without a reload; the one
  // that cannot hear of it, saving its scores after, takes nothing away from
  // the storage
  const hearing = await openPage('game.html');
  const deaf = await openPage('game.html', { before: [browserWithoutBroadcast] });
  const sideEditor = await openPage('editor.html');
  const side = (await makeLevel(sideEditor, 'A COTE')).saved;
  check(side !== null, 'the editor beside two game pages saves its level');
  await sideEditor.close();
  if (side) {
    await hearing.bringToFront();
    await startGame(hearing, 'FRED', side[3]);
    check(await waitForText(hearing, 'A COTE', 20) && await showsText(hearing, `NIVEAU ${side[1].padStart(3, '0')}`),
          `a game page opened before the editor's save plays its level ${side[1]} from its code ${side[3]}`);
    await hearing.close();
    await deaf.bringToFront();
    const storedBefore = await savedNames(deaf);
    await startGame(deaf, 'GINA', '');
    await toTheAim(deaf);
    check(await waitForText(deaf, 'TABLEAU DES SCORES.', 30, () => serveAndEscape(deaf)), 'Esc ends the game on the page that heard nothing');
    await sleep(500);
    await clickCanvas(deaf);
    await deaf.waitForFunction(() => document.body.classList.contains('over'), { timeout: 30000 });
    const storedAfter = await savedNames(deaf);
    const lost = storedBefore.filter((name) => !storedAfter.includes(name));
    check(storedBefore.includes(`/saved/${side[2]}`) && lost.length === 0,
          `a page that did not hear of the editor's save keeps its scores without taking files from the storage${lost.length ? `; lost: ${lost}` : ''}`);
  }
  await deaf.close();
} catch (error) {
  console.log(`FAILED: ${error.stack || error}`);
  failed = true;
} finally {
  await closeAll();
}
process.exit(failed || failures > 0 ? 1 : 0);
