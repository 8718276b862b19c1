'use strict';
// What the page's tests share: the built page and the native renderer they compare it with, a
// BMP reader of their own, and where a failing comparison leaves its pictures.

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const Root = path.resolve(__dirname, '..', '..');
// The built page (scripts/build-web) and the native zarel-render of an optimised build.
const PageFolder = path.resolve(Root, process.env.ZAREL_PAGE ?? 'build/web');
const RenderProgram = path.resolve(Root, process.env.ZAREL_RENDER ?? 'build/test/tools/zarel-render');
const OutputFolder = path.resolve(Root, process.env.ZAREL_WEB_TEST_OUTPUT ?? 'build/web-test-output');

// The page's module under Node, its WebAssembly read from the file beside it.
function loadCore() {
  const factory = require(path.join(PageFolder, 'zarel.js'));
  return factory({ wasmBinary: fs.readFileSync(path.join(PageFolder, 'zarel.wasm')) });
}

// The bytes of the one picture zarel-render saves for the arguments.
function renderPicture(args) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zarel-web-test-'));
  try {
    const printed = execFileSync(RenderProgram, [...args, '--dir', folder], { encoding: 'utf8' }).trim();
    return fs.readFileSync(printed);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// An uncompressed 24-bit BMP as RGBA rows top to bottom. Read field by field, independently of
// the encoder: bottom-up rows of blue, green, red, each padded to 4 bytes.
function readBmp(bytes) {
  const buffer = Buffer.from(bytes);
  if (buffer.toString('latin1', 0, 2) !== 'BM')
    throw new Error('not a BMP file');
  const pixelsOffset = buffer.readUInt32LE(10);
  const width = buffer.readInt32LE(18);
  const height = buffer.readInt32LE(22);
  if (buffer.readUInt16LE(28) !== 24)
    throw new Error('not a 24-bit BMP file');
  const stride = Math.ceil((width * 3) / 4) * 4;
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = pixelsOffset + (height - 1 - y) * stride;
    for (let x = 0; x < width; ++x) {
      const at = (y * width + x) * 4;
      rgba[at] = buffer[row + x * 3 + 2];
      rgba[at + 1] = buffer[row + x * 3 + 1];
      rgba[at + 2] = buffer[row + x * 3];
      rgba[at + 3] = 0xFF;
    }
  }
  return { width, height, rgba };
}

// Writes an RGBA picture as a 24-bit BMP, for the pictures a failing test leaves behind.
function writeBmp(file, { width, height, rgba }) {
  const stride = Math.ceil((width * 3) / 4) * 4;
  const FileHeaderSize = 14;
  const InfoHeaderSize = 40;
  const bytes = Buffer.alloc(FileHeaderSize + InfoHeaderSize + stride * height);
  bytes.write('BM', 0, 'latin1');
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(FileHeaderSize + InfoHeaderSize, 10);
  bytes.writeUInt32LE(InfoHeaderSize, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt16LE(1, 26); // Planes
  bytes.writeUInt16LE(24, 28); // Bits per pixel
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const from = (y * width + x) * 4;
      const to = FileHeaderSize + InfoHeaderSize + (height - 1 - y) * stride + x * 3;
      bytes[to] = rgba[from + 2];
      bytes[to + 1] = rgba[from + 1];
      bytes[to + 2] = rgba[from];
    }
  fs.writeFileSync(file, bytes);
}

// Where two pictures differ, as a message; with the expected, the actual and a difference picture
// (the differing pixels red) written to the output folder under the name. Null when they agree.
function pictureDifference(name, expected, actual) {
  if (expected.width === actual.width && expected.height === actual.height) {
    let differing = 0;
    const difference = new Uint8Array(expected.rgba);
    for (let at = 0; at < expected.rgba.length; at += 4) {
      const same = expected.rgba[at] === actual.rgba[at] && expected.rgba[at + 1] === actual.rgba[at + 1]
        && expected.rgba[at + 2] === actual.rgba[at + 2];
      if (!same) {
        ++differing;
        difference.set([0xFF, 0, 0, 0xFF], at);
      }
    }
    if (differing === 0)
      return null;
    const folder = path.join(OutputFolder, name.replace(/[^A-Za-z0-9.-]+/g, '_'));
    fs.mkdirSync(folder, { recursive: true });
    writeBmp(path.join(folder, 'expected.bmp'), expected);
    writeBmp(path.join(folder, 'actual.bmp'), actual);
    writeBmp(path.join(folder, 'difference.bmp'), { ...expected, rgba: difference });
    return `${differing} pixels differ; the pictures are in ${folder}`;
  }
  return `the picture is ${actual.width}x${actual.height}, not ${expected.width}x${expected.height}`;
}

// The first byte where two files differ, as a message; null when they are the same.
function bytesDifference(expected, actual) {
  const length = Math.min(expected.length, actual.length);
  for (let at = 0; at < length; ++at)
    if (expected[at] !== actual[at])
      return `byte ${at} is ${actual[at]}, not ${expected[at]}`;
  if (expected.length !== actual.length)
    return `${actual.length} bytes, not ${expected.length}`;
  return null;
}

module.exports = {
  PageFolder, RenderProgram, loadCore, renderPicture, readBmp, pictureDifference, bytesDifference,
};
