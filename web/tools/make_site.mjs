// Writes the web site: the page and its script, the program (JS and wasm), the assets
// of a native build with an index of them (assets.json: each file's size and when the
// page fetches it), the icons, the manifest and the service worker with this build's
// file list and fingerprint. Prints what the first frame transfers and the whole game.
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
  for (const page of ['varnoth-page.js', 'manifest.webmanifest']) copy(path.join(o.pages, page), page);
  copy(path.join(o.program, 'varnoth.js'), 'varnoth.js');
  copy(path.join(o.program, 'varnoth.wasm'), 'varnoth.wasm');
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
    copy(path.join(o.assets, file), 'assets/' + file);
    const group = first.has(file) ? 'first' : file.startsWith('sound/') ? 'sound' : 'later';
    index.push({ path: file, size: fs.statSync(path.join(o.assets, file)).size, group });
  }

  // The page asks for the first frame's assets before any script runs.
  const preloads = index.filter((f) => f.group === 'first')
    .map((f) => `<link rel="preload" href="assets/${f.path}" as="fetch" crossorigin="anonymous">`).join('\n');
  fs.writeFileSync(path.join(o.out, 'index.html'),
    fs.readFileSync(path.join(o.pages, 'index.html'), 'utf8').replace('<!-- @FIRST_FRAME_ASSETS@ -->', preloads));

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
  const firstFiles = ['index.html', 'varnoth-page.js', 'varnoth.js', 'varnoth.wasm', 'assets.json',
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
