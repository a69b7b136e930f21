// The page's figures for make bench: what a player downloads, how long the
// menu takes beyond start-up's own 3 s, how evenly frames reach the canvas,
// and what the page's processes spend, beside the Linux game on a private X
// server in the same run when it is given. Figures only; nothing here passes
// or fails.
//   node bench.js WEB_FOLDER [SECONDS [LINUX_GAME RUN_FOLDER]]
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { servePage, launchBrowser } = require('./harness');

const kStartUpMs = 3000;
const kFrameMs = 21;
// The page's processes together, at most this many times the Linux game's.
const kGoalTimesLinux = 3;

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
  let total = 0;
  for (const type of Object.keys(cpuAfter)) total += cpuAfter[type] - (cpuBefore[type] || 0);
  return (100 * total) / wall;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function processSeconds(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime and stime, in ticks of 1/100 s
}

// The Linux game's share of a core on the menu and in play, on an X server of
// its own, in a scratch copy of its run folder.
async function linuxGameShares(binary, runFolder, seconds) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zorpa-bench-linux-'));
  fs.cpSync(runFolder, path.join(scratch, 'run'), { recursive: true });
  const started = path.join(scratch, 'started');
  const script = `echo "$$ $DISPLAY" > '${started}'; cd '${path.join(scratch, 'run')}' && exec '${binary}'`;
  const onX = childProcess.spawn('sh', [path.join(__dirname, '../../bench/on-private-x.sh'), '640x480', 'sh', '-c',
                                        script], { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, stdio: 'ignore' });
  try {
    for (let waited = 0; !fs.existsSync(started) || !fs.readFileSync(started, 'utf8').includes(' '); waited += 100) {
      if (waited > 10000) throw new Error('the Linux game did not start');
      await sleep(100);
    }
    const [pid, display] = fs.readFileSync(started, 'utf8').trim().split(' ');
    const share = async () => {
      const before = processSeconds(pid);
      await sleep(seconds * 1000);
      return (100 * (processSeconds(pid) - before)) / seconds;
    };
    await sleep(kStartUpMs + 1500);
    const menu = await share();
    childProcess.execFileSync('xdotool', ['key', 'n'], { env: { ...process.env, DISPLAY: display } });
    await sleep(1000);
    const play = await share();
    return { menu, play };
  } finally {
    onX.kill('SIGTERM');
    try {
      const pid = fs.readFileSync(started, 'utf8').split(' ')[0];
      process.kill(Number(pid), 'SIGTERM');
    } catch (error) {
      // the game had ended already
    }
    await sleep(500);
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

function printAgainstLinux(screen, page, linux) {
  const times = page / linux;
  console.log(`${screen}: the page's processes ${page.toFixed(1)} % of a core against the Linux game's ` +
              `${linux.toFixed(1)} %: ${times.toFixed(1)}x (goal at most ${kGoalTimesLinux}x)` +
              `${times <= kGoalTimesLinux ? '' : '  MISSED'}`);
}

async function main() {
  const folder = path.resolve(process.argv[2]);
  const seconds = Number(process.argv[3] || 10);
  const linuxGame = process.argv[4] && path.resolve(process.argv[4]);
  const linuxRunFolder = process.argv[5] && path.resolve(process.argv[5]);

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
    const menu = await measure(page, session, 'menu', seconds);
    // Play: a new game nobody plays, its balls falling as they will.
    await page.keyboard.press('KeyN');
    const play = await measure(page, session, 'play', seconds);
    if (linuxGame) {
      const linux = await linuxGameShares(linuxGame, linuxRunFolder, seconds);
      printAgainstLinux('menu', menu, linux.menu);
      printAgainstLinux('play', play, linux.play);
    }
  } finally {
    await browser.close();
    served.server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
