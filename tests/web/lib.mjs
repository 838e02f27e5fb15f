// What the browser tests and benchmarks share: the site served on 127.0.0.1, Debian's
// chromium started headless with software WebGL (found on PATH or in $CHROMIUM; never
// a downloaded one), pages with a phone's or a desktop's viewport, the game's trace
// read from the console, and real touches, clicks and keys sent through the DevTools
// protocol at points the game itself projects (varnoth_web_locate).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { after, before } from 'node:test';

import { chromium } from 'playwright-core';

import { serve } from '../../web/tools/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '../..');

// The site to test: $VARNOTH_WEB_SITE, else build/web/site.
export function siteDir() {
  return process.env.VARNOTH_WEB_SITE || path.join(repo, 'build/web/site');
}

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  return '';
}

// Missing pieces: a skip (exit 77) on a developer's machine, a loud failure in CI.
export function requireTools() {
  const missing = [];
  if (!fs.existsSync(path.join(siteDir(), 'index.html'))) missing.push(`the web site (${siteDir()}; scripts/web build)`);
  if (!findChromium()) missing.push('chromium (scripts/setup installs it)');
  if (missing.length === 0) return;
  const text = 'web tests need ' + missing.join(' and ');
  if (process.env.CI === 'true') {
    console.error('FAIL: ' + text);
    process.exit(1);
  }
  console.error('SKIP: ' + text);
  process.exit(77);
}

export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
export const DESKTOP = { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1, hasTouch: false };

export async function launch() {
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--disable-features=Translate,MediaRouter', '--autoplay-policy=user-gesture-required',
  ];
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

export async function startServer(dir = siteDir()) {
  const server = await serve(dir, 0);
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// One browser and one server for a test file: `browser` and `url` are set before its
// first test, and both go after its last.
export function browserAndSite() {
  requireTools();
  const shared = { browser: null, url: '' };
  let server;
  before(async () => {
    ({ server, url: shared.url } = await startServer());
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    server?.close();
  });
  return shared;
}

// A page of the game with its trace and console collected.
export class GamePage {
  constructor(page, context) {
    this.page = page;
    this.context = context;
    this.trace = [];
    this.console = [];
    page.on('console', (message) => {
      const text = message.text();
      this.console.push(`${message.type()}: ${text}`);
      if (text.startsWith('{"frame"')) {
        try {
          this.trace.push(JSON.parse(text));
        } catch {
          // a line cut by the console: not a trace line
        }
      }
    });
    page.on('pageerror', (error) => this.console.push('pageerror: ' + error.message));
    page.on('requestfailed', (request) => this.console.push(`requestfailed: ${request.url()} ${request.failure()?.errorText}`));
  }

  static async open(browser, url, device, { storageState } = {}) {
    const context = await browser.newContext({ ...device, storageState });
    const page = await context.newPage();
    const game = new GamePage(page, context);
    await game.goto(url);
    return game;
  }

  async goto(url) {
    this.trace = [];
    await this.page.goto(url);
    await this.firstFrame();
  }

  async reload() {
    this.trace = [];
    await this.page.reload();
    await this.firstFrame();
  }

  // A page that never draws says how far its start went, and what it said.
  async firstFrame() {
    try {
      await this.page.waitForFunction(() => window.varnoth && window.varnoth.frames > 0, null, { timeout: 60000 });
    } catch (error) {
      const marks = await this.page.evaluate(() => JSON.stringify(window.varnoth && window.varnoth.marks)).catch((e) => String(e));
      error.message += `\nthe start's steps done (ms): ${marks}\nthe console:\n` + this.console.join('\n');
      throw error;
    }
  }

  async cdp() {
    if (!this.session) this.session = await this.context.newCDPSession(this.page);
    return this.session;
  }

  // Waits until the page has drawn `count` more frames.
  async frames(count) {
    const start = await this.page.evaluate(() => window.varnoth.frames);
    await this.page.waitForFunction((n) => window.varnoth.frames >= n, start + count, { timeout: 60000 });
  }

  async waitTrace(predicate, what, timeout = 30000) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const found = this.trace.find(predicate);
      if (found) return found;
      if (Date.now() > deadline) throw new Error(`no trace line for ${what}; last lines:\n` + this.trace.slice(-8).map((t) => JSON.stringify(t)).join('\n'));
      await this.page.waitForTimeout(20);
    }
  }

  // Polls an async function of the page until it gives a truthy value.
  async until(fn, arg, what, timeout = 60000) {
    const deadline = Date.now() + timeout;
    for (;;) {
      if (await this.page.evaluate(fn, arg)) return;
      if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
      await this.page.waitForTimeout(100);
    }
  }

  // Once a change has been traced: every change made so far is in the browser's
  // storage (no write running, none waiting).
  async allKept() {
    await this.until(() => !window.varnoth.storage.pending, null, 'the writes kept');
    const refused = await this.page.evaluate(() => window.varnoth.storage.refused);
    if (refused) throw new Error('the browser refused write ' + refused);
  }

  async ready() {
    await this.page.waitForFunction(() => window.varnoth.assetsComplete, null, { timeout: 60000 });
  }

  // The page point of a thing on the running screen, once it is there.
  async locate(what, a = 0, b = 0, c = 0) {
    const deadline = Date.now() + 20000;
    for (;;) {
      const point = await this.page.evaluate(([w, x, y, z]) => {
        const m = window.varnoth.module;
        const at = m.ccall('varnoth_web_locate', 'number', ['string', 'number', 'number', 'number'], [w, x, y, z]);
        const d = new Float64Array(m.HEAPF64 ? m.HEAPF64.buffer : m.HEAP8.buffer, at, 3);
        return d[0] ? { x: d[1], y: d[2] } : null;
      }, [what, a, b, c]);
      if (point) return point;
      if (Date.now() > deadline) throw new Error(`nothing to touch at ${what} ${a} ${b} ${c}`);
      await this.page.waitForTimeout(50);
    }
  }

  // The page point of the menu item that reads `text`, once it is there.
  async locateText(text) {
    const deadline = Date.now() + 20000;
    for (;;) {
      const point = await this.page.evaluate((t) => {
        const m = window.varnoth.module;
        const at = m.ccall('varnoth_web_locate_text', 'number', ['string'], [t]);
        const d = new Float64Array(m.HEAPF64 ? m.HEAPF64.buffer : m.HEAP8.buffer, at, 3);
        return d[0] ? { x: d[1], y: d[2] } : null;
      }, text);
      if (point) return point;
      if (Date.now() > deadline) throw new Error(`no item "${text}" on the screen`);
      await this.page.waitForTimeout(50);
    }
  }

  // A real finger: touchStart and touchEnd through the DevTools protocol.
  async touch(point, { hold = 60, id = 0 } = {}) {
    const s = await this.cdp();
    await s.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: point.x, y: point.y, id }] });
    await this.page.waitForTimeout(hold);
    await s.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // A real click: the mouse pressed and released through the DevTools protocol.
  async click(point) {
    const s = await this.cdp();
    const base = { x: point.x, y: point.y, button: 'left', clickCount: 1 };
    await s.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: point.x, y: point.y });
    await s.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...base });
    await this.page.waitForTimeout(60);
    await s.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...base });
  }

  async press(key, modifiers = 0) {
    const s = await this.cdp();
    const names = { Return: 'Enter', BackSpace: 'Backspace', Escape: 'Escape' };
    const k = names[key] || key;
    const code = k.length === 1 ? 'Key' + k.toUpperCase() : k;
    const keyCode = k.length === 1 ? k.toUpperCase().charCodeAt(0) : { Enter: 13, Backspace: 8, Escape: 27 }[k];
    const event = { key: k, code, windowsVirtualKeyCode: keyCode, modifiers };
    // A character key types its character, as a keyboard does (without Control).
    const text = k.length === 1 && !(modifiers & 2) ? { text: k, unmodifiedText: k } : {};
    await s.send('Input.dispatchKeyEvent', { type: text.text ? 'keyDown' : 'rawKeyDown', ...event, ...text });
    await s.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  }

  async screenshot(file) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    await this.page.screenshot({ path: file });
  }

  async close() {
    await this.context.close();
  }
}

