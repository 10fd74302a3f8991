// The pages on a phone and what a page must not lose to the browser, in
// Debian's Chromium, headless: a game played from the title to the score table
// with a finger and an on-screen keyboard only (Chromium's Pixel 5 and iPhone
// 13, touch events as a finger sends them, typing as a keyboard drawn on the
// screen types: text input with no key press); a swipe that leaves the page
// where it was; a page hidden in the middle of play that loses no ball; the
// editor painted with a finger and saved with two; an editor's Esc that asks
// before it throws a level away; a file dropped in a game that asks first and
// keeps the game; the pages' French.
// Usage: node phone_test.mjs SITE CANVAS_CHECK
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { KnownDevices } from 'puppeteer-core';
import { canvasBytes, launchChromium, serveFiles } from './pages.mjs';

const [site, canvasCheck] = process.argv.slice(2, 4).map((arg) => arg && path.resolve(arg));
if (!canvasCheck) {
  console.error('usage: node phone_test.mjs SITE CANVAS_CHECK');
  process.exit(2);
}
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvanor-phone-'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let failures = 0;
// PHONE_SHOTS=DIR keeps a picture of each page where a check fails.
let lastPage = null;
function check(ok, what) {
  if (!ok && process.env.PHONE_SHOTS && lastPage)
    lastPage.screenshot({ path: path.join(process.env.PHONE_SHOTS, `${what.replace(/\W+/g, '-').slice(0, 60)}.png`) }).catch(() => {});
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
  return ok;
}

// ---- the site, as a static host serves it
let hallAsked = 0;  // a static host has no hall: nothing may ask it after one
// /watched.zrec: a game of minutes from the repository's demos, for the viewer's bar.
const watched = fs.readFileSync(new URL('../../demos/timeup.zrec', import.meta.url));
const { server, base } = await serveFiles(() => site, (request, response) => {
  const name = new URL(request.url, 'http://x').pathname;
  if (/\/health$/.test(name)) hallAsked++;
  if (name !== '/watched.zrec') return false;
  response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
  response.end(watched);
  return true;
});
const browser = await launchChromium(path.join(scratch, 'profile'));

