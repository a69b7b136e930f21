// The game as a page, in a headless Chromium: what a player sees, presses and
// keeps, held to the native game's own frames where they must be the same.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const http = require('node:http');
const path = require('node:path');
const {
  kFrameWidth, kFrameHeight, servePage, launchBrowser, openGame, waitFor, waitForPlay, canvasFrame, decodePng,
  nativeFrames, sameShare, sameShareIn, sameRect,
} = require('./harness');

// The menu is up within this long of opening the page: a deadline for a page
// that never starts, long enough for a busy machine. How long start-up takes
// is a figure of make web-bench, not a test's.
const kMenuDeadlineMs = 60000;
// What the game does within a few frames (a screen after a key, a save) is
// looked for over this many, about 5 s of unhindered play.
const kFewFrames = 250;
// What comes while the game takes no steps (it has ended, or a box holds it)
// cannot be counted in frames.
const kEndedDeadlineMs = 30000;
// A screen is taken for another's when this much of the frame is the same;
// the backdrop's drift alone leaves about 99 %, another screen about 80 %.
const kSameScreen = 0.97;
// The ball pictures of the help page, 8 x 8 each, drawn without a colour key.
const kHelpBalls = [[262, 165], [272, 165], [360, 215], [262, 175], [272, 175], [282, 175], [292, 175], [302, 175]];
// Where the game-over page says so and asks for a name; the rest of its
// lines tell the score, which the page's own play makes.
const kGameOverLines = [[280, 20, 85, 16], [270, 135, 100, 16]];
// A game nobody plays asks for a name after about 1050 frames.
const kNameEntryFrames = 3600;
const kWanderAfterFrames = 1200;
// Points of the menu's entries and of the space-bar prompt.
const kHighScoresEntry = { x: 310, y: 255 };
const kNewGameEntry = { x: 310, y: 225 };
const kSpaceBarPrompt = { x: 300, y: 405 };
// A table that any score above -5000 gets into (the replays' own).
const kLowTable = fs.readFileSync(path.join(process.env.ZORPA_SOURCE_DIR, 'tests/replays/gameover.scores'));

let served;
let browser;
let native;

before(async () => {
  served = await servePage(path.resolve(process.env.ZORPA_WEB_DIR));
  browser = await launchBrowser();
  native = nativeFrames([
    'seed 1', 'at 0 move 320 240', 'at 300 png menu',
    'at 500 hold h', 'at 560 release h', 'at 1000 png help', 'at 1100 hold space', 'at 1160 release space',
    'at 1600 hold s', 'at 1660 release s', 'at 2200 png table', 'end 2300',
  ].join('\n') + '\n');
  // The end of a game nobody plays, as the replays have it.
  native.gameOver = nativeFrames(
    ['seed 2', 'at 0 move 600 100', 'at 100 hold n', 'at 200 release n', 'at 25500 png over', 'end 25600']
      .join('\n') + '\n', kLowTable).over;
  // The paddle under a pointer resting at x 40, just after the game has started.
  native.paddle = nativeFrames(['seed 1', 'at 0 move 40 300', 'at 100 hold n', 'at 200 release n',
                                'at 600 png paddle', 'end 700'].join('\n') + '\n').paddle;
});

after(async () => {
  if (browser) await browser.close();
  if (served) served.server.close();
});

async function newGamePage(options = {}) {
  const context = await browser.createBrowserContext();
  const page = await openGame(context, served.url, options.viewport);
  page.context = context;
  return page;
}

async function waitForScreen(page, frame, what) {
  await waitForPlay(page, what, async () => sameShare(await canvasFrame(page), frame) >= kSameScreen, kFewFrames);
}

async function waitForMenu(page) {
  await waitFor('menu', async () => sameShare(await canvasFrame(page), native.menu) >= kSameScreen,
                kMenuDeadlineMs - (Date.now() - page.openedAt));
}

function tableOf(page) {
  return page.evaluate(() => String.fromCharCode(...window.Module.FS.readFile('maps/scores.file')));
}

function storedTable(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('zorpa', 1);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const get = request.result.transaction('files').objectStore('files').get('maps/scores.file');
      get.onsuccess = () => {
        request.result.close();
        resolve(get.result ? String.fromCharCode(...get.result) : null);
      };
    };
  }));
}

