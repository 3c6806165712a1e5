// The automation journeys of tests/scripts, played in the page through window.salon.script
// from the first frame on, as the desktop plays them headless. A journey that needs what only
// the desktop has says so on a line of its own: "# needs: desktop".
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launch, openPage, serve, top } from './harness.mjs';

let server, browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser?.close(); await server?.close(); });

const folder = path.join(top, 'tests', 'scripts');
const journeys = fs.readdirSync(folder).filter((f) => f.endsWith('.salon')).sort();
// Journeys that do not pass in the page yet, with why (each is a fault of the web build to mend).
const notYet = {};
const small = { width: 360, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

for (const file of journeys) {
  const text = fs.readFileSync(path.join(folder, file), 'utf8');
  const desktopOnly = /^#\s*needs:\s*desktop\b/m.test(text);
  test(`journey ${file}`, { skip: (desktopOnly && 'needs the desktop') || notYet[file] }, async () => {
    const page = await openPage(browser, small);
    try {
      // Handed over before the page starts: it runs before the game's first frame.
      await page.evaluateOnNewDocument((t) => { window.salonStartScript = t; }, text);
      await page.goto(`${server.url}?fresh`);
      await page.waitForFunction(() => window.salon && window.salon.startScript, { timeout: 120000, polling: 50 });
      const result = await page.evaluate(() => window.salon.startScript);
      assert.equal(result.error, '', `${file}: ${result.error}`);
      assert.equal(result.ok, true);
      // The game's own log lines that a journey provokes on purpose (a refused permission, a
      // damaged picture) are the script's to check; anything else on the console is a fault.
      assert.deepEqual(page.errors.filter((e) => !e.includes('[salon] [error]')), [], 'no console error');
    } finally {
      await page.ctx.close();
    }
  });
}
