// The page's figures for make bench: what a player downloads, how long the
// menu takes beyond start-up's own 3 s, how evenly frames reach the canvas,
// and what the page's processes spend, by thread and as the page's own code
// against the browser's work around it, beside the Linux game (and its X
// server) on a private X server over the same seconds when it is given.
// Figures only; nothing here passes or fails.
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

function statFields(file) {
  const stat = fs.readFileSync(file, 'utf8');
  return { name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
           fields: stat.slice(stat.lastIndexOf(')') + 2).split(' ') };
}

// The kind of a process of the browser, from its command line.
function processKind(pid) {
  const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
  if (/--utility-sub-type=audio\./.test(command)) return 'audio';
  const type = /--type=([a-z-]+)/.exec(command);
  return type ? type[1] : 'browser';
}

// CPU ticks of every thread of the browser and its processes, by kind of
// process and thread ('main' for a process's first thread).
function threadTicks(rootPid) {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      parents.set(Number(name), Number(statFields(`/proc/${name}/stat`).fields[1]));
    } catch (error) {
      // gone already
    }
  }
  const pids = new Set([rootPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (pids.has(parent) && !pids.has(pid)) {
        pids.add(pid);
        grew = true;
      }
    }
  }
  const ticks = new Map();
  for (const pid of pids) {
    try {
      const kind = processKind(pid);
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        const { name, fields } = statFields(`/proc/${pid}/task/${tid}/stat`);
        const key = `${kind}/${Number(tid) === pid ? 'main' : name}`;
        ticks.set(key, (ticks.get(key) || 0) + Number(fields[11]) + Number(fields[12]));
      }
    } catch (error) {
      // gone already
    }
  }
  return ticks;
}

// Where the browser's CPU goes, by the threads that do each part of a frame.
const kThreadShares = [
  ['the page\'s thread', (kind, thread) => kind === 'renderer' && thread === 'main'],
  ['its compositor', (kind, thread) => kind === 'renderer' && thread === 'Compositor'],
  ['the GPU process (the display\'s compositing)', (kind) => kind === 'gpu-process'],
  ['sound', (kind, thread) => kind === 'audio' || (kind === 'renderer' && thread.startsWith('AudioOutputDevi'))],
  ['pad polling', (kind, thread) => thread === 'Gamepad polling'],
];

