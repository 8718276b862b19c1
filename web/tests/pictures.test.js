'use strict';
// The page's core under Node: its pictures are the native core's, byte for byte, Back and a step
// played moving leave exactly the pictures of the steps, and its failures come as JavaScript
// Errors with the core's texts.

const assert = require('node:assert/strict');
const { before, test } = require('node:test');
const { bytesDifference, loadCore, renderPicture } = require('./support');

const Steps = [0, 1, 2, 3, 4, 7, 12, 16, 40];
const Sizes = [[256, 257], [640, 480], [1920, 1080]];
// Each box alone as well: each must redraw by itself. The edge colours, off unless named.
const Flags = [
  { construction: true, labels: true, args: [] },
  { construction: false, labels: false, args: ['--no-construction', '--no-labels'] },
  { construction: false, labels: true, args: ['--no-construction'] },
  { construction: true, labels: false, args: ['--no-labels'] },
  { construction: true, labels: true, edgeColours: true, args: ['--edge-colours'] },
  { construction: false, labels: false, edgeColours: true, args: ['--no-construction', '--no-labels', '--edge-colours'] },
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
  if (flags.edgeColours)
    zarel.setEdgeColours(true);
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
  const coloured = Flags.find((flags) => flags.edgeColours && flags.construction);
  const cases = [
    ['png', 640, 480, 13, 'Zarel03S.png', Flags[0]],
    ['svg', 256, 257, 12, 'Zarel03.svg', Flags[0]],
    ['svg', 1920, 1080, 30, 'Zarel07R.svg', Flags[0]],
    ['png', 640, 480, 19, 'Zarel04C.png', coloured],
    ['svg', 256, 257, 18, 'Zarel04R.svg', coloured],
  ];
  for (const [format, width, height, steps, name, flags] of cases) {
    const zarel = pageModel(width, height, flags, steps);
    const actual = zarel.encodePicture(format);
    assert.equal(zarel.pictureFileName(format), name);
    zarel.delete();
    const expected = renderPicture(['--steps', String(steps), '--size', `${width}x${height}`, '--format', format, ...flags.args]);
    assert.equal(bytesDifference(expected, actual), null, `${name} ${flags.args.join(' ')}`);
  }
});

test('the edge colours turned off again give every file byte for byte as before', () => {
  const zarel = pageModel(640, 480, Flags[0], 17);
  try {
    const before = ['bmp', 'png', 'svg'].map((format) => zarel.encodePicture(format));
    zarel.setEdgeColours(true);
    assert.equal(zarel.edgeColours, true);
    assert.notEqual(bytesDifference(before[0], zarel.encodePicture('bmp')), null, 'the colours show');
    zarel.setEdgeColours(false);
    assert.equal(zarel.edgeColours, false);
    ['bmp', 'png', 'svg'].forEach((format, at) =>
      assert.equal(bytesDifference(before[at], zarel.encodePicture(format)), null, format));
  } finally {
    zarel.delete();
  }
});

// Back from each picture of the cycles up to and past n, against a second model that only ever
// steps forward: the same BMP bytes, file name, step counter and first line of the menu.
test('Back gives byte for byte the picture and the name of the steps before, down to the start', () => {
  // From a step past the cycle that completes n + 1 back to before the one that completes n.
  const cases = [
    { n: 1, first: 0, width: 256, height: 257, flags: Flags[0] },
    { n: 3, first: 11, width: 640, height: 480, flags: Flags[1] },
    { n: 6, first: 23, width: 300, height: 200, flags: Flags[4] },
  ];
  for (const { n, first, width, height, flags } of cases) {
    const last = 4 * (n + 1) + 1;
    const forward = pageModel(width, height, flags, first);
    const expected = new Map();
    for (let steps = first; steps <= last; ++steps) {
      expected.set(steps, {
        bmp: forward.encodePicture('bmp'), name: forward.pictureFileName('bmp'),
        nextStepIndex: forward.nextStepIndex, summary: forward.summary,
      });
      forward.next();
    }
    forward.delete();
    const zarel = pageModel(width, height, flags, last);
    try {
      for (let steps = last - 1; steps >= first; --steps) {
        zarel.back();
        const want = expected.get(steps);
        const where = `${steps} steps left of ${last} on ${width}x${height} ${flags.args.join(' ')}`;
        assert.equal(bytesDifference(want.bmp, zarel.encodePicture('bmp')), null, where);
        assert.deepEqual([zarel.pictureFileName('bmp'), zarel.nextStepIndex, zarel.summary],
          [want.name, want.nextStepIndex, want.summary], where);
      }
      // Next goes on from there as the forward steps went.
      zarel.next();
      assert.equal(bytesDifference(expected.get(first + 1).bmp, zarel.encodePicture('bmp')), null, `Next after Back, n = ${n}`);
    } finally {
      zarel.delete();
    }
  }
});

