// Writes the web site: the page and its script, the program (JS and wasm), the solver's
// Web Worker with its own program, the assets of a native build (its PNG images packed
// small, png_pack.mjs) with an index of them (assets.json: each file's size and when the
// page fetches it; the page itself lists the first frame's, with each image's size and
// opacity), the icons, the manifest and the service worker with this build's file list
// and fingerprint. Prints what the first frame transfers and the whole game.
//
//   node make_site.mjs --program DIR --assets DIR --pages DIR --first FILE --out DIR
//
// Groups: "first" (listed in FILE: what the main menu's first frame opens), "sound"
// (fetched by Web Audio when played), "later" (everything else, fetched after the first
// frame). A name in FILE that is not an asset is an error.
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { packPng } from './png_pack.mjs';

function options(argv) {
  const out = {};
  for (let i = 2; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) throw new Error('usage: ' + argv[i]);
    out[argv[i].slice(2)] = argv[i + 1];
  }
  for (const need of ['program', 'assets', 'pages', 'first', 'out'])
    if (!out[need]) throw new Error('make_site: --' + need + ' is missing');
  return out;
}

function walk(dir, base = dir) {
  const files = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) files.push(...walk(full, base));
    else if (entry.isFile()) files.push(path.relative(base, full).split(path.sep).join('/'));
  }
  return files.sort();
}

// A PNG's size and whether every pixel of it is opaque (an opaque image is drawn
// without blending). Colour types without alpha are opaque unless a tRNS chunk makes
// some colour transparent; 8-bit gray with alpha and RGBA, not interlaced, have their
// alpha read; anything else counts as not opaque, which costs drawing time, never a
// pixel. Null for a file that is no PNG.
function pngInfo(bytes) {
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (bytes.length < 33 || signature.some((b, i) => bytes[i] !== b) || bytes.toString('latin1', 12, 16) !== 'IHDR') return null;
  const width = bytes.readUInt32BE(16), height = bytes.readUInt32BE(20);
  const depth = bytes[24], type = bytes[25], interlaced = bytes[28] !== 0;
  const data = [];
  let transparency = false;
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at), name = bytes.toString('latin1', at + 4, at + 8);
    if (name === 'tRNS') transparency = true;
    if (name === 'IDAT') data.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  if (type === 0 || type === 2 || type === 3) return { width, height, opaque: !transparency };
  if (!((type === 4 || type === 6) && depth === 8 && !interlaced)) return { width, height, opaque: false };
  const channels = type === 6 ? 4 : 2, stride = width * channels;
  let raw;
  try {
    raw = zlib.inflateSync(Buffer.concat(data));
  } catch {
    return { width, height, opaque: false };
  }
  if (raw.length < height * (stride + 1)) return { width, height, opaque: false };
  // Each row undone from its filter against the row above (PNG's five filters).
  let previous = new Uint8Array(stride), row = new Uint8Array(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? row[x - channels] : 0, b = previous[x], c = x >= channels ? previous[x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = (line[x] + predicted) & 0xff;
    }
    for (let x = channels - 1; x < stride; x += channels) if (row[x] !== 255) return { width, height, opaque: false };
    [previous, row] = [row, previous];
  }
  return { width, height, opaque: true };
}

