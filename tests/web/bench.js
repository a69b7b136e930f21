// The page's figures for make bench: what a player downloads, how long the
// menu takes beyond start-up's own 3 s, how evenly frames reach the canvas,
// and what the page's processes spend. Figures only; nothing here passes or fails.
//   node bench.js WEB_FOLDER [SECONDS]
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { servePage, launchBrowser } = require('./harness');

const kStartUpMs = 3000;
const kFrameMs = 21;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function processCpu(session) {
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  const byType = {};
  for (const process of processInfo) byType[process.type] = (byType[process.type] || 0) + process.cpuTime;
  return byType;
}

// Frame intervals and CPU while the page shows one screen for `seconds`.
async function measure(page, session, screen, seconds) {
  const cpuBefore = await processCpu(session);
  const framesBefore = await page.evaluate(() => window.zorpa.framesShown());
  const wallBefore = Date.now();
  await page.waitForFunction((until) => Date.now() >= until, { timeout: seconds * 1000 + 10000, polling: 200 },
                             wallBefore + seconds * 1000);
  const wall = (Date.now() - wallBefore) / 1000;
  const cpuAfter = await processCpu(session);
  const framesShown = (await page.evaluate(() => window.zorpa.framesShown())) - framesBefore;
  const times = (await page.evaluate(() => window.zorpa.frameTimes())).slice(-framesShown);
  const intervals = [];
  for (let i = 1; i < times.length; ++i) intervals.push(times[i] - times[i - 1]);
  const within = intervals.filter((interval) => interval >= 20 && interval <= 22).length / intervals.length;
  const late = intervals.filter((interval) => interval > 2 * kFrameMs).length;
  console.log(`${screen} over ${wall.toFixed(1)} s: ${framesShown} frames, interval median ` +
              `${median(intervals).toFixed(2)} ms, ${(100 * within).toFixed(1)} % within 20-22 ms, ` +
              `${late} longer than ${2 * kFrameMs} ms`);
  const cpu = Object.keys(cpuAfter)
    .filter((type) => cpuAfter[type] - (cpuBefore[type] || 0) > 0)
    .map((type) => `${type} ${(100 * (cpuAfter[type] - (cpuBefore[type] || 0)) / wall).toFixed(1)} %`);
  console.log(`  CPU, share of one core by process: ${cpu.join(', ')}`);
}

async function main() {
  const folder = path.resolve(process.argv[2]);
  const seconds = Number(process.argv[3] || 10);

  let raw = 0, gzip = 0;
  console.log('download (raw, gzip -9):');
  for (const name of ['index.html', 'page.js', 'zorpa.js', 'zorpa.wasm', 'zorpa.data']) {
    const bytes = fs.readFileSync(path.join(folder, name));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gzip += packed;
    console.log(`  ${name.padEnd(11)} ${String(bytes.length).padStart(9)} ${String(packed).padStart(9)}`);
  }
  console.log(`  ${'total'.padEnd(11)} ${String(raw).padStart(9)} ${String(gzip).padStart(9)}` +
              `  (${(gzip / 1e6).toFixed(2)} MB gzip; goal under 1.5 MB)`);

  const served = await servePage(folder);
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 640, height: 480 });
    await page.goto(served.url);
    await page.waitForFunction(() => window.zorpa && window.zorpa.framesShown() > 0, { timeout: 20000 });
    const firstFrame = await page.evaluate(() => window.zorpa.frameTimes()[0]);
    console.log(`menu: first frame ${firstFrame.toFixed(0)} ms after opening, ` +
                `${(firstFrame - kStartUpMs).toFixed(0)} ms beyond the ${kStartUpMs} ms start-up`);

    const session = await browser.target().createCDPSession();
    await measure(page, session, 'menu', seconds);
    // Play: a new game nobody plays, its balls falling as they will.
    await page.keyboard.press('KeyN');
    await measure(page, session, 'play', seconds);
  } finally {
    await browser.close();
    served.server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
