// The progress kept in the browser (IndexedDB) keeps the store's promises:
//  - a reload in the middle of the win's write finds the progress whole, as it was
//    before the win or after it, never between, and the store undamaged;
//  - once the page has said "kept", a reload finds the win;
//  - a browser that refuses storage shows the notice that nothing can be kept, and
//    play goes on; so does one that reads what it kept but writes nothing (it is still
//    read), and one that takes nothing more later (a full quota), once.
// The write is slowed down in the page (each file's record goes in only after a long
// chain of reads in the same transaction), so that the reload lands while some of the
// folder's files are written and others are not.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import { DESKTOP, GamePage, browserAndSite, playLevelOne, shotsDir } from './lib.mjs';

const site = browserAndSite();

// While localStorage says so, the records of the folder go in one by one, a second and
// a half apart (the transaction is kept open by reads meanwhile), and the page logs when
// the first has gone in.
function slowWrites() {
  const put = IDBObjectStore.prototype.put;
  let puts = 0;
  IDBObjectStore.prototype.put = function (value, key) {
    if (this.name !== 'files' || key === '.probe' || localStorage.getItem('varnoth-test-slow') !== '1')
      return put.call(this, value, key);
    const store = this;
    const due = performance.now() + 1500 * ++puts;
    const next = () => {
      if (performance.now() < due) {
        store.get('.nothing').onsuccess = next;
        return;
      }
      put.call(store, value, key);
      if (!window.__firstPut) {
        window.__firstPut = true;
        console.log('test: the first record of the write is in');
      }
    };
    next();
    return {};
  };
}

// What level selection shows of level 1 and 2, after a reload.
async function progressShown(game) {
  await game.ready();
  await game.click(await game.locate('tag', 1));
  await game.waitTrace((t) => t.type === 'scene' && t.name === 'ZorbelSelectLevelLayer' && t.transition === false, 'selection');
  const stars = await game.locate('stars', 0);
  const locked = await game.locate('locked', 1);
  return { stars: stars.x, starsShown: stars.y, level2Locked: locked.x === 1 };
}

const BEFORE = { stars: 0, starsShown: 0, level2Locked: true };
const AFTER = { stars: 3, starsShown: 3, level2Locked: false };

test('a reload in the middle of the win\'s write leaves the progress whole', async () => {
  const context = await site.browser.newContext(DESKTOP);
  await context.addInitScript(slowWrites);
  const page = await context.newPage();
  const game = new GamePage(page, context);
  try {
    await game.goto(site.url + '?trace&nosw');
    await game.ready();
    // Every write before the win is kept; the win's is slowed down.
    let keptSoFar = 0;
    const win = await playLevelOne(game, 'mouse', async () => {
      await page.waitForFunction(() => !window.varnoth.storage.pending, null, { timeout: 30000 });
      keptSoFar = await page.evaluate(() => window.varnoth.storage.kept);
      await page.evaluate(() => localStorage.setItem('varnoth-test-slow', '1'));
    });
    await game.waitTrace((t) => t.type === 'progress' && t.frame >= win.frame, 'progress');
    await game.page.waitForFunction(() => window.__firstPut, null, { timeout: 30000 });
    const keptBefore = game.trace.some((t) => t.type === 'storage' && t.state === 'kept' && t.generation > keptSoFar);
    assert.equal(keptBefore, false, 'the reload comes before the write is kept');
    await game.reload();
    await page.evaluate(() => localStorage.removeItem('varnoth-test-slow'));
    const shown = await progressShown(game);
    assert.ok([JSON.stringify(BEFORE), JSON.stringify(AFTER)].includes(JSON.stringify(shown)),
      'before or after the win, never between: ' + JSON.stringify(shown));
    assert.deepEqual(shown, BEFORE, 'a write cut short by the reload is not kept at all');
    assert.deepEqual(game.console.filter((l) => /damaged|moved aside|cannot/i.test(l)), []);

    // Played again and let finish: the page says "kept", and a reload has the win.
    game.trace = [];
    await game.click(await game.locate('tag', 1003)); // back to the menu
    await game.waitTrace((t) => t.type === 'scene' && t.name === 'ZorbelMainMenuLayer' && t.transition === false, 'menu');
    const again = await playLevelOne(game, 'mouse');
    await game.waitTrace((t) => t.type === 'progress' && t.frame >= again.frame, 'progress');
    await game.allKept();
    await game.reload();
    assert.deepEqual(await progressShown(game), AFTER);
    await game.screenshot(path.join(shotsDir(), 'desktop', '7-kept-after-reload.png'));
  } finally {
    await context.close();
  }
});

