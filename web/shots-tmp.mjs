import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
const page = process.argv[2]; const out = process.argv[3];
const b = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
async function open(opts) {
  const c = await b.newContext({ acceptDownloads: true, ...opts });
  const p = await c.newPage(); p.on('pageerror', (e) => console.log('ERR', e));
  await p.goto('file://' + page); return p;
}
async function run(p, n, text) {
  await p.click(`#run${n}`); await p.click('#terminal'); await p.keyboard.type(text); await p.keyboard.press('Enter');
  await p.waitForFunction(() => !window.tabulatePage.running); await p.waitForFunction(() => window.tabulatePage.picture()); await p.waitForTimeout(300);
}
for (const [w, h, tag] of [[1366, 768, 'desktop'], [390, 844, 'phone']]) for (const scheme of ['light', 'dark']) {
  const p = await open({ viewport: { width: w, height: h }, colorScheme: scheme, deviceScaleFactor: tag === 'phone' ? 2 : 1 });
  await run(p, 2, '-1 1 0.25 4 0.1');
  const u = await p.evaluate(() => { const u = document.getElementById('picture').plots[0]; u.over.scrollIntoView(); const r = u.over.getBoundingClientRect(); return { x: r.left + r.width * 0.3, y: r.top + r.height / 2 }; });
  await p.mouse.move(u.x, u.y);
  await p.screenshot({ path: `${out}/${tag}-${scheme}.png`, fullPage: true });
  if (scheme === 'dark') {
    const [d] = await Promise.all([p.waitForEvent('download'), p.click('#save')]);
    writeFileSync(`${out}/${tag}-saved-in-dark.png`, readFileSync(await d.path()));
  }
  await p.context().close();
}
// A dropped Windows run (CR LF) after a page run.
const dir = mkdtempSync('/tmp/i23f-native-');
execFileSync('/work/wt/i23f/build/tabulate1', { input: '-1 1 0.5 0.5 4\n', cwd: dir });
const files = readdirSync(dir).map((n) => ({ name: n, bytes: [...Buffer.from(readFileSync(`${dir}/${n}`, 'latin1').replace(/\n/g, '\r\n'), 'latin1')] }));
for (const [w, h, tag] of [[1366, 768, 'desktop'], [390, 844, 'phone']]) {
  const p = await open({ viewport: { width: w, height: h }, deviceScaleFactor: tag === 'phone' ? 2 : 1 });
  await run(p, 2, '0 1 0.1 2 0.05');
  const t = await p.evaluate(() => window.tabulatePage.pictureDrawn);
  await p.evaluate((list) => { const dt = new DataTransfer(); for (const f of list) dt.items.add(new File([new Uint8Array(f.bytes)], f.name)); document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true })); }, files);
  await p.waitForFunction((t) => window.tabulatePage.pictureDrawn > t, t); await p.waitForTimeout(300);
  await p.locator('#picture-section').screenshot({ path: `${out}/${tag}-dropped-windows.png` });
  await p.fill('#step', '0'); const t2 = await p.evaluate(() => window.tabulatePage.pictureDrawn); await p.click('#redraw');
  await p.waitForFunction((t) => window.tabulatePage.pictureDrawn > t, t2);
  await p.locator('#picture-section').screenshot({ path: `${out}/${tag}-step-zero.png` });
  await p.click('#files button.view[data-name="F1.txt"]');
  await p.screenshot({ path: `${out}/${tag}-viewer.png` });
  await p.context().close();
}
await b.close();
