// The page around the game: the canvas and its scaling, the keyboard,
// pointer, pads and touch handed to the game, the full-screen and keyboard
// controls, the boxes, the audio context, the score table kept in the
// browser's storage, the progress while the game loads, the service worker
// that keeps the page for play without a network, and the page that says the
// game has ended. The game itself (zorpa.js) starts after this.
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
  // UnableToSaveIsTold: the game's own box for a table it could not keep.
  const kUnableToSave = { caption: 'Error', text: 'Unable to save the high score table' };
  // The game's table is far smaller than this; a larger stored value is no
  // table of its, and is not read through to merge it.
  const kLargestTable = 4096;

  const canvas = document.getElementById('frame');
  const context = canvas.getContext('2d', { alpha: false });
  const fullScreenControl = document.getElementById('full-screen');
  const keyboardControl = document.getElementById('keyboard');
  const typing = document.getElementById('typing');
  const loading = document.getElementById('loading');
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
  // The table as this tab last knew it in storage: entries stored beyond it
  // were saved by another tab (TwoTabsKeepBothEntries).
  let knownTable = null;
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
  // Milliseconds the page's thread spent in the game's steps (its wasm, the
  // frame's widening and the canvas's copy among them), in the canvas's copy
  // alone, and in the sound's pulls, for the page's figures: what the page
  // asks of the browser's thread against what the browser does around it.
  const workMs = { steps: 0, canvasCopy: 0, sound: 0 };

  // The game's frame in its own memory, made anew only when that memory grows.
  let frameImage = null;

  function present(heap, pixels) {
    frameTimes[framesShown % kFrameTimesKept] = performance.now();
    ++framesShown;
    if (!frameImage || frameImage.data.buffer !== heap.buffer || frameImage.data.byteOffset !== pixels) {
      frameImage = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, kFrameWidth * kFrameHeight * 4),
                                 kFrameWidth, kFrameHeight);
    }
    const copyBegun = performance.now();
    context.putImageData(frameImage, 0, 0);
    workMs.canvasCopy += performance.now() - copyBegun;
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

  // --- Pads ---

  // Every pad the browser holds, read once before each step of the game; the
  // platform core turns their buttons and sticks into the game's keys. The
  // browser numbers a known pad's buttons in the standard layout the core takes.
  const kPadButtonsRead = 31;
  let padPressedSeen = false;

  function readPads() {
    if (!navigator.getGamepads) return;
    let anyPressed = false;
    for (const pad of navigator.getGamepads()) {
      if (!pad || !pad.connected) continue;
      let buttons = 0;
      const count = Math.min(pad.buttons.length, kPadButtonsRead);
      for (let i = 0; i < count; ++i) if (pad.buttons[i].pressed) buttons |= 1 << i;
      if (buttons !== 0) anyPressed = true;
      game._WebPadRead(buttons, pad.axes[0] || 0, pad.axes[1] || 0);
    }
    game._WebPadsRead();
    // A press is the player's, as a key is: the sound may start.
    if (anyPressed && !padPressedSeen) wakeAudio();
    padPressedSeen = anyPressed;
  }

  // --- Touch ---

  // TouchIsThePointer: the pointer goes where the finger touches, anywhere on
  // the page, and the touch is the left button, so a tap is a click and a drag
  // moves the paddle. The page never scrolls or zooms under it.
  let touchId = null;

  function onTouch(event, phase) {
    // The page's own controls and boxes take their touches as the browser gives them.
    if (event.target.closest && event.target.closest('button, dialog, input')) return;
    event.preventDefault();
    if (!takesInput()) return;
    for (const touch of event.changedTouches) {
      if (phase === 'start' && touchId === null) touchId = touch.identifier;
      if (touch.identifier !== touchId) continue;
      pointer = framePoint(touch);
      clampPointer();
      sendPointer();
      if (phase === 'start') {
        wakeAudio();
        game._WebButton(1);
      } else if (phase === 'end') {
        game._WebButton(0);
        touchId = null;
      }
    }
    document.body.classList.add('touched');
  }

  for (const [name, phase] of [['touchstart', 'start'], ['touchmove', 'move'], ['touchend', 'end'],
                               ['touchcancel', 'end']])
    window.addEventListener(name, (event) => onTouch(event, phase), { passive: false });

  // The on-screen keyboard: a hidden text field the keyboard control focuses.
  // Phone keyboards name few keys, so what they type arrives as text, and each
  // character goes to the game as the key that types it. One space always sits
  // in the field, so erasing has something to erase.
  const kTypingRest = ' ';

  function restTyping() {
    typing.value = kTypingRest;
    typing.setSelectionRange(1, 1);
  }

  const kTypedKeys = { Backspace: 8, Enter: 13 };

  function pressNamedKey(name) {
    game._WebTypeCharacter(kTypedKeys[name]);
    wakeForMessage();
  }

  typing.addEventListener('input', (event) => {
    if (takesInput()) {
      if (event.inputType === 'deleteContentBackward') pressNamedKey('Backspace');
      else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') pressNamedKey('Enter');
      else for (const character of event.data || '') game._WebTypeCharacter(character.charCodeAt(0));
      wakeForMessage();
    }
    restTyping();
  });
  // A keyboard that names Enter and Backspace only by their meaning.
  typing.addEventListener('keydown', (event) => {
    if (!event.code && (event.key === 'Enter' || event.key === 'Backspace') && takesInput()) {
      pressNamedKey(event.key);
      event.preventDefault();
    }
    // The name is done: the keyboard goes away.
    if (event.key === 'Enter') typing.blur();
  });
  keyboardControl.addEventListener('click', () => {
    restTyping();
    typing.focus();
  });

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

  // BoxHoldsPlay: the game goes on only once every box it put up has been dismissed.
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
    keyboardControl.hidden = true;
    endedPage.hidden = false;
    document.getElementById('play-again').focus();
  }

  // QuitValueIsExitStatus: a page cannot end its browser; it keeps the value
  // and says the game has ended.
  let exitCode = null;
  function gameEnded(code) {
    if (ended) return;
    ended = true;
    exitCode = code;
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
    started = true;
    const stepsBegun = performance.now();
    for (let step = 0; step < kStepsAtOnce && delay === 0 && !boxOpen; ++step) {
      readPads();
      delay = game._WebAdvance();
    }
    workMs.steps += performance.now() - stepsBegun;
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
        const pullBegun = performance.now();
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
        workMs.sound += performance.now() - pullBegun;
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

  // A stored value as the bytes of a file, or null for a value of any other
  // kind, which is ignored as if nothing were stored.
  function asFileBytes(value) {
    if (value instanceof Uint8Array) return value;
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    return null;
  }

  // The entries of a table as the game writes it, or null for anything else.
  function tableEntries(bytes) {
    if (!bytes || bytes.length > kLargestTable) return null;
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

  // TwoTabsKeepBothEntries: another tab may have saved since this one last
  // knew the stored table; the entries it added (those stored beyond what
  // this tab knew, even one the same as this tab's own) go in where their
  // scores place them, after equal scores, and the table keeps its length.
  function mergeTables(ours, stored, known) {
    const mine = tableEntries(ours);
    const theirs = tableEntries(stored);
    if (!mine || !theirs) return ours;
    const seen = (tableEntries(known) || []).map((entry) => entry.line);
    let added = false;
    for (const entry of theirs) {
      const found = seen.indexOf(entry.line);
      if (found >= 0) { seen.splice(found, 1); continue; }
      let at = mine.length;
      while (at > 0 && mine[at - 1].score < entry.score) --at;
      mine.splice(at, 0, entry);
      added = true;
    }
    if (!added) return ours;
    const kept = mine.slice(0, Math.max(kTablePlaces, 0));
    return textToBytes(kept.map((entry) => entry.line + '\r\n').join('') + kTableEnd + '\r\n');
  }

  // Storage that cannot be read (refused, of another version, without its
  // store) leaves the starting table, as a missing file does.
  function loadTable() {
    return openTableDatabase().then((database) => new Promise((resolve, reject) => {
      try {
        const request = database.transaction(kTableStore).objectStore(kTableStore).get(kTablePath);
        request.onsuccess = () => { savedTable = asFileBytes(request.result); database.close(); resolve(); };
        request.onerror = () => { database.close(); resolve(); };
      } catch (error) {
        database.close();
        reject(error);
      }
    })).catch(() => {});
  }

  // After each rewrite: one transaction reads what is stored, merges and
  // writes, so two tabs saving at once are taken one after the other. A
  // table that cannot be kept is told in the game's box, and play goes on.
  function persistTable(path) {
    let ours;
    try { ours = game.FS.readFile(path); } catch (error) { return Promise.resolve(); }
    return openTableDatabase().then((database) => new Promise((resolve, reject) => {
      let merged = ours;
      let transaction;
      try {
        transaction = database.transaction(kTableStore, 'readwrite');
        const store = transaction.objectStore(kTableStore);
        const request = store.get(kTablePath);
        request.onsuccess = () => {
          merged = mergeTables(ours, asFileBytes(request.result), knownTable);
          store.put(merged, kTablePath);
        };
      } catch (error) {
        database.close();
        reject(error);
        return;
      }
      transaction.oncomplete = () => {
        database.close();
        knownTable = merged;
        if (merged !== ours) game.FS.writeFile(path, merged);
        resolve();
      };
      transaction.onerror = transaction.onabort = () => { database.close(); reject(transaction.error); };
    })).catch(() => showBox(kUnableToSave.caption, kUnableToSave.text));
  }

  // --- A page that cannot start ---

  // Whatever kept the game from starting, in words on the page: a file that
  // did not load, a page opened from the disk rather than a server.
  function failedToStart(why) {
    stopped = true;
    canvas.hidden = true;
    fullScreenControl.hidden = true;
    keyboardControl.hidden = true;
    loading.hidden = true;
    let text = 'zorpa could not start: ' + why;
    if (window.location.protocol === 'file:')
      text += '. The page must be served, not opened from the disk (make web-run serves it).';
    document.getElementById('failed-text').textContent = text;
    document.getElementById('failed').hidden = false;
  }
  let started = false;  // the game has taken its first step
  window.addEventListener('error', (event) => {
    if (!started) failedToStart(event.message || 'a file of the page did not load');
  });

  // --- Loading, and the page kept for play without a network ---

  // The game's data arrives in one file; the loader reports its bytes as
  // "... (received/total)".
  let loadingReports = 0;
  function showLoading(text) {
    const counts = /\((\d+)\/(\d+)\)/.exec(text || '');
    if (counts && Number(counts[2]) > 0) {
      loading.querySelector('progress').value = Number(counts[1]) / Number(counts[2]);
      ++loadingReports;
    }
  }

  // A newly served build installs beside the one running; once this page has
  // its own files, the new one takes over and the page loads itself again.
  function keepPageForOffline() {
    if (!navigator.serviceWorker || !window.isSecureContext) return;
    const hadWorker = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (hadWorker) window.location.reload();
    });
    const takeOver = (worker) => {
      if (hadWorker && worker) worker.postMessage('take over');
    };
    navigator.serviceWorker.register('service-worker.js').then((registration) => {
      takeOver(registration.waiting);
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker.addEventListener('statechange', () => {
          if (worker.state === 'installed') takeOver(worker);
        });
      });
    }).catch((error) => console.warn('zorpa will need the network next time: ' + error));
  }
  keepPageForOffline();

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
    setStatus: showLoading,
    onRuntimeInitialized: () => {
      game = window.Module;
      loading.hidden = true;
      if (savedTable) game.FS.writeFile(kTablePath, savedTable);
      try { knownTable = game.FS.readFile(kTablePath); } catch (error) { knownTable = null; }
      scheduleStep(0);
    },
    // A file of the page that could not be had (the wasm, the data) stops it.
    onAbort: (what) => failedToStart(String(what)),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };

  // For the page's tests and for anyone looking at a running page.
  window.zorpa = {
    audioStats: audioStats,
    persistTable: persistTable,
    isEnded: () => ended,
    // Where the page has the pointer, in frame pixels (the game moves it with the arrow keys).
    pointer: () => ({ x: pointer.x, y: pointer.y }),
    exitCode: () => exitCode,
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
    // How often the loading bar moved before the game started.
    loadingReports: () => loadingReports,
    framesShown: () => framesShown,
    workMs: () => ({ ...workMs }),
    // The times the last frames reached the canvas (milliseconds of the page's clock), oldest first.
    frameTimes: () => {
      const kept = Math.min(framesShown, kFrameTimesKept);
      const times = [];
      for (let i = framesShown - kept; i < framesShown; ++i) times.push(frameTimes[i % kFrameTimesKept]);
      return times;
    },
  };

  // The game widens its frames with wasm's vectors, which every browser has
  // had since 2021-2023: this is the smallest module that uses one.
  const kVectorProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 8, 1, 6, 0,
                                       65, 0, 253, 15, 11]);
  if (typeof WebAssembly !== 'object' || !WebAssembly.validate(kVectorProbe)) {
    failedToStart('this browser is too old for it (it lacks WebAssembly SIMD); any browser since 2023 plays it');
    return;
  }

  // The game itself, once the page is ready for it.
  const gameScript = document.createElement('script');
  gameScript.src = 'zorpa.js';
  gameScript.onerror = () => failedToStart('zorpa.js did not load');
  document.body.appendChild(gameScript);
})();