function storeTable(page, bytes) {
  return page.evaluate((text) => new Promise((resolve, reject) => {
    const request = indexedDB.open('zorpa', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('files');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const transaction = request.result.transaction('files', 'readwrite');
      transaction.objectStore('files').put(Uint8Array.from(text, (c) => c.charCodeAt(0)), 'maps/scores.file');
      transaction.oncomplete = () => { request.result.close(); resolve(); };
    };
  }), bytes.toString('latin1'));
}

async function closeWithoutErrors(page) {
  assert.deepEqual(page.errors, [], 'the console shows no error');
  await page.context.close();
}

test('the menu comes up, the frame filling a 640 x 480 page pixel for pixel', async () => {
  const page = await newGamePage();
  await waitForMenu(page);
  const box = await page.evaluate(() => {
    const rect = document.getElementById('frame').getBoundingClientRect();
    return [rect.left, rect.top, rect.width, rect.height];
  });
  assert.deepEqual(box, [0, 0, kFrameWidth, kFrameHeight]);
  // What the page shows is the frame itself: nothing over it, nothing smoothed.
  await page.evaluate(() => window.zorpa.hold());
  const frame = await canvasFrame(page);
  const shown = decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
  await page.evaluate(() => window.zorpa.release());
  assert.ok(shown.rgb.equals(frame), 'the screenshot is the canvas, pixel for pixel');
  await closeWithoutErrors(page);
});

test('whole factors where they fit, black around: a 1400 x 1000 page shows the frame at twice its size', async () => {
  const page = await newGamePage({ viewport: { width: 1400, height: 1000 } });
  const box = await page.evaluate(() => {
    const rect = document.getElementById('frame').getBoundingClientRect();
    return [rect.left, rect.top, rect.width, rect.height];
  });
  assert.deepEqual(box, [60, 20, 2 * kFrameWidth, 2 * kFrameHeight]);
  await closeWithoutErrors(page);
});

test('keys and clicks act: help by its key, back by space, the table by a click', async () => {
  const page = await newGamePage();
  await waitForMenu(page);
  await page.keyboard.press('KeyH');
  // The help page's ball pictures sit where the native game draws them, exactly.
  await waitForPlay(page, 'the help page\'s ball pictures', async () => {
    const frame = await canvasFrame(page);
    return kHelpBalls.every(([x, y]) => sameRect(frame, native.help, x, y, 8, 8));
  }, kFewFrames);
  await waitForScreen(page, native.help, 'help page');
  await page.keyboard.press('Space');
  await waitForScreen(page, native.menu, 'menu after the help page');
  await page.mouse.click(kHighScoresEntry.x, kHighScoresEntry.y);
  await waitForScreen(page, native.table, 'high-score table');
  await closeWithoutErrors(page);
});

test('an effect is scheduled on the audio context once a click has started it', async () => {
  const page = await newGamePage();
  await waitForMenu(page);
  await page.mouse.click(kNewGameEntry.x, kNewGameEntry.y);
  await waitForPlay(page, 'an effect in the mixed output', () => page.evaluate(() => {
    const stats = window.zorpa.audioStats;
    return stats.state === 'running' && stats.framesSounding > 0;
  }), 4 * kFewFrames);
  await closeWithoutErrors(page);
});

test('a whole game to its end with a typed name, and the table is still there after a reload', async () => {
  const page = await newGamePage();
  await waitFor('the game\'s files', () => page.evaluate(() => Boolean(window.Module.FS)), kMenuDeadlineMs);
  // The table is read from storage before start-up, so a reload brings this one in.
  await storeTable(page, kLowTable);
  await page.reload();
  page.openedAt = Date.now();
  await waitForMenu(page);
  assert.equal(await tableOf(page), kLowTable.toString('latin1'));
  await page.keyboard.press('KeyN');
  // Nobody plays: every ball is lost, and the score still makes the table.
  // A ball the resting paddle sends straight up comes back to it for ever (the
  // seed is the clock's), so after a while the pointer wanders, as in the
  // native game's tests, and breaks such a loop.
  const started = await page.evaluate(() => window.zorpa.framesShown());
  let wanders = 0;
  await waitForPlay(page, 'name entry', async () => {
    const frame = await canvasFrame(page);
    if (kGameOverLines.every(([x, y, width, height]) =>
      sameShareIn(frame, native.gameOver, x, y, width, height) >= kSameScreen)) return true;
    const played = await page.evaluate(() => window.zorpa.framesShown()) - started;
    if (played > kWanderAfterFrames + 200 * wanders) await page.mouse.move(40 + (97 * ++wanders) % 560, 100);
    return false;
  }, kNameEntryFrames);
  await page.keyboard.down('ShiftLeft');
  await page.keyboard.press('KeyW');
  await page.keyboard.up('ShiftLeft');
  await page.keyboard.press('KeyE');
  await page.keyboard.press('KeyB');
  await page.keyboard.press('Enter');
  await waitForPlay(page, 'the name in the table', async () => /^Web -?\d+\r$/m.test(await tableOf(page)), kFewFrames);
  await waitForPlay(page, 'the table in storage', async () => /^Web -?\d+\r$/m.test(await storedTable(page) || ''),
                    kFewFrames);
  const table = await tableOf(page);
  await page.reload();
  page.openedAt = Date.now();
  await waitForMenu(page);
  assert.equal(await tableOf(page), table);
  await closeWithoutErrors(page);
});

