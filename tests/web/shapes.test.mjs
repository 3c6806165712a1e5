// The game at phone and tablet shapes, played by real touch in headless Chromium.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { closeGreeting, get, launch, openPage, pageCentre, run, serve, shapes, sleep, start, waitFor } from './harness.mjs';

let server, browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser?.close(); await server?.close(); });

// The rest of the first stage, as the journeys play it: the cleanser to its end, the shower,
// then the tissue on every drop; the first tick of the board follows.
const finishStageOne = `
scrub @BottomBar.Tools[0] over /Canvas/Face/Foam until @BottomBar.current_Tool == 1 timeout 60
wait 0.5
scrub @BottomBar.Tools[1] over /Canvas/Face/Foam until @BottomBar.current_Tool == 2 timeout 60
wait 0.5
rub @BottomBar.Tools[2] over /Canvas/Face/Drops/#5 times 8
rub @BottomBar.Tools[2] over /Canvas/Face/Drops/#3 times 8
rub @BottomBar.Tools[2] over /Canvas/Face/Drops/#4 times 8
rub @BottomBar.Tools[2] over /Canvas/Face/Drops/#1 times 8
rub @BottomBar.Tools[2] over /Canvas/Face/Drops/#2 times 8
expect @BottomBar.current_Tool == 3
wait 2
`;

// A finger pressed on the tool, carried onto the face and rubbed over it for a while.
async function rubWithFinger(page, from, face, scale, seconds) {
  await page.touchscreen.touchStart(from.x, from.y);
  const steps = 12;
  for (let i = 1; i <= steps; i++) {
    await page.touchscreen.touchMove(from.x + (face.x - from.x) * i / steps, from.y + (face.y - from.y) * i / steps);
    await sleep(16);
  }
  const end = Date.now() + seconds * 1000;
  let t = 0;
  while (Date.now() < end) {
    t += 0.35;
    const x = face.x + Math.sin(t) * 220 * scale;
    const y = face.y + Math.sin(t * 0.37) * 260 * scale;
    await page.touchscreen.touchMove(x, y);
    await sleep(16);
  }
  await page.touchscreen.touchEnd();
}

for (const [name, shape] of Object.entries(shapes)) {
  test(`${name} ${shape.width}x${shape.height}: the splash reaches the menu, a touch on the portrait starts the spa, a finger works the first tool, the board ticks`, async () => {
    const page = await openPage(browser, shape);
    try {
      await start(page, `${server.url}?fresh&seed=7&ads=empty`);
      await waitFor(page, 'scene', 'MainMenu', { timeout: 30000 });

      // The letterbox: the whole 9:16 picture inside the page, centred, as large as it fits.
      const [bl, tr] = await page.evaluate(() => [window.salon.pagePoint(0, 0), window.salon.pagePoint(1080, 1920)]);
      const w = tr.x - bl.x, h = bl.y - tr.y;
      assert.ok(Math.abs(w / h - 9 / 16) < 0.01, `picture ${w}x${h} keeps 9:16`);
      assert.ok(Math.abs(Math.min(shape.width / w, shape.height / h) - 1) < 0.01, 'picture fills one side');
      assert.ok(Math.abs(bl.x + tr.x - shape.width) < 2 && Math.abs(bl.y + tr.y - shape.height) < 2, 'picture centred');
      const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
      const want = [shape.width * shape.deviceScaleFactor, shape.height * shape.deviceScaleFactor];
      assert.ok(Math.abs(canvas[0] - want[0]) <= 1 && Math.abs(canvas[1] - want[1]) <= 1,
        `the canvas draws at the device pixel ratio (${canvas} for ${want})`);

      await closeGreeting(page);
    const portrait = await pageCentre(page, '=LoadSceneWithAd(SpaScene)');
      await page.touchscreen.tap(portrait.x, portrait.y);
      await waitFor(page, 'scene', 'SpaScene', { timeout: 30000 });
      await waitFor(page, 'active @BottomBar.Tools[0]/Glow', 'true', { timeout: 20000 });

      const progress = '@BottomBar.Tools[0]@Cleaner.ScratchMask.progress';
      const tool = await pageCentre(page, '@BottomBar.Tools[0]');
      const face = await pageCentre(page, '/Canvas/Face/Foam');
      assert.equal(Number(await get(page, progress)), 0);
      await rubWithFinger(page, tool, face, w / 1080, 3);
      const rubbed = Number(await get(page, progress));
      assert.ok(rubbed > 0.05, `the finger's rubbing raised the cleanser's progress (to ${rubbed})`);

      assert.equal(await get(page, 'active /Canvas/Board/Tick0'), 'false');
      await run(page, finishStageOne);
      await waitFor(page, 'active /Canvas/Board/Tick0', 'true', { timeout: 15000 });  // the board ticked
      assert.deepEqual(page.errors, [], 'no console error');
    } finally {
      await page.ctx.close();
    }
  });
}

test('a phone turned on its side shows the whole picture between bands, and touches still land', async () => {
  const page = await openPage(browser, shapes.phone);
  try {
    await start(page, `${server.url}?fresh&seed=3&ads=empty`);
    await waitFor(page, 'scene', 'MainMenu', { timeout: 30000 });
    await page.setViewport({ ...shapes.phone, width: shapes.phone.height, height: shapes.phone.width });
    await page.waitForFunction(() => document.getElementById('canvas').width === 780 * 3, { timeout: 10000 });
    await sleep(300);
    const [bl, tr] = await page.evaluate(() => [window.salon.pagePoint(0, 0), window.salon.pagePoint(1080, 1920)]);
    const w = tr.x - bl.x, h = bl.y - tr.y;
    assert.ok(Math.abs(h - 360) < 1, `the picture is as tall as the page (${h})`);
    assert.ok(Math.abs(w - 360 * 9 / 16) < 1, `and 9:16 wide (${w})`);
    assert.ok(Math.abs(bl.x - (780 - w) / 2) < 1, 'with equal bands left and right');
    // The bands are black; the middle is the game.
    const shot = await page.screenshot({ encoding: 'base64' });
    const colours = await page.evaluate(async (png) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + png;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const at = (x, y) => Array.from(g.getImageData(Math.round(x * img.width / 780), Math.round(y * img.height / 360), 1, 1).data);
      return { band: at(20, 180), middle: at(390, 60) };
    }, shot);
    assert.deepEqual(colours.band.slice(0, 3), [0, 0, 0]);
    assert.notDeepEqual(colours.middle.slice(0, 3), [0, 0, 0]);
    await closeGreeting(page);
    const portrait = await pageCentre(page, '=LoadSceneWithAd(SpaScene)');
    await page.touchscreen.tap(portrait.x, portrait.y);
    await waitFor(page, 'scene', 'SpaScene', { timeout: 30000 });
    assert.deepEqual(page.errors, [], 'no console error');
  } finally {
    await page.ctx.close();
  }
});
