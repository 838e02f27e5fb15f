// Playing in a real browser, on a phone (390 x 844 CSS pixels at a device pixel ratio
// of 3, real touches) and on a desktop (1280 x 800, real mouse clicks): PLAY, level 1
// played to its win at par, the page reloaded, then level 2 open and three stars under
// level 1 on level selection, read back from the browser's storage. Screenshots of each
// step go to build/web/shots/.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import { DESKTOP, GamePage, PHONE, browserAndSite, playLevelOne, press, screen, shotsDir } from './lib.mjs';

const site = browserAndSite();

for (const [name, device, how] of [['phone', PHONE, 'touch'], ['desktop', DESKTOP, 'mouse']]) {
  test(`${name}: level 1 won, kept over a reload, level 2 open with three stars under level 1`, async () => {
    const game = await GamePage.open(site.browser, site.url + '?trace&nosw', device);
    const shots = path.join(shotsDir(), name);
    try {
      await game.ready();
      const resize = game.trace.find((t) => t.type === 'resize');
      assert.equal(resize.width, device.viewport.width * device.deviceScaleFactor, 'canvas pixels follow the DPR');
      await game.screenshot(path.join(shots, '1-menu.png'));

      const win = await playLevelOne(game, how);
      assert.equal(win.moves, 3);
      assert.equal(win.stars, 3);
      const progress = await game.waitTrace((t) => t.type === 'progress' && t.frame >= win.frame, 'progress');
      assert.equal(progress.unlocked_level_index, 1);
      // Kept: the storage's transaction for the win is complete.
      await game.allKept();
      assert.ok(game.trace.some((t) => t.type === 'storage' && t.state === 'kept' && t.frame >= progress.frame));
      await game.frames(100);
      await game.screenshot(path.join(shots, '2-won.png'));

      await game.reload();
      await game.ready();
      await press(game, how, 'tag', 1);
      await screen(game, 'ZorbelSelectLevelLayer');
      const stars = await game.locate('stars', 0);
      assert.deepEqual(stars, { x: 3, y: 3 }, 'three filled stars under level 1');
      const locked = await game.locate('locked', 1);
      assert.equal(locked.x, 0, 'level 2 is open');
      await game.screenshot(path.join(shots, '3-after-reload.png'));

      // And level 2 plays.
      await press(game, how, 'tag', 1);
      await screen(game, 'ZorbelGameplayLayer');
      await game.waitTrace((t) => t.type === 'services' && t.event === 'level_started' && t.level === 'GlobalWorld_level2', 'level 2');
      const errors = game.console.filter((l) => l.startsWith('error:') || l.startsWith('pageerror:'));
      assert.deepEqual(errors, []);
    } finally {
      await game.close();
    }
  });
}
