// SPDX-License-Identifier: MIT
// The page in a real browser: headless chromium, driven through puppeteer-core,
// opens the page served from the built site and uses it as a person would.
// Each typed case waits for each prompt and types its line and Enter into the
// page's terminal; the file cases give a file to the page's file input (one of
// order 9, then one of order 99 that stops on an overflow). After
// each run the terminal's lines (scrolled off and on screen) must be the lines
// the native program leaves on an 80 x 25 UTF-8 terminal for the same input,
// the exit status the native one, and both reports, downloaded through the
// page's links, the native reports byte for byte. Then a command at the pause
// (never run: the page says so) and the end of input typed at the first read
// (status 1, and the reports of the run before stay as they were), and the
// order-9 file once more, dropped on the page instead of chosen. Screenshots
// go to OUT_DIR.
//
//   node browser_test.js CASES_DIR SITE_DIR OUT_DIR
// CASES_DIR holds, for each case, NAME.steps (typed: "text to wait for", a tab,
// the line, one step a line) or NAME.input (a file), and NAME.native/ with the
// native run's screen.txt, status and reports.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {serve} = require('../../web/serve.js');

const [casesDir, siteDir, outDir] = process.argv.slice(2);
const TIMEOUT_MS = 60000;
let failures = 0;

function fail(text) {
  console.error(`browser_test: ${text}`);
  failures += 1;
}

