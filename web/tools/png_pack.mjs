// Packs a PNG image small again for the site. The native build writes the main menu's
// images with their rows unfiltered and their pixels stored, which a desktop decodes
// at the speed of a copy; over the network the bytes cost more than the decoding, so
// the site gets the same pixels with each row Paeth-filtered and deflated. Any other
// file (an image already packed, interlaced, not 8-bit RGBA, or not a PNG at all) is
// returned as it is. Needs only node's zlib.
import zlib from 'node:zlib';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

let crcTable = null;
function crc32(bytes) {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// The chunks of a PNG file, or null when it is not one (or is cut short).
function chunks(bytes) {
  if (bytes.length < 8 || !bytes.subarray(0, 8).equals(SIGNATURE)) return null;
  const list = [];
  for (let pos = 8; pos < bytes.length;) {
    if (pos + 12 > bytes.length) return null;
    const length = bytes.readUInt32BE(pos);
    if (pos + 12 + length > bytes.length) return null;
    list.push({ type: bytes.toString('latin1', pos + 4, pos + 8), data: bytes.subarray(pos + 8, pos + 8 + length) });
    pos += 12 + length;
  }
  return list;
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

export function packPng(bytes) {
  const list = chunks(bytes);
  const header = list && list[0].type === 'IHDR' && list[0].data.length === 13 ? list[0].data : null;
  if (!header) return bytes;
  const width = header.readUInt32BE(0), height = header.readUInt32BE(4);
  // 8-bit RGBA, not interlaced: what the native build stores.
  if (header[8] !== 8 || header[9] !== 6 || header[12] !== 0) return bytes;
  const idat = Buffer.concat(list.filter((c) => c.type === 'IDAT').map((c) => c.data));
  let rows;
  try {
    rows = zlib.inflateSync(idat);
  } catch {
    return bytes;
  }
  const stride = width * 4;
  if (rows.length !== height * (stride + 1)) return bytes;
  // Only rows that are all unfiltered: their bytes are the pixels themselves.
  for (let y = 0; y < height; ++y) if (rows[y * (stride + 1)] !== 0) return bytes;
  const filtered = Buffer.alloc(rows.length);
  for (let y = 0; y < height; ++y) {
    const at = y * (stride + 1) + 1, above = at - (stride + 1);
    filtered[at - 1] = 4;  // Paeth
    for (let x = 0; x < stride; ++x) {
      const a = x >= 4 ? rows[at + x - 4] : 0;
      const b = y > 0 ? rows[above + x] : 0;
      const c = x >= 4 && y > 0 ? rows[above + x - 4] : 0;
      filtered[at + x] = (rows[at + x] - paeth(a, b, c)) & 0xff;
    }
  }
  const packed = zlib.deflateSync(filtered, { level: 9 });
  if (packed.length >= idat.length) return bytes;
  // The other chunks as they were, the one IDAT where the first stood.
  const out = [SIGNATURE];
  let placed = false;
  for (const c of list) {
    if (c.type !== 'IDAT') out.push(chunk(c.type, c.data));
    else if (!placed) {
      out.push(chunk('IDAT', packed));
      placed = true;
    }
  }
  return Buffer.concat(out);
}