test('storage refused: the notice shows, and play goes on', async () => {
  const context = await site.browser.newContext(DESKTOP);
  await context.addInitScript(() => {
    IDBFactory.prototype.open = () => {
      throw new DOMException('The user denied permission to access the database.', 'SecurityError');
    };
  });
  const page = await context.newPage();
  const game = new GamePage(page, context);
  try {
    await game.goto(site.url + '?trace&nosw');
    const message = await game.waitTrace((t) => t.type === 'message' && /CANNOT BE SAVED/.test(JSON.stringify(t)), 'the notice');
    assert.ok(message);
    assert.equal(await page.evaluate(() => window.varnoth.storage.readOnly), true);
    await game.frames(40);
    await game.screenshot(path.join(shotsDir(), 'desktop', '8-storage-refused.png'));
    await game.click(await game.locate('dialog', 0));
    const win = await playLevelOne(game, 'mouse');
    assert.equal(win.stars, 3, 'the level plays to its win');
    await game.frames(20);
    assert.equal(game.trace.some((t) => t.type === 'storage' && t.state === 'kept'), false, 'nothing claims to be kept');
  } finally {
    await context.close();
  }
});

// A browser that reads what it kept but will not write any more (a full disk): the
// start's probe is refused, the notice shows, and what was kept is still there to play
// with, read before the probe's answer.
test('storage that reads but will not write: the kept files are still read', async () => {
  const context = await site.browser.newContext(DESKTOP);
  const page = await context.newPage();
  const game = new GamePage(page, context);
  try {
    await game.goto(site.url + '?trace&nosw');
    await game.ready();
    await game.waitTrace((t) => t.type === 'storage' && t.state === 'kept', 'a first write kept');
    await game.allKept();
    const kept = await page.evaluate(() => window.varnoth.module.FS.readdir('/data').filter((n) => n[0] !== '.').sort());
    assert.ok(kept.length > 0, 'the first start keeps files');
    await context.addInitScript(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (value, key) {
        if (this.name === 'files') throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return put.call(this, value, key);
      };
    });
    await game.reload();
    await game.waitTrace((t) => t.type === 'message' && /CANNOT BE SAVED/.test(JSON.stringify(t)), 'the notice');
    const storage = await page.evaluate(() => ({ ...window.varnoth.storage }));
    assert.equal(storage.readOnly, true);
    assert.match(storage.why, /QuotaExceeded/);
    const read = await page.evaluate(() => window.varnoth.module.FS.readdir('/data').filter((n) => n[0] !== '.').sort());
    assert.deepEqual(read, kept, 'what was kept is read');
  } finally {
    await context.close();
  }
});

test('storage full later: the notice once, and play goes on', async () => {
  const context = await site.browser.newContext(DESKTOP);
  // Every write of the folder after the start fails as on a full quota.
  await context.addInitScript(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      if (this.name === 'files' && key !== '.probe') throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return put.call(this, value, key);
    };
  });
  const page = await context.newPage();
  const game = new GamePage(page, context);
  try {
    await game.goto(site.url + '?trace&nosw');
    await game.ready();
    // The first write (the settings at the start) is refused: the notice, once.
    const refused = await game.waitTrace((t) => t.type === 'storage' && t.state === 'refused', 'the refusal');
    assert.match(refused.why, /QuotaExceeded/);
    await game.waitTrace((t) => t.type === 'message' && /CANNOT BE SAVED/.test(JSON.stringify(t)), 'the notice');
    await game.click(await game.locate('dialog', 0));
    // The win's change is refused too; no second notice, and the game goes on.
    const win = await playLevelOne(game, 'mouse');
    await game.waitTrace((t) => t.type === 'storage' && t.state === 'refused' && t.frame >= win.frame, 'the win refused');
    await game.frames(150);
    await game.click(await game.locate('tag', 2001)); // NEXT LEVEL
    await game.waitTrace((t) => t.type === 'services' && t.event === 'level_started' && t.level === 'GlobalWorld_level2', 'level 2');
    assert.equal(game.trace.filter((t) => t.type === 'message' && /CANNOT BE SAVED/.test(JSON.stringify(t)) && t.event === 'shown').length, 1);
  } finally {
    await context.close();
  }
});
