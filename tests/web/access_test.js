// SPDX-License-Identifier: MIT
// The page for everyone, in headless chromium: a first visit transfers at
// most FIRST_VISIT_LIMIT bytes, the service worker included; the worked
// example done with the keyboard alone (into the terminal, Esc out of it,
// the rest in the line field, every control reached by Tab with a focus that
// shows, a report downloaded and read in the page, a run stopped with
// Interrompi); the same example once the server is gone, the page reloaded
// from what the service worker kept; and on a phone (390 x 844, touch), with
// the line field, its decimal keypad and the keys on screen, the page no
// wider than the screen and its type large enough. Each run must give the
// native screen and reports. Last, the page opened from the disk says how to
// serve it.
//
//   node access_test.js CASES_DIR SITE_DIR OUT_DIR
// CASES_DIR as for browser_test.js, with worked.native/matrice.tri.txt, the
// native report as UTF-8 text (iconv -f CP437).
'use strict';
const fs = require('fs');
const path = require('path');
const {
  fail, failureCount, sleep, until, siteServer, launchChromium, newProfile, Screen, typeSteps, readSteps, ended,
  download, compareRun, axeCheck, startsRun,
} = require('./browser_support.js');

const [casesDir, siteDir, outDir] = process.argv.slice(2);
const FIRST_VISIT_LIMIT = 300000;
const MIN_TEXT_PX = 12;

const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  const shown = (el) => el && getComputedStyle(el).outlineStyle !== 'none' && parseFloat(getComputedStyle(el).outlineWidth) > 0;
  return {
    id: e.id,
    tag: e.tagName,
    text: e.textContent.trim().slice(0, 40),
    inTerminal: document.getElementById('terminal').contains(e),
    ringShown: shown(e) || shown(e.closest('#terminal')),
  };
});

// Tab until the focus is on what matches (the focused element's summary, or
// the element itself); each control passed on the way must show its focus.
async function tabTo(page, what, matches) {
  for (let k = 0; k < 30; ++k) {
    await page.keyboard.press('Tab');
    const f = await focused(page);
    if (f.id === '' && f.tag === 'BODY') continue;  // past the last control, before the first
    if (!f.ringShown) fail(`keyboard: the focus on "${f.id || f.text}" does not show`);
    if (typeof matches === 'function' ? matches(f) : await page.evaluate((e) => document.activeElement === e, matches))
      return f;
  }
  throw new Error(`Tab never reached ${what}`);
}

async function firstVisit(browser, server) {
  const page = await browser.newPage();
  await page.setViewport({width: 1000, height: 900});
  page.on('pageerror', (e) => fail(`the page threw ${e.message}`));
  await page.goto(server.address, {waitUntil: 'load'});
  await new Screen(page).waitFor('----->');
  await until('the service worker', () => page.evaluate(() => window.korapPage.offlineReady()));
  // Quiet for half a second: nothing more is coming.
  let last = -1;
  await until('a quiet network', async () => {
    const now = server.sent();
    const quiet = now === last;
    last = now;
    if (!quiet) await sleep(500);
    return quiet;
  });
  const session = await page.createCDPSession();
  const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length > 0) fail(`the page cannot be installed: ${JSON.stringify(installabilityErrors)}`);
  await session.detach();
  const bytes = server.sent();
  if (bytes > FIRST_VISIT_LIMIT) fail(`a first visit transferred ${bytes} bytes, over ${FIRST_VISIT_LIMIT}`);
  else console.log(`== first visit: ${bytes} bytes transferred, the service worker's own fetches included (limit ${FIRST_VISIT_LIMIT})`);
  return page;
}

async function keyboardOnly(page) {
  const steps = readSteps(path.join(casesDir, 'worked.steps'));
  if (!(await focused(page)).inTerminal) fail('keyboard: the terminal does not have the focus at the start');
  // Tab leaves the terminal and Shift+Tab comes back.
  await page.keyboard.press('Tab');
  if ((await focused(page)).inTerminal) fail('keyboard: Tab does not leave the terminal');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  if (!(await focused(page)).inTerminal) fail('keyboard: Shift+Tab does not go back into the terminal');
  const screen = new Screen(page);
  await typeSteps(page, steps.slice(0, 1), {screen});
  await page.keyboard.press('Escape');
  const after = await focused(page);
  if (after.id !== 'line') fail(`keyboard: Esc leaves the focus on "${after.id || after.text}", not the line field`);
  await typeSteps(page, steps.slice(1), {screen});
  const status = await ended(page);
  const end = await focused(page);
  if (end.id !== 'restart') fail(`keyboard: at the end the focus is on "${end.id || end.text}", not Ricominciare`);
  // Each report reached by Tab and downloaded with Enter.
  const byKeyboard = async (link) => {
    await tabTo(page, 'a report link', link);
    await page.keyboard.press('Enter');
  };
  await compareRun(page, casesDir, outDir, 'worked', status, 'worked, keyboard only', byKeyboard);
  await tabTo(page, 'Leggere matrice.tri', (f) => f.text === 'Leggere matrice.tri');
  await page.keyboard.press('Enter');
  const view = await page.evaluate(() => ({focus: document.activeElement.id, text: document.getElementById('viewer-text').textContent}));
  const text = fs.readFileSync(path.join(casesDir, 'worked.native', 'matrice.tri.txt'), 'utf8').replace(/\r\n/g, '\n');
  if (view.text !== text) fail('the report read in the page is not the native matrice.tri decoded from code page 437');
  if (view.focus !== 'viewer-text') fail(`keyboard: the report opened, the focus is on "${view.focus}"`);
  await page.keyboard.press('Escape');
  if ((await focused(page)).text !== 'Leggere matrice.tri') fail('keyboard: Esc in the report does not go back to its button');

  // Ricominciare, then Interrompi, from the keyboard.
  await page.keyboard.down('Shift');
  for (let k = 0; k < 30 && (await focused(page)).id !== 'restart'; ++k) await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  await startsRun(page, () => page.keyboard.press('Enter'));
  await new Screen(page).waitFor('----->');
  await tabTo(page, 'Interrompi', (f) => f.id === 'interrupt');
  await page.keyboard.press('Enter');
  const line = await page.$eval('#status', (p) => p.textContent);
  if (!(await page.evaluate(() => window.korapPage.ended())) || !line.includes('interrotto'))
    fail(`keyboard: Interrompi did not stop the run (status line "${line}")`);
  if (failureCount() === 0) {
    console.log('== keyboard only: Tab and Shift+Tab out of and into the terminal, Esc to the line field, the worked ' +
                'example, a report downloaded and read, Interrompi; every focus shown');
  }
}

