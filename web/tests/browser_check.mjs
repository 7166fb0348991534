// The page checks a run by recomputing it from its answers: the page's own runs by what
// their program consumed of the input, dropped files by the answers typed into
// "Ответы программе" or inferred from the files. The verdicts stand beside the picture
// as text, and a file that is not what the answers give is not drawn as the run's.
//
//   TABULATE_PAGE=build-web/web/tabulate.html TABULATE_NATIVE=build \
//     node --test --test-concurrency=1 web/tests/browser_check.mjs

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dropFiles, nativeRun, openPage, typeDialogue, waitForEnd, shot } from './support.mjs';

const pictureTime = (p) => p.evaluate(() => window.tabulatePage.pictureDrawn || 0);

// The picture drawn (or refused) after the one at `since`, and the check beside it.
async function nextPicture(p, since) {
  await p.waitForFunction((t) => (window.tabulatePage.pictureDrawn || 0) > t && !window.tabulatePage.picturing, since);
  return p.evaluate(() => ({ picture: window.tabulatePage.picture(),
    check: window.tabulatePage.check ? window.tabulatePage.check() : null }));
}

// The verdicts as the page's text shows them: {file: text}.
const shownVerdicts = (p) => p.evaluate(() => Object.fromEntries([...document.querySelectorAll('#check-files li')]
  .map((li) => [li.dataset.file, li.textContent])));

const drawnFiles = (picture) => picture.panels.flatMap((panel) => panel.curves.map((c) => c.file));

// A native run's files, one of them changed by `edit` (bytes as Latin-1 text).
function filesOf(run, edits = {}) {
  return Object.entries(run.files).map(([name, bytes]) => ({
    name, buffer: edits[name] ? Buffer.from(edits[name](bytes.toString('latin1')), 'latin1') : bytes,
  }));
}

// Dropped sets of tabulate1's run 0 1 0.1 0.2 1: the answers typed (or none: inferred),
// the verdict of each file, which files are drawn and the line that names the answers.
const sum = '0 1 0.1 0.2 1';
const droppedSets = [
  { name: 'untouched, no answers typed: inferred and said so', answers: '',
    verdicts: { 'F1.txt': 'same', 'F2.txt': 'same', 'f3.txt': 'same', 'SUM.txt': 'same' },
    drawn: ['F1.txt', 'F2.txt', 'f3.txt', 'SUM.txt'], answersLine: `ответы по файлам: ${sum}` },
  { name: 'one value of F1.txt edited, the answers typed', answers: sum,
    edits: { 'F1.txt': (t) => t.replace('Y=0.027 ', 'Y=0.037 ') },
    verdicts: { 'F1.txt': 'differs', 'F2.txt': 'same', 'f3.txt': 'same', 'SUM.txt': 'same' },
    says: { 'F1.txt': /^F1\.txt, строка 4: записано 0\.037, по ответам 0\.027$/ },
    notes: { 'F1.txt': 'отличается: строка 4' },
    drawn: ['F2.txt', 'f3.txt', 'SUM.txt'], answersLine: `ответы: ${sum}` },
  { name: 'a value of F1.txt made no number, which the tables\' own reading refuses, the answers typed', answers: sum,
    edits: { 'F1.txt': (t) => t.replace('Y=0.027 ', 'Y=0.0z7 ') },
    verdicts: { 'F1.txt': 'differs', 'F2.txt': 'same', 'f3.txt': 'same', 'SUM.txt': 'same' },
    says: { 'F1.txt': /^F1\.txt, строка 4: / }, notes: { 'F1.txt': 'отличается: строка 4' },
    drawn: ['F2.txt', 'f3.txt', 'SUM.txt'], answersLine: `ответы: ${sum}` },
  { name: 'trailing blanks trimmed from f3.txt by an editor, the answers typed', answers: sum,
    edits: { 'f3.txt': (t) => t.replace(/ \n/g, '\n') },
    verdicts: { 'F1.txt': 'same', 'F2.txt': 'same', 'f3.txt': 'layout', 'SUM.txt': 'same' },
    says: { 'f3.txt': /^f3\.txt: те же числа, другая разметка/ },
    drawn: ['F1.txt', 'F2.txt', 'f3.txt', 'SUM.txt'], answersLine: `ответы: ${sum}` },
];

