// The page around the game: it loads the assets (those of the first frame before the
// game starts, the rest after), keeps the writable folder in the browser's storage
// (IndexedDB), plays the sounds through Web Audio, opens links, mail and the share
// sheet for the host, holds the hidden text box for a phone's keyboard, adds the
// editor's export and import, and registers the service worker that makes the game
// play offline.
//
// Page parameters are the desktop program's options: ?editor, ?trace (the trace goes to
// the console), ?script=URL (a script file, fetched first), ?no-motion, ?frames=N,
// ?level=NAME (levels/level20.lvl of the game, or NAME.lvl kept by the editor).
// ?nosw leaves the service worker out; ?reads logs the asset files the first frame
// opened (web/first-frame.txt lists them for the build).
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const DATA = '/data';
  const ASSETS = '/assets';
  const notice = document.getElementById('notice');

  // What tests and benchmarks read: frames drawn, when the first was, the trace lines,
  // the storage's state, screenshots the script asked for.
  const state = (window.varnoth = {
    build: null,
    frames: 0,
    firstFrameMs: null,
    assetsComplete: false,
    ended: null,
    storage: { readOnly: false, why: '', kept: 0, refused: 0, pending: false },
    screenshots: {},
    firstReads: [],
    marks: {},  // when each step of the start was done (ms since navigation)
    module: null,
    // Each search handed to a worker: the frame counts when it was handed over and when
    // its answer came (null until then; also when it was superseded), where it was made,
    // and the memory the worker's solver held after it.
    searches: [],
    solverWorkers: 0,  // made so far
  });

  function say(text) {
    notice.textContent = text;
    notice.style.display = text ? 'block' : 'none';
  }

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    return new Uint8Array(await response.arrayBuffer());
  }

  // --- storage: the writable folder in IndexedDB -------------------------------------
  //
  // Every file of the folder is one record under its name. A change is written as one
  // transaction holding every file of the folder as it stands at the end of a frame, so
  // the store's database and its log always travel together: a reload in the middle
  // finds the folder as it was before that transaction or after it, never between.
  // A transaction asks for strict durability: 'complete' means on disk.
  class Storage {
    constructor() {
      this.db = null;
      this.readOnly = false;
      this.why = '';
      this.known = new Set();
      this.dirty = false;
      this.running = false;
      this.generation = 0;
      this.module = null;
    }

    static request(req) {
      return new Promise((resolve, reject) => {
        req.onsuccess = () => resolve(req.result);
        req.onerror = () => reject(req.error || new Error('refused'));
      });
    }

    static finished(tx) {
      return new Promise((resolve, reject) => {
        tx.oncomplete = () => resolve();
        tx.onabort = () => reject(tx.error || new Error('aborted'));
        tx.onerror = () => reject(tx.error || new Error('failed'));
      });
    }

    refuse(error) {
      this.readOnly = true;
      this.why = (error && (error.name || error.message)) || String(error);
    }

    // The kept files, name to bytes; an empty map when storage is refused (then
    // readOnly says so and why).
    async open() {
      const files = new Map();
      try {
        const open = indexedDB.open('varnoth', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('files');
        this.db = await Storage.request(open);
        const tx = this.db.transaction('files', 'readonly');
        const store = tx.objectStore('files');
        const [keys, values] = await Promise.all([
          Storage.request(store.getAllKeys()),
          Storage.request(store.getAll()),
        ]);
        keys.forEach((key, i) => {
          this.known.add(key);
          files.set(key, values[i]);
        });
        // A browser that reads but will not write (a full disk, a quota of nothing)
        // refuses here, before the game believes its progress is kept. The probe keeps
        // nothing, so it need not wait for the disk: the first frame waits for it.
        const probe = this.db.transaction('files', 'readwrite', { durability: 'relaxed' });
        probe.objectStore('files').put(new Uint8Array(0), '.probe');
        probe.objectStore('files').delete('.probe');
        await Storage.finished(probe);
      } catch (error) {
        this.refuse(error);
      }
      return files;
    }

    folderFiles(FS) {
      const files = new Map();
      for (const name of FS.readdir(DATA)) {
        if (name === '.' || name === '..') continue;
        const stat = FS.stat(DATA + '/' + name);
        if (FS.isFile(stat.mode)) files.set(name, FS.readFile(DATA + '/' + name));
      }
      return files;
    }

    // At the end of a frame that changed the folder: one transaction for the whole
    // folder. A change made while one runs is written by the next.
    async sync() {
      if (!this.dirty || this.running || !this.module) return;
      if (this.readOnly && !this.db) return;
      this.dirty = false;
      this.running = true;
      state.storage.pending = true;
      const generation = ++this.generation;
      let files;
      try {
        files = this.folderFiles(this.module.FS);
        const tx = this.db.transaction('files', 'readwrite', { durability: 'strict' });
        const store = tx.objectStore('files');
        for (const [name, bytes] of files) store.put(bytes, name);
        for (const name of this.known) if (!files.has(name)) store.delete(name);
        await Storage.finished(tx);
        this.known = new Set(files.keys());
        state.storage.kept = generation;
        this.module._varnoth_web_storage(1, generation, 0);
      } catch (error) {
        const why = (error && (error.name || error.message)) || String(error);
        state.storage.refused = generation;
        state.storage.why = why;
        this.module.ccall('varnoth_web_storage', null, ['number', 'number', 'string'], [0, generation, why]);
      }
      this.running = false;
      state.storage.pending = this.dirty;
      if (this.dirty) this.sync();
    }
  }

  // --- sound: Web Audio ---------------------------------------------------------------
  class Sound {
    constructor() {
      this.ctx = null;
      this.unlocked = false;
      this.hidden = false;
      this.buffers = new Map();
      this.effects = new Map();
      this.music = null;
      this.wanted = null;
      this.musicVolume = 1;
      this.effectsVolume = 1;
    }

    static url(path) {
      if (path.startsWith(ASSETS + '/')) return path.slice(1);
      return 'assets/' + path.replace(/^\/+/, '');
    }

    unlock() {
      if (!this.ctx) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        this.ctx = new Context();
        this.musicGain = this.ctx.createGain();
        this.musicGain.gain.value = this.musicVolume;
        this.musicGain.connect(this.ctx.destination);
        this.effectsGain = this.ctx.createGain();
        this.effectsGain.gain.value = this.effectsVolume;
        this.effectsGain.connect(this.ctx.destination);
      }
      if (this.ctx.state === 'suspended' && !this.hidden) this.ctx.resume();
      if (!this.unlocked) {
        this.unlocked = true;
        if (this.wanted && !this.music) this.startMusic();
      }
    }

    load(path) {
      let buffer = this.buffers.get(path);
      if (!buffer) {
        buffer = fetch(Sound.url(path))
          .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.status))))
          .then((data) => this.ctx.decodeAudioData(data));
        buffer.catch((e) => {
          console.warn('varnoth: sound ' + path + ' not played: ' + e);
          this.buffers.delete(path);
        });
        this.buffers.set(path, buffer);
      }
      return buffer;
    }

    startMusic() {
      const wanted = this.wanted;
      this.load(wanted.path).then((buffer) => {
        if (this.wanted !== wanted || this.music) return;
        const source = this.ctx.createBufferSource();
        source.buffer = buffer;
        source.loop = wanted.loop;
        source.connect(this.musicGain);
        source.start();
        this.music = source;
      }, () => {});
    }

    playMusic(path, loop) {
      this.stopMusic();
      this.wanted = { path, loop: !!loop };
      if (this.unlocked) this.startMusic();
    }

    stopMusic() {
      this.wanted = null;
      if (this.music) {
        this.music.stop();
        this.music = null;
      }
    }

    setMusicVolume(_, volume) {
      this.musicVolume = volume;
      if (this.musicGain) this.musicGain.gain.value = volume;
    }

    // Sound only after the player's first gesture: browsers refuse it before.
    playEffect(path, id, loop, pitch, pan, gain) {
      if (!this.unlocked) return;
      this.load(path).then((buffer) => {
        const source = this.ctx.createBufferSource();
        source.buffer = buffer;
        source.loop = !!loop;
        source.playbackRate.value = pitch || 1;
        const level = this.ctx.createGain();
        level.gain.value = gain;
        const panner = this.ctx.createStereoPanner();
        panner.pan.value = Math.max(-1, Math.min(1, pan));
        source.connect(level).connect(panner).connect(this.effectsGain);
        source.onended = () => this.effects.delete(id);
        source.start();
        this.effects.set(id, source);
      }, () => {});
    }

    stopEffect(_, id) {
      const source = this.effects.get(id);
      if (source) source.stop();
      this.effects.delete(id);
    }

    setEffectsVolume(_, volume) {
      this.effectsVolume = volume;
      if (this.effectsGain) this.effectsGain.gain.value = volume;
    }

    suspend(_, hidden) {
      this.hidden = !!hidden;
      if (!this.ctx) return;
      if (this.hidden) this.ctx.suspend();
      else if (this.unlocked) this.ctx.resume();
    }
  }

  // --- the page's side of the engine and the host --------------------------------------
  const textBox = document.getElementById('text');

  // The game's solvers' Web Workers, one for each solver (its key, from the program),
  // made at its first search. Stopping a search stops its worker; the next search makes
  // a new one. A worker that cannot run says so, and that search and the later ones of
  // the page are made by the program itself (answered(generation, null)).
  class Solvers {
    static KEEP_BYTES = 48 << 20;

    constructor() {
      this.workers = new Map();  // key -> { worker, busy: { generation, answered, record } | null }
      this.broken = !window.Worker;
    }

    start(key, generation, words, answered) {
      if (this.broken) return false;
      let entry = this.workers.get(key);
      if (!entry) {
        try {
          entry = { worker: new Worker('solver-worker.js'), busy: null };
          state.solverWorkers++;
        } catch (error) {
          this.fail(null, 'it cannot be made (' + error + ')');
          return false;
        }
        this.workers.set(key, entry);
        entry.worker.onmessage = (event) => this.answer(key, entry, event.data);
        entry.worker.onerror = (event) => {
          event.preventDefault();
          this.fail(entry, event.message || 'its script does not load');
        };
      }
      const record = { started: state.frames, answered: null, where: 'worker' };
      state.searches.push(record);
      entry.busy = { generation, answered, record };
      entry.worker.postMessage({ generation, words }, [words.buffer]);
      return true;
    }

    answer(key, entry, message) {
      const busy = entry.busy;
      if (!busy || busy.generation !== message.generation) return;
      if (message.error) {
        this.fail(entry, message.error);
        return;
      }
      entry.busy = null;
      busy.record.answered = state.frames;
      busy.record.memory = message.memory;
      // A worker whose memory grew large in a search keeps all of it (a program's memory
      // never shrinks): it is let go, and the next search makes a new one.
      if (message.memory > Solvers.KEEP_BYTES) this.forget(key);
      busy.answered(message.generation, message.words);
    }

    // The worker of `entry` does not run: every search from now on is the program's.
    fail(entry, why) {
      console.warn('varnoth: the solver\'s worker does not run: ' + why + '; the game searches on the page');
      this.broken = true;
      for (const [key, other] of this.workers) {
        other.worker.terminate();
        this.workers.delete(key);
        if (other.busy) {
          other.busy.record.where = 'page';
          other.busy.answered(other.busy.generation, null);
        }
      }
    }

    cancel(key) {
      const entry = this.workers.get(key);
      if (entry && entry.busy) this.forget(key);
    }

    // The worker stops at once, in the middle of a search or not; nothing it sent is
    // taken after this.
    forget(key) {
      const entry = this.workers.get(key);
      if (!entry) return;
      entry.worker.terminate();
      entry.busy = null;
      this.workers.delete(key);
    }
  }

  function makePage(storage, sound) {
    const solvers = new Solvers();
    return {
      inputHeld: false,
      solverStart: (key, generation, words, answered) => solvers.start(key, generation, words, answered),
      solverCancel: (key) => solvers.cancel(key),
      solverForget: (key) => solvers.forget(key),
      unlockAudio() {
        sound.unlock();
      },
      setTextBoxActive(_, active) {
        textBox.value = '';
        if (active) textBox.focus({ preventScroll: true });
        else textBox.blur();
      },
      textBoxFocused() {
        return document.activeElement === textBox;
      },
      framePresented() {
        state.frames++;
        if (state.frames === 1) {
          // When it is really drawn: reading a pixel back waits for the GL to finish it.
          const gl = early.gl;
          gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
          state.firstFrameMs = performance.now();
          say('');
          window.dispatchEvent(new Event('varnoth-first-frame'));
        }
        if (storage.dirty) storage.sync();
      },
      screenshotWritten(path) {
        const bytes = state.module.FS.readFile(path.startsWith('/') ? path : '/' + path);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        state.screenshots[path] = btoa(text);
      },
      programEnded(_, status) {
        state.ended = status;
      },
      hostOpen(request, kind, address) {
        const answer = (opened, why) =>
          state.module.ccall('varnoth_web_host_answer', null, ['number', 'number', 'string'], [request, opened ? 1 : 0, why || '']);
        const openTab = () => {
          const tab = window.open(address, '_blank');
          if (tab) tab.opener = null;
          answer(!!tab, tab ? '' : 'the browser kept the new tab from opening');
        };
        if (kind === 'mail') {
          const link = document.createElement('a');
          link.href = address;
          link.click();
          answer(true);
        } else if (kind === 'share' && navigator.share) {
          // The share page's own parameters say what to share.
          const query = new URL(address).searchParams;
          const text = query.get('quote') || query.get('text') || '';
          const url = query.get('u') || query.get('url') || '';
          navigator.share({ text, url }).then(
            () => answer(true),
            (error) => (error && error.name === 'AbortError' ? answer(false, 'the share was dismissed') : openTab()),
          );
        } else {
          openTab();
        }
      },
    };
  }

  textBox.addEventListener('input', () => {
    const text = textBox.value;
    textBox.value = '';
    if (text && state.module) state.module.ccall('varnoth_page_text', null, ['string'], [text]);
  });

  // The page never scrolls or zooms under a finger, nor selects text.
  for (const type of ['touchmove', 'gesturestart', 'dblclick', 'contextmenu', 'selectstart'])
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });

  // --- the file system: dirty tracking, the first frame's reads, assets too late ------
  function watchFileSystem(FS, storage, index) {
    const inData = (path) => typeof path === 'string' && (path === DATA || path.startsWith(DATA + '/'));
    const mark = (path) => {
      if (inData(path)) storage.dirty = true;
    };
    const wrap = (name, pathOf) => {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(this, arguments);
        mark(pathOf.apply(null, arguments));
        return result;
      };
    };
    wrap('write', (stream) => stream && stream.path);
    wrap('rename', (from, to) => (inData(from) ? from : to));
    wrap('unlink', (path) => path);
    wrap('truncate', (path) => path);
    wrap('ftruncate', (fd) => {
      const stream = FS.getStream(fd);
      return stream && stream.path;
    });
    const known = new Set(index.files.map((f) => ASSETS + '/' + f.path));
    const open = FS.open;
    FS.open = function (path, flags) {
      const reading = flags === 'r' || (typeof flags === 'number' && (flags & 3) === 0);
      if (reading && typeof path === 'string') {
        const full = path.startsWith('/') ? path : ASSETS + '/' + path;
        if (state.frames === 0 && full.startsWith(ASSETS + '/') && !state.firstReads.includes(full))
          state.firstReads.push(full);
        if (known.has(full) && !FS.analyzePath(full).exists)
          console.error('varnoth: ' + full.slice(ASSETS.length + 1) + ' was needed before it arrived');
      }
      return open.apply(this, arguments);
    };
  }

  function writeAsset(FS, path, bytes) {
    const full = ASSETS + '/' + path;
    FS.mkdirTree(full.slice(0, full.lastIndexOf('/')));
    FS.writeFile(full, bytes);
  }

  // --- the editor's export and import ------------------------------------------------
  function editorTools(module, storage) {
    const bar = document.getElementById('editor-tools');
    const list = document.getElementById('editor-files');
    const picker = document.getElementById('editor-picker');
    bar.style.display = 'flex';
    const refresh = () => {
      const chosen = list.value;
      const names = module.FS.readdir(DATA).filter((n) => n.endsWith('.lvl')).sort();
      list.replaceChildren(...names.map((n) => new Option(n, n)));
      if (names.includes(chosen)) list.value = chosen;
    };
    list.addEventListener('focus', refresh);
    list.addEventListener('pointerdown', refresh);
    setInterval(refresh, 2000);
    refresh();
    document.getElementById('editor-export').addEventListener('click', () => {
      refresh();
      const name = list.value;
      if (!name) return say('No level saved yet');
      const blob = new Blob([module.FS.readFile(DATA + '/' + name)], { type: 'text/plain' });
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    });
    document.getElementById('editor-import').addEventListener('click', () => picker.click());
    picker.addEventListener('change', async () => {
      const file = picker.files[0];
      picker.value = '';
      if (!file) return;
      // The editor's own rule for a name: a plain file name, no folders.
      if (!/^[A-Za-z0-9_\- ]{1,64}\.lvl$/.test(file.name)) {
        console.warn('varnoth: not imported: "' + file.name + '" is not a plain NAME.lvl');
        return;
      }
      if (file.size > 256 * 1024) {
        console.warn('varnoth: not imported: ' + file.name + ' is larger than a level file may be');
        return;
      }
      module.FS.writeFile(DATA + '/' + file.name, new Uint8Array(await file.arrayBuffer()));
      storage.dirty = true;
      storage.sync();
      refresh();
      list.value = file.name;
      console.log('varnoth: imported ' + file.name);
    });
  }

  // --- start ---------------------------------------------------------------------------
  function programArguments(scriptPath) {
    const args = [];
    if (params.has('editor')) args.push('--editor');
    if (params.has('no-motion')) args.push('--no-motion');
    if (params.has('trace')) args.push('--trace', '/dev/stdout');
    if (scriptPath) args.push('--script', scriptPath);
    if (params.has('frames')) args.push('--frames', params.get('frames'));
    // A level of the game's own (levels/level20.lvl) or of the editor's folder (mine.lvl).
    // Only a name inside those folders: no way out of them.
    if (params.has('level')) {
      const name = params.get('level');
      if (/^[A-Za-z0-9_\- ]+(\/[A-Za-z0-9_\- ]+)*\.lvl$/.test(name)) {
        args.push('--level', name.includes('/') ? ASSETS + '/' + name : DATA + '/' + name);
      } else {
        console.warn('varnoth: ?level=' + name + ' is not a level name (levels/level1.lvl, mine.lvl); the menu opens');
      }
    }
    return args;
  }

  function registerServiceWorker() {
    if (params.has('nosw') || !('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('varnoth: no offline copy: ' + e));
  }

  // --- what the first frame waits for, started at once ---------------------------------
  //
  // The program is compiled as it streams in; the main menu's images are fetched and
  // decoded by the browser, off this thread (the same pixels as the desktop's decoder
  // gives: premultiplied by the browser, no colour conversion); the canvas's WebGL
  // context is made, which takes the browser a good while; the kept files are read.
  // All of it at the same time, while varnoth.js (emscripten's loader) is still arriving.
  // The first frame's files, as the site writer lists them: each PNG with its size and
  // whether every pixel of it is opaque.
  const firstFiles = JSON.parse(document.getElementById('first-frame').textContent);

  function compileProgram() {
    const bytes = () => fetch('varnoth.wasm').then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error('varnoth.wasm: ' + r.status))));
    if (!WebAssembly.compileStreaming) return bytes().then((b) => WebAssembly.compile(b));
    // A server that does not call it application/wasm gets it compiled once it is in.
    return WebAssembly.compileStreaming(fetch('varnoth.wasm')).catch(() => bytes().then((b) => WebAssembly.compile(b)));
  }

  // Each first file: its bytes (the game reads every file it uses, images too) and, for
  // an image, the browser's decode, or none where the browser cannot (the game's own
  // decoder then does it).
  // The response is read as bytes, and the browser decodes a blob made of them. Read
  // with blob() while its preload (the <link> above) was still arriving, Chromium now
  // and then dropped the request (net::ERR_ABORTED, "Failed to fetch"), and the game
  // never started.
  function fetchFirstFiles() {
    return firstFiles.map((file) => {
      const bytes = fetch('assets/' + file.path)
        .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(file.path + ': ' + r.status))))
        .then((b) => new Uint8Array(b));
      let bitmap = Promise.resolve(null);
      if (file.image && window.createImageBitmap) {
        bitmap = bytes.then(
          (b) => createImageBitmap(new Blob([b], { type: 'image/png' }), { premultiplyAlpha: 'premultiply', colorSpaceConversion: 'none' }).catch((error) => {
            console.warn('varnoth: the browser does not decode ' + file.path + ' (' + error + '); the game does');
            return null;
          }),
          () => null, // said by its bytes
        );
      }
      return { file, bytes, bitmap };
    });
  }

  // What the program asks of the canvas (eng::WebBackend::Init checks that it got it).
  const CONTEXT = { alpha: false, depth: true, stencil: true, antialias: false, premultipliedAlpha: true,
    preserveDrawingBuffer: false, powerPreference: 'default' };

  // Sized first, as the program sizes it (its CSS size, the window's, times the pixel
  // ratio): a context's drawing buffer is made once. The window's size needs no layout.
  function makeContext() {
    const canvas = document.getElementById('canvas');
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(window.innerWidth * ratio));
    canvas.height = Math.max(1, Math.round(window.innerHeight * ratio));
    return canvas.getContext('webgl', CONTEXT);
  }

  const early = (() => {
    const storage = new Storage();
    const started = {
      storage,
      program: compileProgram(),
      first: fetchFirstFiles(),
      index: fetch('assets.json').then((r) => r.json()),
      kept: storage.open(),
    };
    state.marks.requested = performance.now();
    // Made in a task of its own, once the requests above are on their way: making it
    // holds this thread for a good while.
    started.context = new Promise((resolve) => setTimeout(() => {
      started.gl = makeContext();
      state.marks.context = performance.now();
      resolve(started.gl);
    }, 0));
    started.uploaded = started.first.map((f) => Promise.all([started.context, f.bitmap])
      .then(([gl, bitmap]) => gl && uploadDecoded(gl, f.file, bitmap)));
    const mark = (name, promise) => promise.then(() => (state.marks[name] = performance.now()), () => {});
    mark('compiled', started.program);
    mark('kept', started.kept);
    mark('decoded', Promise.all(started.first.map((f) => f.bitmap)));
    mark('uploaded', Promise.all(started.uploaded));
    mark('loader', loaderReady());
    return started;
  })();

  // The browser's decodes, each uploaded into a texture of the page's as soon as it is
  // decoded (the GL works on it while the program starts), and handed to the renderer
  // once (page.decodedImage and page.fillFromDecoded); those the first frame did not
  // take are let go after it.
  const decoded = new Map();
  state.decodedImages = { offered: 0, used: 0 };

  // As the browser decoded it: premultiplied, no colour conversion (an image bitmap is
  // uploaded as its own options made it; the unpacking parameters do not apply).
  function uploadDecoded(gl, file, bitmap) {
    if (!bitmap) return;
    if (bitmap.width !== file.image.width || bitmap.height !== file.image.height) {
      console.warn('varnoth: the browser decodes ' + file.path + ' at another size; the game decodes it');
      bitmap.close();
      return;
    }
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
    gl.bindTexture(gl.TEXTURE_2D, null);
    bitmap.close();
    decoded.set(ASSETS + '/' + file.path, { texture, width: file.image.width, height: file.image.height, opaque: file.image.opaque });
    state.decodedImages.offered++;
  }

  function forgetDecoded(gl) {
    for (const { texture } of decoded.values()) gl.deleteTexture(texture);
    decoded.clear();
  }

  function decodedPage(page) {
    page.decodedImage = (path) => {
      const found = decoded.get(path);
      return found ? { width: found.width, height: found.height, opaque: found.opaque } : null;
    };
    // Into the texture bound now, as its level 0: copied on the GL side from the page's.
    page.fillFromDecoded = (gl, path) => {
      const found = decoded.get(path);
      if (!found) return false;
      decoded.delete(path);
      const previous = gl.getParameter(gl.FRAMEBUFFER_BINDING);
      const framebuffer = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, found.texture, 0);
      gl.copyTexImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 0, 0, found.width, found.height, 0);
      gl.bindFramebuffer(gl.FRAMEBUFFER, previous);
      gl.deleteFramebuffer(framebuffer);
      gl.deleteTexture(found.texture);
      state.decodedImages.used++;
      return true;
    };
  }

  // emscripten's loader (varnoth.js) comes after this script.
  function loaderReady() {
    if (document.readyState !== 'loading') return Promise.resolve();
    return new Promise((resolve) => document.addEventListener('DOMContentLoaded', resolve, { once: true }));
  }

  async function start() {
    const { storage, index: indexReady, kept: keptReady } = early;
    const gl = await early.context;
    if (!gl) throw new Error('this browser gives no WebGL');
    const sound = new Sound();
    const page = makePage(storage, sound);
    decodedPage(page);
    await loaderReady();
    const moduleReady = createVarnoth({
      canvas: document.getElementById('canvas'),
      preinitializedWebGLContext: gl,
      // The program compiled as it arrived, instantiated with the loader's imports.
      instantiateWasm(imports, receive) {
        early.program
          .then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled)))
          .catch((error) => {
            console.error('varnoth: the program does not start: ' + error);
            say('The game could not start: ' + error);
          });
        return {};
      },
      varnothPage: page,
      varnothAudio: sound,
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
    });
    const index = await indexReady;
    state.marks.index = performance.now();
    state.build = index.build;
    const kept = await keptReady;
    state.marks.storage = performance.now();
    state.storage.readOnly = storage.readOnly;
    state.storage.why = storage.why;
    if (storage.readOnly) console.warn('varnoth: the browser refuses to keep anything (' + storage.why + ')');

    // A script plays from the first frame as on the desktop: everything is there first.
    // So it is when the first frame's reads are being listed, and when the first frame
    // is not the main menu's: the editor, a level, the notice that nothing can be kept.
    const scripted = params.has('script');
    const allFirst = scripted || params.has('reads') || params.has('level') || params.has('editor') || storage.readOnly;
    const other = index.files.filter((f) => allFirst && f.group === 'later');
    const later = index.files.filter((f) => !allFirst && f.group === 'later');
    const sounds = index.files.filter((f) => f.group === 'sound');
    const [scriptText, firstBytes, otherBytes] = await Promise.all([
      scripted ? fetch(params.get('script'), { cache: 'no-cache' }).then((r) => r.text()) : null,
      Promise.all(early.first.map((f) => f.bytes)),
      Promise.all(other.map((f) => fetchBytes('assets/' + f.path))),
      Promise.all(early.uploaded),
    ]);
    state.marks.assets = performance.now();
    page.inputHeld = later.length > 0;
    const module = await moduleReady;
    state.marks.program = performance.now();
    state.module = module;
    storage.module = module;
    const FS = module.FS;
    early.first.forEach((f, i) => writeAsset(FS, f.file.path, firstBytes[i]));
    other.forEach((f, i) => writeAsset(FS, f.path, otherBytes[i]));
    // Sounds are fetched by Web Audio when played; their names are in the folder so
    // that the game finds them where it looks.
    for (const f of sounds) writeAsset(FS, f.path, new Uint8Array(0));
    FS.mkdirTree(DATA);
    for (const [name, bytes] of kept) FS.writeFile(DATA + '/' + name, bytes);
    if (storage.readOnly) {
      // Nothing new can be kept: the store finds its folder read-only and says so.
      for (const [name] of kept) FS.chmod(DATA + '/' + name, 0o444);
      FS.chmod(DATA, 0o555);
    }
    if (scriptText !== null) FS.writeFile('/script.txt', scriptText);
    watchFileSystem(FS, storage, index);

    if (params.has('reads')) {
      window.addEventListener('varnoth-first-frame', () =>
        console.log('varnoth first frame reads: ' + JSON.stringify(state.firstReads.map((p) => p.slice(ASSETS.length + 1)).sort())),
      );
    }
    window.addEventListener('varnoth-first-frame', () => forgetDecoded(gl), { once: true });
    state.marks.main = performance.now();
    module.callMain(programArguments(scriptText !== null ? '/script.txt' : ''));
    if (params.has('editor')) editorTools(module, storage);
    window.addEventListener('pagehide', () => storage.sync());
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) storage.sync();
    });

    // The rest arrives while the first screen shows; the player's input waits for it,
    // but not for ever: a file that does not come is said, and play goes on without it.
    await Promise.all(later.map((f) => fetchBytes('assets/' + f.path).then(
      (bytes) => writeAsset(FS, f.path, bytes),
      (error) => console.error('varnoth: ' + f.path + ' did not arrive: ' + error.message),
    )));
    state.assetsComplete = true;
    module._varnoth_web_assets_ready();
    if (state.frames > 0) registerServiceWorker();
    else window.addEventListener('varnoth-first-frame', registerServiceWorker, { once: true });
  }

  start().catch((error) => {
    console.error('varnoth: the game could not start: ' + (error && error.stack ? error.stack : error));
    say('The game could not start: ' + error);
  });
})();
