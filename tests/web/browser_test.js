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
// order-9 file once more, dropped on the page instead of chosen. On the way,
// axe-core checks the page at the start, at the pause, at a result and after
// a failure; the pause's answer to a command stays on the page; a reload with
// a report not downloaded asks first; and a report the last run did not
// replace is marked with the run that wrote it. Screenshots go to OUT_DIR.
//
//   node browser_test.js CASES_DIR SITE_DIR OUT_DIR
// CASES_DIR holds, for each case, NAME.steps (typed: "text to wait for", a tab,
// the line, one step a line) or NAME.input (a file), and NAME.native/ with the
// native run's screen.txt, status and reports.
'use strict';
const fs = require('fs');
const path = require('path');
const {
  fail, failureCount, until, siteServer, launchChromium, newProfile, Screen, typeSteps, readSteps, ended, download,
  compareRun: compare, axeCheck, startsRun,
} = require('./browser_support.js');

const [casesDir, siteDir, outDir] = process.argv.slice(2);
const compareRun = (page, name, status) => compare(page, casesDir, outDir, name, status);
const restart = (page) => startsRun(page, () => page.click('#restart'));

// Which run wrote each report the page lists, by name.
const reportRuns = (page) => page.evaluate(() => Object.fromEntries(
  [...document.querySelectorAll('#report-list li')].map((li) => [li.querySelector('a').download, Number(li.dataset.run)])));

// What a screen reader gets of the worked example: the terminal's input
// named in Italian, each prompt, each value and the result box in the log,
// and the result in words on the status line.
async function heardByScreenReaders(page) {
  const heard = await page.evaluate(() => ({
    label: document.querySelector('#terminal textarea').getAttribute('aria-label'),
    log: [...document.querySelectorAll('#spoken p')].map((p) => p.textContent),
    live: document.getElementById('spoken').getAttribute('aria-live'),
    status: document.getElementById('status').textContent,
  }));
  const want = ['----->', '2', '---->', '1', '---->', '3', '---->', '2', '---->', '4', 'Premere INVIO',
                'DETERMINANTE= -2.000000000000000', 'Tolleranza di calcolo = 4.336808689942018E-019'];
  let at = 0;
  for (const line of heard.log) if (at < want.length && line === want[at]) ++at;
  if (heard.label !== 'Ingresso del terminale') fail(`the terminal's input is named "${heard.label}"`);
  if (at < want.length || heard.live !== 'polite') fail(`the screen reader's log lacks "${want[at]}" (it holds ${JSON.stringify(heard.log)})`);
  const words = 'Programma terminato, stato di uscita 0. Il determinante è meno 2,000000000000000; tolleranza di ' +
                'calcolo 4,336808689942018 per dieci alla meno 19; nessun avviso.';
  if (heard.status !== words) fail(`the status line says "${heard.status}"`);
  if (failureCount() === 0) console.log('== browser, for screen readers: each prompt, value and the result box in the log, the result in words');
}

// The terminal's scroll bar lies beside its 80 columns, not over them.
async function scrollBarBeside(page) {
  const [screenRight, barLeft] = await page.evaluate(() => [
    document.querySelector('#terminal .xterm-screen').getBoundingClientRect().right,
    document.querySelector('#terminal .scrollbar.vertical').getBoundingClientRect().left,
  ]);
  if (barLeft < screenRight) fail(`the scroll bar starts at ${barLeft} px, over the columns that end at ${screenRight} px`);
  else console.log(`== browser, the scroll bar beside the 80 columns (${screenRight} px, ${barLeft} px)`);
}

