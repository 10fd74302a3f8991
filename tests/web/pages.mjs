// What the browser tests share: the site served as a static host serves it,
// headless Chromium as they start it, and a page's canvas read back.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.data': 'application/octet-stream' };

// Serves the files under the root `rootOf(name)` gives for each request's
// path (without its leading slash); `first`, when given, may answer a request
// itself and then returns true. Resolves to the server and its base address.
export async function serveFiles(rootOf, first = null) {
  const server = http.createServer((request, response) => {
    if (first && first(request, response)) return;
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    const root = rootOf(name);
    const file = path.join(root, name || 'index.html');
    if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}

export function launchChromium(profile) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--mute-audio', '--autoplay-policy=no-user-gesture-required'],
  });
}

// The canvas's 320x200 pixels, 4 bytes each (red, green, blue, alpha).
export async function canvasBytes(page) {
  const encoded = await page.evaluate(() => {
    const data = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 320, 200).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 8192) binary += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    return btoa(binary);
  });
  return Buffer.from(encoded, 'base64');
}
