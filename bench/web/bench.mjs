// The web build's benchmarks, in Debian's chromium, each against a baseline measured in
// the same run, interleaved, as medians:
//   first frame  from navigation to the main menu's first frame, cold (a new browser
//                context each time, no service worker), against a bare page that only
//                makes a WebGL 1 context and clears it (bare.html); aim: 3 times at most
//   level 20     one frame of level 20's gameplay screen at rest, 1136 x 640, in the
//                browser (frames run back to back and the GL finished), against the
//                native program's same frame (render_bench BM_GameplayStillFrame, Mesa's
//                software GL); aim: 1.5 times at most
//   search       the longest frame of the level editor while its live line searches a
//                large level (tests/web/levels, in the solver's Web Worker), against the
//                longest of 60 frames of the same editor at rest just before;
//                aim: about 1 (a search on the page's thread would hold one frame for
//                the whole search)
//   bytes        what the first frame transfers (served compressed, as measured by the
//                browser) and the whole site (the site writer's count); aim: 2 MB before
//                the first frame
// Each checks that what it timed happened: the menu drawn, the bare clear in the
// buffer, the frames run with quads drawn, the native benchmark's counters, the search
// answered by the worker as the desktop answers it.
//
//   node bench/web/bench.mjs [--rounds N] [--native BUILD]   (default 7, build/ci)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { serve } from '../../web/tools/serve.mjs';
import { GamePage, launch, repo, siteDir } from '../../tests/web/lib.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const rounds = Number(option('--rounds', 7));
const native = path.resolve(repo, option('--native', 'build/ci'));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const VIEW = { viewport: { width: 1136, height: 640 }, deviceScaleFactor: 1 };