// TwoTabsKeepBothEntries: two tabs that read the same stored table each put
// an entry in and save at once; the table keeps both, even when the two are
// the same name and score.
test('TwoTabsKeepBothEntries', async () => {
  for (const [first, second] of [['FIRST 50', 'SECOND 60'], ['SAME 50', 'SAME 50']]) {
    const context = await browser.createBrowserContext();
    const tabs = [await openGame(context, served.url), await openGame(context, served.url)];
    await waitFor('the game\'s files', () => tabs[0].evaluate(() => Boolean(window.Module.FS)), kMenuDeadlineMs);
    await storeTable(tabs[0], kLowTable);
    // A tab not shown is paused (AwayPausesPlay): each is brought to the front to start.
    for (const tab of tabs) {
      await tab.bringToFront();
      await tab.reload();
      tab.openedAt = Date.now();
      await waitForMenu(tab);
    }
    const base = kLowTable.toString('latin1');
    const withEntry = (line) => base.replace('LUNA 0\r\n', `${line}\r\nLUNA 0\r\n`).replace('NAPPER -5000\r\n', '');
    await Promise.all(tabs.map((tab, i) => tab.evaluate((text) => {
      window.Module.FS.writeFile('maps/scores.file', Uint8Array.from(text, (c) => c.charCodeAt(0)));
      return window.zorpa.persistTable('maps/scores.file');
    }, withEntry(i === 0 ? first : second))));
    const lines = (await storedTable(tabs[0])).split('\r\n');
    assert.equal(lines.filter((line) => line === first).length, first === second ? 2 : 1, first);
    assert.equal(lines.filter((line) => line === second).length, first === second ? 2 : 1, second);
    assert.equal(lines.length, 12, 'ten places, the end line and nothing after it');
    for (const tab of tabs) assert.deepEqual(tab.errors, []);
    await context.close();
  }
});

// Any value stored under the table's key lets the page start, as any file
// does on Linux: one of another kind is ignored, the bytes of a table are
// read however they are kept, and a large one does not hold up the save.
test('any stored value starts the game, and a large one does not hold up the save', async () => {
  const cases = [
    { what: 'a number', value: () => 5, table: false },
    { what: 'an object', value: () => ({ table: 'LUNA 0' }), table: false },
    { what: 'an ArrayBuffer holding a table', value: (text) => Uint8Array.from(text, (c) => c.charCodeAt(0)).buffer,
      table: true },
    { what: '50 MB of bytes', value: () => new Uint8Array(50 * 1024 * 1024).fill(65), table: false, large: true },
  ];
  for (const c of cases) {
    const page = await newGamePage();
    await waitFor('the game\'s files', () => page.evaluate(() => Boolean(window.Module.FS)), kMenuDeadlineMs);
    await page.evaluate((source, text) => new Promise((resolve, reject) => {
      const value = new Function('text', `return (${source})(text)`)(text);
      const request = indexedDB.open('zorpa', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('files');
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const transaction = request.result.transaction('files', 'readwrite');
        transaction.objectStore('files').put(value, 'maps/scores.file');
        transaction.oncomplete = () => { request.result.close(); resolve(); };
      };
    }), c.value.toString(), kLowTable.toString('latin1'));
    await page.reload();
    page.openedAt = Date.now();
    await waitForMenu(page);
    if (c.table) assert.equal(await tableOf(page), kLowTable.toString('latin1'), c.what);
    // The longest the page's thread is held while the table is saved.
    const heldMs = await page.evaluate(async () => {
      let last = performance.now();
      let longest = 0;
      const ticker = setInterval(() => {
        const now = performance.now();
        longest = Math.max(longest, now - last);
        last = now;
      }, 10);
      await window.zorpa.persistTable('maps/scores.file');
      clearInterval(ticker);
      return Math.max(longest, performance.now() - last);
    });
    if (c.large) assert.ok(heldMs < 1000, `the save held the page for ${heldMs} ms`);
    assert.equal(await page.evaluate(() => window.zorpa.isBoxOpen()), false, c.what);
    await closeWithoutErrors(page);
  }
});

