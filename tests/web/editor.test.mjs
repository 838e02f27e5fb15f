// The level editor in a browser (?editor): a level built and saved by the desktop's own
// editor script (as a designer would, in the screen's units), kept in the browser's
// storage over a reload, loaded again from the LOAD list with real clicks, saved again
// under a name typed on the keyboard, exported as
// a .lvl download with the very bytes saved, and a .lvl file imported from the file
// picker into the LOAD list (a name that is not a plain NAME.lvl is refused).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { GamePage, browserAndSite, repo, shotsDir } from './lib.mjs';

const EDITOR = { viewport: { width: 1136, height: 640 }, deviceScaleFactor: 1, hasTouch: false, acceptDownloads: true };

const site = browserAndSite();

// The desktop's editor script up to its first save (castle.lvl).
function buildAndSaveScript() {
  const lines = fs.readFileSync(path.join(repo, 'tests/app/scripts/editor_build_shuffle_save.txt'), 'utf8').split('\n');
  const saved = lines.indexOf('key Return');
  assert.ok(saved > 0, 'the editor script saves');
  return lines.slice(0, saved + 1).concat(['frames 30', 'screenshot editor-saved.png', 'frames 2', '']).join('\n');
}

test('editor: build, save, reload, load, export, import', async () => {
  const context = await site.browser.newContext(EDITOR);
  const page = await context.newPage();
  await page.route('**/editor-script.txt', (route) => route.fulfill({ contentType: 'text/plain', body: buildAndSaveScript() }));
  const game = new GamePage(page, context);
  const shots = path.join(shotsDir(), 'editor');
  try {
    await game.goto(site.url + '?editor&trace&nosw&script=editor-script.txt');
    const save = await game.waitTrace((t) => t.type === 'level_save', 'the save');
    assert.deepEqual([save.name, save.ok], ['castle.lvl', true]);
    await game.allKept();
    const saved = await page.evaluate(() => new TextDecoder().decode(window.varnoth.module.FS.readFile('/data/castle.lvl')));
    // The script's screenshot: a PNG of the frame, handed to the page.
    const shot = await game.waitTrace((t) => t.type === 'screenshot', 'the screenshot');
    assert.deepEqual([shot.path, shot.written], ['editor-saved.png', true]);
    const png = Buffer.from(await page.evaluate(() => window.varnoth.screenshots['editor-saved.png']), 'base64');
    assert.equal(png.subarray(1, 4).toString(), 'PNG');
    assert.equal(png.readUInt32BE(16), 1136, 'as wide as the frame');
    fs.mkdirSync(shots, { recursive: true });
    fs.writeFileSync(path.join(shots, '0-script-screenshot.png'), png);
    assert.match(saved, /targetGrid|startGrid|sideSize/i);

    await game.goto(site.url + '?editor&trace&nosw');
    await game.ready();
    await game.click(await game.locate('world', 966, 608)); // LOAD
    await game.frames(10);
    await game.screenshot(path.join(shots, '0-load-list.png'));
    await game.click(await game.locateText('castle.lvl'));
    const load = await game.waitTrace((t) => t.type === 'level_load', 'the load');
    assert.deepEqual([load.name, load.ok], ['castle.lvl', true]);
    await game.frames(20);
    await game.screenshot(path.join(shots, '1-loaded.png'));

    // SAVE as "tower", typed on the keyboard: the field proposes "castle".
    await game.click(await game.locate('world', 1079, 608));
    await game.frames(3);
    for (let i = 0; i < 'castle'.length; i++) await game.press('BackSpace');
    for (const letter of 'tower') await game.press(letter);
    await game.frames(3);
    await game.screenshot(path.join(shots, '3-typed-name.png'));
    await game.press('Return');
    const typed = await game.waitTrace((t) => t.type === 'level_save' && t.frame > load.frame, 'the typed save');
    assert.deepEqual([typed.name, typed.ok], ['tower.lvl', true]);

    await page.selectOption('#editor-files', 'castle.lvl');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#editor-export')]);
    assert.equal(download.suggestedFilename(), 'castle.lvl');
    const file = await download.path();
    assert.equal(fs.readFileSync(file, 'utf8'), saved, 'the export is the saved file');

    const level2 = fs.readFileSync(path.join(repo, 'assets/levels/level2.lvl'));
    await page.waitForFunction(() => !window.varnoth.storage.pending);
    const keptBefore = await page.evaluate(() => window.varnoth.storage.kept);
    await page.setInputFiles('#editor-picker', { name: 'bad name!.lvl', mimeType: 'text/plain', buffer: level2 });
    await page.setInputFiles('#editor-picker', { name: 'imported.lvl', mimeType: 'text/plain', buffer: level2 });
    await game.until((k) => window.varnoth.module.FS.readdir('/data').includes('imported.lvl') &&
      window.varnoth.storage.kept > k && !window.varnoth.storage.pending, keptBefore, 'the import kept');
    const names = await page.evaluate(() => window.varnoth.module.FS.readdir('/data').filter((n) => n.endsWith('.lvl')).sort());
    assert.deepEqual(names, ['castle.lvl', 'imported.lvl', 'tower.lvl']);
    assert.ok(game.console.some((l) => l.includes('not imported: "bad name!.lvl"')));

    await game.click(await game.locate('world', 966, 608)); // LOAD
    await game.click(await game.locateText('imported.lvl'));
    await game.waitTrace((t) => t.type === 'level_load' && t.name === 'imported.lvl' && t.ok === true, 'the import loads');
    await game.frames(20);
    await game.screenshot(path.join(shots, '2-imported.png'));
  } finally {
    await context.close();
  }
});