// ---- the picture, read back from the canvas
async function showsText(page, text) {
  const file = path.join(scratch, 'canvas.rgba');
  fs.writeFileSync(file, await canvasBytes(page));
  try {
    execFileSync(canvasCheck, ['text', file, text], { stdio: ['ignore', 'pipe', 'inherit'] });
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
function differing(a, b, top = 0, bottom = 200) {
  let count = 0;
  for (let i = top * 320 * 4; i < bottom * 320 * 4; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) count++;
  return count;
}

async function openPage(name, { device = null, language = 'fr-FR', before = [], context = browser, graphics = true } = {}) {
  const page = await context.newPage();
  if (device) await page.emulate(device);
  else await page.setViewport({ width: 1000, height: 700 });
  page.on('pageerror', (error) => console.log(`${name}: page error: ${error.message}`));
  await page.evaluateOnNewDocument((language) => {
    Object.defineProperty(navigator, 'language', { get: () => language });
    Object.defineProperty(navigator, 'languages', { get: () => [language, language.split('-')[0]] });
    // A page the test hides and shows again, as another tab or a locked phone does.
    let hidden = false;
    Object.defineProperty(document, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { get: () => hidden });
    window.zelvanorHide = (on) => {
      hidden = on;
      document.dispatchEvent(new Event('visibilitychange'));
    };
  }, language);
  for (const script of before) await page.evaluateOnNewDocument(script);
  lastPage = page;
  await page.goto(base + name);
  if (graphics) await page.waitForFunction(() => document.body.classList.contains('graphics'), { timeout: 60000 });
  return page;
}

// ---- a finger
async function canvasBox(page) {
  return (await page.$('#canvas')).boundingBox();
}
async function tap(page, across = 0.5, down = 0.5) {
  const box = await canvasBox(page);
  await page.touchscreen.tap(box.x + box.width * across, box.y + box.height * down);
  await sleep(120);
}
// A tap of two fingers at once.
async function twoFingerTap(page) {
  const box = await canvasBox(page);
  const session = await page.createCDPSession();
  const points = [{ x: box.x + box.width * 0.4, y: box.y + box.height / 2, id: 1 },
    { x: box.x + box.width * 0.6, y: box.y + box.height / 2, id: 2 }];
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
  await sleep(60);
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await session.detach();
  await sleep(150);
}
// A finger drawn across the picture, from one fraction of its width to another.
async function drag(page, from, to, down = 0.8, steps = 12) {
  const box = await canvasBox(page);
  const y = box.y + box.height * down;
  await page.touchscreen.touchStart(box.x + box.width * from, y);
  for (let i = 1; i <= steps; ++i) {
    await page.touchscreen.touchMove(box.x + box.width * (from + (to - from) * i / steps), y);
    await sleep(25);
  }
  await page.touchscreen.touchEnd();
  await sleep(150);
}
// What a keyboard drawn on the screen sends: the text, with no key press of
// a real key; Enter as a key press that names no key of a real keyboard.
async function softType(page, text) {
  for (const c of text) {
    await page.keyboard.sendCharacter(c);
    await sleep(30);
  }
}
async function softEnter(page) {
  const session = await page.createCDPSession();
  const enter = { key: 'Enter', code: '', windowsVirtualKeyCode: 13, nativeVirtualKeyCode: 13 };
  await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...enter });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...enter });
  await session.detach();
  await sleep(200);
}
const field = (page) => page.evaluate(() => {
  const typing = document.getElementById('typing');
  return { focused: document.activeElement === typing, mode: typing && typing.inputMode };
});

