'use strict';
// The page's core under Node: its pictures are the native core's, byte for byte, and its
// failures come as JavaScript Errors with the core's texts.

const assert = require('node:assert/strict');
const { before, test } = require('node:test');
const { bytesDifference, loadCore, renderPicture } = require('./support');

const Steps = [0, 1, 2, 3, 4, 7, 12, 16, 40];
const Sizes = [[256, 257], [640, 480], [1920, 1080]];
// Each box alone as well: each must redraw by itself.
const Flags = [
  { construction: true, labels: true, args: [] },
  { construction: false, labels: false, args: ['--no-construction', '--no-labels'] },
  { construction: false, labels: true, args: ['--no-construction'] },
  { construction: true, labels: false, args: ['--no-labels'] },
];

let core;
before(async () => {
  core = await loadCore();
});

// The model made as the page makes it and driven as its buttons drive it.
function pageModel(width, height, flags, steps) {
  const zarel = new core.Zarel(width, height);
  if (!flags.construction)
    zarel.setConstruction(false);
  if (!flags.labels)
    zarel.setLabels(false);
  for (let k = 0; k < steps; ++k)
    zarel.next();
  return zarel;
}

test('the BMP file of every picture is zarel-render\'s, byte for byte', () => {
  for (const [width, height] of Sizes)
    for (const flags of Flags)
      for (const steps of Steps) {
        const zarel = pageModel(width, height, flags, steps);
        const name = zarel.pictureFileName('bmp');
        const actual = zarel.encodePicture('bmp');
        zarel.delete();
        const expected = renderPicture(['--steps', String(steps), '--size', `${width}x${height}`, ...flags.args]);
        const difference = bytesDifference(expected, actual);
        assert.equal(difference, null, `${name} after ${steps} steps on ${width}x${height} ${flags.args.join(' ')}`);
      }
});

test('the PNG and SVG files are zarel-render\'s, byte for byte', () => {
  const cases = [
    ['png', 640, 480, 13, 'Zarel03S.png'],
    ['svg', 256, 257, 12, 'Zarel03.svg'],
    ['svg', 1920, 1080, 30, 'Zarel07R.svg'],
  ];
  for (const [format, width, height, steps, name] of cases) {
    const zarel = pageModel(width, height, Flags[0], steps);
    const actual = zarel.encodePicture(format);
    assert.equal(zarel.pictureFileName(format), name);
    zarel.delete();
    const expected = renderPicture(['--steps', String(steps), '--size', `${width}x${height}`, '--format', format]);
    assert.equal(bytesDifference(expected, actual), null, name);
  }
});

test('a resize and the flags redraw the picture as zarel-render draws it at that size', () => {
  const zarel = pageModel(256, 257, Flags[0], 12);
  zarel.resize(500, 300);
  zarel.setLabels(false);
  const actual = zarel.encodePicture('bmp');
  assert.deepEqual([zarel.width, zarel.height, zarel.labels, zarel.construction], [500, 300, false, true]);
  zarel.delete();
  assert.equal(bytesDifference(renderPicture(['--steps', '12', '--size', '500x300', '--no-labels']), actual), null);
});

test('the names and formats of the save dialog are the window\'s', () => {
  // PDF needs Cairo, which the page is built without.
  assert.deepEqual(core.formats().map((format) => [format.name, format.extension, format.title]),
    [['bmp', '.bmp', 'BMP picture'], ['png', '.png', 'PNG picture'], ['svg', '.svg', 'SVG drawing']]);
  const cases = [
    [['Zarel03.png', 'png'], { name: 'Zarel03.png', format: 'png' }],
    [['cube', 'png'], { name: 'cube.png', format: 'png' }],
    [['cube.BMP', 'png'], { name: 'cube.BMP', format: 'bmp' }],
    [['cube.svg', 'png'], { name: 'cube.svg', format: 'svg' }],
    [['cube.pdf', 'bmp'], { name: 'cube.pdf.bmp', format: 'bmp' }],
  ];
  for (const [[chosen, offered], target] of cases)
    assert.deepEqual({ ...core.saveTarget(chosen, offered) }, target, `${chosen} offered as ${offered}`);
});

test('a format the page is built without is the core\'s Error', () => {
  const zarel = new core.Zarel(16, 16);
  try {
    assert.throws(() => zarel.encodePicture('pdf'), { name: 'Error', message: 'PDF is not in this build' });
  } finally {
    zarel.delete();
  }
});

test('a picture too large for memory is the core\'s Error and changes nothing', () => {
  // 2048 x 1048576 pixels take 8 GiB, twice what the page's memory can grow to.
  const zarel = new core.Zarel(2048, 48);
  try {
    const before = zarel.encodePicture('bmp');
    assert.throws(() => zarel.resize(2048, 1 << 20), { name: 'Error', message: 'Out of system resources' });
    assert.deepEqual([zarel.width, zarel.height], [2048, 48]);
    assert.equal(bytesDifference(before, zarel.encodePicture('bmp')), null);
  } finally {
    zarel.delete();
  }
});

test('the step that memory cannot hold is an Error "Out of memory", past n = 23, and is retried', () => {
  const zarel = new core.Zarel(256, 257);
  try {
    let performed = 0;
    let failure = null;
    while (failure === null) {
      try {
        zarel.next();
        ++performed;
      } catch (error) {
        failure = error;
      }
    }
    assert.ok(failure instanceof Error, `a ${typeof failure}, not an Error`);
    assert.equal(failure.message, 'Out of memory');
    assert.ok(zarel.n > 23, `n = ${zarel.n}`);
    // The construction stays where it was: the same step is asked for again and fails again.
    const stepIndex = zarel.nextStepIndex;
    assert.equal(stepIndex, performed % 4);
    assert.throws(() => zarel.next(), { message: 'Out of memory' });
    assert.equal(zarel.nextStepIndex, stepIndex);
    const picture = zarel.encodePicture('bmp');
    assert.equal(bytesDifference(renderPicture(['--steps', String(performed), '--threads', '1']), picture), null);
  } finally {
    zarel.delete();
  }
});