async function offline(page, server) {
  await server.cut();
  page.on('dialog', (dialog) => dialog.accept());
  await page.reload({waitUntil: 'load'});
  await page.click('#terminal');
  await typeSteps(page, readSteps(path.join(casesDir, 'worked.steps')));
  await compareRun(page, casesDir, outDir, 'worked', await ended(page), 'worked, offline after a reload');
}

async function phone(browser, server) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => fail(`the page threw ${e.message}`));
  await page.emulate({
    viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/130.0 Mobile Safari/537.36',
  });
  await page.goto(server.address, {waitUntil: 'load'});
  await new Screen(page).waitFor('----->');
  const layout = await page.evaluate(() => {
    const px = (id) => parseFloat(getComputedStyle(document.getElementById(id)).fontSize);
    const inside = (id) => document.getElementById(id).getBoundingClientRect().right <= window.innerWidth;
    return {
      width: window.innerWidth,
      scrollWidth: document.documentElement.scrollWidth,
      inputMode: document.getElementById('line').inputMode,
      terminalMode: document.querySelector('#terminal textarea').inputMode,
      line: px('line'),
      last: px('last-lines'),
      keys: inside('send') && inside('interrupt'),
    };
  });
  const shown = await until('the last lines in large type', () => page.evaluate(() => {
    const text = document.getElementById('last-lines').textContent;
    return text.includes('----->') && text;
  }), 5000).catch(() => '');
  if (layout.width !== 390 || layout.scrollWidth > 390)
    fail(`phone: the page is laid out ${layout.width} px wide, ${layout.scrollWidth} px with its content, on a 390 px screen`);
  if (layout.inputMode !== 'decimal' || layout.terminalMode !== 'decimal')
    fail(`phone: the keypads asked for are "${layout.inputMode}" and "${layout.terminalMode}", not decimal`);
  if (layout.line < MIN_TEXT_PX || layout.last < MIN_TEXT_PX)
    fail(`phone: the line field's text is ${layout.line} px and the last lines' ${layout.last} px`);
  if (!layout.keys) fail('phone: Invio or Interrompi is off the screen');
  if (!shown) fail('phone: the last prompt is not in the large lines');
  await axeCheck(page, 'on a phone, at the start');
  const tapSend = (p) => p.tap('#send');
  await page.tap('#line');
  await typeSteps(page, readSteps(path.join(casesDir, 'worked.steps')), {enter: tapSend});
  await compareRun(page, casesDir, outDir, 'worked', await ended(page), 'worked, on a 390 x 844 touch screen');
  await page.screenshot({path: path.join(outDir, 'phone.png'), fullPage: true});
  await startsRun(page, () => page.tap('#restart'));
  await new Screen(page).waitFor('----->');
  await page.tap('#interrupt');
  if (!(await page.evaluate(() => window.korapPage.ended()))) fail('phone: Interrompi did not stop the run');
  else console.log('== phone: the page 390 px wide, decimal keypad, type of at least 12 px, Invio and Interrompi on screen');
  await page.tap('#keypad');
  const full = await page.$eval('#line', (field) => field.inputMode);
  await page.tap('#keypad');
  const back = await page.$eval('#line', (field) => field.inputMode);
  if (full !== 'text' || back !== 'decimal') fail(`phone: Tastiera completa gives "${full}", then "${back}"`);
  await context.close();
}

async function fromDisk(browser) {
  const page = await browser.newPage();
  await page.goto(`file://${path.resolve(siteDir, 'index.html')}`, {waitUntil: 'load'});
  const status = await page.$eval('#status', (p) => p.textContent);
  if (!status.includes('server web') || !status.includes('http.server')) fail(`from the disk the page says "${status}"`);
  else console.log('== from the disk: the page says how to serve it');
  await page.close();
}

async function main() {
  fs.mkdirSync(outDir, {recursive: true});
  const profile = newProfile();
  const browser = await launchChromium(profile);
  try {
    const server = await siteServer(siteDir);
    const page = await firstVisit(browser, server);
    await keyboardOnly(page);
    await offline(page, server);
    const phoneServer = await siteServer(siteDir);
    await phone(browser, phoneServer);
    await phoneServer.cut();
    await fromDisk(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().then(
  () => process.exit(failureCount() === 0 ? 0 : 1),
  (e) => {
    console.error(`access_test: ${e.stack || e}`);
    process.exit(1);
  },
);