// Every file the page needs that does not load is told in words on the page,
// and so is a browser without wasm's vectors, which is not sent the game.
test('a file of the page that fails to load, or a browser too old, is told in words', async () => {
  const cases = ['zorpa.data', 'zorpa.wasm', 'zorpa.js', 'page.js'].map((file) => ({ what: `a missing ${file}`, file }));
  cases.push({ what: 'a browser without wasm vectors', withoutVectors: true, words: /SIMD/ });
  for (const c of cases) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    if (c.withoutVectors) await page.evaluateOnNewDocument(() => { WebAssembly.validate = () => false; });
    const asked = [];
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      const name = new URL(request.url()).pathname;
      asked.push(name);
      if (name === `/${c.file}`) request.respond({ status: 404, body: '' });
      else request.continue();
    });
    await page.goto(served.url);
    const text = await waitFor(`words for ${c.what}`, () => page.evaluate(() => {
      const failed = document.getElementById('failed');
      return failed && !failed.hidden && document.getElementById('failed-text').textContent;
    }), kMenuDeadlineMs);
    assert.match(text, /^zorpa could not start: /, c.what);
    if (c.words) assert.match(text, c.words, c.what);
    if (c.withoutVectors) assert.ok(!asked.includes('/zorpa.wasm'), 'the game is not fetched');
    await context.close();
  }
});

test('no sound device: the same box, the game waits for it, then plays silent', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    delete window.AudioContext;
    delete window.webkitAudioContext;
  });
  page.errors = [];
  page.on('console', (message) => { if (message.type() === 'error') page.errors.push(message.text()); });
  page.on('pageerror', (error) => page.errors.push(String(error)));
  await page.setViewport({ width: kFrameWidth, height: kFrameHeight });
  page.openedAt = Date.now();
  await page.goto(served.url);
  await waitFor('the box', () => page.evaluate(() => window.zorpa.isBoxOpen()), kMenuDeadlineMs);
  assert.equal(await page.$eval('#box-text', (element) => element.textContent), 'InitDirectSound DirectSoundCreate');
  // While the box is up the game takes no step: start-up's 3 s pass, and still no frame.
  await assert.rejects(waitFor('a frame behind the box', () => page.evaluate(() => window.zorpa.framesShown() > 0), 3500));
  await page.click('#box button');
  page.openedAt = Date.now();
  await waitForMenu(page);
  page.context = context;
  await closeWithoutErrors(page);
});

test('quitting leaves a page that says so, and playing again starts the game anew', async () => {
  const page = await newGamePage();
  await waitForMenu(page);
  await page.keyboard.press('KeyQ');
  await waitFor('the end page', () => page.evaluate(() => !document.getElementById('ended').hidden), kEndedDeadlineMs);
  assert.equal(await page.$eval('#ended p', (element) => element.textContent), 'zorpa has ended.');
  assert.equal(await page.evaluate(() => document.getElementById('frame').hidden), true);
  await Promise.all([page.waitForNavigation(), page.click('#play-again')]);
  page.openedAt = Date.now();
  await waitForMenu(page);
  await closeWithoutErrors(page);
});

test('the page is served with its licence beside it', async () => {
  const text = await new Promise((resolve, reject) => {
    http.get(`${served.url}LICENSE`, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve(body));
    }).on('error', reject);
  });
  assert.match(text, /^MIT License\n\nCopyright \(c\) 2026 the zorpa developers\n/);
});

// --- The table of host cases (tests/host_cases.tsv), posed on the page ---

// A fresh page whose script runs before the page's own.
async function newGamePageWith(script) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.context = context;
  page.errors = [];
  page.on('console', (message) => { if (message.type() === 'error') page.errors.push(message.text()); });
  page.on('pageerror', (error) => page.errors.push(String(error)));
  await page.evaluateOnNewDocument(script);
  await page.setViewport({ width: kFrameWidth, height: kFrameHeight });
  page.openedAt = Date.now();
  await page.goto(served.url);
  return page;
}

// A key as the browser reports it on the player's layout: its place and its label.
function pressKeyAt(page, code, key) {
  return page.evaluate((code, key) => {
    for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { code, key, bubbles: true }));
  }, code, key);
}

