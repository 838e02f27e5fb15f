// The main menu's first frame needs what it shows and no more: the files it opens are
// exactly web/first-frame.txt (the list the site writer uses), nothing else of the
// assets is fetched before it is drawn, and what it transfers stays under 2 MB. Its
// images, decoded by the browser, hold in GL exactly what the desktop's decoder gives.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { DESKTOP, GamePage, browserAndSite, repo } from './lib.mjs';

const site = browserAndSite();

const listed = fs.readFileSync(path.join(repo, 'web/first-frame.txt'), 'utf8').split('\n')
  .map((l) => l.trim()).filter((l) => l && !l.startsWith('#')).sort();

test('the first frame opens exactly the files web/first-frame.txt lists', async () => {
  const game = await GamePage.open(site.browser, site.url + '?reads&nosw', DESKTOP);
  try {
    await game.frames(2);
    const line = game.console.find((l) => l.includes('varnoth first frame reads: '));
    assert.ok(line, 'the page lists the reads');
    const reads = JSON.parse(line.slice(line.indexOf('[')));
    assert.deepEqual(reads, listed, 'update web/first-frame.txt to: ' + reads.join(' '));
  } finally {
    await game.close();
  }
});

test('before the first frame: only the listed assets, under 2 MB in all', async () => {
  const game = await GamePage.open(site.browser, site.url + '?nosw', DESKTOP);
  try {
    const fetched = await game.page.evaluate(() => {
      const first = window.varnoth.firstFrameMs;
      const nav = performance.getEntriesByType('navigation')[0];
      const entries = performance.getEntriesByType('resource').filter((e) => e.responseEnd <= first);
      return {
        assets: entries.map((e) => new URL(e.name).pathname).filter((p) => p.startsWith('/assets/')).map((p) => p.slice(8)).sort(),
        bytes: nav.transferSize + entries.reduce((n, e) => n + e.transferSize, 0),
      };
    });
    assert.deepEqual(fetched.assets, listed);
    assert.ok(fetched.bytes > 0 && fetched.bytes <= 2 * 1024 * 1024, `${fetched.bytes} bytes before the first frame`);
    console.log(`# first frame: ${fetched.bytes} bytes transferred before it`);
  } finally {
    await game.close();
  }
});

// Each image of the first frame against its file as libpng and the renderer decode it,
// byte for byte with its atlas border, and its opacity as the site writer found it.
// Where the browser does not decode an image, or decodes it at another size, the game's
// own decoder does it instead: the same pixels either way.
test('the first frame\'s images hold in GL what the desktop decodes, whoever decoded them', async () => {
  const cases = [
    { what: 'decoded by the browser', init: null, browserDecoded: true },
    {
      what: 'a browser that does not decode',
      init: () => { window.createImageBitmap = () => Promise.reject(new Error('not here')); },
      browserDecoded: false,
      said: /does not decode .*the game does/,
    },
    {
      what: 'a browser that decodes at another size',
      init: () => {
        const decode = window.createImageBitmap;
        window.createImageBitmap = (blob, options) => decode(blob, { ...options, resizeWidth: 7, resizeHeight: 5 });
      },
      browserDecoded: false,
      said: /decodes .* at another size; the game decodes it/,
    },
  ];
  for (const c of cases) {
    const context = await site.browser.newContext(DESKTOP);
    if (c.init) await context.addInitScript(c.init);
    const game = new GamePage(await context.newPage(), context);
    try {
      await game.goto(site.url + '?nosw');
      await game.frames(2);
      const { images, decoded } = await game.page.evaluate(() => ({
        images: JSON.parse(document.getElementById('first-frame').textContent).filter((f) => f.image),
        decoded: window.varnoth.decodedImages,
      }));
      assert.ok(images.length > 0, 'the page lists the first frame\'s images');
      assert.equal(decoded.used, c.browserDecoded ? images.length : 0, c.what + ': images the browser decoded');
      for (const { path: file, image } of images) {
        const [held, differing, opaque] = await game.page.evaluate((f) => {
          const m = window.varnoth.module;
          const at = m.ccall('varnoth_web_image_check', 'number', ['string'], [f]);
          return Array.from(new Float64Array(m.HEAPF64.buffer, at, 3));
        }, file);
        assert.equal(held, 1, `${c.what}: ${file} has pixels in GL`);
        assert.equal(differing, 0, `${c.what}: ${file} differs from the desktop's decode`);
        assert.equal(opaque === 1, image.opaque, `${c.what}: ${file} opaque as the site writer says`);
      }
      assert.ok(!game.console.some((l) => l.includes('does not upload')), c.what + ': ' + game.console.join('\n'));
      if (c.said) assert.ok(game.console.some((l) => c.said.test(l)), c.what + ': said why');
    } finally {
      await game.close();
    }
  }
});
