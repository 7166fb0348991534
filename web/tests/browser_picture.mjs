// The page's picture to study, in headless Chromium: the fitted line's equation in the
// legend as the dialogue printed it, the legend and the notes as text of the page, a
// zoom by a drag and back by a double click (both panels on the same x together),
// markers at the nodes while they stand apart, the values of the points by keyboard,
// the run's table (its rows those of the files, only those in view in the page), and
// the printed page (how to run it: support.mjs).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { dropFiles, nativeRun, openPage, typeDialogue, waitForEnd, shot, shots } from './support.mjs';

const decode = (bytes) => new TextDecoder('windows-1251').decode(bytes);

// The native dialogue's line of the fitted equation.
function printedEquation(program, input) {
  const line = decode(nativeRun(program, input).out).split('\n').find((l) => l.startsWith('Апроксимация: '));
  assert.ok(line, 'the dialogue prints the equation');
  return line.trimEnd();
}

// The value texts of a table file, as the lines print them after "Y=".
const fileValues = (bytes) => decode(bytes).split('\n').filter((l) => l).map((l) => l.replace(/^.*(Y=|\) =)/, '').trim());

async function run(p, program, input) {
  const before = await p.evaluate(() => window.tabulatePage.pictureDrawn || 0);
  await typeDialogue(p, program, input);
  await waitForEnd(p, 120000);
  await p.waitForFunction((t) => window.tabulatePage.pictureDrawn > t && !window.tabulatePage.picturing, before, { timeout: 120000 });
}

// A native run's tables dropped without F1.txt and F2.txt, so that their answers
// cannot be told and they are drawn on the point numbers.
async function dropOnPointNumbers(p, program, input, names) {
  const files = nativeRun(program, input).files;
  const before = await p.evaluate(() => window.tabulatePage.pictureDrawn || 0);
  await dropFiles(p, names.map((name) => ({ name, buffer: files[name] })));
  await p.waitForFunction((t) => window.tabulatePage.pictureDrawn > t && !window.tabulatePage.picturing, before);
  assert.equal(await p.evaluate(() => window.tabulatePage.picture().panels[0].x_label), 'i (номер точки)');
}

// The x scales of the panels: [min, max] each.
const scales = (p) => p.evaluate(() => document.getElementById('picture').plots.map((u) => [u.scales.x.min, u.scales.x.max]));

// Drags over the plot of panel k from a fraction of its width to another.
async function drag(p, k, from, to) {
  const over = p.locator('#picture .u-over').nth(k);
  await over.scrollIntoViewIfNeeded();
  const box = await over.boundingBox();
  await p.mouse.move(box.x + box.width * from, box.y + box.height / 2);
  await p.mouse.down();
  await p.mouse.move(box.x + box.width * ((from + to) / 2), box.y + box.height / 2, { steps: 4 });
  await p.mouse.move(box.x + box.width * to, box.y + box.height / 2, { steps: 4 });
  await p.mouse.up();
}

const equations = [
  { program: 'tabulate1', input: '0 1 0.1 0.2 1\n' },
  { program: 'tabulate1', input: '-2 3 0.25 0.5 2\n' },
  { program: 'tabulate1', input: '1 4 0.3 0.6 3\n' },
  { program: 'tabulate2', input: '0 1 0.1 1 0.05\n' },
  { program: 'tabulate2', input: '-3 1 0.2 2 0.1\n' },
  { program: 'tabulate2', input: '-1 1 0.25 3 0.1\n' },
];

test('the legend holds the fitted line\'s equation as the dialogue printed it; legend, titles and notes are text of the page', async () => {
  const p = await openPage();
  for (const c of equations) {
    await run(p, c.program, c.input);
    const want = printedEquation(c.program, c.input);
    const panel = c.program === 'tabulate1' ? 0 : 1;
    // The equation of the files' six digits at once, the dialogue's as soon as it is computed again.
    await p.waitForFunction(({ panel, want }) => {
      const legend = document.querySelectorAll('#picture .legend')[panel];
      return legend && legend.innerText.split('\n').includes(want);
    }, { panel, want });
    assert.equal(await p.locator('#picture .legend .equation').count(), 1);
  }
  // The titles and the curves' names are there to find and to copy; a note too.
  await run(p, 'tabulate1', '-1 1 0.5 0.5 4\n');
  const legend = await p.locator('#picture .legend').innerText();
  for (const name of ['F1: x³', 'F2: x² на сетке F1', 'f3: частное F1 / F2', 'Аппроксимация']) assert.ok(legend.includes(name), name);
  assert.ok(legend.includes('1 из 5: nan или inf'), legend);
  assert.equal(await p.locator('#picture .panel-title').innerText(), 'Первая программа (tabulate1)');
  assert.ok(await p.locator('#picture .legend .notes').isVisible());
  // Files dropped with no grid known: no equation, since x is the point number.
  await dropOnPointNumbers(p, 'tabulate1', '-1 1 0.5 0.5 4\n', ['f3.txt', 'division.txt']);
  await p.waitForTimeout(100);
  assert.equal(await p.locator('#picture .legend .equation').count(), 0);
  assert.deepEqual(p.errors, []);
  await p.context().close();
});