// The stored table cannot be kept, in each way a browser refuses it.
const kStorageRefusals = {
  'storage refused': () => Object.defineProperty(window, 'indexedDB', {
    get() { throw new DOMException('refused', 'SecurityError'); },
  }),
  'open() fails': () => { IDBFactory.prototype.open = () => { throw new DOMException('no', 'UnknownError'); }; },
  'a database of another version': () => { indexedDB.open('zorpa', 3); },
  'a database without its store': () => { indexedDB.open('zorpa', 1); },
};

const webPosings = {
  async KeyboardLostReleasesKeys() {
    const page = await newGamePage();
    await waitForMenu(page);
    await page.keyboard.press('KeyN');
    // Left carries the pointer with the paddle, as far as the wall.
    const start = await page.evaluate(() => window.zorpa.pointer().x);
    await page.keyboard.down('ArrowLeft');
    await waitForPlay(page, 'the paddle moving left', () => page.evaluate((x) => window.zorpa.pointer().x < x - 20, start),
                      kFewFrames);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    // Left reads up: the paddle stands still.
    await new Promise((resolve) => setTimeout(resolve, 200));
    const before = await page.evaluate(() => window.zorpa.pointer().x);
    await new Promise((resolve) => setTimeout(resolve, 400));
    assert.equal(await page.evaluate(() => window.zorpa.pointer().x), before, 'the paddle moved on');
    await page.keyboard.up('ArrowLeft');
    await closeWithoutErrors(page);
  },
  async ShortTapCounts() {
    const page = await newGamePage();
    await waitForMenu(page);
    // Down and up in one task, between two steps of the game.
    await pressKeyAt(page, 'KeyH', 'h');
    await waitForScreen(page, native.help, 'help page after a tap');
    await closeWithoutErrors(page);
  },
  async KeysByTheirLabels() {
    const page = await newGamePage();
    await waitForMenu(page);
    // A French keyboard: the key at the US Q shows A, the key at the US A shows Q.
    await pressKeyAt(page, 'KeyQ', 'a');
    await assert.rejects(waitForPlay(page, 'the end page', () => page.evaluate(() => window.zorpa.isEnded()), 50));
    await pressKeyAt(page, 'KeyA', 'q');
    await waitFor('the end page', () => page.evaluate(() => window.zorpa.isEnded()), kEndedDeadlineMs);
    await closeWithoutErrors(page);
  },
  async PointerOnThePicture() {
    const page = await newGamePage({ viewport: { width: 1400, height: 1000 } });
    await waitForMenu(page);
    // The frame at twice its size from (60, 20): the entry where it is shown.
    await page.mouse.click(60 + 2 * kHighScoresEntry.x, 20 + 2 * kHighScoresEntry.y);
    await waitForScreen(page, native.table, 'high-score table');
    await closeWithoutErrors(page);
  },
  async BoxHoldsPlay() {
    const page = await newGamePageWith(kStorageRefusals['storage refused']);
    await waitForMenu(page);
    page.evaluate(() => window.zorpa.persistTable('maps/scores.file'));
    await waitForPlay(page, 'the box', () => page.evaluate(() => window.zorpa.isBoxOpen()), kFewFrames);
    const shown = await page.evaluate(() => window.zorpa.framesShown());
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await page.evaluate(() => window.zorpa.framesShown()), shown, 'frames ran behind the box');
    await page.click('#box button');
    await waitFor('frames after the box', () => page.evaluate((n) => window.zorpa.framesShown() > n + 5, shown),
                  kEndedDeadlineMs);
    await closeWithoutErrors(page);
  },
  async AwayPausesPlay() {
    // A tab opened behind another: hidden from before the game starts.
    const page = await newGamePageWith(() => {
      window.zorpaTabHidden = true;
      Object.defineProperty(document, 'hidden', { get: () => window.zorpaTabHidden });
      Object.defineProperty(document, 'visibilityState', { get: () => (window.zorpaTabHidden ? 'hidden' : 'visible') });
    });
    await waitFor('the game\'s files', () => page.evaluate(() => Boolean(window.Module.FS)), kMenuDeadlineMs);
    // Start-up's 3 s, and then some: at most the one frame due as it went.
    await new Promise((resolve) => setTimeout(resolve, 4500));
    assert.ok(await page.evaluate(() => window.zorpa.framesShown()) <= 1, 'frames ran in a hidden tab');
    const shownAt = await page.evaluate(() => {
      window.zorpaTabHidden = false;
      document.dispatchEvent(new Event('visibilitychange'));
      return performance.now();
    });
    page.openedAt = Date.now();
    await waitForMenu(page);
    // Back with no burst to make up for the time away: the frames since come
    // at the game's pace (one every 21 ms). A late frame may be followed at
    // once by the next, as on every host, so the pace is read over 25.
    const kFramesCounted = 25;
    const since = () => page.evaluate((at) => window.zorpa.frameTimes().filter((t) => t > at), shownAt);
    await waitFor(`${kFramesCounted} frames since the tab was shown`,
                  async () => (await since()).length >= kFramesCounted, 5000);
    const times = (await since()).slice(0, kFramesCounted);
    const span = times[times.length - 1] - times[0];
    assert.ok(span >= 15 * (times.length - 1), `${times.length} frames in ${span} ms`);
    await closeWithoutErrors(page);
  },
  async QuitValueIsExitStatus() {
    const page = await newGamePage();
    await waitForMenu(page);
    await page.keyboard.press('Escape');
    await waitFor('the end page', () => page.evaluate(() => window.zorpa.isEnded()), kEndedDeadlineMs);
    assert.equal(await page.evaluate(() => window.zorpa.exitCode()), 0);
    await closeWithoutErrors(page);
  },
  async UnableToSaveIsTold() {
    for (const [what, refuse] of Object.entries(kStorageRefusals)) {
      const page = await newGamePageWith(refuse);
      await waitForMenu(page);
      await page.evaluate(() => { window.zorpa.persistTable('maps/scores.file'); });
      await waitForPlay(page, `the box (${what})`, () => page.evaluate(() => window.zorpa.isBoxOpen()), kFewFrames);
      assert.equal(await page.$eval('#box-text', (element) => element.textContent), 'Unable to save the high score table');
      await page.click('#box button');
      await waitForMenu(page);
      await closeWithoutErrors(page);
    }
  },
  async FrameShownIsTheCoresFrame() {
    const page = await newGamePage();
    await waitForMenu(page);
    // The backdrop drifts with time; the help page's pictures are the core's to the pixel.
    await page.keyboard.press('KeyH');
    await waitForPlay(page, 'the help page\'s ball pictures, pixel for pixel', async () => {
      const frame = await canvasFrame(page);
      return kHelpBalls.every(([x, y]) => sameRect(frame, native.help, x, y, 8, 8));
    }, kFewFrames);
    await closeWithoutErrors(page);
  },
};

