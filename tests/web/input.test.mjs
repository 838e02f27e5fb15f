// Input in a real browser beyond single taps: the desktop's keys on the board (Ctrl+Z
// and BackSpace undo, H shows a hint), a second finger that must not break the first
// one's play (nor zoom or scroll the page), and the canvas following a resize (desktop)
// and an orientation change (phone) with the taps still landing where the game draws.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import { DESKTOP, GamePage, PHONE, browserAndSite, shotsDir } from './lib.mjs';

const site = browserAndSite();

const onScreen = (game, name) =>
  game.waitTrace((t) => t.type === 'scene' && t.name === name && t.transition === false, name);
const count = (game, type) => game.trace.filter((t) => t.type === type).length;

test('keys on the board: Ctrl+Z and BackSpace take moves back, H shows a hint', async () => {
  const game = await GamePage.open(site.browser, site.url + '?trace&nosw&level=levels/level1.lvl', DESKTOP);
  try {
    await onScreen(game, 'ZorbelGameplayLayer');
    for (let i = 0; i < 2; i++) {
      await game.click(await game.locate('gem', 1, 1, 0));
      await game.waitTrace(() => count(game, 'select') === i + 1, 'select');
      await game.click(await game.locate('floor', i === 0 ? 0 : 3, 3));
      await game.waitTrace(() => count(game, 'move') === i + 1, 'move ' + i);
      if (i === 0) {
        await game.press('z', 2); // Control
        await game.waitTrace((t) => t.type === 'undo', 'undo by Ctrl+Z');
      }
    }
    await game.press('BackSpace');
    await game.waitTrace(() => count(game, 'undo') === 2, 'undo by BackSpace');
    await game.press('h');
    const hint = await game.waitTrace((t) => t.type === 'hint', 'the hint');
    await game.frames(10);
    await game.screenshot(path.join(shotsDir(), 'desktop', '4-hint.png'));
    assert.ok(hint, 'a hint line');
    // A plain Z is no undo.
    await game.press('z');
    await game.frames(5);
    assert.equal(count(game, 'undo'), 2);
  } finally {
    await game.close();
  }
});

test('a second finger on the phone does not break the first one', async () => {
  const game = await GamePage.open(site.browser, site.url + '?trace&nosw&level=levels/level1.lvl', PHONE);
  try {
    await onScreen(game, 'ZorbelGameplayLayer');
    const s = await game.cdp();
    const gem = await game.locate('gem', 1, 1, 0);
    const other = await game.locate('floor', 3, 0);
    const first = { x: gem.x, y: gem.y, id: 1 };
    const second = { x: other.x, y: other.y, id: 2 };
    await s.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first] });
    await game.frames(2);
    await s.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first, second] });
    await game.frames(2);
    await s.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [first, { ...second, x: second.x + 30 }] });
    await game.frames(2);
    await s.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [first] });
    await game.frames(2);
    await s.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await game.waitTrace((t) => t.type === 'select' && t.x === 1 && t.y === 1, 'the first finger selects');
    await game.frames(5);
    assert.equal(count(game, 'move'), 0, 'the second finger moved nothing');
    // Two fingers spreading neither zoomed nor scrolled the page, nor selected anything.
    const page = await game.page.evaluate(() => ({ scale: visualViewport.scale, x: scrollX, y: scrollY,
      selected: String(getSelection()) }));
    assert.deepEqual(page, { scale: 1, x: 0, y: 0, selected: '' });
    await game.touch(await game.locate('floor', 0, 3));
    await game.waitTrace((t) => t.type === 'move' && t.to_x === 0 && t.to_y === 3, 'then a move');
  } finally {
    await game.close();
  }
});

// Resized as the browser does it (a phone's viewport turned to landscape is an
// orientation change: the page hears "orientationchange" as well as "resize").
for (const [name, device, size] of [
  ['desktop', DESKTOP, { width: 800, height: 800 }],
  ['phone', PHONE, { width: 844, height: 390 }],
]) {
  const what = device.isMobile ? 'an orientation change' : 'a resize';
  test(`${name}: the canvas follows ${what}`, async () => {
    const game = await GamePage.open(site.browser, site.url + '?trace&nosw', device);
    try {
      await game.ready();
      if (device.isMobile) {
        assert.equal(await game.page.evaluate(() => screen.orientation.type), 'portrait-primary');
      }
      await game.page.setViewportSize(size);
      const w = size.width * device.deviceScaleFactor, h = size.height * device.deviceScaleFactor;
      await game.waitTrace((t) => t.type === 'resize' && t.width === w && t.height === h, `resize to ${w}x${h}`);
      if (device.isMobile) {
        assert.equal(await game.page.evaluate(() => screen.orientation.type), 'landscape-primary');
      }
      await game.frames(10);
      const shots = path.join(shotsDir(), name);
      await game.screenshot(path.join(shots, `5-${device.isMobile ? 'turned' : 'resized'}.png`));
      const play = await game.locate('tag', 1);
      assert.ok(play.x > 0 && play.x < size.width && play.y > 0 && play.y < size.height, 'PLAY is on the page');
      if (device.hasTouch) await game.touch(play);
      else await game.click(play);
      await onScreen(game, 'ZorbelSelectLevelLayer');
      await game.frames(10);
      await game.screenshot(path.join(shots, `6-selection-${device.isMobile ? 'turned' : 'resized'}.png`));
      const resizes = game.trace.filter((t) => t.type === 'resize');
      assert.deepEqual([resizes.at(-1).width, resizes.at(-1).height], [w, h], 'the canvas kept its new size');
    } finally {
      await game.close();
    }
  });
}

test('a hidden tab pauses the game, and it goes on when shown again', async () => {
  const game = await GamePage.open(site.browser, site.url + '?trace&nosw', DESKTOP);
  try {
    await game.ready();
    // The page as a browser reports a tab put behind another.
    const show = (hidden) => game.page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await show(true);
    const drawn = await game.page.evaluate(() => window.varnoth.frames);
    // Thirty of the browser's animation frames go by: none of them is the game's.
    await game.page.evaluate(() => new Promise((resolve) => {
      let left = 30;
      const next = () => (--left > 0 ? requestAnimationFrame(next) : resolve());
      requestAnimationFrame(next);
    }));
    assert.equal(await game.page.evaluate(() => window.varnoth.frames), drawn, 'no frame while hidden');
    await show(false);
    await game.frames(10);
  } finally {
    await game.close();
  }
});
