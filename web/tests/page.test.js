'use strict';
// The page in the system's Chromium, served as ./run --web serves it: its picture is
// zarel-render's at the canvas's size after the presses, boxes and resizes a user makes, its
// files are zarel-render's, and its menu, keyboard and error box work as the window's.

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { after, before, test } = require('node:test');
const { chromium } = require('playwright-core');
const { PageFolder, bytesDifference, pictureDifference, readBmp, renderPicture } = require('./support');

const Chromium = process.env.ZAREL_CHROMIUM ?? '/usr/bin/chromium';
const ChromiumFlags = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];
// The window's first size: its picture is 256 x 257, zarel-render's default.
const WindowSize = { width: 260, height: 297 };

let server;
let address;
let browser;

before(async () => {
  server = spawn(path.join(__dirname, '..', '..', 'scripts', 'serve-web'), [PageFolder], { stdio: ['ignore', 'pipe', 'inherit'] });
  address = await new Promise((resolve, reject) => {
    readline.createInterface({ input: server.stdout }).once('line', resolve);
    server.once('exit', (code) => reject(new Error(`scripts/serve-web ended with ${code}`)));
  });
  // Chromium's sandbox cannot run as root, and only there is it left out.
  browser = await chromium.launch({
    executablePath: Chromium, headless: true, args: ChromiumFlags, chromiumSandbox: process.getuid() !== 0,
  });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

async function openPage(url = address, viewport = WindowSize) {
  const context = await browser.newContext({ viewport, acceptDownloads: true });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.zarel === 'ready');
  return { page, context, problems };
}

// The canvas's pixels, as the user sees them once the page has drawn its frame.
async function canvasPicture(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
  const { width, height, base64 } = await page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    const Chunk = 0x8000;
    for (let at = 0; at < data.length; at += Chunk)
      text += String.fromCharCode(...data.subarray(at, at + Chunk));
    return { width: canvas.width, height: canvas.height, base64: btoa(text) };
  });
  return { width, height, rgba: new Uint8Array(Buffer.from(base64, 'base64')) };
}

// The canvas holds exactly zarel-render's picture for the arguments at the canvas's size.
async function assertPicture(page, name, args) {
  const actual = await canvasPicture(page);
  const expected = readBmp(renderPicture([...args, '--size', `${actual.width}x${actual.height}`]));
  assert.equal(pictureDifference(name, expected, actual), null, `${name}: zarel-render ${args.join(' ')}`);
}

async function drawnCount(page) {
  return Number(await page.locator('#picture').getAttribute('data-drawn'));
}