// Frame intervals and CPU while the page shows one screen for `seconds`;
// the page's processes' share of a core, and the part of it that is the
// page's own code (the game's wasm and the page's script).
async function measure(page, session, rootPid, screen, seconds) {
  const cpuBefore = await processCpu(session);
  const ticksBefore = threadTicks(rootPid);
  // An older page (a build before this figure) does not time its own work.
  const workMs = () => page.evaluate(() => (window.zorpa.workMs ? window.zorpa.workMs() : null));
  const workBefore = await workMs();
  const framesBefore = await page.evaluate(() => window.zorpa.framesShown());
  const wallBefore = Date.now();
  await page.waitForFunction((until) => Date.now() >= until, { timeout: seconds * 1000 + 10000, polling: 200 },
                             wallBefore + seconds * 1000);
  const wall = (Date.now() - wallBefore) / 1000;
  const cpuAfter = await processCpu(session);
  const ticksAfter = threadTicks(rootPid);
  const workAfter = await workMs();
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

  // Ticks of 1/100 s are hundredths of a core over a second; milliseconds a
  // second are tenths of one.
  const shares = new Map(kThreadShares.map(([name]) => [name, 0]).concat([['other', 0]]));
  for (const [key, after] of ticksAfter) {
    const [kind, thread] = key.split('/');
    const share = (after - (ticksBefore.get(key) || 0)) / wall;
    const group = kThreadShares.find(([, matches]) => matches(kind, thread));
    shares.set(group ? group[0] : 'other', shares.get(group ? group[0] : 'other') + share);
  }
  console.log(`  by thread: ${[...shares].map(([name, share]) => `${name} ${share.toFixed(1)} %`).join(', ')}`);
  const cpuTotal = (100 * total) / wall;
  if (!workAfter) return { total: cpuTotal, own: NaN };
  const work = {};
  for (const part of Object.keys(workAfter)) work[part] = (workAfter[part] - workBefore[part]) / wall / 10;
  const game = work.steps - work.canvasCopy;
  const own = game + work.sound;
  const pageThread = shares.get('the page\'s thread');
  console.log(`  on the page's thread: the game's steps ${game.toFixed(1)} % (its wasm and the page's script), ` +
              `the sound's pulls ${work.sound.toFixed(1)} %, the canvas's copy (putImageData) ` +
              `${work.canvasCopy.toFixed(1)} %, the browser's own ${(pageThread - own - work.canvasCopy).toFixed(1)} %`);
  console.log(`  the page's own code ${own.toFixed(1)} % of a core, the browser's work around it ` +
              `${(cpuTotal - own).toFixed(1)} %`);
  return { total: cpuTotal, own };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function processSeconds(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime and stime, in ticks of 1/100 s
}

// The Linux game on an X server of its own, in a scratch copy of its run
// folder, started beside the page so that both are measured over the same
// seconds of this machine's load: its share of a core, and its server's.
async function startLinuxGame(binary, runFolder) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zorpa-bench-linux-'));
  fs.cpSync(runFolder, path.join(scratch, 'run'), { recursive: true });
  const started = path.join(scratch, 'started');
  const script = `echo "$$ $DISPLAY" > '${started}'; cd '${path.join(scratch, 'run')}' && exec '${binary}'`;
  const onX = childProcess.spawn('sh', [path.join(__dirname, '../../bench/on-private-x.sh'), '640x480', 'sh', '-c',
                                        script], { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, stdio: 'ignore' });
  const stop = async () => {
    onX.kill('SIGTERM');
    try {
      process.kill(Number(fs.readFileSync(started, 'utf8').split(' ')[0]), 'SIGTERM');
    } catch (error) {
      // the game had ended already
    }
    await sleep(500);
    fs.rmSync(scratch, { recursive: true, force: true });
  };
  try {
    for (let waited = 0; !fs.existsSync(started) || !fs.readFileSync(started, 'utf8').includes(' '); waited += 100) {
      if (waited > 10000) throw new Error('the Linux game did not start');
      await sleep(100);
    }
  } catch (error) {
    await stop();
    throw error;
  }
  const startedAt = Date.now();
  const [pid, display] = fs.readFileSync(started, 'utf8').trim().split(' ');
  // The game's private X server, which draws what it is sent.
  const server = fs.readdirSync('/proc').find((name) => {
    try {
      const { name: command, fields } = statFields(`/proc/${name}/stat`);
      return command === 'Xvfb' && Number(fields[1]) === onX.pid;
    } catch (error) {
      return false;
    }
  });
  return {
    // Resolves once the game is past its start-up's pauses, on its menu.
    onMenu: () => sleep(Math.max(0, startedAt + kStartUpMs + 1500 - Date.now())),
    share: async (seconds) => {
      const before = processSeconds(pid);
      const serverBefore = server ? processSeconds(server) : 0;
      const begun = Date.now();
      await sleep(seconds * 1000);
      const wall = (Date.now() - begun) / 1000;
      return { game: (100 * (processSeconds(pid) - before)) / wall,
               server: server ? (100 * (processSeconds(server) - serverBefore)) / wall : NaN };
    },
    press: (key) => childProcess.execFileSync('xdotool', ['key', key], { env: { ...process.env, DISPLAY: display } }),
    stop,
  };
}

function printAgainstLinux(screen, page, linux) {
  const times = page.total / linux.game;
  console.log(`${screen}: the page's processes ${page.total.toFixed(1)} % of a core against the Linux game's ` +
              `${linux.game.toFixed(1)} %: ${times.toFixed(1)}x (goal at most ${kGoalTimesLinux}x)` +
              `${times <= kGoalTimesLinux ? '' : '  MISSED'}`);
  // What the page could still cut is its own code; the rest is the browser's.
  const split = Number.isNaN(page.own) ? '' : `the page's own code alone ${(page.own / linux.game).toFixed(1)}x the ` +
    `Linux game, the browser's work around it ${((page.total - page.own) / linux.game).toFixed(1)}x; `;
  console.log(`  ${split}the Linux game with its X server ${(linux.game + linux.server).toFixed(1)} %, against ` +
              `which the page is ${(page.total / (linux.game + linux.server)).toFixed(1)}x`);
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

  const linux = linuxGame ? await startLinuxGame(linuxGame, linuxRunFolder) : null;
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
    const rootPid = browser.process().pid;
    if (linux) await linux.onMenu();
    const [menu, linuxMenu] = await Promise.all([measure(page, session, rootPid, 'menu', seconds),
                                                 linux && linux.share(seconds)]);
    // Play: a new game nobody plays, its balls falling as they will.
    await page.keyboard.press('KeyN');
    if (linux) linux.press('n');
    await sleep(1000);
    const [play, linuxPlay] = await Promise.all([measure(page, session, rootPid, 'play', seconds),
                                                 linux && linux.share(seconds)]);
    if (linux) {
      printAgainstLinux('menu', menu, linuxMenu);
      printAgainstLinux('play', play, linuxPlay);
    }
  } finally {
    await browser.close();
    served.server.close();
    if (linux) await linux.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
