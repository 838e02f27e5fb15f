// A static file server for the web site, on 127.0.0.1 only:
//   node serve.mjs DIR [PORT]      (PORT 0 or none: 8000; "any": a free port)
// Prints "serving http://127.0.0.1:PORT/" once listening. Files outside DIR are never
// served; every answer says "no-cache", so a new build shows at the next load. A
// browser that takes gzip gets FILE.gz for FILE where the site has one.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.ogg': 'audio/ogg', '.txt': 'text/plain; charset=utf-8', '.lvl': 'text/plain; charset=utf-8',
  '.lua': 'text/plain; charset=utf-8', '.fnt': 'text/plain; charset=utf-8',
};

export function serve(root, port = 8000) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(base, '.' + name);
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(file + '.gz');
    const sent = gzip ? file + '.gz' : file;
    fs.stat(sent, (error, stat) => {
      if (error || !stat.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': stat.size,
        'Cache-Control': 'no-cache',
        Vary: 'Accept-Encoding',
      };
      if (gzip) headers['Content-Encoding'] = 'gzip';
      res.writeHead(200, headers);
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(sent).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, portArg] = process.argv.slice(2);
  if (!dir || !fs.existsSync(dir)) {
    console.error('usage: node serve.mjs DIR [PORT]');
    process.exit(2);
  }
  const port = portArg === 'any' ? 0 : Number(portArg || 8000);
  serve(dir, port).then((server) => console.log(`serving http://127.0.0.1:${server.address().port}/`),
    (error) => {
      console.error('serve: ' + error.message);
      process.exit(1);
    });
}
