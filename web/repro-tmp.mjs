import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync } from 'node:fs';
const page = process.argv[2];
const b = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
async function open(opts = {}) {
  const c = await b.newContext({ acceptDownloads: true, viewport: { width: 1200, height: 1000 }, ...opts });
  const p = await c.newPage(); p.errs = []; p.on('pageerror', (e) => p.errs.push(String(e).slice(0, 80)));
  await p.goto('file://' + page); return p;
}
async function run(p, n, text, wait = true) {
  await p.click(`#run${n}`); await p.click('#terminal'); await p.keyboard.type(text); await p.keyboard.press('Enter');
  if (wait) { await p.waitForFunction(() => !window.tabulatePage.running); await p.waitForTimeout(800); }
}
function native(prog, input) { const d = mkdtempSync('/tmp/i23f-n-'); execFileSync(`/work/wt/i23f/build/${prog}`, { input, cwd: d }); return readdirSync(d).map((n) => ({ name: n, bytes: [...readFileSync(`${d}/${n}`)] })); }
async function drop(p, files) {
  await p.evaluate((list) => { const dt = new DataTransfer(); for (const f of list) { const file = new File([new Uint8Array(f.bytes)], f.name); if (f.bad) Object.defineProperty(file, 'arrayBuffer', { value: () => Promise.reject(new DOMException('x', 'NotReadableError')) }); dt.items.add(file); } document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true })); }, files);
  await p.waitForTimeout(1000);
}
const msg = (p) => p.evaluate(() => document.getElementById('picture-message').textContent.replace(/\n/g, ' | ').slice(0, 160));
const canv = (p) => p.locator('#picture canvas').count();
// 1 clear during a run
{ const p = await open(); await run(p, 1, '0 1 0.000001 0.000001 1', false); await p.waitForFunction(() => window.tabulatePage.fileNames().includes('F1.txt'), null, { timeout: 30000 }); await p.waitForTimeout(700);
  const dis = await p.isDisabled('#clear'); if (!dis) await p.click('#clear');
  await p.waitForFunction(() => !window.tabulatePage.running, null, { timeout: 120000 }).catch(() => {});
  const f = await p.evaluate(async () => { if (!window.tabulatePage.fileNames().includes('F1.txt')) return null; const b = await window.tabulatePage.fileBytes('F1.txt'); let z = 0; while (z < b.length && b[z] === 0) ++z; return [b.length, z]; });
  console.log('1 clear during a run: clear disabled', dis, '; F1.txt [size, leading NUL]', f); await p.context().close(); }
// 2 native after page run
{ const p = await open(); await run(p, 2, '-1 1 0.1 2 0.05'); await drop(p, native('tabulate1', '0 1 0.1 0.2 3\n'));
  const pic = await p.evaluate(() => window.tabulatePage.picture()); console.log('2 native after page run:', pic.panels[0].x_label, pic.panels[0].x.range.map((v) => v.toFixed(2)), await p.evaluate(() => ['start', 'step'].map((i) => document.getElementById(i).value)), 'caption', await p.locator('#picture-caption').textContent()); await p.context().close(); }
// 3 fields
{ const p = await open(); await run(p, 1, '0 1 0.5 0.5 1');
  for (const v of ['0', '0x10', 'abc', 'Infinity', '0,5']) { await p.fill('#step', v); await p.click('#redraw'); await p.waitForTimeout(600);
    const pic = await p.evaluate(() => window.tabulatePage.picture()); const fault = await p.locator('#step-fault').count() ? await p.locator('#step-fault').textContent() : '(no field message)';
    console.log(`3 step ${v}:`, pic ? `${pic.panels[0].x_label} ${pic.panels[0].x.range.map((x) => x.toFixed(2))}` : 'not drawn', '|', fault); }
  await p.context().close(); }
// 4, 5, 6 dropped files
{ const p = await open(); const good = native('tabulate1', '0 1 0.5 0.5 1\n');
  for (const [what, files] of [['NotReadableError', good.map((f) => ({ ...f, bad: f.name === 'F1.txt' }))], ['empty name', [{ ...good[0], name: '' }]], ['..', [{ ...good[0], name: '..' }]], ['two F1.txt', [good.find((f) => f.name === 'F1.txt'), good.find((f) => f.name === 'F1.txt')]], ['F1.txt alone', [good.find((f) => f.name === 'F1.txt')]], ['notes.txt', [{ name: 'notes.txt', bytes: [120, 10] }]]]) {
    await drop(p, good); await drop(p, files);
    console.log(`4-6 ${what}: canvases ${await canv(p)}; message: ${await msg(p)}; caption: ${await p.locator('#picture-caption').textContent()}; errors ${p.errs.length}`); }
  await p.context().close(); }
// 7 phone legend, 8 PNG in dark, disabled
{ const p = await open({ viewport: { width: 390, height: 844 }, colorScheme: 'dark' });
  console.log('8 disabled with nothing:', await Promise.all(['#save', '#clear', '#redraw'].map((i) => p.isDisabled(i))));
  await run(p, 1, '-1 1 0.5 0.5 4');
  console.log('7 phone plot width', await p.evaluate(() => { const u = document.querySelector('#picture').plots[0]; return [u.bbox.width / devicePixelRatio, u.width]; }));
  const [d] = await Promise.all([p.waitForEvent('download'), p.click('#save')]); const png = readFileSync(await d.path());
  const corner = await p.evaluate(async (bytes) => { const im = await createImageBitmap(new Blob([new Uint8Array(bytes)])); const c = new OffscreenCanvas(im.width, im.height); const x = c.getContext('2d'); x.drawImage(im, 0, 0); return [...x.getImageData(2, 2, 1, 1).data]; }, [...png]);
  console.log('8 saved PNG in dark, corner pixel', corner); await p.context().close(); }
await b.close();