async function main() {
  fs.mkdirSync(outDir, {recursive: true});
  const profile = newProfile();
  const server = await siteServer(siteDir);
  const browser = await launchChromium(profile, ['--window-size=1000,900']);
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1000, height: 900});
    page.on('pageerror', (e) => fail(`the page threw ${e.message}`));
    const dialogs = [];
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.type());
      dialog.accept();
    });
    await page.goto(server.address, {waitUntil: 'load'});
    await new Screen(page).waitFor('----->');
    await axeCheck(page, 'at the start');
    await page.click('#terminal');

    // The worked example, typed; axe at the pause and at the result.
    const workedSteps = readSteps(path.join(casesDir, 'worked.steps'));
    const screen = new Screen(page);
    await typeSteps(page, workedSteps.slice(0, -1), {screen});
    await screen.waitFor('Premere INVIO');
    await axeCheck(page, 'at the pause');
    screen.mark -= 'Premere INVIO'.length;
    await typeSteps(page, workedSteps.slice(-1), {screen});
    await compareRun(page, 'worked', await ended(page));
    await axeCheck(page, 'at the result');
    await heardByScreenReaders(page);
    await scrollBarBeside(page);
    await page.screenshot({path: path.join(outDir, 'worked.png'), fullPage: true});

    // A command at the pause: taken, answered with the message, never run.
    await restart(page);
    const steps = readSteps(path.join(casesDir, 'worked.steps'));
    steps[steps.length - 1].line = 'echo run > ran';
    await typeSteps(page, steps);
    const status = await ended(page);
    const shown = await page.evaluate(() => window.korapPage.transcript());
    const notice = await page.$eval('#notice', (p) => (p.hidden ? '' : p.textContent));
    if (!shown.includes('Premere INVIO\r\necho run > ran\r\nnessun interprete dei comandi: comando non eseguito\r\n'))
      fail('a command typed at the pause is not answered with the message');
    else if (status !== 0) fail(`the run with a command at the pause ended with status ${status}`);
    else if (!notice.includes('nessun interprete dei comandi: comando non eseguito'))
      fail(`after the run the pause's message is not on the page (notice: "${notice}")`);
    else console.log('== browser, a command at the pause: the message, kept on the page after the run; nothing run, status 0');

    // Its reports were never downloaded: a reload asks first, then the page
    // starts afresh with none.
    await page.reload({waitUntil: 'load'});
    if (!dialogs.includes('beforeunload')) fail('a reload with reports not downloaded did not ask first');
    else console.log('== browser, a reload with reports not downloaded: asked first');
    await new Screen(page).waitFor('----->');
    await page.click('#terminal');

    // Order 12, typed, in the reloaded page.
    await typeSteps(page, readSteps(path.join(casesDir, 'order12.steps')));
    await compareRun(page, 'order12', await ended(page));

    // Order 9 from a file, as korap < file.
    const input = await page.$('#input-file');
    await startsRun(page, () => input.uploadFile(path.join(casesDir, 'order9.input')));
    await compareRun(page, 'order9', await ended(page));
    await page.screenshot({path: path.join(outDir, 'order9.png')});

    // Order 99 from a file, stopped by an overflow after matrice.dae: the new
    // matrice.dae, the order-9 run's matrice.tri, the report on the screen.
    await startsRun(page, () => input.uploadFile(path.join(casesDir, 'order99.input')));
    await compareRun(page, 'order99', await ended(page));
    await axeCheck(page, 'after a failure (M6104)');
    const runs = await reportRuns(page);
    const now = await page.evaluate(() => window.korapPage.runsStarted());
    if (runs['matrice.dae'] !== now || runs['matrice.tri'] !== now - 1)
      fail(`after the failed order-99 run the reports are marked as of runs ${JSON.stringify(runs)}, not ${now} and ${now - 1}`);
    else console.log("== browser, after the failed run: matrice.tri marked as the order-9 run's, matrice.dae as its own");

    // Ctrl-D at the first read: failure 6501, status 1, and the reports of
    // the run before stay as they were (the run fails before it writes any).
    // While the run goes on, the last run's links are gone.
    await restart(page);
    const linksDuringRun = await page.$$eval('#report-list a', (links) => links.length);
    if (linksDuringRun !== 0) fail(`a new run still offers ${linksDuringRun} links of the run before`);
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
      const got = await download(page, path.join(outDir, 'downloads', 'ctrl-d'), report);
      const want = fs.readFileSync(path.join(casesDir, 'order99.native', report));
      if (got.missing || !got.bytes.equals(want)) {
        fail(`Ctrl-D at the first read: ${report} is not the one the run before left`);
        kept = false;
      }
    }
    if (kept && endStatus === 1) console.log('== browser, Ctrl-D at the first read: F6501, status 1, the reports of the run before kept');
    await axeCheck(page, 'after a failure (F6501)');

    // The order-9 file dropped on the page: the same run as through the file
    // input, and both reports replaced again.
    const bytes = [...fs.readFileSync(path.join(casesDir, 'order9.input'))];
    await startsRun(page, () => page.evaluate((content) => {
      const dropped = new DataTransfer();
      dropped.items.add(new File([new Uint8Array(content)], 'order9.txt', {type: 'text/plain'}));
      document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: dropped, bubbles: true, cancelable: true}));
    }, bytes));
    console.log('== browser, the order-9 file dropped on the page:');
    await compareRun(page, 'order9', await ended(page));
  } finally {
    await browser.close();
    await server.cut();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().then(
  () => process.exit(failureCount() === 0 ? 0 : 1),
  (e) => {
    console.error(`browser_test: ${e.stack || e}`);
    process.exit(1);
  },
);
