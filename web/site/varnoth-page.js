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
        // refuses here, before the game believes its progress is kept.
        const probe = this.db.transaction('files', 'readwrite', { durability: 'strict' });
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

  function makePage(storage, sound) {
    return {
      inputHeld: false,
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

  async function start() {
    // Everything the first frame waits for, at once: the index of the assets, the kept
    // files, the program (fetched and compiled as it streams in) and then the first
    // frame's assets.
    const storage = new Storage();
    const sound = new Sound();
    const page = makePage(storage, sound);
    const indexReady = fetch('assets.json').then((r) => r.json());
    const keptReady = storage.open();
    const moduleReady = createVarnoth({
      canvas: document.getElementById('canvas'),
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
    const first = index.files.filter((f) => f.group === 'first' || (allFirst && f.group === 'later'));
    const later = index.files.filter((f) => !allFirst && f.group === 'later');
    const sounds = index.files.filter((f) => f.group === 'sound');
    const [scriptText, firstBytes] = await Promise.all([
      scripted ? fetch(params.get('script'), { cache: 'no-cache' }).then((r) => r.text()) : null,
      Promise.all(first.map((f) => fetchBytes('assets/' + f.path))),
    ]);
    state.marks.assets = performance.now();
    page.inputHeld = later.length > 0;
    const module = await moduleReady;
    state.marks.program = performance.now();
    state.module = module;
    storage.module = module;
    const FS = module.FS;
    first.forEach((f, i) => writeAsset(FS, f.path, firstBytes[i]));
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