// ---- a game on a phone, from the title to the score table, with a finger only
let recorded = null;  // the game played, as the page recorded it
for (const deviceName of ['Pixel 5', 'iPhone 13']) {
  const device = KnownDevices[deviceName];
  const game = await openPage('game.html', { device });
  const where = () => game.url();
  const started = where();
  check(await waitForText(game, 'NOM ?', 90, () => tap(game)), `${deviceName}: taps go through the title and the intro to NOM ?`);
  await tap(game);
  let typing = await field(game);
  check(typing.focused && typing.mode === 'text', `${deviceName}: a tap at NOM ? brings up the keyboard for letters (${JSON.stringify(typing)})`);
  await softType(game, 'zoe');
  await softEnter(game);
  check(await waitForText(game, 'NOM ? ZOE', 5), `${deviceName}: what the on-screen keyboard types is the name, its Enter ends it`);
  await softEnter(game);  // no level code
  await sleep(300);
  typing = await field(game);
  check(typing.focused && typing.mode === 'decimal', `${deviceName}: at VITESSE the keyboard is a numeric one (${JSON.stringify(typing)})`);
  await softType(game, '4');
  await game.evaluate(() => {
    // An erase on the keyboard: the field's text one shorter.
    const typing = document.getElementById('typing');
    typing.value = typing.value.slice(0, -1);
    typing.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward' }));
  });
  await softType(game, '5');
  check(await waitForText(game, 'VITESSE (5) ? 5', 5), `${deviceName}: the keyboard's erase takes back a digit`);
  for (let i = 0; i < 4; ++i) await softEnter(game);
  check(await waitForText(game, 'NIVEAU 001', 20), `${deviceName}: the prompts answered, the first level is announced`);
  await sleep(800);
  typing = await field(game);
  check(!typing.focused, `${deviceName}: the keyboard goes once nothing is typed`);
  check(await waitForText(game, 'READY ?', 20, () => tap(game)), `${deviceName}: a tap passes the level's title to READY ?`);
  await tap(game);
  await sleep(400);

  // The paddle follows a drag anywhere over the picture, as a trackpad moves a pointer.
  const before = await canvasBytes(game);
  await drag(game, 0.2, 0.7, 0.3);
  check(differing(before, await canvasBytes(game), 190, 195) > 0, `${deviceName}: a drag high over the picture moves the paddle below it`);
  const scrolled = await game.evaluate(() => [window.scrollX, window.scrollY]);
  check(where() === started && scrolled[0] === 0 && scrolled[1] === 0,
        `${deviceName}: a swipe over the picture neither scrolls nor leaves the page (${where()}, ${scrolled})`);

  // Served by a tap; two fingers pause, and the pause panel stands at the middle of the picture.
  await tap(game);
  await sleep(500);
  const after = await canvasBytes(game);
  await twoFingerTap(game);
  await sleep(500);
  const paused = await canvasBytes(game);
  await sleep(700);
  check(differing(paused, await canvasBytes(game), 10, 200) === 0 && differing(after, paused, 90, 110) > 200,
        `${deviceName}: a tap of two fingers pauses the game`);
  await twoFingerTap(game);
  await sleep(500);

  // A hidden page stands still: nothing moves while it is away, no ball is
  // lost meanwhile, and play goes on after.
  const lives = async () => {
    for (const n of ['03', '02', '01', '00']) if (await showsText(game, `V : ${n}.`)) return n;
    return '?';
  };
  // Tapped until a ball is in play (a lost ball's message and the serve wait for taps).
  for (let i = 0; i < 10; ++i) {
    const a = await canvasBytes(game);
    await sleep(200);
    if (differing(a, await canvasBytes(game), 20, 185) > 0) break;
    await tap(game);
    await sleep(300);
  }
  const livesBefore = await lives();
  await game.evaluate(() => window.zelvanorHide(true));
  await sleep(300);
  const hiddenAt = await canvasBytes(game);
  await sleep(4000);
  check(differing(hiddenAt, await canvasBytes(game)) === 0, `${deviceName}: a hidden page's game stands still`);
  await game.evaluate(() => window.zelvanorHide(false));
  await sleep(200);
  check(await lives() === livesBefore, `${deviceName}: no ball was lost while the page was hidden (lives ${livesBefore})`);
  // The ball moves on, or (lost just before the page was hidden) a tap takes
  // the serve's message away: a program still asleep would do neither.
  let moved = false;
  for (let i = 0; i < 30 && !moved; ++i) {
    if (i === 10) await tap(game);
    await sleep(150);
    moved = differing(hiddenAt, await canvasBytes(game)) > 0;
  }
  check(moved, `${deviceName}: shown again, the game goes on`);

  // Taps only, to the end: each serve's message is tapped away until the lives run out.
  const over = await waitForText(game, 'TABLEAU DES SCORES', 240, () => tap(game));
  check(over, `${deviceName}: taps alone reach the score table`);
  await tap(game);
  await game.waitForFunction(() => document.body.classList.contains('over'), { timeout: 20000 }).catch(() => {});
  check(await game.evaluate(() => document.body.classList.contains('over')), `${deviceName}: a tap on the table ends the game`);
  if (!recorded) {
    const last = await game.evaluate(() => {
      const kept = ZelvanorShare.lastGame();
      if (!kept) return '';
      let binary = '';
      for (let i = 0; i < kept.bytes.length; i += 8192) binary += String.fromCharCode.apply(null, kept.bytes.subarray(i, i + 8192));
      return btoa(binary);
    });
    if (last) recorded = Buffer.from(last, 'base64');
  }
  await game.close();
}

