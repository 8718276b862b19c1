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
      await page.click('#picture', { button: 'right' });
      await page.keyboard.press('ArrowDown');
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
    assert.deepEqual(await page.locator('#picture-menu [role=menuitem] span:first-child').allTextContents(),
      ['Copy picture', 'Save picture as…']);
    const expected = readBmp(renderPicture(['--steps', '1', '--size', '256x257']));
    // The browser hands a pasting program a PNG of its own making: the pixels are what count.
    // The clipboard is written when the copy's promise settles, after the click or key returns.
    const clipboardPicture = async () => {
      await page.waitForFunction(async () => (await navigator.clipboard.read())[0]?.types.includes('image/png'));
      const { width, height, base64 } = await page.evaluate(async () => {
        const [item] = await navigator.clipboard.read();
        const image = await createImageBitmap(await item.getType('image/png'));
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const data = context.getImageData(0, 0, image.width, image.height).data;
        let text = '';
        for (let at = 0; at < data.length; at += 0x8000)
          text += String.fromCharCode(...data.subarray(at, at + 0x8000));
        return { width: image.width, height: image.height, base64: btoa(text) };
      });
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