test('a drag over a plot zooms into x, both panels together; a double click and "Весь график" go back', async () => {
  const p = await openPage({ viewport: { width: 1366, height: 768 } });
  await run(p, 'tabulate2', '0 1 0.05 1 0.02\n');
  const whole = await scales(p);
  const range = await p.evaluate(() => window.tabulatePage.picture().panels.map((x) => x.x.range));
  assert.deepEqual(whole, range);
  await drag(p, 0, 0.25, 0.5);
  const zoomed = await scales(p);
  for (const [k, [low, high]] of zoomed.entries()) {
    assert.ok(low > range[k][0] + 0.15 && high < range[k][1] - 0.4, `panel ${k}: ${low}…${high}`);
  }
  assert.ok(Math.abs(zoomed[0][0] - zoomed[1][0]) < 0.01 && Math.abs(zoomed[0][1] - zoomed[1][1]) < 0.01, JSON.stringify(zoomed));
  // The tick labels in view, none outside it.
  const ticks = await p.evaluate(() => document.getElementById('picture').plots[0].axes[0]._splits);
  assert.ok(ticks.length >= 2 && ticks.every((t) => t >= zoomed[0][0] && t <= zoomed[0][1]), JSON.stringify(ticks));
  assert.ok(await p.locator('#picture .whole').first().isVisible());
  // Printing draws the picture again, for the paper and then for the screen: the zoom stays.
  const onScreen = await p.evaluate(() => document.querySelector('#picture canvas').width);
  await p.pdf({ format: 'A4' });
  await p.waitForFunction((w) => document.querySelector('#picture canvas').width === w, onScreen);
  const kept = await scales(p);
  for (const [k, z] of kept.entries()) assert.ok(Math.abs(z[0] - zoomed[k][0]) < 1e-9 && Math.abs(z[1] - zoomed[k][1]) < 1e-9, JSON.stringify(kept));
  // So does a new width, which lays the run out again.
  const before = await p.evaluate(() => window.tabulatePage.pictureDrawn);
  await p.setViewportSize({ width: 1280, height: 768 });
  await p.waitForFunction((t) => window.tabulatePage.pictureDrawn > t && !window.tabulatePage.picturing, before);
  const resized = await scales(p);
  for (const [k, z] of resized.entries()) assert.ok(Math.abs(z[0] - zoomed[k][0]) < 1e-9 && Math.abs(z[1] - zoomed[k][1]) < 1e-9, JSON.stringify(resized));
  await shot(p, 'picture-zoomed.png');
  await p.locator('#picture .u-over').nth(1).dblclick();
  assert.deepEqual(await scales(p), range);
  assert.ok(!await p.locator('#picture .whole').first().isVisible());
  // The button does the same.
  await drag(p, 1, 0.1, 0.3);
  assert.notDeepEqual(await scales(p), range);
  await p.locator('#picture .whole').nth(1).click();
  assert.deepEqual(await scales(p), range);

  // On the point numbers the panels' x differ: a zoom is the panel's own.
  await dropOnPointNumbers(p, 'tabulate2', '0 1 0.05 1 0.02\n', ['f3.txt', 'aprocsimation.txt', 'interpol.txt']);
  await p.waitForTimeout(200);
  const numbers = await scales(p);
  await drag(p, 0, 0.3, 0.6);
  const after = await scales(p);
  assert.notDeepEqual(after[0], numbers[0]);
  assert.deepEqual(after[1], numbers[1]);
  assert.deepEqual(p.errors, []);
  await p.context().close();
});

// Whether panel k's curve i shows markers at its nodes, as uPlot asks when it draws.
const markersShown = (p, k, i) => p.evaluate(({ k, i }) => {
  const u = document.getElementById('picture').plots[k];
  return u.series[i].points.show(u, i, u.valToIdx(u.scales.x.min), u.valToIdx(u.scales.x.max));
}, { k, i });