function chromium() {
  const names = ['/usr/bin/chromium', 'chromium', 'chromium-browser', 'google-chrome'];
  for (const name of names) {
    if (name.startsWith('/')) {
      if (fs.existsSync(name)) return name;
      continue;
    }
    for (const dir of (process.env.PATH || '').split(':')) {
      const candidate = path.join(dir, name);
      if (dir && fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium: apt-get install chromium');
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(what, test) {
  const start = Date.now();
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() - start > TIMEOUT_MS) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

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
async function typeSteps(page, steps) {
  const screen = new Screen(page);
  for (const step of steps) {
    await screen.waitFor(step.wait);
    const pieces = step.line.split('\x7f');
    for (let k = 0; k < pieces.length; ++k) {
      if (k > 0) await page.keyboard.press('Backspace');
      if (pieces[k].length > 0) await page.keyboard.type(pieces[k]);
    }
    await page.keyboard.press('Enter');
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

async function download(browserSession, page, dir, name) {
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  await browserSession.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: dir});
  const link = await page.$(`#report-links a[download="${name}"]`);
  if (!link) return {missing: true};
  const text = await page.evaluate((a) => a.textContent, link);
  await link.click();
  const file = path.join(dir, name);
  await until(`the download of ${name}`, () => fs.existsSync(file) && fs.readdirSync(dir).length === 1);
  return {bytes: fs.readFileSync(file), text};
}

// The terminal against the native screen, the status, and both reports.
async function compareRun(browserSession, page, name, status) {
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
    fail(`${name}: the terminal's ${lines.length} lines differ from the native screen's ${expected.length} ` +
         `at line ${k + 1}: page "${lines[k]}", native "${expected[k]}"`);
  }
  const nativeStatus = Number(fs.readFileSync(path.join(nativeDir, 'status'), 'utf8'));
  if (status !== nativeStatus) fail(`${name}: status ${status}, native ${nativeStatus}`);
  const sizes = [];
  for (const report of ['matrice.dae', 'matrice.tri']) {
    const want = fs.readFileSync(path.join(nativeDir, report));
    const got = await download(browserSession, page, path.join(outDir, 'downloads', name), report);
    if (got.missing) {
      fail(`${name}: no link to ${report}`);
      continue;
    }
    if (!got.bytes.equals(want)) fail(`${name}: the downloaded ${report} (${got.bytes.length} bytes) differs from the native one (${want.length})`);
    if (got.text !== `${report} (${want.length} byte)`) fail(`${name}: the link reads "${got.text}"`);
    sizes.push(`${report} ${want.length} bytes`);
  }
  if (failures === failuresBefore) {
    console.log(`== browser, ${name}: the terminal's ${lines.length} lines, status ${status}, ` +
                `${sizes.join(' and ')} identical to the native run's`);
  }
}

// Does what starts the next run and waits until it has started; its screen
// starts empty, so steps wait from its start.
async function startsRun(page, action) {
  const before = await page.evaluate(() => window.korapPage.runsStarted());
  await action();
  await until('the new run', () => page.evaluate((n) => window.korapPage.runsStarted() > n, before));
}

const restart = (page) => startsRun(page, () => page.click('#restart'));

async function main() {
  fs.mkdirSync(outDir, {recursive: true});
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korap-chromium-'));
  let address;
  const server = serve(siteDir, 0, (a) => {
    address = a;
  });
  await until('the server', () => address);
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                '--window-size=1000,900'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // chromium's sandbox refuses root
  const browser = await puppeteer.launch({executablePath: chromium(), ignoreDefaultArgs: true, args,
                                          protocolTimeout: TIMEOUT_MS});
  try {
    const browserSession = await browser.target().createCDPSession();
    const page = await browser.newPage();
    await page.setViewport({width: 1000, height: 900});
    page.on('pageerror', (e) => fail(`the page threw ${e.message}`));
    await page.goto(address, {waitUntil: 'load'});
    await page.click('#terminal');

    // The worked example, typed.
    await typeSteps(page, readSteps(path.join(casesDir, 'worked.steps')));
    await compareRun(browserSession, page, 'worked', await ended(page));
    await page.screenshot({path: path.join(outDir, 'worked.png')});

    // A command at the pause: taken, answered with the message, never run.
    await restart(page);
    const steps = readSteps(path.join(casesDir, 'worked.steps'));
    steps[steps.length - 1].line = 'echo run > ran';
    await typeSteps(page, steps);
    const status = await ended(page);
    const shown = await page.evaluate(() => window.korapPage.transcript());
    if (!shown.includes('Premere INVIO\r\necho run > ran\r\nnessun interprete dei comandi: comando non eseguito\r\n'))
      fail('a command typed at the pause is not answered with the message');
    else if (status !== 0) fail(`the run with a command at the pause ended with status ${status}`);
    else console.log('== browser, a command at the pause: the message, nothing run, status 0');

    // Order 12, typed: the reports of the worked example are replaced.
    await restart(page);
    await typeSteps(page, readSteps(path.join(casesDir, 'order12.steps')));
    await compareRun(browserSession, page, 'order12', await ended(page));

    // Order 9 from a file, as korap < file.
    const input = await page.$('#input-file');
    await startsRun(page, () => input.uploadFile(path.join(casesDir, 'order9.input')));
    await compareRun(browserSession, page, 'order9', await ended(page));
    await page.screenshot({path: path.join(outDir, 'order9.png')});

    // Order 99 from a file, stopped by an overflow after matrice.dae: the new
    // matrice.dae, the order-9 run's matrice.tri, the report on the screen.
    await startsRun(page, () => input.uploadFile(path.join(casesDir, 'order99.input')));
    await compareRun(browserSession, page, 'order99', await ended(page));

    // Ctrl-D at the first read: failure 6501, status 1, and the reports of
    // the run before stay as they were (the run fails before it writes any).
    await restart(page);
    await new Screen(page).waitFor('----->');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyD');
    await page.keyboard.up('Control');
    const endStatus = await ended(page);
    const endShown = await page.evaluate(() => window.korapPage.transcript());
    if (endStatus !== 1 || !endShown.includes('run-time error F6501: READ(CON)'))
      fail(`Ctrl-D at the first read: status ${endStatus}, and the screen ${endShown.includes('F6501') ? 'names' : 'lacks'} F6501`);
    let kept = true;
    for (const report of ['matrice.dae', 'matrice.tri']) {
      const got = await download(browserSession, page, path.join(outDir, 'downloads', 'ctrl-d'), report);
      const want = fs.readFileSync(path.join(casesDir, 'order99.native', report));
      if (got.missing || !got.bytes.equals(want)) {
        fail(`Ctrl-D at the first read: ${report} is not the one the run before left`);
        kept = false;
      }
    }
    if (kept && endStatus === 1) console.log('== browser, Ctrl-D at the first read: F6501, status 1, the reports of the run before kept');

    // The order-9 file dropped on the page: the same run as through the file
    // input, and both reports replaced again.
    const bytes = [...fs.readFileSync(path.join(casesDir, 'order9.input'))];
    await startsRun(page, () => page.evaluate((content) => {
      const dropped = new DataTransfer();
      dropped.items.add(new File([new Uint8Array(content)], 'order9.txt', {type: 'text/plain'}));
      document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: dropped, bubbles: true, cancelable: true}));
    }, bytes));
    console.log('== browser, the order-9 file dropped on the page:');
    await compareRun(browserSession, page, 'order9', await ended(page));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().then(
  () => process.exit(failures === 0 ? 0 : 1),
  (e) => {
    console.error(`browser_test: ${e.stack || e}`);
    process.exit(1);
  },
);
