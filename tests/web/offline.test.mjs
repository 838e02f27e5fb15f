// Installable and offline: the manifest is there and names its icons; after a first
// visit the service worker holds every file of the build, so that with the server
// stopped a reload still plays and the solver's worker still searches; and a new build put on the server replaces the cached
// one at the page's next start.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serve } from '../../web/tools/serve.mjs';
import { GamePage, PHONE, launch, playLevelOne, requireTools, screen, shotsDir, siteDir } from './lib.mjs';

requireTools();

let browser, dir;
before(async () => {
  browser = await launch();
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnoth-site-'));
  fs.cpSync(siteDir(), dir, { recursive: true });
});
after(async () => {
  await browser?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

async function stop(server) {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
}

test('offline after the first visit, and a new build at the next start', async () => {
  let server = await serve(dir, 0);
  const port = server.address().port;
  const url = `http://127.0.0.1:${port}/`;
  const game = await GamePage.open(browser, url + '?trace', PHONE);
  try {
    const manifest = await (await fetch(url + 'manifest.webmanifest')).json();
    assert.equal(manifest.display, 'fullscreen');
    for (const icon of manifest.icons) assert.ok(fs.existsSync(path.join(dir, icon.src)), icon.src);

    await game.ready();
    const build = await game.page.evaluate(() => window.varnoth.build);
    // The worker is in charge once it has cached the whole build.
    await game.until(async (b) => (await caches.keys()).includes('varnoth-' + b) &&
      navigator.serviceWorker.controller !== null, build, 'the worker');

    await stop(server);
    await assert.rejects(fetch(url + 'index.html'), 'the server is gone');
    await game.reload();
    await game.ready();
    const win = await playLevelOne(game, 'touch');
    assert.equal(win.stars, 3, 'level 1 plays offline');
    await game.frames(30);
    await game.screenshot(path.join(shotsDir(), 'phone', '9-offline-win.png'));
    // A search offline: the solver's worker and its own program come from the cache too.
    await game.goto(url + '?level=levels/level1.lvl&trace');
    await screen(game, 'ZorbelGameplayLayer');
    await game.press('h');
    await game.waitTrace((t) => t.type === 'hint', 'a hint offline');
    const searches = await game.page.evaluate(() => window.varnoth.searches);
    assert.equal(searches.length, 1);
    assert.equal(searches[0].where, 'worker', 'the hint searched in the worker');

    // A new build on the server: its worker takes over while this one runs, and the
    // next start is the new build.
    const next = 'f'.repeat(16);
    for (const file of ['assets.json', 'sw.js']) {
      const text = fs.readFileSync(path.join(dir, file), 'utf8');
      assert.ok(text.includes(build));
      fs.writeFileSync(path.join(dir, file), text.split(build).join(next));
      fs.rmSync(path.join(dir, file + '.gz'), { force: true }); // the old build's compressed copy
    }
    server = await serve(dir, port);
    await game.reload();
    assert.equal(await game.page.evaluate(() => window.varnoth.build), build, 'this start still runs the cached build');
    await game.until(async (b) => (await caches.keys()).includes('varnoth-' + b), next, 'the new build cached');
    await game.until(async (b) => !(await caches.keys()).includes('varnoth-' + b), build, 'the old build gone');
    await game.reload();
    assert.equal(await game.page.evaluate(() => window.varnoth.build), next, 'the next start runs the new build');
  } finally {
    await game.close();
    await stop(server).catch(() => {});
  }
});
