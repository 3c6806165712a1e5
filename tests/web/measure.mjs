// Figures of the web build, printed (not asserted): the download's size, raw and compressed;
// the time from page load to the first drawn frame and to the menu on 127.0.0.1; frames per
// second while a finger drags the cleanser over the face at the phone shape; the tab's memory
// after a whole visit of the girl's spa.   node tests/web/measure.mjs
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { closeGreeting, countFrames, get, launch, openPage, pageCentre, run, serve, shapes, sleep, start, top, waitFor, webDir } from './harness.mjs';

const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
console.log('download (raw / gzip -9 / brotli):');
let total = [0, 0, 0];
for (const f of ['salon.wasm', 'salon.js', 'salon.data', 'index.html', 'page.js']) {
  const data = fs.readFileSync(path.join(webDir, f));
  const gz = zlib.gzipSync(data, { level: 9 }).length;
  const br = zlib.brotliCompressSync(data).length;
  total = [total[0] + data.length, total[1] + gz, total[2] + br];
  console.log(`  ${f.padEnd(11)} ${kib(data.length).padStart(10)} ${kib(gz).padStart(10)} ${kib(br).padStart(10)}`);
}
console.log(`  ${'all'.padEnd(11)} ${kib(total[0]).padStart(10)} ${kib(total[1]).padStart(10)} ${kib(total[2]).padStart(10)}`);

const server = await serve();
const browser = await launch();

// Start-up times and a finger drag of the cleanser at one shape; leaves the page in the spa.
async function startAndDrag(label, shape) {
  const page = await openPage(browser, shape);
  await page.goto(`${server.url}?fresh&seed=5&ads=empty`);
  await page.waitForFunction(() => window.salon && window.salon.timings.firstFrame !== undefined, { timeout: 60000, polling: 10 });
  await waitFor(page, 'scene', 'MainMenu', { timeout: 60000 });
  const menuAt = await page.evaluate(() => performance.now());
  const t = await page.evaluate(() => window.salon.timings);
  console.log(`${label}: first frame drawn ${t.firstFrame.toFixed(0)} ms after the page's start (program started at ${t.started.toFixed(0)} ms), menu about ${menuAt.toFixed(0)} ms (the splash plays 5.5 s of game time)`);
  await closeGreeting(page);
  const portrait = await pageCentre(page, '=LoadSceneWithAd(SpaScene)');
  await page.touchscreen.tap(portrait.x, portrait.y);
  await waitFor(page, 'scene', 'SpaScene', { timeout: 30000 });
  await waitFor(page, 'active @BottomBar.Tools[0]/Glow', 'true', { timeout: 20000 });
  const tool = await pageCentre(page, '@BottomBar.Tools[0]');
  const face = await pageCentre(page, '/Canvas/Face/Foam');
  const scale = shape.width / 360;
  await page.touchscreen.touchStart(tool.x, tool.y);
  await page.touchscreen.touchMove(face.x, face.y);
  const stop = await countFrames(page);
  const end = Date.now() + 5000;
  let a = 0;
  while (Date.now() < end) {
    a += 0.3;
    await page.touchscreen.touchMove(face.x + Math.sin(a) * 70 * scale, face.y + Math.sin(a * 0.4) * 80 * scale);
    await sleep(16);
  }
  const fps = await stop();
  await page.touchscreen.touchEnd();
  console.log(`${label}: ${fps.toFixed(1)} frames per second during a 5 s finger drag of the cleanser (headless Chromium, software WebGL); cleanser progress ${Number(await get(page, '@BottomBar.Tools[0]@Cleaner.ScratchMask.progress')).toFixed(2)}`);
  return page;
}

try {
  const phone = await startAndDrag('phone 360x780 at pixel ratio 3', shapes.phone);
  // A whole girl's visit (from the menu through the spa, makeup and dress-up), then the
  // tab's memory.
  const visit = fs.readFileSync(path.join(top, 'tests', 'scripts', 'girl_visit.salon'), 'utf8');
  await run(phone, visit);
  await sleep(1000);
  const m = await phone.metrics();
  const wasm = await phone.evaluate(() => window.Module.HEAPU8.length);
  console.log(`after a whole girl's visit (tests/scripts/girl_visit.salon): JavaScript heap ${kib(m.JSHeapUsedSize)} used of ${kib(m.JSHeapTotalSize)}, WebAssembly memory ${kib(wasm)}`);
  if (phone.errors.length) console.log('console errors:', phone.errors);
  await phone.ctx.close();
  await startAndDrag('small phone 360x640 at pixel ratio 1 (for comparison)', { width: 360, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
} finally {
  await browser.close();
  await server.close();
}