test('Next by click and by keyboard, Pic, the boxes, a resize: each picture is zarel-render\'s', async () => {
  const { page, context, problems } = await openPage();
  try {
    assert.equal(await page.evaluate(() => document.activeElement.id), 'next');
    await assertPicture(page, 'first-picture', ['--steps', '0']);
    // Twelve presses: four clicks, then Enter and Space on the focused button.
    for (let k = 0; k < 4; ++k)
      await page.click('#next');
    for (let k = 0; k < 4; ++k)
      await page.keyboard.press('Enter');
    for (let k = 0; k < 4; ++k)
      await page.keyboard.press('Space');
    await assertPicture(page, 'n3', ['--dimension', '3']);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pic')]);
    assert.equal(download.suggestedFilename(), 'Zarel03.bmp');
    assert.equal(bytesDifference(renderPicture(['--dimension', '3', '--size', '256x257']),
      fs.readFileSync(await download.path())), null, 'Pic');

    // Each box by click and by keyboard, then both back on: each change redraws at once.
    const boxes = [
      ['click Construction off', () => page.click('#construction'), ['--no-construction']],
      ['Space on Labels off', async () => { await page.focus('#labels'); await page.keyboard.press('Space'); },
        ['--no-construction', '--no-labels']],
      ['click Construction on', () => page.click('#construction'), ['--no-labels']],
      ['click Labels on', () => page.click('#labels-box span'), []],
    ];
    for (const [name, action, flags] of boxes) {
      await action();
      await assertPicture(page, name, ['--dimension', '3', ...flags]);
    }

    // The picture re-fits to the page, to the page's width and the height above the strip.
    for (const [width, height] of [[641, 480], [300, 200]]) {
      const drawn = await drawnCount(page);
      await page.setViewportSize({ width, height });
      await page.waitForFunction((before) => Number(document.getElementById('picture').dataset.drawn) > before, drawn);
      const size = await page.evaluate(() => [document.getElementById('picture').width, document.getElementById('picture').height]);
      assert.deepEqual(size, [width - 4, height - 36 - 4]);
      await assertPicture(page, `resized-${width}x${height}`, ['--dimension', '3']);
    }
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('Tab goes through the buttons and boxes in the window\'s order', async () => {
  const { page, context } = await openPage();
  try {
    const order = [await page.evaluate(() => document.activeElement.id)];
    for (let k = 0; k < 4; ++k) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(order, ['next', 'quit', 'pic', 'construction', 'labels']);
    // Enter presses a button, not a box.
    await page.keyboard.press('Enter');
    assert.equal(await page.isChecked('#labels'), true);
  } finally {
    await context.close();
  }
});

// What the page downloads for an action, against zarel-render's file.
const Downloads = [
  {
    name: 'Pic', file: 'Zarel02C.bmp', render: ['--steps', '11'],
    save: (page) => page.click('#pic'),
  },
  {
    name: 'Save picture as, the PNG offered', file: 'Zarel02C.png', render: ['--steps', '11', '--format', 'png'],
    save: async (page) => {
      await page.click('#picture', { button: 'right', position: { x: 30, y: 40 } });
      await page.click('#save-picture-as');
      await page.click('#save-ok');
    },
  },
  {
    name: 'Save picture as, SVG chosen', file: 'Zarel02C.svg', render: ['--steps', '11', '--format', 'svg'],
    save: async (page) => {
      await page.click('#picture', { button: 'right' });
      await page.click('#save-picture-as');
      await page.selectOption('#save-type', 'svg');
      await page.fill('#save-name', 'Zarel02C.svg');
      await page.click('#save-ok');
    },
  },
  {
    name: 'Save picture as, BMP chosen by keyboard', file: 'cube.bmp', render: ['--steps', '11'],
    save: async (page) => {
      // Back, Copy picture, Save picture as…: the first line cannot be chosen.
      await page.click('#picture', { button: 'right' });
      for (let k = 0; k < 3; ++k)
        await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Enter');
      await page.fill('#save-name', 'cube');
      await page.selectOption('#save-type', 'bmp');
      await page.keyboard.press('Enter');
    },
  },
];

test('Pic and Save picture as download zarel-render\'s files under the window\'s names', async () => {
  const { page, context } = await openPage();
  try {
    for (let k = 0; k < 11; ++k)
      await page.keyboard.press('Enter');
    for (const { name, file, render, save } of Downloads) {
      const [download] = await Promise.all([page.waitForEvent('download'), save(page)]);
      assert.equal(download.suggestedFilename(), file, name);
      const bytes = fs.readFileSync(await download.path());
      assert.equal(bytesDifference(renderPicture([...render, '--size', '256x257']), bytes), null, name);
    }
  } finally {
    await context.close();
  }
});

test('the picture\'s menu opens on a right-click; Copy picture and Ctrl+C put the picture on the clipboard', async () => {
  const { page, context } = await openPage();
  try {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(address).origin });
    await page.keyboard.press('Enter');
    await page.click('#picture', { button: 'right', position: { x: 100, y: 100 } });
    assert.equal(await page.isVisible('#copy-picture'), true);
    const expected = readBmp(renderPicture(['--steps', '1', '--size', '256x257']));
    // The browser hands a pasting program a PNG of its own making: the pixels are what count.
    // The clipboard is written when the copy's promise settles, after the click or key returns,
    // and on a busy machine it may still change between listing the PNG and handing it over: it
    // is read until a whole PNG comes out of it (waitForFunction does not wait for a promise).
    const readClipboardPicture = () => page.evaluate(async () => {
      let blob;
      try {
        const [item] = await navigator.clipboard.read();
        if (!item?.types.includes('image/png'))
          return false;
        blob = await item.getType('image/png');
      } catch (error) {
        if (error.name === 'InvalidStateError' || error.name === 'NotFoundError')
          return false;
        throw error;
      }
      const image = await createImageBitmap(blob);
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const data = context.getImageData(0, 0, image.width, image.height).data;
      let text = '';
      for (let at = 0; at < data.length; at += 0x8000)
        text += String.fromCharCode(...data.subarray(at, at + 0x8000));
      return { width: image.width, height: image.height, base64: btoa(text) };
    });
    const clipboardPicture = async () => {
      const deadline = Date.now() + 10000;
      let read;
      while (!(read = await readClipboardPicture())) {
        assert.ok(Date.now() < deadline, 'no PNG on the clipboard');
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      const { width, height, base64 } = read;
      return { width, height, rgba: new Uint8Array(Buffer.from(base64, 'base64')) };
    };
    await page.click('#copy-picture');
    assert.equal(await page.isVisible('#picture-menu'), false);
    assert.equal(pictureDifference('copy-picture', expected, await clipboardPicture()), null, 'Copy picture');

    await page.evaluate(() => navigator.clipboard.writeText(''));
    await page.keyboard.press('Control+C');
    assert.equal(pictureDifference('ctrl-c', expected, await clipboardPicture()), null, 'Ctrl+C');

    await page.click('#picture', { button: 'right' });
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#picture-menu'), false);
  } finally {
    await context.close();
  }
});

test('the step that memory cannot hold shows the error box with the core\'s text and changes nothing', async () => {
  const { page, context } = await openPage();
  try {
    let performed = 0;
    for (;;) {
      const drawn = await drawnCount(page);
      await page.keyboard.press('Enter');
      if (await page.isVisible('#error-box'))
        break;
      await page.waitForFunction((before) => Number(document.getElementById('picture').dataset.drawn) > before, drawn);
      ++performed;
    }
    assert.ok(performed > 4 * 23, `${performed} steps`);
    assert.equal(await page.textContent('#error-text'), 'Out of memory.');
    assert.equal(await page.textContent('#error-title'), 'zarel');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'error-ok');
    await page.keyboard.press('Enter');
    assert.equal(await page.isVisible('#error-box'), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'next');
    await assertPicture(page, 'out-of-memory', ['--steps', String(performed), '--threads', '1']);
    // Back goes back from there as from any step.
    await page.keyboard.press('Backspace');
    assert.equal(await page.isVisible('#error-box'), false);
    await assertPicture(page, 'back-after-out-of-memory', ['--steps', String(performed - 1), '--threads', '1']);
  } finally {
    await context.close();
  }
});

test('Quit ends the construction in one line and Start again begins anew', async () => {
  const { page, context } = await openPage();
  try {
    await page.keyboard.press('Enter');
    await page.click('#construction');
    await page.click('#quit');
    assert.equal(await page.isVisible('#form'), false);
    assert.equal((await page.textContent('#ended')).trim(), 'Zarel has ended. Start again');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'next');
    assert.equal(await page.isChecked('#construction'), true);
    await assertPicture(page, 'started-again', ['--steps', '0']);
  } finally {
    await context.close();
  }
});