test('Back at the start does nothing', () => {
  const zarel = pageModel(256, 257, Flags[0], 1);
  try {
    zarel.back();
    const start = zarel.encodePicture('bmp');
    assert.equal(bytesDifference(renderPicture(['--steps', '0']), start), null);
    zarel.back();
    assert.deepEqual([zarel.nextStepIndex, zarel.n, zarel.stepName], [0, 0, 'Complete']);
    assert.equal(bytesDifference(start, zarel.encodePicture('bmp')), null);
  } finally {
    zarel.delete();
  }
});

test('the menu\'s first line tells the figure as the window\'s does', () => {
  const cases = [
    [0, 'n = 0, Complete: 1 vertex, 0 edges'],
    [3, 'n = 0, Connect: 2 vertices, 1 edge'],
    [12, 'n = 3, Complete: 8 vertices, 12 edges'],
    [14, 'n = 3, Reflect: 16 vertices, 24 edges'],
  ];
  for (const [steps, line] of cases) {
    const zarel = pageModel(64, 64, Flags[0], steps);
    assert.equal(zarel.summary, line, `${steps} steps`);
    zarel.delete();
  }
});

// The step's motion as the page's timer plays it; what a motion under way leaves behind for each
// action does not depend on the clock, for nothing ends it but a call.
test('a step played moving: every action but Back ends it with the step\'s own picture', () => {
  const steps = 9; // the next step is a Reflect, which moves
  // The file and the pixels shown after the steps.
  const picture = (count) => {
    const zarel = pageModel(256, 257, Flags[0], count);
    const result = { bmp: zarel.encodePicture('bmp'), rgba: Uint8Array.from(zarel.rgba()) };
    zarel.delete();
    return result;
  };
  const before = picture(steps);
  const after = picture(steps + 1);
  const actions = [
    ['encodePicture', (zarel) => zarel.encodePicture('png'), after],
    ['finishMotion', (zarel) => zarel.finishMotion(), after],
    ['setLabels', (zarel) => zarel.setLabels(true), after],
    ['setEdgeColours', (zarel) => zarel.setEdgeColours(false), after],
    ['resize', (zarel) => zarel.resize(256, 257), after],
    ['next', (zarel) => zarel.next(), picture(steps + 2)],
    ['back', (zarel) => zarel.back(), before],
  ];
  for (const [name, action, expected] of actions) {
    const zarel = pageModel(256, 257, Flags[0], steps);
    try {
      assert.equal(zarel.playNext(), true, name);
      assert.deepEqual([zarel.moving, zarel.nextStepIndex, zarel.stepName], [true, 2, 'Reflect'], name);
      const frame = Uint8Array.from(zarel.rgba());
      assert.notEqual(bytesDifference(before.rgba, frame), null, `${name}: the frame shown is the picture before`);
      assert.notEqual(bytesDifference(after.rgba, frame), null, `${name}: the frame shown is the step's picture`);
      action(zarel);
      assert.equal(zarel.moving, false, name);
      assert.equal(bytesDifference(expected.bmp, zarel.encodePicture('bmp')), null, name);
    } finally {
      zarel.delete();
    }
  }
});

test('a step that moves nothing plays no motion', () => {
  const zarel = pageModel(256, 257, Flags[0], 11);
  try {
    assert.equal(zarel.playNext(), false, 'a Complete');
    assert.equal(zarel.moving, false);
    assert.equal(zarel.tick(), false);
    assert.equal(bytesDifference(renderPicture(['--steps', '12']), zarel.encodePicture('bmp')), null);
  } finally {
    zarel.delete();
  }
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
    // Back from there takes no memory, and Next after it none but what the step kept.
    zarel.back();
    assert.equal(bytesDifference(renderPicture(['--steps', String(performed - 1), '--threads', '1']),
      zarel.encodePicture('bmp')), null, 'Back after the failure');
    zarel.next();
    assert.equal(bytesDifference(picture, zarel.encodePicture('bmp')), null, 'Next after Back');
    assert.equal(zarel.nextStepIndex, stepIndex);
  } finally {
    zarel.delete();
  }
});
