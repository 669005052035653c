// SPDX-License-Identifier: MIT
// What the web row's browser tests share: the server of the built site (with
// a count of the bytes it sent), headless chromium started the way this
// machine allows, waiting for the page's terminal to show a text, typing a
// case's lines, downloading a report through the page's link, holding a run
// against the native program's screen and reports, and axe-core's check of
// the page against WCAG 2.1 A and AA.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {serve} = require('../../web/serve.js');

const TIMEOUT_MS = 60000;
let failures = 0;

function fail(text) {
  console.error(`browser_test: ${text}`);
  failures += 1;
}

const failureCount = () => failures;

function chromium() {
  const names = [process.env.KORAP_CHROMIUM, '/usr/bin/chromium', 'chromium', 'chromium-browser', 'google-chrome'];
  for (const name of names.filter(Boolean)) {
    if (name.startsWith('/')) {
      if (fs.existsSync(name)) return name;
      continue;
    }
    for (const dir of (process.env.PATH || '').split(':')) {
      const candidate = path.join(dir, name);
      if (dir && fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium: apt-get install chromium, or name it in KORAP_CHROMIUM');
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(what, test, timeout = TIMEOUT_MS) {
  const start = Date.now();
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() - start > timeout) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

// The site on a free port of 127.0.0.1; sent() is every byte the server has
// written to its connections (headers and bodies), cut() closes it and every
// connection, as a network gone.
async function siteServer(siteDir) {
  let address;
  const sockets = new Set();
  let closedBytes = 0;
  const server = serve(siteDir, 0, (a) => {
    address = a;
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => {
      closedBytes += socket.bytesWritten;
      sockets.delete(socket);
    });
  });
  await until('the server', () => address);
  return {
    address,
    sent: () => [...sockets].reduce((sum, s) => sum + s.bytesWritten, closedBytes),
    cut: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

async function launchChromium(profile, extraArgs = []) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, ...extraArgs];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // chromium's sandbox refuses root
  return puppeteer.launch({executablePath: chromium(), ignoreDefaultArgs: true, args, protocolTimeout: TIMEOUT_MS});
}

const newProfile = () => fs.mkdtempSync(path.join(os.tmpdir(), 'korap-browser-'));

// Waits for text in what the terminal was sent after the last text found, as
// the native side's pseudo-terminal does.
class Screen {
  constructor(page) {
    this.page = page;
    this.mark = 0;
  }
  async waitFor(text) {
    await until(`"${text}"`, async () => {
      const shown = await this.page.evaluate(() => window.korapPage.transcript());
      const at = shown.indexOf(text, this.mark);
      if (at < 0) return false;
      this.mark = at + text.length;
      return true;
    });
  }
}

// A DEL in a step's line is the Backspace key, as a terminal's erase key.
// enter(page) ends a line: the Enter key unless told otherwise; screen goes
// on from an earlier call's place in the run.
async function typeSteps(page, steps, {enter = (p) => p.keyboard.press('Enter'), screen = new Screen(page)} = {}) {
  for (const step of steps) {
    await screen.waitFor(step.wait);
    const pieces = step.line.split('\x7f');
    for (let k = 0; k < pieces.length; ++k) {
      if (k > 0) await page.keyboard.press('Backspace');
      if (pieces[k].length > 0) await page.keyboard.type(pieces[k]);
    }
    await enter(page);
  }
}

function readSteps(file) {
  return fs
    .readFileSync(file, 'utf8')
    .split('\n')
    .filter((l) => l.includes('\t'))
    .map((l) => ({wait: l.slice(0, l.indexOf('\t')), line: l.slice(l.indexOf('\t') + 1)}));
}

async function ended(page) {
  await until('the end of the run', () => page.evaluate(() => window.korapPage.ended()));
  return page.evaluate(() => window.korapPage.status());
}

// One session with the browser for its downloads: where to save them holds
// only while the session that said so is attached.
const downloadSessions = new WeakMap();
async function downloadSession(browser) {
  if (!downloadSessions.has(browser)) downloadSessions.set(browser, await browser.target().createCDPSession());
  return downloadSessions.get(browser);
}

// The report behind the page's link, as the browser saves it; click(link)
// follows the link (a mouse click unless told otherwise).
async function download(page, dir, name, click = (link) => link.click()) {
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  const session = await downloadSession(page.browser());
  const context = page.browserContext().id;  // none for the default context
  await session.send('Browser.setDownloadBehavior',
                     {behavior: 'allow', downloadPath: dir, ...(context ? {browserContextId: context} : {})});
  await page.evaluate(() => window.korapPage.drawn());  // nothing moves under the click
  const link = await page.$(`#report-list a[download="${name}"]`);
  if (!link) return {missing: true};
  const text = await page.evaluate((a) => a.textContent, link);
  await click(link);
  const file = path.join(dir, name);
  await until(`the download of ${name}`, () => fs.existsSync(file) && fs.readdirSync(dir).length === 1, TIMEOUT_MS)
    .catch((e) => {
      throw new Error(`${e.message} (the folder holds ${JSON.stringify(fs.readdirSync(dir))})`);
    });
  return {bytes: fs.readFileSync(file), text};
}

// The terminal against the native screen, the status, and both reports;
// click(link) follows a report's link, as for download().
async function compareRun(page, casesDir, outDir, name, status, label = name, click = undefined) {
  const failuresBefore = failures;
  const nativeDir = path.join(casesDir, `${name}.native`);
  const expected = fs.readFileSync(path.join(nativeDir, 'screen.txt'), 'utf8').split('\n');
  if (expected[expected.length - 1] === '') expected.pop();
  await page.evaluate(() => window.korapPage.drawn());
  const lines = await page.evaluate(() => window.korapPage.lines());
  const same = lines.length === expected.length && lines.every((l, k) => l === expected[k]);
  if (!same) {
    let k = 0;
    while (k < lines.length && k < expected.length && lines[k] === expected[k]) ++k;
    fail(`${label}: the terminal's ${lines.length} lines differ from the native screen's ${expected.length} ` +
         `at line ${k + 1}: page "${lines[k]}", native "${expected[k]}"`);
  }
  const nativeStatus = Number(fs.readFileSync(path.join(nativeDir, 'status'), 'utf8'));
  if (status !== nativeStatus) fail(`${label}: status ${status}, native ${nativeStatus}`);
  const sizes = [];
  for (const report of ['matrice.dae', 'matrice.tri']) {
    const want = fs.readFileSync(path.join(nativeDir, report));
    const got = await download(page, path.join(outDir, 'downloads', label), report, click);
    if (got.missing) {
      fail(`${label}: no link to ${report}`);
      continue;
    }
    if (!got.bytes.equals(want)) fail(`${label}: the downloaded ${report} (${got.bytes.length} bytes) differs from the native one (${want.length})`);
    if (got.text !== `${report} (${want.length} byte)`) fail(`${label}: the link reads "${got.text}"`);
    sizes.push(`${report} ${want.length} bytes`);
  }
  if (failures === failuresBefore) {
    console.log(`== browser, ${label}: the terminal's ${lines.length} lines, status ${status}, ` +
                `${sizes.join(' and ')} identical to the native run's`);
  }
}

// axe-core on the page as it stands: every violation of WCAG 2.0 and 2.1,
// levels A and AA, is a failure.
async function axeCheck(page, when) {
  const axePath = require.resolve('axe-core/axe.min.js');
  if (!(await page.evaluate(() => typeof window.axe !== 'undefined'))) await page.addScriptTag({path: axePath});
  const result = await page.evaluate(() => window.axe.run(document, {
    runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']},
  }));
  for (const v of result.violations) {
    fail(`axe, ${when}: ${v.id} (${v.impact}): ${v.help}: ${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')}`);
  }
  if (result.violations.length === 0) {
    console.log(`== axe-core, ${when}: no WCAG 2.1 A or AA violation (${result.passes.length} rules passed)`);
  }
}

// Does what starts the next run and waits until it has started; its screen
// starts empty, so steps wait from its start.
async function startsRun(page, action) {
  const before = await page.evaluate(() => window.korapPage.runsStarted());
  await action();
  await until('the new run', () => page.evaluate((n) => window.korapPage.runsStarted() > n, before));
}

module.exports = {
  TIMEOUT_MS, fail, failureCount, sleep, until, siteServer, launchChromium, newProfile, Screen, typeSteps, readSteps,
  ended, download, compareRun, axeCheck, startsRun,
};
