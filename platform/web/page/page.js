// The page around the game: checks what the browser offers, passes the address's options to
// the program, keeps the progress folder in IndexedDB, shows the download's progress, starts
// the sound on the first touch, and gives tests and tools window.salon.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const loading = $('loading'), fill = $('fill'), statusLine = $('status');
  const timings = { pageStart: performance.now() };

  function showMessage(text) {
    loading.style.display = 'none';
    $('canvas').style.display = 'none';
    const m = $('message');
    m.textContent = text;
    m.style.display = 'flex';
  }

  // ---- what the browser must offer ------------------------------------------------------------
  function hasWebGL() {
    try {
      const c = document.createElement('canvas');
      return !!(window.WebGLRenderingContext && (c.getContext('webgl2') || c.getContext('webgl')));
    } catch (e) {
      return false;
    }
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('Sunny Salon needs a browser with WebAssembly. Please open it in a newer browser.');
    return;
  }
  if (!hasWebGL()) {
    showMessage('Sunny Salon needs WebGL to draw, and this browser has it turned off or does not offer it. ' +
                'Please turn on hardware acceleration or open the game in another browser.');
    return;
  }

  // ---- options from the address: ?fresh ?seed=N ?ads=empty ?offline ----------------------------
  const query = new URLSearchParams(location.search);
  const args = [];
  if (query.has('fresh')) args.push('--fresh');
  if (query.has('seed')) {
    const seed = query.get('seed');
    if (/^\d{1,10}$/.test(seed) && Number(seed) <= 4294967295) args.push('--seed', seed);
    else console.warn('salon: ?seed=' + seed + ' is not a whole number from 0 to 4294967295; ignored');
  }
  if (query.has('ads')) {
    const ads = query.get('ads');
    if (ads === 'empty' || ads === 'ready') args.push('--ads', ads);
    else console.warn('salon: ?ads=' + ads + ' is neither ready nor empty; ignored');
  }
  if (query.has('offline')) args.push('--offline');

  // ---- the saved folder in IndexedDB --------------------------------------------------------------
  const SAVED = '/salon';
  let syncing = false, dirty = false, waiters = [], storageOff = false;
  function runSync() {
    syncing = true;
    dirty = false;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error('salon: the progress could not be written to the browser\'s storage: ' + err);
      if (dirty) return runSync();
      const done = waiters;
      waiters = [];
      done.forEach((f) => f());
    });
  }
  function saved() {
    return syncing || dirty ? new Promise((resolve) => waiters.push(resolve)) : Promise.resolve();
  }

  // One tab keeps the progress; a second one plays without saving and says so.
  function claimProgress() {
    if (!navigator.locks || !navigator.locks.request) return Promise.resolve(true);
    return new Promise((decided) => {
      navigator.locks.request('sunny-salon-progress', { ifAvailable: true }, (lock) => {
        decided(!!lock);
        if (lock) return new Promise(() => {});  // held as long as the page lives
        return undefined;
      }).catch(() => decided(true));
    });
  }

  // ---- the page's side of the program -----------------------------------------------------------------
  const page = {
    readOnly: false,
    flush() {
      if (storageOff) return;  // said once at start: this browser keeps nothing
      dirty = true;
      if (!syncing) runSync();
    },
    download(path, name) {
      let url;
      try {
        url = URL.createObjectURL(new Blob([FS.readFile(path)], { type: 'image/png' }));
      } catch (e) {
        console.error('salon: the picture ' + path + ' cannot be offered: ' + e);
        return;
      }
      salon.downloads.push(name);
      const toast = $('toast');
      toast.textContent = '';
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.textContent = 'Download the picture';
      toast.append('Saved in the album. ', link);
      toast.style.display = 'block';
      clearTimeout(page.toastTimer);
      page.toastTimer = setTimeout(() => { toast.style.display = 'none'; URL.revokeObjectURL(url); }, 10000);
    },
    choosePicture() {
      const input = document.createElement('input');
      input.type = 'file';
      input.accept = 'image/*';
      let answered = false;
      const answer = (path) => {
        if (answered) return;
        answered = true;
        Module.ccall('salon_picked', null, ['string'], [path]);
      };
      input.addEventListener('cancel', () => answer(''));
      input.addEventListener('change', async () => {
        const file = input.files && input.files[0];
        if (!file) return answer('');
        const safe = file.name.replace(/[^A-Za-z0-9._-]+/g, '_').replace(/^\.+/, '').slice(0, 80) || 'picture';
        const path = '/tmp/picked/' + Date.now() + '-' + safe.replace(/\.[^.]*$/, '') + '.png';
        let bytes;
        try {  // whatever the browser decodes comes to the game as PNG
          const bitmap = await createImageBitmap(file);
          const c = document.createElement('canvas');
          c.width = bitmap.width;
          c.height = bitmap.height;
          c.getContext('2d').drawImage(bitmap, 0, 0);
          const blob = await new Promise((r) => c.toBlob(r, 'image/png'));
          bytes = new Uint8Array(await blob.arrayBuffer());
        } catch (e) {  // the game tries it as it is and shows its placeholder when it will not load
          bytes = new Uint8Array(await file.arrayBuffer());
        }
        FS.mkdirTree('/tmp/picked');
        FS.writeFile(path, bytes);
        answer(path);
      });
      salon.choosers += 1;
      input.click();
    },
    started() {
      timings.started = performance.now();
      loading.style.display = 'none';
      // A test may hand over a script to run before the first frame (window.salonStartScript).
      if (typeof window.salonStartScript === 'string') salon.startScript = salon.script(window.salonStartScript);
      if (page.readOnly || storageOff) {
        const note = $('note');
        note.textContent = page.readOnly ? 'Sunny Salon is open in another tab: what you do here is not saved.'
                                         : 'This browser does not let the game keep its progress: what you do here is not saved.';
        note.style.display = 'block';
        setTimeout(() => { note.style.display = 'none'; }, 12000);
      }
    },
    failed() { showMessage('Sunny Salon could not start. The browser console says why.'); },
    quit() { showMessage('Thank you for playing! Close this tab, or reload it to play again.'); },
  };

  // ---- log lines: errors stay errors, the rest is information ----------------------------------------
  const ansi = /\x1b\[[0-9;]*m/g;
  function logLine(text) {
    text = String(text).replace(ansi, '');
    if (text.includes('first frame ready') && timings.firstFrame === undefined) timings.firstFrame = performance.now();
    if (/\[(error|critical)\]/.test(text)) console.error(text);
    else if (/\[warning\]/.test(text)) console.warn(text);
    else console.log(text);
  }

  // ---- sound starts on the first touch (the browser's rule for sound) --------------------------------
  function resumeSound() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
    if (!ctx || ctx.state === 'running') {
      ['pointerdown', 'touchend', 'mousedown', 'keydown'].forEach((t) =>
        window.removeEventListener(t, resumeSound, true));
    }
  }
  ['pointerdown', 'touchend', 'mousedown', 'keydown'].forEach((t) => window.addEventListener(t, resumeSound, true));

  // ---- the program ---------------------------------------------------------------------------------
  window.Module = {
    canvas: $('canvas'),
    arguments: args,
    salonPage: page,
    print: (text) => console.log(String(text)),
    printErr: logLine,
    preRun: [function () {
      addRunDependency('salon-saved');
      FS.mkdir(SAVED);
      FS.mount(IDBFS, {}, SAVED);
      claimProgress().then((mine) => {
        page.readOnly = !mine;
        FS.syncfs(true, (err) => {
          if (err) {  // private browsing, storage turned off: play on, keeping nothing
            storageOff = true;
            console.warn('salon: the browser\'s storage cannot be used (' + err + '); progress is not kept');
          }
          removeRunDependency('salon-saved');
        });
      });
    }],
    setStatus(text) {
      if (!text) return;
      const m = text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
      if (m) {
        const share = Number(m[1]) / Math.max(1, Number(m[2]));
        fill.style.width = Math.round(share * 100) + '%';
        statusLine.textContent = 'Loading… ' + Math.round(share * 100) + '%';
      } else {
        statusLine.textContent = text.replace('...', '…');
      }
    },
    onAbort(what) { showMessage('Sunny Salon stopped: ' + what + '. Reload the page to play again.'); },
  };

  // ---- window.salon: for tests and tools ----------------------------------------------------------------
  const salon = {
    timings,
    downloads: [],
    choosers: 0,
    get readOnly() { return page.readOnly; },
    // Runs text of the automation language now; resolves with {ok, output, error} once every
    // write it made is kept by the browser.
    script(text) {
      if (timings.started === undefined) return Promise.resolve({ ok: false, output: '', error: '0: script: the game has not started' });
      const answer = JSON.parse(Module.ccall('salon_script', 'string', ['string'], [String(text)]));
      return saved().then(() => answer);
    },
    // The page position (CSS pixels) of a screen point in the language's coordinates.
    pagePoint(x, y) {
      if (timings.started === undefined) return null;
      const p = JSON.parse(Module.ccall('salon_page_point', 'string', ['number', 'number'], [x, y]));
      if (!p) return null;
      const r = $('canvas').getBoundingClientRect();
      return { x: r.left + p.x, y: r.top + p.y };
    },
    saved,
  };
  window.salon = salon;

  const script = document.createElement('script');
  script.src = 'salon.js';
  script.async = true;
  script.onerror = () => showMessage('Sunny Salon could not be downloaded. Check the connection and reload the page.');
  document.body.appendChild(script);
})();
