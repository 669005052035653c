// SPDX-License-Identifier: MIT
// The worked example in Firefox (Debian's firefox-esr, headless, driven by
// puppeteer-core over WebDriver BiDi): typed into the page's terminal as in
// chromium, the terminal's lines must be the native screen's and the bytes
// behind both report links the native reports. BiDi has no way here to save
// a download to a folder, so the bytes are read through the link's own
// address in the page. Without Firefox the test says so and passes.
//
//   node firefox_test.js CASES_DIR SITE_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {fail, failureCount, siteServer, newProfile, typeSteps, readSteps, ended} = require('./browser_support.js');

const [casesDir, siteDir] = process.argv.slice(2);

function firefox() {
  const names = [process.env.KORAP_FIREFOX, 'firefox-esr', 'firefox'].filter(Boolean);
  for (const name of names) {
    if (name.startsWith('/')) {
      if (fs.existsSync(name)) return name;
      continue;
    }
    for (const dir of (process.env.PATH || '').split(':')) {
      if (dir && fs.existsSync(path.join(dir, name))) return path.join(dir, name);
    }
  }
  return null;
}

async function main() {
  const executablePath = firefox();
  if (!executablePath) {
    console.log('== firefox: not installed (apt-get install firefox-esr), not tried');
    return;
  }
  const profile = newProfile();
  const server = await siteServer(siteDir);
  const browser = await puppeteer.launch({browser: 'firefox', executablePath, headless: true, userDataDir: profile,
                                          protocolTimeout: 60000, timeout: 60000});
  try {
    const page = await browser.newPage();
    // The program's end reaches the page as emscripten's ExitStatus, thrown
    // out of the last wake-up of a read; the page takes it (web/page.js),
    // but Firefox still logs it, as an object with no message. That one
    // is expected, once per run; anything else is a failure.
    let exits = 0;
    page.on('pageerror', (e) => {
      if (e.message === 'uncaught exception: Object' && /handleSleep/.test(e.stack) && exits === 0) exits += 1;
      else fail(`firefox: the page threw ${e.message}`);
    });
    await page.goto(server.address, {waitUntil: 'load'});
    await page.click('#terminal');
    await typeSteps(page, readSteps(path.join(casesDir, 'worked.steps')));
    const status = await ended(page);
    await page.evaluate(() => window.korapPage.drawn());
    const lines = await page.evaluate(() => window.korapPage.lines());
    const nativeDir = path.join(casesDir, 'worked.native');
    const expected = fs.readFileSync(path.join(nativeDir, 'screen.txt'), 'utf8').split('\n');
    if (expected[expected.length - 1] === '') expected.pop();
    if (lines.join('\n') !== expected.join('\n')) fail('firefox: the terminal differs from the native screen');
    if (status !== Number(fs.readFileSync(path.join(nativeDir, 'status'), 'utf8'))) fail(`firefox: status ${status}`);
    for (const report of ['matrice.dae', 'matrice.tri']) {
      const bytes = await page.evaluate(async (name) => {
        const link = document.querySelector(`#report-list a[download="${name}"]`);
        return link ? [...new Uint8Array(await (await fetch(link.href)).arrayBuffer())] : null;
      }, report);
      if (!bytes || !Buffer.from(bytes).equals(fs.readFileSync(path.join(nativeDir, report))))
        fail(`firefox: the bytes behind the link to ${report} are not the native report`);
    }
    if (failureCount() === 0) {
      console.log(`== firefox (${await browser.version()}), the worked example: the terminal's ${lines.length} lines, ` +
                  'status 0 and both reports behind their links identical to the native run\'s');
    }
  } finally {
    await browser.close();
    await server.cut();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().then(() => process.exit(failureCount() === 0 ? 0 : 1), (e) => {
  console.error(`firefox_test: ${e.stack || e}`);
  process.exit(1);
});