for (const c of droppedSets) {
  test(`dropped files checked by their answers: ${c.name}`, async () => {
    const run = nativeRun('tabulate1', `${sum}\n`);
    const p = await openPage();
    assert.equal(await p.locator('#answers').count(), 1, 'the field "Ответы программе"');
    let t = await pictureTime(p);
    await dropFiles(p, filesOf(run, c.edits));
    let { picture, check } = await nextPicture(p, t);
    if (c.answers) {
      await p.fill('#answers', c.answers);
      t = await pictureTime(p);
      await p.click('#redraw');
      ({ picture, check } = await nextPicture(p, t));
    }
    assert.equal(picture.ok, true, picture.message);
    assert.equal(check.failure, '');
    assert.equal(check.answers_line, c.answersLine);
    assert.equal(check.inferred, !c.answers);
    assert.deepEqual(Object.fromEntries(check.files.map((f) => [f.file, f.verdict])), c.verdicts);
    // The words are the page's text, one line per file, and the file to download.
    const shown = await shownVerdicts(p);
    assert.deepEqual(Object.keys(shown).sort(), Object.keys(c.verdicts).sort());
    for (const [file, says] of Object.entries(c.says || {})) assert.match(shown[file], says, file);
    assert.match(await p.locator('#check-answers').textContent(), new RegExp(c.answersLine));
    const [download] = await Promise.all([p.waitForEvent('download'), p.click('#save-check')]);
    const saved = readFileSync(await download.path(), 'utf8');
    assert.equal(saved, [c.answersLine, ...check.files.map((f) => shown[f.file])].join('\n') + '\n');
    // Drawn: the files that match, and those only in layout; the one that differs is
    // named on the picture with its line.
    assert.deepEqual(drawnFiles(picture).sort(), [...c.drawn].sort());
    const notes = picture.panels.flatMap((panel) => panel.left_out);
    assert.deepEqual(Object.fromEntries(notes.map((n) => [n.file, n.why])), c.notes || {});
    // x from the answers: 0 to 1 by 0.1, with a margin of 2%.
    const [low, high] = picture.panels[0].x.range;
    assert.ok(Math.abs(low + 0.02) < 1e-9 && Math.abs(high - 1.02) < 1e-9, `x from ${low} to ${high}`);
    if (c.name.startsWith('one value')) {
      // The verdicts' view on a laptop's screen and a phone's, laid out again for each.
      for (const [width, height] of [[1366, 768], [390, 844]]) {
        t = await pictureTime(p);
        await p.setViewportSize({ width, height });
        await nextPicture(p, t);
        await shot(p, `check-dropped-${width}.png`);
      }
    }
    assert.deepEqual(p.errors, []);
    await p.context().close();
  });
}

// The page's own runs: the answers are what the program consumed, the fields of the grid
// stay empty, and every file the run wrote is what its answers give; `taken`, the
// numbers the dialogue took from them.
const pageRuns = [
  { program: 'tabulate1', input: '0 1 0.25 0.5 3\n', answers: '0 1 0.25 0.5 3', taken: '0 1 0.25 0.5 3', x: [0, 1] },
  { program: 'tabulate1', input: '0 abc\n1 0.1\n0.05\n0.1\n1.0\n', answers: '0 abc\n1 0.1\n0.05\n0.1\n1.0',
    taken: '0 1 0.1 0.1 1', x: [0, 1] },
  { program: 'tabulate2', input: '-1 1 0.25\n4\n0.1\n', answers: '-1 1 0.25\n4\n0.1', taken: '-1 1 0.25 4 0.1', x: [-1, 1] },
  { program: 'tabulate2', input: '0 1 0.5 2\n', end: true, answers: '0 1 0.5 2\n', taken: '0 1 0.5 2', x: [0, 1] },
];