// ---- the editor with a finger: a level named, painted by a drag, saved with two fingers
{
  const editor = await openPage('editor.html', { device: KnownDevices['Pixel 5'] });
  check(await waitForText(editor, 'NOM DU NIVEAU ?', 30), 'the editor asks the level name on a phone');
  check(await editor.evaluate(() => /doigt/.test(document.querySelector('#bar .help').textContent)),
        'the editor\'s help tells how to paint with a finger');
  await tap(editor);
  await softType(editor, 'doigt');
  await softEnter(editor);
  await sleep(200);
  check((await field(editor)).mode === 'decimal', 'the editor\'s time is asked with a numeric keyboard');
  await softType(editor, '300');
  await softEnter(editor);
  await softType(editor, '5');
  await softEnter(editor);
  await sleep(500);
  // The bar's first brick, chosen by a tap, then a finger drawn across row 6.
  await tap(editor, 0.19, 0.025);
  const blank = await canvasBytes(editor);
  await drag(editor, 0.2, 0.8, 0.3);
  check(differing(blank, await canvasBytes(editor), 20, 80) > 200, 'a drag paints a row of bricks');
  await twoFingerTap(editor);
  const saved = await editor.waitForFunction(() => /enregistré/.test(document.getElementById('text').textContent),
    { timeout: 30000 }).then(() => true, () => false);
  check(saved, 'a tap of two fingers saves the level');
  await editor.close();
}

// ---- the editor's Esc asks before it throws a painted level away
function browserWithoutPointerLock() {
  delete Element.prototype.requestPointerLock;
}
{
  const editor = await openPage('editor.html', { before: [browserWithoutPointerLock] });
  const box = await canvasBox(editor);
  const at = (across, down) => [box.x + box.width * across, box.y + box.height * down];
  await editor.mouse.click(...at(0.5, 0.5), { delay: 80 });
  check(await waitForText(editor, 'NOM DU NIVEAU ?', 30), 'the editor asks the level name');
  for (const line of ['GARDE', '300', '5']) {
    await editor.keyboard.type(line);
    await editor.keyboard.press('Enter');
    await sleep(150);
  }
  await sleep(400);
  for (const [across, down] of [[0.22, 0.025], [0.3, 0.375], [0.4, 0.375], [0.5, 0.375]]) {
    await editor.mouse.move(...at(across, down), { steps: 3 });
    await editor.mouse.down();
    await sleep(120);
    await editor.mouse.up();
    await sleep(150);
  }
  await sleep(300);
  const painted = await canvasBytes(editor);
  if (process.env.PHONE_SHOTS) await editor.screenshot({ path: path.join(process.env.PHONE_SHOTS, 'editor-painted.png') });
  await editor.keyboard.down('Escape');
  await sleep(30);
  await editor.keyboard.up('Escape');
  await sleep(500);
  const asked = await editor.evaluate(() => !document.getElementById('ask').hidden);
  check(asked && !(await editor.evaluate(() => document.body.classList.contains('over'))),
        'a quick Esc in the editor asks before leaving, and the editor goes on');
  await editor.click('#ask .no');
  await sleep(500);
  // The bricks painted are still there (the pointer may have moved with the mouse).
  const still = await canvasBytes(editor);
  const brick = (picture, x) => {
    const at = (75 * 320 + Math.floor(x / 20) * 20 + 10) * 4;
    return picture.subarray(at, at + 3).join(',');
  };
  check([96, 128, 160].every((x) => brick(still, x) === brick(painted, x) && brick(painted, x) !== '0,0,0') &&
        !(await editor.evaluate(() => document.body.classList.contains('over'))),
        'answered to go on, the level is as it was');
  await editor.keyboard.press('Escape');
  await sleep(300);
  await editor.click('#ask .yes');
  const left = await editor.waitForFunction(() => document.body.classList.contains('over'), { timeout: 20000 })
    .then(() => true, () => false);
  check(left, 'answered to leave, the editor ends');
  await editor.close();
}

