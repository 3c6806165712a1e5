// The page around the game: what it shows while loading and where the browser lacks what the
// game needs, and the sound that starts with the first touch.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { closeGreeting, launch, openPage, pageCentre, serve, start, waitFor } from './harness.mjs';

let server;
before(async () => { server = await serve(); });
after(async () => { await server?.close(); });

const small = { width: 360, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

test('without WebGL the page says so in words instead of staying blank', async () => {
  const browser = await launch(['--disable-webgl', '--disable-3d-apis']);
  try {
    const page = await openPage(browser, small);
    await page.goto(`${server.url}?fresh`);
    const message = await page.evaluate(() => {
      const m = document.getElementById('message');
      return getComputedStyle(m).display !== 'none' ? m.textContent : '';
    });
    assert.match(message, /needs WebGL/);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display), 'none');
  } finally {
    await browser.close();
  }
});

test('the page shows a progress bar until the game starts, and the sound starts with the first touch', async () => {
  // Headless Chromium lets sound start without a gesture; a phone's browser does not, and the
  // page resumes it on the first touch. Here: the sound runs once the player has touched.
  const browser = await launch();
  try {
    const page = await openPage(browser, small);
    await page.goto(`${server.url}?fresh&ads=empty`, { waitUntil: 'domcontentloaded' });
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display), 'flex');
    assert.ok(await page.evaluate(() => !!document.getElementById('fill')));
    await page.waitForFunction(() => window.salon && window.salon.timings.started !== undefined, { timeout: 60000 });
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display), 'none');
    await waitFor(page, 'scene', 'MainMenu', { timeout: 30000 });
    await closeGreeting(page);
    const portrait = await pageCentre(page, '=LoadSceneWithAd(SpaScene)');
    await page.touchscreen.tap(portrait.x, portrait.y);
    await page.waitForFunction(() => window.Module.SDL2 && window.Module.SDL2.audioContext &&
      window.Module.SDL2.audioContext.state === 'running', { timeout: 10000 });
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});
