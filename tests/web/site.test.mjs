// The site writer's PNG packing (web/tools/png_pack.mjs): an image the native build
// stores for a quick decode travels smaller with exactly its pixels and its other
// chunks; anything else is passed on byte for byte. Read back with a decoder of the
// test's own that checks every chunk's CRC and undoes every row filter.
import assert from 'node:assert/strict';
import zlib from 'node:zlib';
import { test } from 'node:test';

import { packPng } from '../../web/tools/png_pack.mjs';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function header(width, height, colourType = 6) {
  const data = Buffer.alloc(13);
  data.writeUInt32BE(width, 0);
  data.writeUInt32BE(height, 4);
  data[8] = 8;
  data[9] = colourType;
  return chunk('IHDR', data);
}

// Soft gradients with a little noise, like the game's art.
function pixels(width, height) {
  const out = Buffer.alloc(width * height * 4);
  let seed = 7;
  for (let i = 0; i < width * height; ++i) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    const x = i % width, y = Math.floor(i / width);
    out[i * 4] = (x * 3 + (seed & 3)) & 0xff;
    out[i * 4 + 1] = (y * 2) & 0xff;
    out[i * 4 + 2] = (x + y) & 0xff;
    out[i * 4 + 3] = x < 4 ? 0 : 255;
  }
  return out;
}

// Rows with filter byte `filter` (only 0 is a real filter here: the bytes are left as
// they are), deflated at `level`, cut into `parts` IDAT chunks.
function png(width, height, { filter = 0, level = 0, parts = 1, extra = [] } = {}) {
  const rgba = pixels(width, height);
  const rows = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; ++y) {
    rows[y * (width * 4 + 1)] = filter;
    rgba.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  }
  const data = zlib.deflateSync(rows, { level });
  const idats = [];
  const step = Math.ceil(data.length / parts);
  for (let at = 0; at < data.length; at += step) idats.push(chunk('IDAT', data.subarray(at, at + step)));
  return { bytes: Buffer.concat([SIGNATURE, header(width, height), ...extra, ...idats, chunk('IEND', Buffer.alloc(0))]), rgba };
}

function decode(bytes) {
  assert.ok(bytes.subarray(0, 8).equals(SIGNATURE), 'a PNG signature');
  const chunks = [];
  for (let pos = 8; pos < bytes.length;) {
    const length = bytes.readUInt32BE(pos);
    const body = bytes.subarray(pos + 4, pos + 8 + length);
    assert.equal(bytes.readUInt32BE(pos + 8 + length), crc32(body), 'the CRC of ' + body.toString('latin1', 0, 4));
    chunks.push({ type: body.toString('latin1', 0, 4), data: body.subarray(4) });
    pos += 12 + length;
  }
  const width = chunks[0].data.readUInt32BE(0), height = chunks[0].data.readUInt32BE(4);
  const rows = zlib.inflateSync(Buffer.concat(chunks.filter((c) => c.type === 'IDAT').map((c) => c.data)));
  const stride = width * 4;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = rows[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const raw = rows[y * (stride + 1) + 1 + x];
      const a = x >= 4 ? out[y * stride + x - 4] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? out[(y - 1) * stride + x - 4] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter];
      out[y * stride + x] = (raw + predicted) & 0xff;
    }
  }
  return { width, height, rgba: out, types: chunks.map((c) => c.type) };
}

const text = chunk('tEXt', Buffer.from('Software\0varnoth', 'latin1'));

// Unfiltered rows are filtered and deflated anew; the result is kept only when smaller.
for (const [name, options, most] of [
  ['one stored IDAT', {}, 0.5],
  ['stored IDAT in three chunks, a text chunk before them', { parts: 3, extra: [text] }, 0.5],
  ['unfiltered rows deflated already', { level: 9 }, 1],
]) {
  test(`an unfiltered image is packed with its pixels: ${name}`, () => {
    const { bytes, rgba } = png(97, 61, options);
    const packed = packPng(bytes);
    assert.ok(packed.length <= bytes.length * most, `${packed.length} bytes from ${bytes.length}`);
    const image = decode(packed);
    assert.equal(image.width, 97);
    assert.equal(image.height, 61);
    assert.ok(image.rgba.equals(rgba), 'the same pixels');
    const others = options.extra ? ['tEXt'] : [];
    assert.deepEqual(image.types, ['IHDR', ...others, 'IDAT', 'IEND']);
  });
}

test('anything else is passed on byte for byte', () => {
  const rgbHeader = Buffer.concat([SIGNATURE, header(4, 4, 2), chunk('IEND', Buffer.alloc(0))]);
  const brokenData = Buffer.concat([SIGNATURE, header(4, 4), chunk('IDAT', Buffer.from('not deflate')),
    chunk('IEND', Buffer.alloc(0))]);
  const stored = png(40, 30).bytes;
  for (const [name, bytes] of [
    ['filtered rows', png(40, 30, { filter: 1 }).bytes],
    ['RGB without alpha', rgbHeader],
    ['image data that does not inflate', brokenData],
    ['cut short', stored.subarray(0, stored.length - 20)],
    ['not a PNG', Buffer.from('GIF89a and so on')],
    ['empty', Buffer.alloc(0)],
  ]) {
    assert.ok(packPng(bytes).equals(bytes), name);
  }
});