function main() {
  const o = options(process.argv);
  const first = new Set(
    fs.readFileSync(o.first, 'utf8').split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('#')),
  );
  fs.rmSync(o.out, { recursive: true, force: true });
  fs.mkdirSync(o.out, { recursive: true });

  const copy = (from, to) => {
    fs.mkdirSync(path.dirname(path.join(o.out, to)), { recursive: true });
    fs.copyFileSync(from, path.join(o.out, to));
  };
  copy(path.join(o.pages, 'manifest.webmanifest'), 'manifest.webmanifest');
  copy(path.join(o.program, 'varnoth.js'), 'varnoth.js');
  copy(path.join(o.program, 'varnoth.wasm'), 'varnoth.wasm');
  // The solver's Web Worker and its program, loaded when the game first searches.
  copy(path.join(o.pages, 'solver-worker.js'), 'solver-worker.js');
  copy(path.join(o.program, 'varnoth-solver.js'), 'varnoth-solver.js');
  copy(path.join(o.program, 'varnoth-solver.wasm'), 'varnoth-solver.wasm');
  // The game's icon at the sizes a home screen asks for: the one image of each size.
  for (const size of [192, 512]) {
    const dir = path.join(o.assets, `icons/hicolor/${size}x${size}/apps`);
    const icons = fs.existsSync(dir) ? fs.readdirSync(dir).filter((f) => f.endsWith('.png')) : [];
    if (icons.length !== 1) throw new Error(`make_site: ${dir} should hold one icon, not ${icons.length}`);
    copy(path.join(dir, icons[0]), `icon-${size}.png`);
  }

  // The desktop's icons are not game assets; everything else is.
  const assets = walk(o.assets).filter((f) => !f.startsWith('icons/'));
  for (const name of first)
    if (!assets.includes(name)) throw new Error(`make_site: ${o.first} names ${name}, which is no asset`);
  const index = [];
  for (const file of assets) {
    const to = path.join(o.out, 'assets', file);
    if (file.endsWith('.png')) {
      // Images stored for a quick decode on the desktop travel packed (png_pack.mjs).
      fs.mkdirSync(path.dirname(to), { recursive: true });
      fs.writeFileSync(to, packPng(fs.readFileSync(path.join(o.assets, file))));
    } else {
      copy(path.join(o.assets, file), 'assets/' + file);
    }
    const group = first.has(file) ? 'first' : file.startsWith('sound/') ? 'sound' : 'later';
    index.push({ path: file, size: fs.statSync(to).size, group });
  }

  // The page asks for the first frame's assets before any script runs, and knows them
  // (with each image's size and opacity) before anything else arrives.
  const firstAssets = index.filter((f) => f.group === 'first');
  const preloads = firstAssets
    .map((f) => `<link rel="preload" href="assets/${f.path}" as="fetch" crossorigin="anonymous">`).join('\n');
  const described = firstAssets.map((f) => {
    const image = f.path.endsWith('.png') ? pngInfo(fs.readFileSync(path.join(o.assets, f.path))) : null;
    if (f.path.endsWith('.png') && !image) throw new Error(`make_site: ${f.path} is no PNG`);
    return image ? { path: f.path, image } : { path: f.path };
  });
  const list = `<script id="first-frame" type="application/json">${JSON.stringify(described)}</script>`;
  // The page's script is in the page: it starts the moment the page arrives, rather than
  // a round trip later.
  const script = fs.readFileSync(path.join(o.pages, 'varnoth-page.js'), 'utf8');
  if (/<\/script/i.test(script)) throw new Error('make_site: varnoth-page.js must not hold "</script"');
  fs.writeFileSync(path.join(o.out, 'index.html'),
    fs.readFileSync(path.join(o.pages, 'index.html'), 'utf8')
      .replace('<!-- @FIRST_FRAME_ASSETS@ -->', preloads + '\n' + list)
      .replace('<script src="varnoth-page.js"></script>', () => '<script>\n' + script + '</script>'));

  const hash = createHash('sha256');
  for (const file of walk(o.out)) hash.update(file).update(fs.readFileSync(path.join(o.out, file)));
  const build = hash.digest('hex').slice(0, 16);
  fs.writeFileSync(path.join(o.out, 'assets.json'), JSON.stringify({ build, files: index }));

  // A compressed copy beside each file that compresses (not the PNG images or the Ogg
  // sounds, which are compressed already), for a server that sends it to browsers that
  // take gzip (serve.mjs does; so do the usual static servers with precompression on).
  for (const file of walk(o.out)) {
    if (/\.(wasm|js|json|html|webmanifest|fnt|lvl|lua|txt)$/.test(file)) {
      const bytes = fs.readFileSync(path.join(o.out, file));
      fs.writeFileSync(path.join(o.out, file + '.gz'), zlib.gzipSync(bytes, { level: 9 }));
    }
  }
  const served = walk(o.out).filter((f) => !f.endsWith('.gz'));
  const cached = ['./', ...served];
  const worker = fs
    .readFileSync(path.join(o.pages, 'sw.js'), 'utf8')
    .replace('@BUILD@', build)
    .replace('@FILES@', JSON.stringify(cached));
  fs.writeFileSync(path.join(o.out, 'sw.js'), worker);
  fs.writeFileSync(path.join(o.out, 'sw.js.gz'), zlib.gzipSync(Buffer.from(worker), { level: 9 }));

  // What a browser transfers: as stored, and gzip-compressed as a server may send it.
  const measure = (files) => {
    let raw = 0, gz = 0;
    for (const f of files) {
      const bytes = fs.readFileSync(path.join(o.out, f));
      raw += bytes.length;
      gz += zlib.gzipSync(bytes, { level: 9 }).length;
    }
    return { raw, gz };
  };
  const firstFiles = ['index.html', 'varnoth.js', 'varnoth.wasm', 'assets.json',
    ...index.filter((f) => f.group === 'first').map((f) => 'assets/' + f.path)];
  const all = walk(o.out).filter((f) => !f.endsWith('.gz'));
  const a = measure(firstFiles), b = measure(all);
  const kb = (n) => (n / 1024).toFixed(0) + ' KiB';
  console.log(`web: first frame ${a.raw} bytes (${kb(a.raw)}; gzip ${kb(a.gz)}) in ${firstFiles.length} files`);
  console.log(`web: whole game ${b.raw} bytes (${kb(b.raw)}; gzip ${kb(b.gz)}) in ${all.length} files`);
  fs.writeFileSync(path.join(o.out, '..', 'site-bytes.json'),
    JSON.stringify({ build, firstFrame: a, whole: b, firstFiles: firstFiles.length, files: all.length }) + '\n');
}

try {
  main();
} catch (error) {
  console.error(error.message);
  process.exit(1);
}