// The items of the picture's menu, as the window's: caption, key, whether it has a check mark.
const MenuItems = [
  ['back', 'Back', 'Backspace', false],
  ['copy-picture', 'Copy picture', 'Ctrl+C', false],
  ['save-picture-as', 'Save picture as…', 'Ctrl+S', false],
  ['animate-steps', 'Animate steps', '', true],
  ['colour-edges', 'Colour edges by direction', '', true],
  ['full-screen', 'Full screen', 'F11', true],
];

async function chooseFromMenu(page, id) {
  await page.click('#picture', { button: 'right', position: { x: 20, y: 30 } });
  await page.click(`#${id}`);
}

async function isChecked(page, id) {
  return (await page.getAttribute(`#${id}`, 'aria-checked')) === 'true';
}

async function downloadedBytes(page, action) {
  const [download] = await Promise.all([page.waitForEvent('download'), action()]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

async function pressTimes(page, key, count) {
  for (let k = 0; k < count; ++k)
    await page.keyboard.press(key);
}

test('the menu tells the figure on its first line, shows each item\'s key and checks nothing at start', async () => {
  const { page, context, problems } = await openPage();
  try {
    await pressTimes(page, 'Enter', 12);
    await page.click('#picture', { button: 'right', position: { x: 100, y: 100 } });
    const lines = await page.locator('#picture-menu .menu-item').evaluateAll((items) =>
      items.map((item) => [item.id, ...[...item.children].map((part) => part.textContent)]));
    assert.deepEqual(lines, [['figure', 'n = 3, Complete: 8 vertices, 12 edges'],
      ...MenuItems.map(([id, caption, key]) => [id, caption, key])]);
    for (const [id, , , checkable] of MenuItems)
      assert.equal(await page.getAttribute(`#${id}`, 'role'), checkable ? 'menuitemcheckbox' : 'menuitem', id);
    for (const id of ['animate-steps', 'colour-edges', 'full-screen'])
      assert.equal(await isChecked(page, id), false, id);
    // The first line cannot be chosen: a click leaves the menu open, the keys pass it by.
    const line = await page.locator('#figure').boundingBox();
    await page.mouse.click(line.x + 10, line.y + line.height / 2);
    assert.equal(await page.isVisible('#picture-menu'), true);
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'back');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'full-screen');
    await page.keyboard.press('Escape');
    // After two more steps the line follows the figure.
    await pressTimes(page, 'Enter', 2);
    await page.click('#picture', { button: 'right' });
    assert.equal(await page.textContent('#figure'), 'n = 3, Reflect: 16 vertices, 24 edges');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('Shift+F10 and the ContextMenu key open the menu at the picture; the focus comes back after', async () => {
  const { page, context } = await openPage();
  try {
    await page.keyboard.press('Enter');
    await page.focus('#labels');
    const corner = await page.locator('#picture').boundingBox();
    for (const key of ['Shift+F10', 'ContextMenu']) {
      await page.keyboard.press(key);
      assert.equal(await page.isVisible('#picture-menu'), true, key);
      const box = await page.locator('#picture-menu').boundingBox();
      assert.deepEqual([box.x, box.y], [corner.x, corner.y], key);
      assert.equal(await page.textContent('#figure'), 'n = 0, Scale: 1 vertex, 0 edges', key);
      await page.keyboard.press('Escape');
      assert.equal(await page.isVisible('#picture-menu'), false, key);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'labels', key);
    }
    // The menu's keys work with it open, and close it.
    await page.keyboard.press('Shift+F10');
    await page.keyboard.press('Backspace');
    assert.equal(await page.isVisible('#picture-menu'), false);
    await assertPicture(page, 'back-with-the-menu-open', ['--steps', '0']);
  } finally {
    await context.close();
  }
});

test('Backspace and the menu\'s Back take the steps back to the start, where they do nothing', async () => {
  const { page, context, problems } = await openPage();
  try {
    const presses = 6;
    const ways = [
      ['Backspace', () => page.keyboard.press('Backspace')],
      ['the menu\'s Back', () => chooseFromMenu(page, 'back')],
    ];
    for (const [way, back] of ways) {
      await pressTimes(page, 'Enter', presses);
      for (let left = presses - 1; left >= 0; --left) {
        await back();
        await assertPicture(page, `${way}-${left}-left`, ['--steps', String(left)]);
      }
      await back();
      await assertPicture(page, `${way}-at-the-start`, ['--steps', '0']);
      // Next goes on from the start, the focus where it was.
      await page.keyboard.press('Enter');
      await assertPicture(page, `${way}-then-next`, ['--steps', '1']);
      await page.keyboard.press('Backspace');
    }
    // Pic after Back saves what the steps before give, under their name.
    await pressTimes(page, 'Enter', 11);
    await page.keyboard.press('Backspace');
    const saved = await downloadedBytes(page, () => page.click('#pic'));
    assert.equal(saved.name, 'Zarel02R.bmp');
    assert.equal(bytesDifference(renderPicture(['--steps', '10', '--size', '256x257']), saved.bytes), null, 'Pic after Back');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

// A cheap fingerprint of the canvas's pixels, to tell frames apart while they are shown.
const CanvasHash = `() => {
  const canvas = document.getElementById('picture');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let hash = 2166136261;
  for (let at = 0; at < data.length; ++at)
    hash = Math.imul(hash ^ data[at], 16777619);
  return hash >>> 0;
}`;

async function isMoving(page) {
  return (await page.getAttribute('#picture', 'data-moving')) === 'true';
}

test('Animate steps: Next shows the step moving, then its own picture; Next, Back and Pic during it', async () => {
  const { page, context, problems } = await openPage();
  try {
    await pressTimes(page, 'Enter', 9);
    await chooseFromMenu(page, 'animate-steps');
    assert.equal(await isChecked(page, 'animate-steps'), true);
    assert.equal(await isMoving(page), false, 'turning it on moves nothing');

    // The Reflect to n = 2: the pictures shown frame by frame until the motion ends.
    const before = await page.evaluate(`(${CanvasHash})()`);
    await page.keyboard.press('Enter');
    const shown = await page.evaluate(`new Promise((resolve) => {
      const hashes = [];
      const sample = () => {
        hashes.push((${CanvasHash})());
        if (document.getElementById('picture').dataset.moving === 'true')
          requestAnimationFrame(sample);
        else
          requestAnimationFrame(() => resolve(hashes));
      };
      sample();
    })`);
    const after = await page.evaluate(`(${CanvasHash})()`);
    const between = new Set(shown.filter((hash) => hash !== before && hash !== after));
    assert.ok(between.size >= 2, `${between.size} pictures between the steps' own in ${shown.length} frames`);
    await assertPicture(page, 'moved-reflect', ['--steps', '10']);

    // Next during the Connect's motion ends it and performs the Complete, which moves nothing.
    await page.keyboard.press('Enter');
    assert.equal(await isMoving(page), true, 'a Connect moves');
    await page.keyboard.press('Enter');
    assert.equal(await isMoving(page), false, 'a Complete does not move');
    await assertPicture(page, 'next-during-the-motion', ['--steps', '12']);

    // Back during the Scale's motion returns to the picture before it.
    await page.keyboard.press('Enter');
    assert.equal(await isMoving(page), true, 'a Scale moves');
    await page.keyboard.press('Backspace');
    assert.equal(await isMoving(page), false);
    await assertPicture(page, 'back-during-the-motion', ['--steps', '12']);

    // Pic during it saves the step's own picture, which then stands.
    await page.keyboard.press('Enter');
    assert.equal(await isMoving(page), true);
    const saved = await downloadedBytes(page, () => page.click('#pic'));
    assert.equal(saved.name, 'Zarel03S.bmp');
    assert.equal(bytesDifference(renderPicture(['--steps', '13', '--size', '256x257']), saved.bytes), null, 'Pic during the motion');
    assert.equal(await isMoving(page), false);
    await assertPicture(page, 'pic-during-the-motion', ['--steps', '13']);

    // Off again, Next shows the step's picture at once.
    await chooseFromMenu(page, 'animate-steps');
    assert.equal(await isChecked(page, 'animate-steps'), false);
    await page.keyboard.press('Enter');
    assert.equal(await isMoving(page), false);
    await assertPicture(page, 'not-animated', ['--steps', '14']);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('Colour edges by direction: the picture, Pic and Save picture as have the colours; off, they are as before', async () => {
  const { page, context, problems } = await openPage();
  try {
    await pressTimes(page, 'Enter', 18);
    const plainPic = await downloadedBytes(page, () => page.click('#pic'));
    await chooseFromMenu(page, 'colour-edges');
    assert.equal(await isChecked(page, 'colour-edges'), true);
    await assertPicture(page, 'colours-on', ['--steps', '18', '--edge-colours']);
    const pic = await downloadedBytes(page, () => page.click('#pic'));
    assert.equal(pic.name, 'Zarel04R.bmp');
    assert.equal(bytesDifference(renderPicture(['--steps', '18', '--size', '256x257', '--edge-colours']), pic.bytes), null, 'Pic');
    const svg = await downloadedBytes(page, async () => {
      await chooseFromMenu(page, 'save-picture-as');
      await page.fill('#save-name', 'cube.svg');
      await page.click('#save-ok');
    });
    assert.equal(svg.name, 'cube.svg');
    assert.equal(bytesDifference(renderPicture(['--steps', '18', '--size', '256x257', '--edge-colours', '--format', 'svg']),
      svg.bytes), null, 'Save picture as SVG');
    // The colours stay through a step.
    await page.keyboard.press('Enter');
    await assertPicture(page, 'colours-after-a-step', ['--steps', '19', '--edge-colours']);

    await page.keyboard.press('Backspace');
    await chooseFromMenu(page, 'colour-edges');
    assert.equal(await isChecked(page, 'colour-edges'), false);
    await assertPicture(page, 'colours-off', ['--steps', '18']);
    const offPic = await downloadedBytes(page, () => page.click('#pic'));
    assert.equal(bytesDifference(plainPic.bytes, offPic.bytes), null, 'Pic with the colours off again');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('Ctrl+S is Save picture as, which offers the kind of file last saved while the page is open', async () => {
  const { page, context } = await openPage();
  try {
    await pressTimes(page, 'Enter', 12);
    // Whether the page kept the browser from saving itself, seen after the page's own handler.
    await page.evaluate(() => window.addEventListener('keydown', (event) => {
      if (event.key.toLowerCase() === 's')
        document.body.dataset.savePrevented = String(event.defaultPrevented);
    }));
    const offered = async () => [await page.inputValue('#save-name'), await page.inputValue('#save-type')];
    await page.keyboard.press('Control+S');
    assert.equal(await page.isVisible('#save-dialog'), true);
    assert.equal(await page.getAttribute('body', 'data-save-prevented'), 'true');
    assert.deepEqual(await offered(), ['Zarel03.png', 'png']);
    // In the dialog Ctrl+S opens nothing more, and Backspace edits the name instead of going back.
    await page.keyboard.press('Control+S');
    assert.equal(await page.getAttribute('body', 'data-save-prevented'), 'true');
    await page.keyboard.press('End');
    await page.keyboard.press('Backspace');
    assert.equal(await page.inputValue('#save-name'), 'Zarel03.pn');
    await page.selectOption('#save-type', 'svg');
    await page.fill('#save-name', 'Zarel03');
    const saved = await downloadedBytes(page, () => page.click('#save-ok'));
    assert.equal(saved.name, 'Zarel03.svg');
    await assertPicture(page, 'ctrl-s-changed-nothing', ['--dimension', '3']);

    await page.keyboard.press('Control+S');
    assert.deepEqual(await offered(), ['Zarel03.svg', 'svg']);
    // A name's extension decides, and is remembered too.
    await page.fill('#save-name', 'cube.bmp');
    await downloadedBytes(page, () => page.keyboard.press('Enter'));
    await page.keyboard.press('Control+S');
    assert.deepEqual(await offered(), ['Zarel03.bmp', 'bmp']);
    await page.click('#save-cancel');
    // A page opened anew offers PNG again.
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.zarel === 'ready');
    await page.keyboard.press('Control+S');
    assert.deepEqual(await offered(), ['Zarel00.png', 'png']);
  } finally {
    await context.close();
  }
});

// Headless Chromium keeps its window's size in full screen: the re-fit that follows is any
// resize's, which the first test checks.
test('F11 and the menu\'s Full screen fill the screen with the page, and F11 again ends it', async () => {
  const { page, context, problems } = await openPage();
  try {
    const fullScreen = () => page.evaluate(() => document.fullscreenElement?.tagName ?? null);
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    assert.equal(await fullScreen(), 'HTML');
    await page.keyboard.press('Shift+F10');
    assert.equal(await isChecked(page, 'full-screen'), true);
    await page.keyboard.press('Escape');
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await chooseFromMenu(page, 'full-screen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await chooseFromMenu(page, 'full-screen');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.click('#picture', { button: 'right' });
    assert.equal(await isChecked(page, 'full-screen'), false);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('the one-file page opens from disk and draws the same picture', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zarel-page-'));
  try {
    // Alone in a folder: it needs nothing beside it.
    fs.copyFileSync(path.join(PageFolder, 'zarel.html'), path.join(folder, 'zarel.html'));
    const { page, context, problems } = await openPage(`file://${folder}/zarel.html`);
    try {
      await page.keyboard.press('Enter');
      await assertPicture(page, 'one-file', ['--steps', '1']);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