// The site and the bare page side by side on one server.
const dir = fs.mkdtempSync('/tmp/varnoth-bench-');
fs.cpSync(siteDir(), dir, { recursive: true });
fs.copyFileSync(path.join(repo, 'bench/web/bare.html'), path.join(dir, 'bare.html'));
const server = await serve(dir, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await launch();

async function firstFrame(page) {
  const context = await browser.newContext(VIEW);
  const tab = await context.newPage();
  await tab.goto(url + page);
  await tab.waitForFunction(() => window.varnoth && window.varnoth.firstFrameMs !== null && window.varnoth.frames > 0, null, { timeout: 60000 });
  const result = await tab.evaluate(() => ({
    ms: window.varnoth.firstFrameMs,
    ok: window.varnoth.cleared !== undefined ? window.varnoth.cleared : window.varnoth.frames > 0,
    bytes: performance.getEntriesByType('navigation')[0].transferSize + performance.getEntriesByType('resource')
      .filter((e) => e.responseEnd <= window.varnoth.firstFrameMs).reduce((n, e) => n + e.transferSize, 0),
  }));
  await context.close();
  if (!result.ok) throw new Error(page + ': the first frame was not drawn');
  return result;
}

let browserQuads = 0;
async function browserFrames(game) {
  const out = await game.page.evaluate(() => {
    const m = window.varnoth.module;
    const before = window.varnoth.frames;
    const at = m.ccall('varnoth_web_bench_frames', 'number', ['number'], [60]);
    const d = new Float64Array(m.HEAPF64 ? m.HEAPF64.buffer : m.HEAP8.buffer, at, 3);
    return { ms: d[0] / 60, draws: d[1], quads: d[2], frames: window.varnoth.frames - before };
  });
  if (out.frames !== 60 || !(out.quads > 0)) throw new Error(`the browser ran ${out.frames} frames of ${out.quads} quads`);
  browserQuads = out.quads;
  return out.ms;
}

function nativeFrame() {
  const bench = path.join(native, 'bench/render_bench');
  const json = execFileSync(bench, ['--benchmark_filter=BM_GameplayStillFrame', '--benchmark_repetitions=3',
    '--benchmark_format=json', '--benchmark_min_time=0.5'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  // The aggregates' coefficient of variation of a counter that is always 0 is written NaN,
  // which JSON has no word for.
  const runs = JSON.parse(json.replace(/\bNaN\b/g, 'null')).benchmarks.filter((b) => b.run_type === 'iteration');
  if (runs.length === 0 || runs.some((b) => !(b.quads > 0))) throw new Error('the native benchmark drew nothing');
  return runs.map((b) => b.real_time);
}

// The editor with the two large levels imported, and every frame's interval recorded
// with the frame count it ended.
async function editorWithLevels() {
  const editor = await GamePage.open(browser, url + '?nosw&editor&trace', VIEW);
  await editor.ready();
  for (const name of ['stacks.lvl', 'crowded.lvl']) {
    const buffer = fs.readFileSync(path.join(repo, 'tests/web/levels', name));
    await editor.page.setInputFiles('#editor-picker', { name, mimeType: 'text/plain', buffer });
    await editor.until((n) => window.varnoth.module.FS.readdir('/data').includes(n), name, 'the import of ' + name);
  }
  await editor.page.evaluate(() => {
    window.benchFrames = [];
    let last = null;
    const tick = (t) => {
      if (last !== null) window.benchFrames.push([t - last, window.varnoth.frames]);
      last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  return editor;
}

// One search: {during, before} the longest frame interval while it ran and over the
// 60 frames of the editor at rest just before it is asked for, and its length in frames.
async function searchFrames(editor, name, expected) {
  await editor.frames(61);
  const rest = await editor.page.evaluate(() => window.varnoth.frames);
  const from = editor.trace.length;
  await editor.click(await editor.locate('world', 966, 608)); // LOAD
  await editor.click(await editor.locateText(name));
  const answer = await editor.waitTrace((t, i) => i >= from && t.type === 'editor_solver' && t.result !== 'searching', 'the answer', 120000);
  if (answer.result !== expected) throw new Error(`${name}: the editor answered ${answer.result}, not ${expected}`);
  await editor.frames(2);
  return editor.page.evaluate((restEnd) => {
    const search = window.varnoth.searches[window.varnoth.searches.length - 1];
    if (!search || search.where !== 'worker' || search.answered === null) throw new Error('no search in the worker');
    const longest = (lo, hi) => Math.max(...window.benchFrames.filter(([, f]) => f > lo && f <= hi).map(([ms]) => ms));
    return { during: longest(search.started, search.answered), before: longest(restEnd - 60, restEnd), frames: search.answered - search.started };
  }, rest);
}

try {
  const editor = await editorWithLevels();
  await editor.frames(120);
  const during = [], before = [], searchLength = [];
  for (let i = 0; i < rounds; i++) {
    for (const [name, expected] of [['crowded.lvl', 'unknown'], ['stacks.lvl', 'solvable']]) {
      const r = await searchFrames(editor, name, expected);
      if (name === 'crowded.lvl') {
        during.push(r.during);
        before.push(r.before);
        searchLength.push(r.frames);
      }
    }
  }
  await editor.close();

  const game = [], bare = [], bytes = [];
  for (let i = 0; i < rounds; i++) {
    const g = await firstFrame('?nosw');
    game.push(g.ms);
    bytes.push(g.bytes);
    bare.push((await firstFrame('bare.html')).ms);
  }
  const level = await GamePage.open(browser, url + '?nosw&level=levels/level20.lvl', VIEW);
  await level.waitTrace(() => true, 'a start', 1).catch(() => {});
  await level.frames(90);
  const web = [], desk = [];
  for (let i = 0; i < Math.max(3, Math.ceil(rounds / 2)); i++) {
    web.push(await browserFrames(level));
    if (fs.existsSync(path.join(native, 'bench/render_bench'))) desk.push(...nativeFrame());
  }
  const drawn = await level.page.evaluate(() => window.varnoth.frames);
  await level.close();

  const site = JSON.parse(fs.readFileSync(path.join(siteDir(), '..', 'site-bytes.json'), 'utf8'));
  const f = (x) => x.toFixed(2);
  console.log(`first frame: game ${f(median(game))} ms, bare WebGL page ${f(median(bare))} ms, ratio ${f(median(game) / median(bare))} (${rounds} rounds each, interleaved)`);
  console.log(`level 20 frame: browser ${f(median(web))} ms` + (desk.length
    ? `, native ${f(median(desk))} ms, ratio ${f(median(web) / median(desk))} (${web.length} x 60 browser frames, ${desk.length} native runs, interleaved)`
    : ' (no native render_bench in ' + native + ')') + `; ${browserQuads} quads a frame, ${drawn} frames drawn in all`);
  console.log(`search: longest frame ${f(median(during))} ms while the worker searched crowded.lvl (${median(searchLength)} frames), ${f(median(before))} ms over 60 frames at rest before it, ratio ${f(median(during) / median(before))} (${rounds} searches, each with its own rest)`);
  console.log(`bytes: ${median(bytes)} transferred before the first frame (served compressed); as stored: first frame ${site.firstFrame.raw}, whole game ${site.whole.raw} (gzip ${site.whole.gz}) in ${site.files} files`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