const webCannotPose = {
  ShiftAsTyped: 'the page hands each key over with Shift as the browser reports it with that key; typing a name '
    + 'needs a whole game, which the whole-game test plays with Shift+W typed for its capital',
  AltEnterThereAndBack: 'the page\'s full screen is the browser\'s, which a headless browser grants without '
    + 'changing the window; Alt+Enter reaches no screen (the core\'s rule, headless)',
};

const hostCases = fs.readFileSync(path.join(process.env.ZORPA_SOURCE_DIR, 'tests/host_cases.tsv'), 'latin1')
  .split('\n').filter((line) => line && !line.startsWith('#')).map((line) => line.split('\t'));
for (const name of [...Object.keys(webPosings), ...Object.keys(webCannotPose)]) {
  assert.ok(hostCases.some(([row]) => row === name), `${name} is no row of the table`);
}
for (const [name, promise, expected] of hostCases) {
  if (webCannotPose[name]) {
    test(`HostCases/${name}`, { skip: `the page cannot pose it: ${webCannotPose[name]}` }, () => {});
    continue;
  }
  test(`HostCases/${name}: ${expected}`, async () => {
    assert.ok(webPosings[name], `${name} (${promise}) has no posing on the page and no reason why not`);
    await webPosings[name]();
  });
}

// --- Pads, touch, and the page kept for play without a network ---

// Where the paddle of 64 x 16 pixels stands, its top row.
const kPaddleTop = 450;

// Nobody plays: every ball is lost. A ball the resting paddle sends straight
// up comes back to it for ever, so after a while `wander` moves the paddle
// now and then, as the player's hand would.
async function waitForNameEntry(page, wander) {
  const asking = async () => {
    const frame = await canvasFrame(page);
    return kGameOverLines.every(([x, y, width, height]) =>
      sameShareIn(frame, native.gameOver, x, y, width, height) >= kSameScreen);
  };
  for (let wait = 0; wait < 24; ++wait) {
    if (wait >= 6) await wander(wait);
    if (await waitFor('name entry', asking, 5000).catch(() => false)) return;
  }
  throw new Error('no name entry');
}

