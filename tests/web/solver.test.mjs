// The solver's searches run in a Web Worker, so that the page goes on drawing frames
// while one runs: the level editor's live line on large levels (tests/web/levels; the
// desktop's level tool finds stacks.lvl solvable in 52 moves and runs out of its budget
// on crowded.lvl) answers as on the desktop, with many frames drawn meanwhile, and a
// worker that grew large is let go; a newer search stops the one under way, whose answer
// never shows; and where the worker cannot run, the page searches itself and the
// answers are the same.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { GamePage, browserAndSite, repo, shotsDir } from './lib.mjs';

const EDITOR = { viewport: { width: 1136, height: 640 }, deviceScaleFactor: 1, hasTouch: false };
const LEVELS = ['stacks.lvl', 'crowded.lvl'];

const site = browserAndSite();

async function editorWithLevels(init) {
  const context = await site.browser.newContext(EDITOR);
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  if (init && init.route) await init.route(page);
  const game = new GamePage(page, context);
  await game.goto(site.url + '?editor&trace&nosw');
  await game.ready();
  for (const name of LEVELS) {
    const buffer = fs.readFileSync(path.join(repo, 'tests/web/levels', name));
    await page.setInputFiles('#editor-picker', { name, mimeType: 'text/plain', buffer });
    await game.until((n) => window.varnoth.module.FS.readdir('/data').includes(n), name, 'the import of ' + name);
  }
  return game;
}

// Loads `name` into the editor; the trace lines of its live line from then on.
async function load(game, name) {
  const from = game.trace.length;
  await game.click(await game.locate('world', 966, 608)); // LOAD
  await game.click(await game.locateText(name));
  await game.waitTrace((t, i) => i >= from && t.type === 'level_load' && t.name === name && t.ok === true, 'the load of ' + name);
  return from;
}

const answerAfter = (game, from) => game.waitTrace(
  (t, i) => i >= from && t.type === 'editor_solver' && t.result !== 'searching', 'the live line\'s answer', 120000);

test('a long search in the worker: frames go on and the answer is the desktop\'s', async () => {
  const game = await editorWithLevels();
  try {
    const solvable = { result: 'solvable', moves: 52 };
    const workers = [];
    const shots = path.join(shotsDir(), 'solver');
    fs.mkdirSync(shots, { recursive: true });
    for (const [name, expected] of [['stacks.lvl', solvable], ['crowded.lvl', { result: 'unknown' }], ['stacks.lvl', solvable]]) {
      const from = await load(game, name);
      if (workers.length === 1) await game.screenshot(path.join(shots, 'searching.png'));
      const answer = await answerAfter(game, from);
      await game.frames(2);
      await game.screenshot(path.join(shots, `answered-${workers.length}.png`));
      assert.deepEqual({ result: answer.result, moves: answer.moves }, { moves: undefined, ...expected }, name);
      const search = await game.page.evaluate(() => window.varnoth.searches[window.varnoth.searches.length - 1]);
      assert.ok(search, name + ': a search handed to a worker');
      assert.equal(search.where, 'worker', name);
      assert.ok(search.answered !== null, name + ": answered");
      // The page drew on while the worker searched: a search on the page's thread would
      // have held every one of these frames until its answer.
      assert.ok(search.answered - search.started >= 10,
        `${name}: ${search.answered - search.started} frames drawn during the search`);
      workers.push([await game.page.evaluate(() => window.varnoth.solverWorkers), search.memory]);
    }
    // The first search's worker, small after it, takes the second; that one grew past
    // 48 MiB (its budget is 64 MiB of tables) and is let go; the third has a new worker.
    assert.ok(workers[0][1] < 48 << 20 && workers[1][1] > 48 << 20, JSON.stringify(workers));
    assert.deepEqual(workers.map(([made]) => made), [1, 1, 2]);
  } finally {
    await game.close();
  }
});

test('a newer search stops the one under way, whose answer never shows', async () => {
  const game = await editorWithLevels();
  try {
    const first = await load(game, 'crowded.lvl');
    await game.waitTrace((t, i) => i >= first && t.type === 'editor_solver' && t.result === 'searching', 'the search');
    const second = await load(game, 'stacks.lvl');
    const answer = await answerAfter(game, first);
    assert.deepEqual([answer.result, answer.moves], ['solvable', 52], 'the first answer is the newer search\'s');
    assert.ok(game.trace.indexOf(answer) >= second);
    await game.frames(30);
    assert.ok(!game.trace.some((t, i) => i >= first && t.type === 'editor_solver' && t.result === 'unknown'),
      'the stopped search says nothing');
    const searches = await game.page.evaluate(() => window.varnoth.searches);
    const crowded = searches[searches.length - 2];
    assert.equal(crowded.answered, null, 'the stopped search was never answered');
  } finally {
    await game.close();
  }
});

test('without a worker that answers, the page searches itself, with the same answers', async () => {
  const worker = (body) => Object.assign(() => {}, {
    route: (page) => page.route('**/solver-worker.js', (r) => r.fulfill(body)),
  });
  const cases = [
    { what: 'a browser without workers', init: () => { delete window.Worker; }, said: null, asked: 'page' },
    {
      what: 'a worker whose script does not load',
      init: worker({ status: 404, body: '' }),
      said: /solver's worker does not run: .*the game searches on the page/,
      asked: 'page',
    },
    {
      what: 'a worker that answers words that are no answer',
      init: worker({
        contentType: 'text/javascript',
        body: 'onmessage = (e) => postMessage({ generation: e.data.generation, words: new Uint32Array([1, 2, 3]), memory: 0 });',
      }),
      said: /the worker's answer is refused \(not a search answer: .*\); searching here/,
      asked: 'worker',
    },
  ];
  for (const c of cases) {
    const game = await editorWithLevels(c.init);
    try {
      const from = await load(game, 'stacks.lvl');
      const answer = await answerAfter(game, from);
      assert.deepEqual([answer.result, answer.moves], ['solvable', 52], c.what);
      const searches = await game.page.evaluate(() => window.varnoth.searches);
      assert.ok(searches.every((s) => s.where === c.asked), c.what + ': ' + JSON.stringify(searches));
      if (c.said) assert.ok(game.console.some((l) => c.said.test(l)), c.what + ': ' + game.console.slice(-5).join('\n'));
    } finally {
      await game.close();
    }
  }
});
