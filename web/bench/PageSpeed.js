'use strict';
// How fast the page is, in the system's Chromium: the first picture after navigation, the
// construction to n = 20 on a 1920 x 1080 picture against the native zarel-render on one
// thread, and the size of the page's files, gzip-compressed. It measures and prints; it decides
// nothing. Run by scripts/bench-web.

const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const zlib = require('node:zlib');
const { chromium } = require('playwright-core');

const Root = path.resolve(__dirname, '..', '..');
const PageFolder = path.resolve(Root, process.env.ZAREL_PAGE ?? 'build/web');
const RenderProgram = path.resolve(Root, process.env.ZAREL_RENDER ?? 'build/release/tools/zarel-render');
const Chromium = process.env.ZAREL_CHROMIUM ?? '/usr/bin/chromium';

// The picture of the construction run: 1920 x 1080 in a page of that size, strip and bevels
// round it.
const PictureWidth = 1920;
const PictureHeight = 1080;
const StripHeight = 36;
const BevelInset = 4;
const Dimension = 20;
const StepsPerCycle = 4;
const Runs = 5;
const Draws = 20;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function nativeRunMs() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zarel-bench-'));
  try {
    const started = process.hrtime.bigint();
    execFileSync(RenderProgram, ['--dimension', String(Dimension), '--size', `${PictureWidth}x${PictureHeight}`,
      '--threads', '1', '--dir', folder]);
    return Number(process.hrtime.bigint() - started) / 1e6;
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

async function main() {
  const server = spawn(path.join(Root, 'scripts', 'serve-web'), [PageFolder], { stdio: ['ignore', 'pipe', 'ignore'] });
  const address = await new Promise((resolve) => readline.createInterface({ input: server.stdout }).once('line', resolve));
  const browser = await chromium.launch({
    executablePath: Chromium, headless: true, chromiumSandbox: process.getuid() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const viewport = { width: PictureWidth + BevelInset, height: PictureHeight + StripHeight + BevelInset };
  const results = { firstPicture: [], pagePresses: [], coreSteps: [], draw: [], native: [] };
  try {
    for (let run = 0; run < Runs; ++run) {
      const context = await browser.newContext({ viewport });
      const page = await context.newPage();
      await page.goto(address);
      await page.waitForFunction(() => document.documentElement.dataset.zarel === 'ready');
      results.firstPicture.push(await page.evaluate(() => performance.getEntriesByName('zarel-first-picture')[0].startTime));
      const size = await page.evaluate(() => [document.getElementById('picture').width, document.getElementById('picture').height]);
      if (size[0] !== PictureWidth || size[1] !== PictureHeight)
        throw new Error(`the picture is ${size.join('x')}`);
      // The presses as a user's clicks, coming faster than frames, until the last picture is on
      // the canvas.
      results.pagePresses.push(await page.evaluate((steps) => new Promise((resolve) => {
        const next = document.getElementById('next');
        const started = performance.now();
        for (let k = 0; k < steps; ++k)
          next.click();
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - started)));
      }), Dimension * StepsPerCycle));
      // The core alone, as zarel-render drives it: the steps, each redrawn, no canvas; then what
      // putting one picture on a canvas costs.
      const [coreMs, drawMs] = await page.evaluate(async ([width, height, steps, draws]) => {
        const core = await ZarelModule();
        const zarel = new core.Zarel(width, height);
        let started = performance.now();
        for (let k = 0; k < steps; ++k)
          zarel.next();
        const stepsElapsed = performance.now() - started;
        const context = new OffscreenCanvas(width, height).getContext('2d');
        started = performance.now();
        for (let k = 0; k < draws; ++k) {
          const rgba = zarel.rgba();
          context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height), 0, 0);
        }
        const drawElapsed = (performance.now() - started) / draws;
        zarel.delete();
        return [stepsElapsed, drawElapsed];
      }, [PictureWidth, PictureHeight, Dimension * StepsPerCycle, Draws]);
      results.coreSteps.push(coreMs);
      results.draw.push(drawMs);
      await context.close();
      results.native.push(nativeRunMs());
    }
  } finally {
    await browser.close();
    server.kill();
  }

  const files = ['index.html', 'page.js', 'page.css', 'zarel.js', 'zarel.wasm'];
  const gzipped = (file) => zlib.gzipSync(fs.readFileSync(path.join(PageFolder, file)), { level: 9 }).length;
  const served = files.reduce((sum, file) => sum + gzipped(file), 0);
  const chromiumVersion = execFileSync(Chromium, ['--version'], { encoding: 'utf8' }).trim();
  const ms = (values) => `${median(values).toFixed(0)} ms (median of ${values.length}: ${values.map((v) => v.toFixed(0)).join(', ')})`;
  console.log(`${chromiumVersion}, ${os.cpus()[0].model}`);
  console.log(`first picture after navigation, ${viewport.width}x${viewport.height} page: ${ms(results.firstPicture)}`);
  console.log(`n = ${Dimension} on ${PictureWidth}x${PictureHeight}, ${Dimension * StepsPerCycle} presses of Next until the last picture is on the canvas: ${ms(results.pagePresses)}`);
  console.log(`n = ${Dimension} on ${PictureWidth}x${PictureHeight}, the page's core alone: ${ms(results.coreSteps)}`);
  console.log(`n = ${Dimension} on ${PictureWidth}x${PictureHeight}, zarel-render --threads 1 (with its BMP file): ${ms(results.native)}`);
  console.log(`one ${PictureWidth}x${PictureHeight} picture onto a canvas: ${median(results.draw).toFixed(1)} ms`);
  console.log(`core against native: ${(median(results.coreSteps) / median(results.native)).toFixed(2)}x; presses against native: ${(median(results.pagePresses) / median(results.native)).toFixed(2)}x`);
  console.log(`the served page gzip-compressed: ${files.map((file) => `${file} ${gzipped(file)}`).join(', ')}; total ${served} bytes`);
  console.log(`the one-file page gzip-compressed: zarel.html ${gzipped('zarel.html')} bytes`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