// The page loaded again with a table any score gets into, so a game nobody
// plays ends at name entry.
async function withLowTable(page) {
  await waitFor('the game\'s files', () => page.evaluate(() => Boolean(window.Module.FS)), kMenuDeadlineMs);
  await storeTable(page, kLowTable);
  await page.reload();
  page.openedAt = Date.now();
  await waitForMenu(page);
  return page;
}

// The browser's pads are this one, which the test holds and lets go.
function scriptPad() {
  window.zorpaTestPad = { buttons: new Array(17).fill(false), axes: [0, 0, 0, 0] };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => [{
      id: 'scripted pad', index: 0, connected: true, mapping: 'standard', timestamp: performance.now(),
      buttons: window.zorpaTestPad.buttons.map((pressed) => ({ pressed, touched: pressed, value: pressed ? 1 : 0 })),
      axes: window.zorpaTestPad.axes.slice(),
    }],
  });
}

async function holdPadButton(page, button, down) {
  await page.evaluate((index, pressed) => { window.zorpaTestPad.buttons[index] = pressed; }, button, down);
}

// A press of a few frames, then as long let go.
async function pressPadButton(page, button) {
  await holdPadButton(page, button, true);
  await new Promise((resolve) => setTimeout(resolve, 150));
  await holdPadButton(page, button, false);
  await new Promise((resolve) => setTimeout(resolve, 150));
}

const kPad = { a: 0, y: 3, start: 9, up: 12, left: 14, right: 15 };

test('a whole game with a pad alone: A starts it, the d-pad moves, up picks a letter, Start saves it', async () => {
  const page = await withLowTable(await newGamePageWith(scriptPad));

  await pressPadButton(page, kPad.a);
  await waitFor('play', async () => sameShare(await canvasFrame(page), native.menu) < kSameScreen, 3000);
  // A let go stands the paddle centred; the d-pad moves it left as the arrow key does.
  const before = await page.evaluate(() => window.zorpa.pointer().x);
  await holdPadButton(page, kPad.left, true);
  await waitFor('the paddle moving left',
                async () => (await page.evaluate(() => window.zorpa.pointer().x)) < before - 40, 3000);
  await holdPadButton(page, kPad.left, false);
  await waitForNameEntry(page, (wait) => pressPadButton(page, wait % 2 ? kPad.left : kPad.right));
  await pressPadButton(page, kPad.up);
  await pressPadButton(page, kPad.up);
  await pressPadButton(page, kPad.start);
  await waitFor('the picked name in the table', async () => /^B -?\d+\r$/m.test(await tableOf(page)), 3000);
  await pressPadButton(page, kPad.a);
  await waitForScreen(page, native.menu, 'menu after the game');
  await pressPadButton(page, kPad.y);
  await waitFor('the table', async () => sameShare(await canvasFrame(page), native.menu) < kSameScreen, 3000);
  await pressPadButton(page, kPad.a);
  await waitForScreen(page, native.menu, 'menu after the table');
  await closeWithoutErrors(page);
});

// A frame pixel's point on the page, through the canvas as the page shows it.
async function pagePoint(page, x, y) {
  const rect = await page.evaluate(() => {
    const box = document.getElementById('frame').getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height };
  });
  return { x: rect.left + (x + 0.5) * rect.width / kFrameWidth, y: rect.top + (y + 0.5) * rect.height / kFrameHeight };
}

async function touchTap(page, x, y) {
  const at = await pagePoint(page, x, y);
  await page.touchscreen.tap(at.x, at.y);
}

const kPhone = { landscape: { width: 844, height: 390 }, portrait: { width: 390, height: 844 } };