test('markers at the nodes of a table while they stand apart, also once zoomed in', async () => {
  // The picture as wide as the page (from 1200 px it stands beside the terminal).
  const p = await openPage({ viewport: { width: 1180, height: 768 } });
  await run(p, 'tabulate1', '0 1 0.1 0.2 1\n');
  for (let i = 1; i <= 4; ++i) assert.equal(await markersShown(p, 0, i), true, `curve ${i} of 11 points`);
  await run(p, 'tabulate1', '0 1 0.005 0.2 1\n');
  assert.equal(await markersShown(p, 0, 1), false, '201 points across the plot');
  await drag(p, 0, 0.4, 0.5);
  assert.equal(await markersShown(p, 0, 1), true, 'a few of them once zoomed in');
  // Of a table reduced to the plot's columns, the points drawn are not all nodes.
  await run(p, 'tabulate1', '0 1 0.00001 0.2 1\n');
  await drag(p, 0, 0.4, 0.45);
  await drag(p, 0, 0.1, 0.5);
  assert.notDeepEqual((await scales(p))[0], await p.evaluate(() => window.tabulatePage.picture().panels[0].x.range));
  assert.equal(await markersShown(p, 0, 1), false, 'a table of 100,001 points');
  await p.context().close();
});

test('the arrows move along the points of the focused plot, its values as text', async () => {
  const p = await openPage();
  await run(p, 'tabulate1', '0 1 0.1 0.2 1\n');
  const plot = p.locator('#picture .u-over').first();
  await plot.focus();
  const readout = p.locator('#picture .readout').first();
  await p.keyboard.press('ArrowRight');
  assert.equal(await readout.textContent(), 'x = 0;  F1: x³: 0;  F2: x² на сетке F1: 0;  f3: сумма F1 + F2: 0;  Аппроксимация: -0.334455');
  await p.keyboard.press('ArrowRight');
  assert.match(await readout.textContent(), /^x = 0\.1;  F1: x³: 0\.001;/);
  await p.keyboard.press('End');
  assert.match(await readout.textContent(), /^x = 1;  F1: x³: 1;  F2: x² на сетке F1: 1;  f3: сумма F1 \+ F2: 2;/);
  await p.keyboard.press('ArrowRight');
  assert.match(await readout.textContent(), /^x = 1;/, 'the last point stays');
  await p.keyboard.press('ArrowLeft');
  assert.match(await readout.textContent(), /^x = 0\.9;/);
  await p.keyboard.press('Home');
  assert.match(await readout.textContent(), /^x = 0;/);
  assert.equal(await readout.getAttribute('aria-live'), 'polite');
  assert.match(await plot.getAttribute('aria-label'), /стрелки/);
  // Zoomed in, the arrows stay among the points in view.
  await drag(p, 0, 0.5, 0.8);
  await plot.focus();
  await p.keyboard.press('Home');
  const x = Number((await readout.textContent()).match(/^x = ([\d.]+)/)[1]);
  const [low] = (await scales(p))[0];
  assert.ok(x >= low && x < low + 0.1, `${x} is the first point from ${low}`);
  await p.context().close();
});

test('the run\'s table: x and the values as the files print them, the resampled points with the fitted values', async () => {
  const p = await openPage();
  const input = '0 1 0.1 1 0.05\n';
  const want = nativeRun('tabulate2', input);
  const next = nativeRun('tabulate2', '0 1 0.5 1 0.25\n', want.dir);
  await run(p, 'tabulate2', input);
  await p.click('#table-details summary');
  await p.waitForFunction(() => document.querySelectorAll('.run-table').length === 2 &&
    [...document.querySelectorAll('.run-table .rows')].every((r) => r.children.length > 0));
  const rows = await p.evaluate(() => [...document.querySelectorAll('.run-table')].map((t) =>
    [...t.querySelectorAll('.row')].map((r) => [...r.children].map((c) => c.textContent))));
  assert.deepEqual(rows[0][0], ['i', 'x', 'F1: x³', 'F2: x²', 'f3: сумма F1 + F2']);
  const f1 = fileValues(want.files['F1.txt']);
  const f2 = fileValues(want.files['F2.txt']);
  const f3 = fileValues(want.files['f3.txt']);
  assert.deepEqual(rows[0].slice(1), f1.map((v, i) => [String(i), ['0', '0.1', '0.2', '0.3', '0.4', '0.5', '0.6', '0.7', '0.8', '0.9', '1'][i], v, f2[i], f3[i]]));
  assert.deepEqual(rows[1][0], ['i', 'x', 'Аппроксимация', 'f3, интерполяция']);
  const fit = fileValues(want.files['aprocsimation.txt']);
  const resampled = fileValues(want.files['interpol.txt']);
  assert.equal(resampled.length, fit.length);
  assert.equal(rows[1].length - 1, Math.min(fit.length, 12 + 2 * 8));
  for (const [i, row] of rows[1].slice(1).entries()) {
    assert.deepEqual(row.slice(2), [fit[i], resampled[i]], `row ${i}`);
    assert.equal(Number(row[1]), Math.round(i * 5) / 100, `x of row ${i}`);
  }
  // A second run appends to interpol.txt: its table is of this run's points only.
  await run(p, 'tabulate2', '0 1 0.5 1 0.25\n');
  await p.waitForFunction(() => document.querySelectorAll('.run-table').length === 2 &&
    /строк: 5$/.test(document.querySelectorAll('.run-table h3')[1].textContent));
  await p.waitForFunction(() => document.querySelectorAll('.run-table')[1].querySelectorAll('.rows .row').length === 5);
  const second = await p.evaluate(() => [...document.querySelectorAll('.run-table')[1].querySelectorAll('.rows .row')].map((r) => r.lastChild.textContent));
  assert.deepEqual(second, fileValues(next.files['interpol.txt']).slice(-5));
  await shot(p, 'picture-table.png');
  await p.context().close();
});