// ---- a file dropped in a game asks first, and the game is kept either way
async function drop(page, bytes, name) {
  await page.evaluate((data, name) => {
    const file = new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name);
    const transfer = new DataTransfer();
    transfer.items.add(file);
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, bytes.toString('base64'), name);
  await sleep(600);
}
{
  const game = await openPage('game.html', { before: [browserWithoutPointerLock] });
  const box = await canvasBox(game);
  const click = () => game.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  check(await waitForText(game, 'NOM ?', 90, click), 'a game on the desktop page reaches NOM ?');
  for (const line of ['ALICE', '', '', '', '', '']) {
    if (line) await game.keyboard.type(line);
    await game.keyboard.press('Enter');
    await sleep(150);
  }
  check(await waitForText(game, 'READY ?', 20, click), 'the game is under way');
  check(recorded !== null, 'the phone\'s game was recorded');
  const recording = recorded || Buffer.alloc(0);
  await drop(game, recording, 'partie.zrec');
  const url = game.url();
  check(await game.evaluate(() => !!document.getElementById('ask') && !document.getElementById('ask').hidden) && game.url() === url,
        'a recording dropped during a game asks first, and the game goes on meanwhile');
  await game.click('#ask .no');
  await sleep(500);
  check(!(await game.evaluate(() => document.body.classList.contains('over'))), 'answered to go on, the game goes on');
  await drop(game, recording, 'partie.zrec');
  const navigated = game.waitForNavigation({ timeout: 30000 }).then(() => true, () => false);
  await game.click('#ask .yes');
  check(await navigated, 'answered to watch, the page plays the dropped game');
  const kept = await game.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('zelvanor-share', 1);
    open.onerror = () => resolve(0);
    open.onsuccess = () => {
      const get = open.result.transaction('games').objectStore('games').get('last');
      get.onsuccess = () => resolve(get.result ? get.result.bytes.length : 0);
      get.onerror = () => resolve(0);
    };
  }));
  check(kept > 0, `the game that was stopped is kept as the last game (${kept} bytes)`);
  await game.close();
}

// ---- a browser whose pointer lock never answers, neither granted nor refused:
// the game follows the pointer after a moment instead of waiting on the title
function lockNeverAnswers() {
  Element.prototype.requestPointerLock = function () { return new Promise(() => {}); };
}
{
  const game = await openPage('game.html', { before: [lockNeverAnswers] });
  const box = await canvasBox(game);
  const click = () => game.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { delay: 80 });
  check(await waitForText(game, 'NOM ?', 90, click), 'a lock that never answers still lets clicks reach the game');
  await game.keyboard.press('Escape');
  for (let i = 0; i < 6; ++i) {
    await game.keyboard.press('Enter');
    await sleep(150);
  }
  check(await waitForText(game, 'TABLEAU DES SCORES', 60, async () => {
    await click();
    await game.keyboard.press('Escape');
  }), 'the game reaches its score table');
  await click();
  await game.waitForFunction(() => document.body.classList.contains('over'), { timeout: 20000 }).catch(() => {});
  const after = await game.evaluate(() => ({
    canvas: getComputedStyle(document.getElementById('canvas')).display,
    cover: getComputedStyle(document.getElementById('text')).display,
    help: document.querySelector('#bar .help').textContent,
  }));
  check(after.canvas !== 'none' && after.cover === 'none' && /partie est finie/.test(after.help),
        `after the score table the last picture stays and the bar says the game is over (${JSON.stringify(after)})`);
  await game.close();
}