test('TouchIsThePointer at a phone\'s sizes: the frame fits, a tap starts a game, a drag moves the paddle', async () => {
  for (const [name, size] of Object.entries(kPhone)) {
    const page = await newGamePage({ viewport: { ...size, hasTouch: true, isMobile: true } });
    await waitForMenu(page);
    // The largest that fits, centred.
    const box = await page.evaluate(() => {
      const rect = document.getElementById('frame').getBoundingClientRect();
      return [rect.left, rect.top, rect.width, rect.height];
    });
    const scale = Math.min(size.width / kFrameWidth, size.height / kFrameHeight);
    assert.ok(Math.abs(box[2] - kFrameWidth * scale) <= 1 && Math.abs(box[3] - kFrameHeight * scale) <= 1,
              `${name}: the frame is ${box}`);
    assert.ok(Math.abs(box[0] * 2 + box[2] - size.width) <= 1 && Math.abs(box[1] * 2 + box[3] - size.height) <= 1,
              `${name}: the frame is centred`);
    // Neither scrolls nor zooms under a drag.
    await touchTap(page, kNewGameEntry.x, kNewGameEntry.y);
    await waitFor('play', async () => sameShare(await canvasFrame(page), native.menu) < kSameScreen, 3000);
    const from = await pagePoint(page, 500, 300);
    const to = await pagePoint(page, 40, 300);
    await page.touchscreen.touchStart(from.x, from.y);
    await page.touchscreen.touchMove((from.x + to.x) / 2, to.y);
    await page.touchscreen.touchMove(to.x, to.y);
    await waitFor('the paddle under the finger', async () => sameShareIn(await canvasFrame(page), native.paddle, 40,
                                                                          kPaddleTop, 64, 16) >= 0.9, 3000);
    await page.touchscreen.touchEnd();
    const view = await page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport.scale]);
    assert.deepEqual(view, [0, 0, 1], `${name}: the page stays put`);
    await closeWithoutErrors(page);
  }
});

test('a whole game by touch: the keyboard control types a name, a tap on HERE goes on', async () => {
  const page = await withLowTable(await newGamePage({ viewport: { ...kPhone.landscape, hasTouch: true, isMobile: true } }));
  await touchTap(page, kNewGameEntry.x, kNewGameEntry.y);
  await waitForNameEntry(page, (wait) => touchTap(page, 40 + 97 * wait % 560, 300));
  await page.tap('#keyboard');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
  // A phone's keyboard types text, not keys.
  await page.keyboard.sendCharacter('T');
  await page.keyboard.sendCharacter('o');
  await page.keyboard.sendCharacter('u');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Enter');
  await waitFor('the typed name in the table', async () => /^To -?\d+\r$/m.test(await tableOf(page)), 3000);
  await touchTap(page, kSpaceBarPrompt.x, kSpaceBarPrompt.y);
  await waitForScreen(page, native.menu, 'menu after the game');
  await closeWithoutErrors(page);
});

test('the page installs, shows its loading, and plays again with its server stopped; a new build replaces it', async () => {
  // A folder and server of its own, which this test stops and changes.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zorpa-offline-'));
  fs.cpSync(path.resolve(process.env.ZORPA_WEB_DIR), folder, { recursive: true });
  let own = await servePage(folder);
  const port = own.server.address().port;
  const stop = () => new Promise((resolve) => {
    own.server.close(resolve);
    own.server.closeAllConnections();
  });
  // Not a private window, where nothing installs.
  const context = browser.defaultBrowserContext();
  let page = null;
  try {
    page = await openGame(context, own.url);
    await waitForMenu(page);
    assert.ok(await page.evaluate(() => window.zorpa.loadingReports()) > 0, 'the loading bar moved');
    assert.equal(await page.evaluate(() => document.getElementById('loading').hidden), true);
    const client = await page.createCDPSession();
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await client.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    await waitFor('the page kept', () => page.evaluate(() => Boolean(navigator.serviceWorker.controller)), 10000);
    // A table of the player's own, which no build replaces.
    await storeTable(page, kLowTable);

    await stop();
    await page.reload();
    page.openedAt = Date.now();
    await waitForMenu(page);
    await page.keyboard.press('KeyN');
    await waitFor('play', async () => sameShare(await canvasFrame(page), native.menu) < kSameScreen, 3000);

    // The next build: its page says so, and its worker has its own version.
    const worker = path.join(folder, 'service-worker.js');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const kVersion = '[^']*'/, "const kVersion = 'next'"));
    const index = path.join(folder, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>', '<meta name="zorpa-build" content="next"><title>'));
    own = await servePage(folder, port);
    await page.reload();
    // The old build loads, then the page loads itself again as the new one.
    await waitFor('the new build', () => page.evaluate(() => Boolean(document.querySelector('meta[name=zorpa-build]')))
      .catch(() => false), 15000);
    page.openedAt = Date.now();
    await waitForMenu(page);
    assert.equal(await tableOf(page), kLowTable.toString('latin1'), 'the table stays');
    page.errors = page.errors.filter((error) => !/Failed to load resource: net::ERR_CONNECTION_REFUSED/.test(error));
    assert.deepEqual(page.errors, [], 'the console shows no error');
  } finally {
    if (page) await page.close();
    await stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
