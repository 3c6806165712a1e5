// The README's picture of the web build: the game in a phone-shaped page (360 x 780 CSS
// pixels), in the spa with the cleanser half rubbed in.   node tests/web/screenshot.mjs [FILE]
import path from 'node:path';
import { closeGreeting, get, launch, openPage, pageCentre, serve, sleep, start, top, waitFor } from './harness.mjs';

const out = process.argv[2] || path.join(top, 'docs', 'screenshots', 'web_phone.png');
const server = await serve();
const browser = await launch();
try {
  const page = await openPage(browser, { width: 360, height: 780, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await start(page, `${server.url}?fresh&seed=2&ads=empty`);
  await waitFor(page, 'scene', 'MainMenu', { timeout: 60000 });
  await closeGreeting(page);
  const portrait = await pageCentre(page, '=LoadSceneWithAd(SpaScene)');
  await page.touchscreen.tap(portrait.x, portrait.y);
  await waitFor(page, 'scene', 'SpaScene', { timeout: 30000 });
  await waitFor(page, 'active @BottomBar.Tools[0]/Glow', 'true', { timeout: 20000 });
  const tool = await pageCentre(page, '@BottomBar.Tools[0]');
  const face = await pageCentre(page, '/Canvas/Face/Foam');
  await page.touchscreen.touchStart(tool.x, tool.y);
  for (let i = 1; i <= 10; i++) { await page.touchscreen.touchMove(tool.x + (face.x - tool.x) * i / 10, tool.y + (face.y - tool.y) * i / 10); await sleep(20); }
  for (let a = 0; a < 40; a += 0.3) { await page.touchscreen.touchMove(face.x + Math.sin(a) * 45, face.y - 20 + Math.sin(a * 0.4) * 40); await sleep(20); }
  await sleep(200);
  await page.screenshot({ path: out });
  await page.touchscreen.touchEnd();
  console.log(`${out} (cleanser at ${Number(await get(page, '@BottomBar.Tools[0]@Cleaner.ScratchMask.progress')).toFixed(2)})`);
} finally {
  await browser.close();
  await server.close();
}
