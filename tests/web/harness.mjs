// Shared by the browser tests: a static server for build-web/ on 127.0.0.1, headless
// Chromium through puppeteer-core, and helpers that reach the game through window.salon.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const top = path.resolve(here, '../..');
export const webDir = process.env.SALON_WEB_DIR || path.join(top, 'build-web');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png',
};

// Serves webDir as plain files; resolves with {url, close}.
export function serve() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(webDir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(webDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) });
  }));
}

export function chromiumPath() {
  for (const p of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) if (p && fs.existsSync(p)) return p;
  throw new Error('no Chromium: install Debian\'s chromium (tools/setup.sh web does)');
}

export async function launch(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'salon-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  args.push(...extraArgs);
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, protocolTimeout: 600000 });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); fs.rmSync(profile, { recursive: true, force: true }); };
  return browser;
}

export const shapes = {
  phone: { width: 360, height: 780, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  tallPhone: { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
  tablet: { width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};

// A page in its own browser context (its own storage) at a shape; console errors collected.
export async function openPage(browser, shape, { context } = {}) {
  const ctx = context || await browser.createBrowserContext();
  const page = await ctx.newPage();
  page.errors = [];
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  page.on('pageerror', (e) => page.errors.push(String(e && e.message || e)));
  await page.emulate({ viewport: shape, userAgent: await browser.userAgent() });
  page.ctx = ctx;
  return page;
}

export async function start(page, url, { timeout = 60000 } = {}) {
  await page.goto(url);
  await page.waitForFunction(() => window.salon && window.salon.timings.started !== undefined, { timeout, polling: 50 });
}

export async function script(page, text) {
  return page.evaluate((t) => window.salon.script(t), text);
}

// Runs text that must pass; throws with the game's error otherwise.
export async function run(page, text) {
  const r = await script(page, text);
  if (!r.ok) throw new Error(`script failed: ${r.error}\n--- script ---\n${text}`);
  return r.output;
}

// The value `get QUERY` prints.
export async function get(page, query) {
  const out = await run(page, `get ${query}`);
  const m = out.match(/ = (.*)\n?$/);
  return m ? m[1] : out;
}

export async function waitFor(page, query, expected, { timeout = 30000 } = {}) {
  const end = Date.now() + timeout;
  let seen;
  while (Date.now() < end) {
    seen = await get(page, query);
    if (seen === String(expected)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${query}: waited for ${expected}, saw ${seen}`);
}

// The page position (CSS pixels) of a node's centre on screen, from `dump`.
export async function pageCentre(page, selector) {
  const node = JSON.parse(await run(page, `dump ${selector}`));
  const [x, y] = node.screen;
  return page.evaluate((sx, sy) => window.salon.pagePoint(sx, sy), x, y);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Frames the page draws per second while fn runs (requestAnimationFrame count).
export async function countFrames(page) {
  await page.evaluate(() => {
    window.__frames = 0;
    window.__counting = true;
    const tick = () => { window.__frames++; if (window.__counting) requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
    window.__t0 = performance.now();
  });
  return async () => page.evaluate(() => {
    window.__counting = false;
    return window.__frames / ((performance.now() - window.__t0) / 1000);
  });
}

// A new player's menu first greets with the day's streak panel: a finger closes it, so the
// menu takes the next touches.
export async function closeGreeting(page) {
  if (await get(page, 'active /MenuEconomy/Streak') !== 'true') return;
  await sleep(600);  // the panel's entrance
  const close = await pageCentre(page, '/MenuEconomy/Streak/Panel/Close');
  await page.touchscreen.tap(close.x, close.y);
  await waitFor(page, 'active /MenuEconomy/Streak', 'false', { timeout: 10000 });
  await sleep(300);
}