// Waits for a screen to be on and its fade done.
export async function screen(game, name) {
  await game.waitTrace((t) => t.type === 'scene' && t.name === name && t.transition === false, name);
}

// The first finger (how: 'touch') or the mouse at a point the game projects.
export async function press(game, how, what, a, b, c) {
  const point = await game.locate(what, a, b, c);
  if (how === 'touch') await game.touch(point);
  else await game.click(point);
}

// From the main menu: PLAY, level 1, and its win at par (blue aside, green to its
// place, blue on top of it). Returns the trace's "win" line. `beforeWin` runs before
// the winning move.
export async function playLevelOne(game, how, beforeWin) {
  await press(game, how, 'tag', 1); // PLAY
  await screen(game, 'ZorbelSelectLevelLayer');
  await press(game, how, 'tag', 0); // level 1
  await screen(game, 'ZorbelGameplayLayer');
  const moves = [
    [['gem', 1, 1, 0], ['floor', 0, 3]],
    [['gem', 2, 2, 0], ['floor', 1, 1]],
    [['gem', 0, 3, 0], ['gem', 1, 1, 0]],
  ];
  const made = game.trace.filter((m) => m.type === 'move').length;
  for (const [i, [from, to]] of moves.entries()) {
    if (i === moves.length - 1 && beforeWin) await beforeWin();
    await press(game, how, ...from);
    await game.waitTrace((t) => t.type === 'select' && t.x === from[1] && t.y === from[2], 'select ' + from);
    await press(game, how, ...to);
    await game.waitTrace(() => game.trace.filter((m) => m.type === 'move').length === made + i + 1, 'move ' + from);
  }
  return game.waitTrace((t) => t.type === 'win', 'the win');
}

// Where tests leave their pictures: $VARNOTH_WEB_SHOTS, else build/web/shots.
export function shotsDir() {
  return process.env.VARNOTH_WEB_SHOTS || path.join(repo, 'build/web/shots');
}