// ---- a watched game's bar under a finger: every button a fingertip's size
// and on the screen, the picture still on it, a tap on the pause holding the game
{
  const device = KnownDevices['Pixel 5'];
  const viewer = await openPage('game.html?replay=watched.zrec', { device });
  await viewer.waitForSelector('#viewer .caption', { timeout: 30000 });
  const boxes = await viewer.evaluate(() => [...document.querySelectorAll('#viewer button, #canvas')].map((element) => {
    const box = element.getBoundingClientRect();
    return { what: element.dataset.control || element.id, left: box.left, top: box.top, right: box.right, bottom: box.bottom };
  }));
  const screen = { width: device.viewport.width, height: device.viewport.height };
  const small = boxes.filter((box) => box.what !== 'canvas' && (box.right - box.left < 44 || box.bottom - box.top < 44));
  const off = boxes.filter((box) => box.left < 0 || box.top < 0 || box.right > screen.width + 0.5 || box.bottom > screen.height + 0.5);
  const canvas = boxes.find((box) => box.what === 'canvas');
  check(boxes.length === 10 && small.length === 0 && off.length === 0 && canvas.bottom - canvas.top > 100,
        `Pixel 5: the watched game's ${boxes.length - 1} buttons are 44 px or more and on the screen with the picture ` +
        `(${canvas && Math.round(canvas.bottom - canvas.top)} px high)${small.length ? `; small: ${JSON.stringify(small)}` : ''}` +
        `${off.length ? `; off the screen: ${JSON.stringify(off)}` : ''}`);
  const pause = await (await viewer.$('#viewer button[data-control="playPause"]')).boundingBox();
  await viewer.touchscreen.tap(pause.x + pause.width / 2, pause.y + pause.height / 2);
  const held = await viewer.waitForFunction(() => document.querySelector('#viewer.paused'), { timeout: 5000 }).then(() => true, () => false);
  const first = await viewer.evaluate(() => Module._WebViewerPass());
  await sleep(500);
  const then = await viewer.evaluate(() => Module._WebViewerPass());
  const caption = await viewer.evaluate(() => document.querySelector('#viewer .caption').textContent);
  check(held && first === then && /en pause/.test(caption), `Pixel 5: a tap on the pause holds the watched game at pass ${first} (${then}): ${caption}`);
  await viewer.close();
}

// ---- the pages' French
{
  const game = await openPage('game.html');
  const texts = await game.evaluate(() => Object.keys(ZelvanorTexts.table.fr).map((key) => [key, ZelvanorTexts.say(key)]));
  const loose = texts.filter(([, text]) => / [;:?!]/.test(text));
  check(loose.length === 0, `French texts keep a narrow no-break space before ; : ? ! (${loose.map((t) => t[0] + ': ' + / .{0,20} [;:?!]/.exec(t[1])).join(', ')})`);
  const box = await canvasBox(game);
  check(await waitForText(game, 'NOM ?', 90, () => game.mouse.click(box.x + box.width / 2, box.y + box.height / 2)),
        'the page is at the prompts, taking files');
  const cases = [
    [Buffer.from('NAME: X\nTIME: 100\nFREQUENCY: 5\nGRID:\n......\n'), 'court.txt', /^Ce niveau en texte ne se lit pas \(ligne 5\)/],
    [Buffer.alloc(0), 'vide.txt', /vide/],
  ];
  for (const [bytes, name, expected] of cases) {
    await drop(game, bytes, name);
    const line = await game.evaluate(() => document.getElementById('share-line').textContent);
    check(expected.test(line) && !/[a-z]+ [a-z]+ has|expected|cells/.test(line), `a bad level text (${name}) is told in French: ${line}`);
  }
  // A recording with levels is a pack that holds a game.
  await game.evaluate((data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], 'partie.zrec'));
    transfer.items.add(new File(['NAME: A\n'], '001.txt'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, (recorded || Buffer.alloc(1)).toString('base64'));
  await sleep(600);
  const packLine = await game.evaluate(() => document.getElementById('share-line').textContent);
  check(/partie enregistrée \(partie\.zrec\)/.test(packLine), `a recording dropped with a level is called a recorded game: ${packLine}`);
  await game.close();
}