test('the run\'s table of 10^6 rows keeps only the rows in view in the page, to the last one', async () => {
  const p = await openPage();
  await run(p, 'tabulate2', '0 1 0.000001 1 0.5\n');
  await p.click('#table-details summary');
  await p.waitForFunction(() => document.querySelector('.run-table .rows') && document.querySelector('.run-table .rows').children.length > 0, null, { timeout: 60000 });
  assert.match(await p.locator('.run-table h3').first().textContent(), /строк: 1000001$/);
  const box = p.locator('.table-box').first();
  // Down a screen at a time with the wheel, and then to the end.
  for (let k = 0; k < 5; ++k) {
    await box.hover();
    await p.mouse.wheel(0, 600);
  }
  await p.waitForFunction(() => document.querySelector('.table-box').scrollTop > 2000);
  await box.evaluate((b) => { b.scrollTop = b.scrollHeight; });
  await p.waitForFunction(() => {
    const rows = document.querySelector('.run-table .rows');
    return rows.lastChild && rows.lastChild.firstChild.textContent === '1000000';
  });
  const last = await p.evaluate(() => [...document.querySelector('.run-table .rows').lastChild.children].map((c) => c.textContent));
  assert.deepEqual(last, ['1000000', '1', '1', '1', '2']);
  const inPage = await p.evaluate(() => document.querySelectorAll('.run-table .row').length);
  assert.ok(inPage < 80, `${inPage} rows in the page`);
  await p.context().close();
});

// The PDF's pages.
const pages = (pdf) => (pdf.toString('latin1').match(/\/Type\s*\/Page\b(?!s)/g) || []).length;

test('printed: the picture, the equation and the table\'s first rows on one A4 page, without buttons or hints', async () => {
  for (const scheme of ['light', 'dark']) {
    const p = await openPage({ colorScheme: scheme });
    for (const [program, input] of [['tabulate1', '0 1.95 0.1 0.2 1\n'], ['tabulate2', '0 1.95 0.1 1 0.1\n']]) {
      await run(p, program, input);
      await p.waitForFunction(() => document.querySelector('.run-table .rows') && document.querySelector('.run-table .rows').children.length > 0);
      const pdf = await p.pdf({ format: 'A4' });
      if (shots) writeFileSync(join(shots, `printed-${scheme}-${program}.pdf`), pdf);
      assert.equal(pages(pdf), 1, `${scheme} ${program}: one page`);
      await p.emulateMedia({ media: 'print' });
      const seen = await p.evaluate(() => {
        const visible = (e) => !!e && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
        return {
          buttons: [...document.querySelectorAll('button, input, textarea, .hint')].filter(visible).length,
          terminal: visible(document.getElementById('terminal-frame')),
          equation: visible(document.querySelector('#picture .equation')) ? document.querySelector('#picture .equation').textContent : null,
          rows: [...document.querySelectorAll('.run-table .rows .row')].filter(visible).length,
          canvases: [...document.querySelectorAll('#picture canvas')].filter(visible).length,
        };
      });
      assert.equal(seen.buttons, 0, 'no buttons, fields or hints');
      assert.equal(seen.terminal, false);
      assert.match(seen.equation, /^Апроксимация: /);
      assert.ok(seen.rows >= 10 && seen.canvases >= 1, JSON.stringify(seen));
      await p.emulateMedia({ media: null });
    }
    await p.context().close();
  }
});
