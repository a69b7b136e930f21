// The page around the game: the canvas and its scaling, the keyboard and
// pointer handed to the game, the full-screen control, the boxes, the audio
// context, the score table kept in the browser's storage, and the page that
// says the game has ended. The game itself (zorpa.js) starts after this.
'use strict';

(function () {
  const kFrameWidth = 640;
  const kFrameHeight = 480;
  // The score table as the game reads and writes it, and where it is kept.
  const kTablePath = 'maps/scores.file';
  const kTableStore = 'files';
  const kTableDatabase = 'zorpa';
  // The game's table holds this many places, ended by a line of this one byte.
  const kTablePlaces = 10;
  const kTableEnd = '\xA9';
  // Frames the audio output pulls at once: about 23 ms at 44.1 kHz.
  const kAudioPullFrames = 1024;
  // Keys the browser keeps for itself even while the game also reads them.
  const kBrowserKeys = new Set(['F5', 'F11', 'F12']);

  const canvas = document.getElementById('frame');
  const context = canvas.getContext('2d', { alpha: false });
  const fullScreenControl = document.getElementById('full-screen');
  const box = document.getElementById('box');
  const endedPage = document.getElementById('ended');

  let game = null;  // the Module once its runtime is up
  let boxOpen = false;
  const boxesWaiting = [];
  let ended = false;  // the game has stopped; the page says so once no box is up
  let stopped = false;
  let pointerLocked = false;
  // While a lock is being taken, and for a moment after, motion carries the
  // jump to wherever the browser parks the hidden pointer, not the player's;
  // the click that asked for the lock acts where it was made.
  const kLockSettleMs = 100;
  let lockSettlesAt = 0;
  let pointer = { x: kFrameWidth / 2, y: kFrameHeight / 2 };  // frame pixels, fractional under pointer lock
  let audio = null;
  let savedTable = null;  // the stored table read before start-up, or null
  const audioStats = { state: 'none', framesPulled: 0, framesSounding: 0 };

  // --- Display ---

  // Whole factors of the frame in device pixels where one fits, so every frame
  // pixel is the same square; on a screen smaller than the frame, as large as fits.
  function fitFrame() {
    const ratio = window.devicePixelRatio || 1;
    const width = window.innerWidth * ratio;
    const height = window.innerHeight * ratio;
    let scale = Math.min(width / kFrameWidth, height / kFrameHeight);
    if (scale >= 1) scale = Math.floor(scale);
    const shownWidth = Math.round(kFrameWidth * scale);
    const shownHeight = Math.round(kFrameHeight * scale);
    canvas.style.width = shownWidth / ratio + 'px';
    canvas.style.height = shownHeight / ratio + 'px';
    canvas.style.left = Math.floor((width - shownWidth) / 2) / ratio + 'px';
    canvas.style.top = Math.floor((height - shownHeight) / 2) / ratio + 'px';
  }

  // When each frame reached the canvas, for the page's figures (make bench).
  const kFrameTimesKept = 4096;
  const frameTimes = new Float64Array(kFrameTimesKept);
  let framesShown = 0;

  function present(heap, pixels) {
    frameTimes[framesShown % kFrameTimesKept] = performance.now();
    ++framesShown;
    const bytes = new Uint8ClampedArray(heap.buffer, pixels, kFrameWidth * kFrameHeight * 4);
    context.putImageData(new ImageData(bytes, kFrameWidth, kFrameHeight), 0, 0);
  }

  function switchFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // --- Input ---

  function framePoint(event) {
    const rect = canvas.getBoundingClientRect();
    return {
      x: Math.floor((event.clientX - rect.left) * kFrameWidth / rect.width),
      y: Math.floor((event.clientY - rect.top) * kFrameHeight / rect.height),
    };
  }

  function clampPointer() {
    pointer.x = Math.min(Math.max(pointer.x, 0), kFrameWidth - 1);
    pointer.y = Math.min(Math.max(pointer.y, 0), kFrameHeight - 1);
  }

  function sendPointer() {
    if (game) game._WebPointerAt(Math.floor(pointer.x), Math.floor(pointer.y));
  }

  function warpPointer(x, y) {
    pointer = { x: x, y: y };
  }

  function takesInput() {
    return game && !boxOpen && !ended;
  }

  // Browsers let a page make sound only after the player has pressed something.
  function wakeAudio() {
    if (audio && audio.context.state === 'suspended') audio.context.resume().catch(() => {});
  }

  function onKey(event, down) {
    if (!takesInput()) return;
    if (down) wakeAudio();
    // The browser's own combinations stay the browser's.
    if (event.ctrlKey || event.metaKey) return;
    // KeysByTheirLabels: the character the key shows on the player's layout
    // goes with the key's place.
    const label = [...event.key].length === 1 ? event.key.codePointAt(0) : 0;
    const handled = game.ccall('WebKey', 'number', ['string', 'number', 'number', 'number', 'number', 'number'],
                               [event.code, label, down ? 1 : 0, event.shiftKey ? 1 : 0, event.altKey ? 1 : 0,
                                event.repeat ? 1 : 0]);
    if (!handled) return;
    if (!kBrowserKeys.has(event.code)) event.preventDefault();
    // A key-down is a message, which a game waiting for one takes at once.
    if (down) wakeForMessage();
  }

  // The browser sends no key-up for keys let go while another window had the keyboard.
  function releaseKeys() {
    if (game) game._WebKeyboardLost();
  }

  window.addEventListener('keydown', (event) => onKey(event, true));
  window.addEventListener('keyup', (event) => onKey(event, false));
  window.addEventListener('blur', releaseKeys);

  canvas.addEventListener('mousemove', (event) => {
    if (!takesInput()) return;
    if (performance.now() < lockSettlesAt) return;
    if (pointerLocked) {
      // Relative motion, at the frame's scale, so the paddle moves as far as the pointer would.
      const rect = canvas.getBoundingClientRect();
      pointer.x += event.movementX * kFrameWidth / rect.width;
      pointer.y += event.movementY * kFrameHeight / rect.height;
    } else {
      pointer = framePoint(event);
    }
    clampPointer();
    sendPointer();
  });
  canvas.addEventListener('mousedown', (event) => {
    if (!takesInput() || event.button !== 0) return;
    wakeAudio();
    if (!pointerLocked) {
      pointer = framePoint(event);
      clampPointer();
      sendPointer();
      // The game warps the pointer to follow the arrow keys; under lock it can.
      if (canvas.requestPointerLock) {
        lockSettlesAt = Infinity;
        const asked = canvas.requestPointerLock();
        if (asked && asked.catch) asked.catch(() => {});
      }
    }
    game._WebButton(1);
  });
  window.addEventListener('mouseup', (event) => {
    if (game && event.button === 0) game._WebButton(0);
  });
  document.addEventListener('pointerlockchange', () => {
    pointerLocked = document.pointerLockElement === canvas;
    lockSettlesAt = performance.now() + kLockSettleMs;
  });
  document.addEventListener('pointerlockerror', () => { lockSettlesAt = 0; });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  document.addEventListener('visibilitychange', () => {
    if (game) game._WebPageHidden(document.hidden ? 1 : 0);
  });

  fullScreenControl.addEventListener('click', () => {
    switchFullScreen();
    // The game's keys, Space and Enter among them, must not press the control again.
    fullScreenControl.blur();
  });
  window.addEventListener('resize', fitFrame);
  fitFrame();

  // --- Boxes and the end ---

  function openNextBox() {
    const next = boxesWaiting.shift();
    document.getElementById('box-caption').textContent = next.caption;
    document.getElementById('box-text').textContent = next.text;
    boxOpen = true;
    box.showModal();
    box.querySelector('button').focus();
  }

  // The game goes on only once every box it put up has been dismissed.
  function showBox(caption, text) {
    if (document.pointerLockElement) document.exitPointerLock();
    releaseKeys();
    boxesWaiting.push({ caption: caption, text: text });
    if (!boxOpen) openNextBox();
  }

  box.addEventListener('close', () => {
    boxOpen = false;
    if (boxesWaiting.length > 0) { openNextBox(); return; }
    if (ended) showEndedPage();
    else scheduleStep(0);
  });

  function showEndedPage() {
    if (document.pointerLockElement) document.exitPointerLock();
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    canvas.hidden = true;
    fullScreenControl.hidden = true;
    endedPage.hidden = false;
    document.getElementById('play-again').focus();
  }

  function gameEnded() {
    if (ended) return;
    ended = true;
    closeAudio();
    if (!boxOpen) showEndedPage();
  }

  function showPointer(show) {
    canvas.style.cursor = show ? 'default' : 'none';
  }

  // --- The steps of the game ---

  // Each wait is a timer. The browser stretches a timer of under 4 ms that is
  // set from a timer's own task (after a few in a row) to 4 ms, so such a
  // short wait is set from a message's task instead.
  const kShortestUnstretchedMs = 4;
  const stepChannel = new MessageChannel();
  let stepTimer = null;
  let messageQueued = false;
  let timerAfterMessage = 0;  // the wait the queued message sets, or 0 to take a step
  let waitsForMessage = false;
  let held = false;  // steps held by the page's own controls (window.zorpa.hold)
  // Steps that need no wait run together, up to this many before the page
  // takes its own events again.
  const kStepsAtOnce = 256;

  function queueMessage(delay) {
    timerAfterMessage = delay;
    if (messageQueued) return;
    messageQueued = true;
    stepChannel.port2.postMessage(0);
  }

  function scheduleStep(delay, fromTimer = false) {
    if (stopped || boxOpen || held) return;
    if (stepTimer !== null) clearTimeout(stepTimer);
    stepTimer = null;
    if (delay <= 0) queueMessage(0);
    else if (fromTimer && delay < kShortestUnstretchedMs) queueMessage(delay);
    else stepTimer = setTimeout(onStepTimer, delay);
  }

  function wakeForMessage() {
    if (waitsForMessage && stepTimer !== null) scheduleStep(0);
  }

  function takeSteps(fromTimer) {
    if (stopped || boxOpen || held) return;
    let delay = 0;
    for (let step = 0; step < kStepsAtOnce && delay === 0 && !boxOpen; ++step) delay = game._WebAdvance();
    if (delay < 0) {
      stopped = true;
      gameEnded();
      return;
    }
    waitsForMessage = game._WebWaitsForMessage() !== 0;
    // A box put up during the step holds the game; closing it takes the next step.
    if (!boxOpen) scheduleStep(delay, fromTimer);
  }

  function onStepTimer() {
    stepTimer = null;
    takeSteps(true);
  }

  stepChannel.port1.onmessage = () => {
    messageQueued = false;
    if (stepTimer !== null) return;  // a timer was set since; it takes the step
    const delay = timerAfterMessage;
    timerAfterMessage = 0;
    if (delay > 0) scheduleStep(delay);
    else takeSteps(false);
  };

  document.getElementById('play-again').addEventListener('click', () => window.location.reload());

  // --- Sound ---

  function openAudio() {
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return 0;
    try {
      const audioContext = new AudioContextClass();
      const node = audioContext.createScriptProcessor(kAudioPullFrames, 0, 2);
      node.onaudioprocess = (event) => {
        const left = event.outputBuffer.getChannelData(0);
        const right = event.outputBuffer.getChannelData(1);
        const frames = left.length;
        const at = game._WebMixAudio(frames) >> 1;
        const samples = game.HEAP16;
        let sounding = false;
        for (let i = 0; i < frames; ++i) {
          const l = samples[at + 2 * i], r = samples[at + 2 * i + 1];
          left[i] = l / 32768;
          right[i] = r / 32768;
          if (l !== 0 || r !== 0) sounding = true;
        }
        audioStats.framesPulled += frames;
        if (sounding) audioStats.framesSounding += frames;
      };
      node.connect(audioContext.destination);
      audioContext.onstatechange = () => { audioStats.state = audioContext.state; };
      audioStats.state = audioContext.state;
      audio = { context: audioContext, node: node };
      return audioContext.sampleRate;
    } catch (error) {
      return 0;
    }
  }

  function closeAudio() {
    if (!audio) return;
    audio.node.disconnect();
    audio.context.close().catch(() => {});
    audio = null;
    audioStats.state = 'closed';
  }

  // --- The score table ---

  function openTableDatabase() {
    return new Promise((resolve, reject) => {
      if (!window.indexedDB) { reject(new Error('no storage')); return; }
      const request = indexedDB.open(kTableDatabase, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(kTableStore);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  function bytesToText(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
    return text;
  }

  function textToBytes(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xFF;
    return bytes;
  }

  // The entries of a table as the game writes it, or null for anything else.
  function tableEntries(bytes) {
    const lines = bytesToText(bytes).split('\r\n');
    const entries = [];
    for (const line of lines) {
      if (line === kTableEnd) return entries;
      const match = /^(\S*) (-?\d+)$/.exec(line);
      if (!match) return null;
      entries.push({ line: line, score: Number(match[2]) });
    }
    return null;
  }

  // TwoTabsKeepBothEntries: another tab may have saved since this one read
  // the table; its entries missing here go in where their scores place them,
  // after equal scores, and the table keeps its length.
  function mergeTables(ours, stored) {
    const mine = tableEntries(ours);
    const theirs = stored ? tableEntries(stored) : null;
    if (!mine || !theirs) return ours;
    const unmatched = mine.map((entry) => entry.line);
    let added = false;
    for (const entry of theirs) {
      const found = unmatched.indexOf(entry.line);
      if (found >= 0) { unmatched.splice(found, 1); continue; }
      let at = mine.length;
      while (at > 0 && mine[at - 1].score < entry.score) --at;
      mine.splice(at, 0, entry);
      added = true;
    }
    if (!added) return ours;
    const kept = mine.slice(0, Math.max(kTablePlaces, 0));
    return textToBytes(kept.map((entry) => entry.line + '\r\n').join('') + kTableEnd + '\r\n');
  }

  function loadTable() {
    return openTableDatabase().then((database) => new Promise((resolve) => {
      const request = database.transaction(kTableStore).objectStore(kTableStore).get(kTablePath);
      request.onsuccess = () => { savedTable = request.result || null; database.close(); resolve(); };
      request.onerror = () => { database.close(); resolve(); };
    })).catch(() => {});
  }

  // After each rewrite: one transaction reads what is stored, merges and
  // writes, so two tabs saving at once are taken one after the other.
  function persistTable(path) {
    let ours;
    try { ours = game.FS.readFile(path); } catch (error) { return Promise.resolve(); }
    return openTableDatabase().then((database) => new Promise((resolve) => {
      const transaction = database.transaction(kTableStore, 'readwrite');
      const store = transaction.objectStore(kTableStore);
      let merged = ours;
      const request = store.get(kTablePath);
      request.onsuccess = () => {
        merged = mergeTables(ours, request.result || null);
        store.put(merged, kTablePath);
      };
      transaction.oncomplete = () => {
        database.close();
        if (merged !== ours) game.FS.writeFile(path, merged);
        resolve();
      };
      transaction.onerror = transaction.onabort = () => { database.close(); resolve(); };
    })).catch(() => {});
  }

  // --- The game ---

  window.Module = {
    canvas: canvas,
    zorpaPage: {
      present: present,
      hidden: () => document.hidden,
      showBox: showBox,
      showPointer: showPointer,
      switchFullScreen: switchFullScreen,
      ended: gameEnded,
      warpPointer: warpPointer,
      openAudio: openAudio,
      closeAudio: closeAudio,
      persistTable: (path) => { persistTable(path); },
    },
    preRun: [() => {
      window.Module.addRunDependency('zorpa-table');
      loadTable().then(() => window.Module.removeRunDependency('zorpa-table'));
    }],
    // Every file is in place by now and the game has not started: the stored
    // table replaces the starting one.
    onRuntimeInitialized: () => {
      game = window.Module;
      if (savedTable) game.FS.writeFile(kTablePath, savedTable);
      scheduleStep(0);
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };

  // For the page's tests and for anyone looking at a running page.
  window.zorpa = {
    audioStats: audioStats,
    persistTable: persistTable,
    mergeTables: mergeTables,
    isEnded: () => ended,
    // Holds the game between two steps, and lets it go on: a still frame to look at.
    hold: () => {
      held = true;
      if (stepTimer !== null) clearTimeout(stepTimer);
      stepTimer = null;
    },
    release: () => {
      held = false;
      scheduleStep(0);
    },
    isBoxOpen: () => boxOpen,
    framesShown: () => framesShown,
    // The times the last frames reached the canvas (milliseconds of the page's clock), oldest first.
    frameTimes: () => {
      const kept = Math.min(framesShown, kFrameTimesKept);
      const times = [];
      for (let i = framesShown - kept; i < framesShown; ++i) times.push(frameTimes[i % kFrameTimesKept]);
      return times;
    },
  };
})();