test('the page\'s own run needs no fields: checked and drawn by the answers its program consumed', async () => {
  for (const r of pageRuns) {
    const p = await openPage();
    const t = await pictureTime(p);
    await typeDialogue(p, r.program, r.input, { end: r.end });
    await waitForEnd(p);
    const { picture, check } = await nextPicture(p, t);
    const what = `${r.program} ${JSON.stringify(r.input)}`;
    assert.deepEqual(await p.evaluate(() => ['start', 'step', 'interpolation'].map((id) => document.getElementById(id).value)),
      ['', '', ''], `${what}: the grid's fields`);
    assert.equal(await p.inputValue('#answers'), r.answers, what);
    // The check names the numbers the dialogue took, a typo and a refused step left out.
    assert.equal(check.answers_line, `ответы: ${r.taken}`, what);
    const names = await p.evaluate(() => window.tabulatePage.fileNames());
    assert.deepEqual(check.files.map((f) => f.file).sort(), names, what);
    assert.ok(check.files.every((f) => f.verdict === 'same'), `${what}: ${check.text}`);
    assert.equal(picture.panels[0].x_label, 'x', what);
    const [low, high] = picture.panels[0].x.range;
    const margin = (r.x[1] - r.x[0]) * 0.02;
    assert.ok(Math.abs(low - (r.x[0] - margin)) < 1e-9 && Math.abs(high - (r.x[1] + margin)) < 1e-9,
      `${what}: x from ${low} to ${high}`);
    assert.deepEqual(p.errors, []);
    await p.context().close();
  }
});

test('a run stopped at the interpolation prompt: the earlier run\'s resampling is not drawn as this run\'s', async () => {
  const p = await openPage();
  await typeDialogue(p, 'tabulate2', '0 1 0.1 1 0.05\n');
  assert.equal(await waitForEnd(p), 0);
  await p.waitForFunction(() => window.tabulatePage.pictureDrawn && !window.tabulatePage.picturing);
  const first = await p.evaluate(() => window.tabulatePage.picture());
  assert.deepEqual(drawnFiles(first), ['F1.txt', 'F2.txt', 'f3.txt', 'aprocsimation.txt', 'interpol.txt']);
  await typeDialogue(p, 'tabulate2', '0 2 0.1 1\n');
  // The second run waits at the prompt of the interpolation step.
  await p.waitForFunction(() => {
    const lines = window.tabulatePage.screenLines().filter((l) => l.trim() !== '');
    return window.tabulatePage.running && lines.length > 0 && lines[lines.length - 1].includes('Введите шаг для интерполяции');
  });
  const t = await pictureTime(p);
  await p.click('#stop');
  assert.equal(await p.evaluate(() => window.tabulatePage.stopped), true);
  const { picture, check } = await nextPicture(p, t);
  assert.equal(picture.ok, true, picture.message);
  // The upper panel is this run's, x from 0 to 2; the lower has nothing of this run.
  assert.deepEqual(drawnFiles(picture), ['F1.txt', 'F2.txt', 'f3.txt']);
  const [low, high] = picture.panels[0].x.range;
  assert.ok(Math.abs(low + 0.04) < 1e-9 && Math.abs(high - 2.04) < 1e-9, `x from ${low} to ${high}`);
  const verdicts = Object.fromEntries(check.files.map((f) => [f.file, f.verdict]));
  assert.deepEqual(verdicts, { 'F1.txt': 'same', 'F2.txt': 'same', 'f3.txt': 'same',
    'aprocsimation.txt': 'not_of_run', 'interpol.txt': 'not_of_run' });
  const shown = await shownVerdicts(p);
  assert.match(shown['interpol.txt'], /^interpol\.txt: /);
  assert.match(shown['aprocsimation.txt'], /^aprocsimation\.txt: /);
  await shot(p, 'check-stopped-run.png');
  assert.deepEqual(p.errors, []);
  await p.context().close();
});
