// The main menu's first frame needs what it shows and no more: the files it opens are
// exactly web/first-frame.txt (the list the site writer uses), nothing else of the
// assets is fetched before it is drawn, and what it transfers stays under 2 MB.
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