// ---- the player's files in one file, and back in another browser
{
  const index = await openPage('index.html', { graphics: false });
  const bundle = await index.evaluate(() => ZelvanorSaves.collect());
  check(bundle && bundle.files && bundle.files['zelvanor.top'] && bundle.files['niveaux/niveau.051'] && bundle.lastGame,
        `the index page writes out the scores, the levels made and the last game (${Object.keys((bundle && bundle.files) || {}).join(', ')})`);
  await index.close();
  const elsewhere = await browser.createBrowserContext();
  const fresh = await openPage('index.html', { graphics: false, context: elsewhere });
  const file = path.join(scratch, 'zelvanor-fichiers.json');
  fs.writeFileSync(file, JSON.stringify(bundle));
  await (await fresh.$('#saves input[type=file]')).uploadFile(file);
  const said = await fresh.waitForFunction(() => /importés/.test(document.querySelector('#saves .line').textContent), { timeout: 10000 })
    .then(() => true, () => false);
  check(said, 'another browser takes them in from the file');
  const game = await openPage('game.html', { context: elsewhere });
  const there = await game.evaluate(() => {
    try {
      return btoa(String.fromCharCode.apply(null, Module.FS.readFile('/zelvanor/zelvanor.top')));
    } catch (e) {
      return '';
    }
  });
  check(there === bundle.files['zelvanor.top'], 'the game in the other browser reads the scores taken in');
  const refused = await openPage('index.html', { graphics: false, context: elsewhere });
  fs.writeFileSync(file, '{"kind":"something else"}');
  await (await refused.$('#saves input[type=file]')).uploadFile(file);
  check(await refused.waitForFunction(() => /rien n’a été changé/.test(document.querySelector('#saves .line').textContent), { timeout: 10000 })
    .then(() => true, () => false), 'a file that is no export is refused');
  await elsewhere.close();
}

// ---- installed: the manifest and its icons, and the game offline after one visit
{
  const game = await openPage('game.html');
  const manifest = await game.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const answer = await fetch(link.href);
    const body = await answer.json();
    const icons = await Promise.all(body.icons.map(async (icon) => (await fetch(new URL(icon.src, link.href))).ok));
    return { name: body.name, start: body.start_url, icons: icons.length, found: icons.every(Boolean) };
  });
  check(manifest.name === 'Zelvanor' && manifest.icons >= 2 && manifest.found, `the page names its manifest and icons (${JSON.stringify(manifest)})`);
  const kept = await game.evaluate(() => navigator.serviceWorker.ready.then(() => true)).catch(() => false);
  check(kept, 'the site keeps itself for offline play at the first visit');
  await game.reload();
  await game.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 }).catch(() => {});
  await game.setOfflineMode(true);
  await game.reload();
  const offline = await game.waitForFunction(() => document.body.classList.contains('graphics'), { timeout: 60000 })
    .then(() => true, () => false);
  check(offline, 'with the network cut, the game starts from what the browser kept');
  await game.setOfflineMode(false);
  await game.close();
}

// ---- the last game's download is named by the player's own clock
{
  const page = await browser.newPage();
  await page.emulateTimezone('Pacific/Auckland');
  await page.goto(base + 'game.html');
  await page.waitForFunction(() => !document.getElementById('share-download').hidden, { timeout: 30000 }).catch(() => {});
  const named = await page.evaluate(() => {
    const last = ZelvanorShare.lastGame();
    if (!last) return null;
    const parts = Object.fromEntries(new Intl.DateTimeFormat('en-GB', { timeZone: 'Pacific/Auckland', year: 'numeric',
      month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit', hourCycle: 'h23' })
      .formatToParts(new Date(last.date)).map((p) => [p.type, p.value]));
    return { name: document.getElementById('share-download').download,
      local: `zelvanor-${parts.year}${parts.month}${parts.day}-${parts.hour}${parts.minute}.zrec` };
  });
  check(named && named.name === named.local, `the download is named by local time (${JSON.stringify(named)})`);
  await page.close();
}

check(hallAsked === 0, `pages with no hall configured never ask after one (${hallAsked} asked)`);

await browser.close();
server.close();
fs.rmSync(scratch, { recursive: true, force: true });
console.log(failures === 0 ? 'phone test: all passed' : `phone test: ${failures} FAILED`);
process.exit(failures === 0 ? 0 : 1);
