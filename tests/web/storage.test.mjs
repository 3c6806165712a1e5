// What the browser keeps: the progress on IndexedDB across reloads, writes acknowledged
// before a reload, a second tab that cannot spoil the first one's progress.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { get, launch, openPage, run, script, serve, shapes, sleep, start, waitFor } from './harness.mjs';

let server, browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser?.close(); await server?.close(); });

const small = { width: 360, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

test('a reload keeps the sound switch turned off in the settings and a change of coins', async () => {
  const page = await openPage(browser, small);
  try {
    await start(page, `${server.url}?fresh&ads=empty`);
    await waitFor(page, 'scene', 'MainMenu', { timeout: 30000 });
    // The day's streak panel greets a new player first; closed, the menu is free.
    await run(page, `tap /MenuEconomy/Streak/Panel/Close
wait 0.5
tap /Canvas/Settings/Gear
wait 0.4
tap /Canvas/Settings/SoundBtn
expect store Sound == 1
store set Coins 35`);
    const coins = await get(page, 'store Coins');
    assert.ok(Number(coins) >= 35, `coins stored (${coins})`);

    await start(page, `${server.url}?ads=empty`);  // the same address without ?fresh
    assert.equal(await get(page, 'store Sound'), '1');
    assert.equal(await get(page, 'store Coins'), coins);
    await waitFor(page, 'scene', 'MainMenu', { timeout: 30000 });
    assert.equal(await get(page, '@SounOnOff.s_val'), 'false', 'the game reads the switch back as off');
    assert.equal(await get(page, 'sprite /Canvas/Settings/SoundBtn'), 'icon_sound_off');
    assert.deepEqual(page.errors, []);
  } finally {
    await page.ctx.close();
  }
});

test('a reload straight after a run of writes keeps every write the page acknowledged', async () => {
  const page = await openPage(browser, small);
  try {
    await start(page, `${server.url}?fresh&ads=empty`);
    let acknowledged = 0;
    for (let i = 1; i <= 25; i++) {
      const r = await script(page, `store set Tally ${i}`);
      assert.ok(r.ok, r.error);
      acknowledged = i;
    }
    // One more write on its way, not waited for, and the page reloads at once.
    await page.evaluate(() => { window.salon.script('store set Tally 26'); });
    await start(page, `${server.url}?ads=empty`);  // at once, to the same address without ?fresh
    const kept = Number(await get(page, 'store Tally'));
    assert.ok(kept >= acknowledged, `kept ${kept}, acknowledged ${acknowledged}`);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.ctx.close();
  }
});

test('a second tab plays without saving and says so; the first tab keeps the progress', async () => {
  const first = await openPage(browser, small);
  const second = await openPage(browser, small, { context: first.ctx });
  try {
    await start(first, `${server.url}?fresh&ads=empty`);
    await run(first, 'store set Coins 120');
    await start(second, `${server.url}?ads=empty`);
    assert.equal(await first.evaluate(() => window.salon.readOnly), false);
    assert.equal(await second.evaluate(() => window.salon.readOnly), true);
    const note = await second.evaluate(() => getComputedStyle(document.getElementById('note')).display !== 'none' &&
      document.getElementById('note').textContent);
    assert.match(note, /another tab/);
    assert.equal(await get(second, 'store Coins'), '120', 'the second tab reads what the first kept');

    await run(second, 'store set Coins 5');
    await run(first, 'store set Coins 130');
    await second.close();
    await start(first, `${server.url}?ads=empty`);
    assert.equal(await get(first, 'store Coins'), '130', 'the second tab\'s write never reached the first\'s file');
    assert.equal(await first.evaluate(() => window.salon.readOnly), false, 'the tab left alone keeps the progress again');
    assert.deepEqual(first.errors, []);
  } finally {
    await first.ctx.close();
  }
});

test('the address\'s options become the program\'s command line; a bad one is left out with a warning', async () => {
  const page = await openPage(browser, small);
  const warnings = [];
  page.on('console', (m) => { if (m.type() === 'warn' || m.type() === 'warning') warnings.push(m.text()); });
  try {
    await start(page, `${server.url}?fresh&seed=11&ads=empty&offline`);
    assert.deepEqual(await page.evaluate(() => window.Module.arguments),
      ['--fresh', '--seed', '11', '--ads', 'empty', '--offline']);
    await waitFor(page, 'scene', 'MainMenu', { timeout: 30000 });
    await start(page, `${server.url}?seed=-4&ads=maybe`);
    assert.deepEqual(await page.evaluate(() => window.Module.arguments), []);
    assert.ok(warnings.some((w) => w.includes('?seed=-4')) && warnings.some((w) => w.includes('?ads=maybe')), warnings.join('\n'));
    assert.deepEqual(page.errors, []);
  } finally {
    await page.ctx.close();
  }
});
