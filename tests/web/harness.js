// What the page's tests stand on: the page served on 127.0.0.1, a headless
// Chromium found on PATH driven by puppeteer-core, the native replay driver's
// frames to compare with, and waits that end at a deadline.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const kFrameWidth = 640;
const kFrameHeight = 480;

const kContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// The page's folder on an address of this machine only; resolves to its address.
function servePage(folder, port = 0) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://page/').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(folder + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': kContentTypes[path.extname(file)] || 'application/octet-stream' });
      response.end(bytes);
    });
  });
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

// The browser named by ZORPA_CHROMIUM, else the first Chromium on PATH. The
// full browser comes first: its headless shell runs a page's timers at about
// half their rate once the page holds a pointer lock, which a player's
// browser does not.
function findChromium() {
  if (process.env.ZORPA_CHROMIUM) return process.env.ZORPA_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'chromium-headless-shell']) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (error) {
        // not here
      }
    }
  }
  throw new Error('no Chromium on PATH (chromium-headless-shell or chromium); set ZORPA_CHROMIUM');
}

// A fresh profile every time; nothing reaches past this machine.
async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorpa-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required',
                `--user-data-dir=${profile}`];
  // Chromium refuses to start as root with its sandbox; nobody else needs it off.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
                                           userDataDir: profile });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page on the game, its console watched: every error it reports is kept.
async function openGame(context, url, viewport = { width: kFrameWidth, height: kFrameHeight }) {
  const page = await context.newPage();
  page.errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  page.on('pageerror', (error) => page.errors.push(String(error)));
  await page.setViewport(viewport);
  page.openedAt = Date.now();
  await page.goto(url);
  return page;
}

// Polls `check` until it gives a true value, which it returns; fails at the
// deadline, saying how long it looked.
async function waitFor(what, check, deadlineMs) {
  const begun = Date.now();
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    const waited = Date.now() - begun;
    if (waited > deadlineMs) throw new Error(`no ${what} within ${deadlineMs} ms (looked for ${waited} ms)`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// A game that shows no new frame for this long has stopped; a busy machine
// only makes its frames come later.
const kStalledMs = 30000;

// As waitFor, for what the game's own play brings about: the deadline counts
// the frames the page shows, since the game takes a step a frame and never
// catches up, so a busy machine plays it slower but no less far.
async function waitForPlay(page, what, check, deadlineFrames) {
  const shown = () => page.evaluate(() => window.zorpa.framesShown());
  const begun = Date.now();
  const first = await shown();
  let frames = first, lastNewFrameAt = begun;
  for (;;) {
    const last = await check();
    if (last) return last;
    const now = await shown();
    if (now !== frames) {
      frames = now;
      lastNewFrameAt = Date.now();
    }
    const played = `${frames - first} frames in ${Date.now() - begun} ms`;
    if (frames - first > deadlineFrames) throw new Error(`no ${what} within ${deadlineFrames} frames (${played})`);
    if (Date.now() - lastNewFrameAt > kStalledMs) {
      throw new Error(`no ${what}: no new frame for ${kStalledMs} ms (${played})`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The frame on the canvas, as RGB bytes.
async function canvasFrame(page) {
  const bytes = await page.evaluate(() => {
    const canvas = document.getElementById('frame');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return text;
  });
  return Buffer.from(bytes, 'latin1');
}

// An 8-bit RGB or RGBA PNG, not interlaced, as RGB bytes.
function decodePng(png) {
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error('unexpected PNG');
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? line[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const estimate = left + up - upLeft;
        const toLeft = Math.abs(estimate - left), toUp = Math.abs(estimate - up), toUpLeft = Math.abs(estimate - upLeft);
        predicted = toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
      }
      line[i] = (line[i] + predicted) & 0xFF;
    }
    for (let x = 0; x < width; ++x) line.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
    previous = line;
  }
  return { width, height, rgb };
}

// The frames the native game shows at the named points of a replay session,
// drawn by the native replay driver in a scratch copy of the run folder.
function nativeFrames(sessionText, table) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zorpa-native-'));
  try {
    fs.cpSync(process.env.ZORPA_NATIVE_RUN, scratch, { recursive: true });
    const tableFile = path.join(scratch, 'maps/scores.file');
    if (table) fs.writeFileSync(tableFile, table);
    else fs.copyFileSync(path.join(process.env.ZORPA_SOURCE_DIR, 'tests/replays/scores.file'), tableFile);
    const session = path.join(scratch, 'frames.session');
    fs.writeFileSync(session, sessionText);
    childProcess.execFileSync(process.env.ZORPA_NATIVE_REPLAY, [session, scratch], { cwd: scratch, stdio: 'ignore' });
    const frames = {};
    for (const name of fs.readdirSync(scratch)) {
      if (name.endsWith('.png')) frames[name.slice(0, -4)] = decodePng(fs.readFileSync(path.join(scratch, name))).rgb;
    }
    return frames;
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

// The share of the frame's pixels that are the same in both.
function sameShare(a, b) {
  let same = 0;
  for (let i = 0; i < a.length; i += 3) if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2]) ++same;
  return same / (a.length / 3);
}

// The share of the rectangle's pixels that are the same in both frames.
function sameShareIn(a, b, x, y, width, height) {
  let same = 0;
  for (let row = y; row < y + height; ++row) {
    for (let column = x; column < x + width; ++column) {
      const at = (row * kFrameWidth + column) * 3;
      if (a[at] === b[at] && a[at + 1] === b[at + 1] && a[at + 2] === b[at + 2]) ++same;
    }
  }
  return same / (width * height);
}

// True when the rectangle's pixels are the same in both frames.
function sameRect(a, b, x, y, width, height) {
  for (let row = y; row < y + height; ++row) {
    const from = (row * kFrameWidth + x) * 3;
    if (!a.subarray(from, from + width * 3).equals(b.subarray(from, from + width * 3))) return false;
  }
  return true;
}

module.exports = {
  kFrameWidth, kFrameHeight, servePage, launchBrowser, openGame, waitFor, waitForPlay, canvasFrame, decodePng,
  nativeFrames, sameShare, sameShareIn, sameRect,
};
