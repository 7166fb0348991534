// The page in Debian's headless Chromium, driven by playwright-core: whole dialogues typed
// into its terminal give the console bytes and the files of the native programs, the
// picture holds the series and the notes, a native run's files dropped on the page are
// drawn, a long run leaves the page answering, Stop keeps the files written (how to run
// it: support.mjs).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { unzipSync } from 'fflate';
import {
  browser, scratch, page, native, shots, pageUrl, nativeRun, openPage, typeDialogue, waitForEnd, assertScreenEnds, downloaded, shot,
  paste,
} from './support.mjs';

// Whole dialogues of both programs: each menu choice, the quotient through 0, a typo, a
// second step refused, end of input in the middle; with the run's answers, the bytes
// of its input the program consumed: to the end of the last number it read, or all
// that was typed where it waited for more.
const dialogues = [
  { name: 'tabulate1 sum', answers: '0 1 0.1 0.2 1', program: 'tabulate1', input: '0 1 0.1 0.2 1\n' },
  { name: 'tabulate1 difference', answers: '0 1 0.1 0.2 2', program: 'tabulate1', input: '0 1 0.1 0.2 2\n' },
  { name: 'tabulate1 product', answers: '0 1 0.25 0.5 3', program: 'tabulate1', input: '0 1 0.25 0.5 3\n' },
  { name: 'tabulate1 quotient through 0', answers: '-1 1 0.5 0.5 4', program: 'tabulate1', input: '-1 1 0.5 0.5 4\n', shot: 'tabulate1-quotient.png' },
  { name: 'tabulate1 typo and a smaller second step', answers: '0 abc\n1 0.1\n0.05\n0.1\n1.0', program: 'tabulate1', input: '0 abc\n1 0.1\n0.05\n0.1\n1.0\n' },
  { name: 'tabulate1 menu choice 5', answers: '0 1 0.5 0.5 5', program: 'tabulate1', input: '0 1 0.5 0.5 5\n' },
  { name: 'tabulate1 end of input at the second step', answers: '0 1 0.1', program: 'tabulate1', input: '0 1 0.1', end: true },
  { name: 'tabulate2 sum', answers: '0 1 0.5 1 0.25', program: 'tabulate2', input: '0 1 0.5 1 0.25\n', shot: 'tabulate2-sum.png' },
  { name: 'tabulate2 difference', answers: '-1 1 0.1 2 0.05', program: 'tabulate2', input: '-1 1 0.1 2 0.05\n' },
  { name: 'tabulate2 product', answers: '0 2 0.25 3 0.5', program: 'tabulate2', input: '0 2 0.25 3 0.5\n' },
  { name: 'tabulate2 quotient through 0', answers: '-1 1 0.25\n4\n0.1', program: 'tabulate2', input: '-1 1 0.25\n4\n0.1\n', shot: 'tabulate2-quotient.png' },
  { name: 'tabulate2 choice 1.5 answers the interpolation step', answers: '0 1 0.5 1.5', program: 'tabulate2', input: '0 1 0.5 1.5\n' },
  { name: 'tabulate2 typo at the menu', answers: '0 1 0.5\nx\n1 0.5', program: 'tabulate2', input: '0 1 0.5\nx\n1 0.5\n' },
  { name: 'tabulate2 end of input at the interpolation step', answers: '0 1 0.5 2\n', program: 'tabulate2', input: '0 1 0.5 2\n', end: true },
];

for (const d of dialogues) {
  test(`console bytes and files as natively: ${d.name}`, async () => {
    const want = nativeRun(d.program, d.input);
    const p = await openPage();
    await typeDialogue(p, d.program, d.input, { end: d.end });
    const status = await waitForEnd(p);
    assert.equal(status, want.status, 'exit status');
    const out = Buffer.from(await p.evaluate(() => window.tabulatePage.stdout()));
    assert.equal(out.toString('latin1'), want.out.toString('latin1'), 'standard output');
    const names = await p.evaluate(() => window.tabulatePage.fileNames());
    assert.deepEqual(names, Object.keys(want.files).sort(), 'files');
    for (const name of names) {
      assert.ok((await downloaded(p, name)).equals(want.files[name]), `${name} as natively`);
    }
    const shown = await p.locator('#status').textContent();
    assert.match(shown, new RegExp(`код возврата ${want.status}`));
    assert.equal(await p.evaluate(() => window.tabulatePage.answers()), d.answers, 'the answers consumed');
    if (d.shot) {
      await p.waitForFunction(() => window.tabulatePage.pictureDrawn);
      await shot(p, d.shot);
    }
    assert.deepEqual(p.errors, []);
    await p.context().close();
  });
}

test('a pasted line of answers, Backspace and a typo mended, as on a terminal', async () => {
  const want = nativeRun('tabulate1', '0 1 0.1 0.2 1\n');
  const p = await openPage();
  await p.click('#run1');
  await p.click('#terminal');
  await p.keyboard.type('0 1 0.7');
  await p.keyboard.press('Backspace');
  await p.keyboard.type('1 0.2');
  await paste(p, ' 1\n');
  assert.equal(await waitForEnd(p), 0);
  const out = Buffer.from(await p.evaluate(() => window.tabulatePage.stdout()));
  assert.ok(out.equals(want.out));
  await p.context().close();
});

// ---- the terminal, as people expect one to behave

// The screen's lines (wrapped rows joined), once everything is written.
async function screen(p) {
  await p.evaluate(() => window.tabulatePage.screenDone());
  return p.evaluate(() => (window.tabulatePage.screenLines ? window.tabulatePage.screenLines()
    : [...document.querySelectorAll('#terminal .xterm-rows > div')].map((r) => r.textContent.trimEnd())));
}

// Waits until the screen's text holds the string (as the rows xterm draws show it).
async function waitForScreen(p, text, timeout = 30000) {
  await p.waitForFunction((t) => document.querySelector('#terminal .xterm-rows').textContent.includes(t), text, { timeout });
}

async function startProgram(p, program) {
  await p.click(`#run${program === 'tabulate1' ? 1 : 2}`);
  await p.click('#terminal');
  await waitForScreen(p, 'Введите начало отрезка');
}

async function stdoutOf(p) {
  return Buffer.from(await p.evaluate(() => window.tabulatePage.stdout()));
}

test('Ctrl+V pastes a line of answers from the clipboard', async () => {
  const input = '0 1 0.01 0.01 1\n';
  const p = await openPage({ permissions: ['clipboard-read', 'clipboard-write'] });
  await p.evaluate((t) => navigator.clipboard.writeText(t), input);
  await startProgram(p, 'tabulate1');
  await p.keyboard.press('Control+V');
  assert.equal(await waitForEnd(p, 10000), 0);
  assert.ok((await stdoutOf(p)).equals(nativeRun('tabulate1', input).out));
  // The line stays on the screen as typed, also after tables of 101 lines.
  assert.equal((await screen(p))[0], `Введите начало отрезка ${input.trim()}`);
  await p.context().close();
});

// Drags the mouse over the terminal's rows `from` to `to` (whole rows in between).
async function selectRows(p, from, to) {
  const box = await p.locator('#terminal .xterm-screen').boundingBox();
  // Of the screen's width, what the frame shows (it scrolls sideways beside the picture).
  const frame = await p.locator('#terminal-frame').boundingBox();
  const shown = Math.min(box.x + box.width, frame.x + frame.width) - box.x;
  const row = box.height / 24;
  await p.mouse.move(box.x + 2, box.y + row * (from + 0.5));
  await p.mouse.down();
  await p.mouse.move(box.x + shown / 2, box.y + row * (to + 0.5), { steps: 5 });
  await p.mouse.up();
}

test('Ctrl+C copies a selection during a run and after it, and stops the run only without one', async () => {
  const p = await openPage({ permissions: ['clipboard-read', 'clipboard-write'] });
  const clipboard = () => p.evaluate(() => navigator.clipboard.readText());
  await p.evaluate(() => navigator.clipboard.writeText('nothing copied'));
  await startProgram(p, 'tabulate1');
  await p.keyboard.type('0 1 0.5\n');
  await waitForScreen(p, 'Введите шаг для второй функции');
  await selectRows(p, 0, 2);
  await p.keyboard.press('Control+C');
  await p.waitForFunction(() => navigator.clipboard.readText().then((t) => t !== 'nothing copied'));
  const copied = await clipboard();
  assert.match(copied, /^Введите начало отрезка 0 1 0\.5\n/);
  assert.ok((await screen(p)).join('\n').startsWith(copied), JSON.stringify(copied));
  assert.equal(await p.evaluate(() => window.tabulatePage.running), true, 'a copy does not stop the run');
  // The selection goes with a click; then Ctrl+C stops the run.
  await p.click('#terminal');
  await p.keyboard.press('Control+C');
  await waitForEnd(p, 5000);
  assert.equal(await p.evaluate(() => window.tabulatePage.stopped), true);
  // After a run has ended, too.
  await typeDialogue(p, 'tabulate1', '0 1 0.5 0.5 1\n');
  assert.equal(await waitForEnd(p), 0);
  await screen(p);
  await p.evaluate(() => navigator.clipboard.writeText('nothing copied'));
  await selectRows(p, 3, 5);
  await p.keyboard.press('Control+C');
  await p.waitForFunction(() => navigator.clipboard.readText().then((t) => t !== 'nothing copied'));
  const after = await clipboard();
  assert.ok(after.split('\n').length >= 3 && (await screen(p)).join('\n').includes(after), JSON.stringify(after));
  await p.context().close();
});

// The mean colour of a region of a PNG, decoded by the page.
async function regionColour(p, png, [x0, y0, x1, y1]) {
  return p.evaluate(async ({ data, r }) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const img = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const cv = new OffscreenCanvas(img.width, img.height);
    const cx = cv.getContext('2d');
    cx.drawImage(img, 0, 0);
    const d = cx.getImageData(r[0], r[1], r[2] - r[0], r[3] - r[1]).data;
    const sum = [0, 0, 0];
    for (let i = 0; i < d.length; i += 4) for (let k = 0; k < 3; ++k) sum[k] += d[i + k];
    return sum.map((s) => s / (d.length / 4));
  }, { data: png.toString('base64'), r: [x0, y0, x1, y1].map(Math.round) });
}

function contrast(a, b) {
  const lum = (c) => {
    const [r, g, bl] = c.map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [l1, l2] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (l1 + 0.05) / (l2 + 0.05);
}

test('the terminal\'s selection is visible in the light and the dark scheme', async () => {
  for (const colorScheme of ['light', 'dark']) {
    // The terminal as wide as the page: where the picture stands beside it (1200 px and
    // wider), its right half is out of the frame's view.
    const p = await openPage({ colorScheme, viewport: { width: 1180, height: 768 } });
    await typeDialogue(p, 'tabulate1', '0 1 0.5 0.5 1\n');
    assert.equal(await waitForEnd(p), 0);
    await screen(p);
    await selectRows(p, 2, 8);
    const box = await p.locator('#terminal .xterm-screen').boundingBox();
    const png = await p.locator('#terminal .xterm-screen').screenshot();
    const row = box.height / 24;
    // The right half of the rows is blank: rows 4 to 6 are selected there, 12 to 14 not.
    const selected = await regionColour(p, png, [box.width * 0.6, row * 4, box.width * 0.9, row * 7]);
    const plain = await regionColour(p, png, [box.width * 0.6, row * 12, box.width * 0.9, row * 15]);
    const c = contrast(selected, plain);
    assert.ok(c >= 1.4, `${colorScheme}: the selection ${selected.map(Math.round)} on ${plain.map(Math.round)}, contrast ${c.toFixed(2)}`);
    await shot(p, `selection-${colorScheme}.png`);
    await p.context().close();
  }
});

test('arrows, Home, End, Delete and Backspace edit the line typed; Up and Down recall earlier answers', async () => {
  // Each answer typed with its keys: what reaches the program is the line as edited.
  const answers = [
    { keys: ['type:10', 'ArrowLeft', 'Backspace'], line: '0' },
    { keys: ['type:21', 'Home', 'Delete'], line: '1' },
    { keys: ['type:5', 'Home', 'type:0.', 'End'], line: '0.5' },
    { keys: ['ArrowUp', 'ArrowUp', 'ArrowDown'], line: '0.5' },
    { keys: ['type:3', 'ArrowLeft', 'ArrowRight', 'Backspace', 'type:x1', 'ArrowLeft', 'ArrowLeft', 'Delete'], line: '1' },
  ];
  const p = await openPage();
  await startProgram(p, 'tabulate1');
  for (const a of answers) {
    for (const k of a.keys) {
      if (k.startsWith('type:')) await p.keyboard.type(k.slice(5));
      else await p.keyboard.press(k);
    }
    await p.keyboard.press('Enter');
  }
  assert.equal(await waitForEnd(p), 0);
  const want = nativeRun('tabulate1', answers.map((a) => a.line + '\n').join(''));
  assert.equal((await stdoutOf(p)).toString('latin1'), want.out.toString('latin1'));
  const lines = await screen(p);
  assert.ok(!lines.some((l) => /\x1b|\[[A-D]|\^\[/.test(l)), 'no escape sequence on the screen');
  assert.equal(lines[0], 'Введите начало отрезка 0');

  // A line longer than the terminal's width, edited at its start, and recalled by Up in
  // the next run of the page.
  const long = `0${' '.repeat(200)}1 0.5 0.5 1`;
  await p.click('#run1');
  await p.click('#terminal');
  await waitForScreen(p, 'Введите начало отрезка');
  await p.keyboard.type(`9${long.slice(1)}`);
  await p.keyboard.press('Home');
  await p.keyboard.press('Delete');
  await p.keyboard.type('0');
  const typed = await screen(p);
  assert.equal(typed[typed.length - 1], `Введите начало отрезка ${long}`);
  await p.keyboard.press('ArrowUp');
  await p.keyboard.press('ArrowDown');
  await p.keyboard.press('End');
  await p.keyboard.press('Enter');
  assert.equal(await waitForEnd(p), 0);
  assert.ok((await stdoutOf(p)).equals(nativeRun('tabulate1', long + '\n').out));
  await p.click('#run1');
  await p.click('#terminal');
  await waitForScreen(p, 'Введите начало отрезка');
  await p.keyboard.press('ArrowUp');
  await p.keyboard.press('Enter');
  assert.equal(await waitForEnd(p), 0);
  assert.ok((await stdoutOf(p)).equals(nativeRun('tabulate1', long + '\n').out));
  assert.deepEqual(p.errors, []);
  await p.context().close();
});

test('the keyboard: Tab reaches every control in order and leaves the terminal, whose focus shows and whose name is Russian', async () => {
  const p = await openPage();
  await typeDialogue(p, 'tabulate1', '0 1 0.5 0.5 1\n');
  assert.equal(await waitForEnd(p), 0);
  await p.waitForFunction(() => window.tabulatePage.pictureDrawn);
  await p.click('h1');  // Tab goes on from here, the start of the page
  const name = () => p.evaluate(() => {
    const e = document.activeElement;
    if (e.closest('#terminal')) return 'terminal';
    return e.id || `${e.tagName.toLowerCase()}:${e.textContent.trim()}`;
  });
  // Every control of the page in the document's order, the terminal's input among them.
  const controls = await p.evaluate(() => [...document.querySelectorAll('button, a[href], input, select, textarea, summary, [tabindex]')]
    .filter((e) => !e.disabled && e.tabIndex >= 0 && e.checkVisibility() && (!e.closest('#terminal') || e.classList.contains('xterm-helper-textarea')))
    .map((e) => (e.closest('#terminal') ? 'terminal' : e.id || `${e.tagName.toLowerCase()}:${e.textContent.trim()}`)));
  assert.ok(controls.includes('open') && controls.includes('terminal'), controls.join(' '));
  const reached = [];
  for (let k = 0; k < controls.length; ++k) {
    await p.keyboard.press('Tab');
    reached.push(await name());
  }
  assert.deepEqual(reached, controls);
  for (let k = controls.length - 2; k >= 0; --k) {
    await p.keyboard.press('Shift+Tab');
    assert.equal(await name(), controls[k]);
  }
  // During a run, with the program waiting for an answer, as well.
  await startProgram(p, 'tabulate1');
  await p.keyboard.type('0 1');
  await p.keyboard.press('Tab');
  const next = controls[controls.indexOf('terminal') + 1];
  assert.equal(await name(), next);
  await p.keyboard.press('Shift+Tab');
  assert.equal(await name(), 'terminal');
  await p.keyboard.press('Shift+Tab');
  assert.equal(await name(), 'stop');
  await p.keyboard.press('Tab');
  // The terminal's focus shows: an outline that stands out from the page.
  const outline = await p.evaluate(() => {
    const s = getComputedStyle(document.getElementById('terminal-frame'));
    return { style: s.outlineStyle, width: parseFloat(s.outlineWidth), colour: s.outlineColor, bg: getComputedStyle(document.body).backgroundColor };
  });
  const rgb = (c) => c.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
  assert.ok(outline.style !== 'none' && outline.width >= 2, JSON.stringify(outline));
  assert.ok(contrast(rgb(outline.colour), rgb(outline.bg)) >= 3, JSON.stringify(outline));
  // Its accessible name.
  const input = p.getByRole('textbox', { name: 'Терминал: ответы программе' });
  assert.equal(await input.count(), 1);
  assert.ok(await input.evaluate((e) => e === document.activeElement));
  // The answer typed before Tab is still there.
  await p.keyboard.type(' 0.5 0.5 1\n');
  assert.equal(await waitForEnd(p), 0);
  assert.ok((await stdoutOf(p)).equals(nativeRun('tabulate1', '0 1 0.5 0.5 1\n').out));
  await p.context().close();
});

test('C1 control characters typed or pasted are not interpreted, and the terminal answers nothing into the input', async () => {
  const p = await openPage();
  await startProgram(p, 'tabulate1');
  // CSI 6 n asks a terminal where its cursor is; DCS would swallow what follows it.
  await paste(p, '\u009b6n');
  await p.keyboard.press('Backspace');
  await p.keyboard.press('Backspace');
  await p.keyboard.insertText('\u0090');
  await paste(p, '0 1\u0085 0.5\u009b 0.5 1');
  await p.keyboard.press('Enter');
  assert.equal(await waitForEnd(p), 0);
  assert.ok((await stdoutOf(p)).equals(nativeRun('tabulate1', '0 1 0.5 0.5 1\n').out));
  const lines = await screen(p);
  assert.equal(lines[0], 'Введите начало отрезка 0 1 0.5 0.5 1');
  assert.equal(lines[lines.length - 1], '[код возврата 0]');
  await p.context().close();
});

test('tabs in a pasted line of answers reach the program, as through a terminal', async () => {
  const input = '0\t1\t0.1\t0.2\t1\n';
  const p = await openPage();
  await startProgram(p, 'tabulate1');
  await paste(p, input);
  assert.equal(await waitForEnd(p), 0);
  const want = nativeRun('tabulate1', input);
  assert.equal((await stdoutOf(p)).toString('latin1'), want.out.toString('latin1'));
  assert.deepEqual(await p.evaluate(() => window.tabulatePage.fileNames()), Object.keys(want.files).sort());
  // On the screen a tab goes to the next multiple of 8 columns.
  const first = (await screen(p))[0];
  assert.match(first, /^Введите начало отрезка 0 +1 +0\.1 +0\.2 +1$/);
  assert.equal(first.indexOf('1') % 8, 0, first);
  await p.context().close();
});

// The console as the program wrote it, with the lines typed at the byte counts where
// they were typed.
function withAnswers(out, answers) {
  const parts = [];
  let at = 0;
  for (const [where, line] of answers) {
    parts.push(out.subarray(at, where), Buffer.from(line, 'latin1'));
    at = where;
  }
  parts.push(out.subarray(at));
  return Buffer.concat(parts);
}

async function savedDialogue(p) {
  const [download] = await Promise.all([p.waitForEvent('download'), p.click('#save-dialogue')]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

test('a run longer than the terminal keeps: the terminal says so, "Сохранить диалог" saves it all', async () => {
  const p = await openPage();
  await startProgram(p, 'tabulate1');
  const answers = [];
  answers.push([await p.evaluate(() => window.tabulatePage.stdoutSize()), '0 1 0.0001\n']);
  await p.keyboard.type('0 1 0.0001\n');
  // The 10,001 lines of the first table: the screen starts with the note, and the
  // prompt waits at its end.
  await p.waitForFunction(() => (window.tabulatePage.screenLines ? window.tabulatePage.screenLines()[0] || '' : document.querySelector('#terminal .xterm-rows').textContent).startsWith('[Начало диалога ушло с экрана'), null, { timeout: 30000 });
  let lines = await screen(p);
  assert.match(lines[0], /последние 5000 строк.*в файлах запуска.*«Сохранить диалог»/);
  assert.match(lines[lines.length - 1], /^Введите шаг для второй функции/);
  assert.ok(lines.length > 4900 && lines.length <= 5024, `${lines.length} lines`);
  answers.push([await p.evaluate(() => window.tabulatePage.stdoutSize()), '0.0001 1\n']);
  await p.keyboard.type('0.0001 1\n');
  assert.equal(await waitForEnd(p), 0);
  const want = nativeRun('tabulate1', '0 1 0.0001\n0.0001 1\n');
  assert.ok((await stdoutOf(p)).equals(want.out));
  lines = await screen(p);
  assert.match(lines[0], /^\[Начало диалога ушло с экрана/);
  assert.deepEqual(lines.slice(-2), ['[код возврата 0]', lines[0]]);
  const saved = await savedDialogue(p);
  assert.equal(saved.name, 'tabulate1-dialogue.txt');
  assert.ok(saved.bytes.equals(withAnswers(want.out, answers)), `${saved.bytes.length} bytes saved`);
  await p.context().close();
});

test('"Сохранить диалог" of a run of 20 MB: its start and its end, and how much was left out', async () => {
  const input = '0 1 0.00001 0.00001 1\n';
  const p = await openPage();
  await startProgram(p, 'tabulate1');
  const at = await p.evaluate(() => window.tabulatePage.stdoutSize());
  await p.keyboard.type(input);
  assert.equal(await waitForEnd(p, 60000), 0);
  const whole = withAnswers(nativeRun('tabulate1', input).out, [[at, input]]);
  const saved = (await savedDialogue(p)).bytes;
  const text = saved.toString('latin1');
  const cp1251 = new TextDecoder('windows-1251');
  const noteStart = text.lastIndexOf('\n', text.indexOf('[\u0085')) + 1;
  const noteEnd = text.indexOf('\n', noteStart) + 1;
  const note = cp1251.decode(saved.subarray(noteStart, noteEnd));
  const m = /^\[… здесь пропущено ([\d\s\u00a0]+) байт вывода/.exec(note);
  assert.ok(m, note);
  const head = saved.subarray(0, noteStart);
  const tail = saved.subarray(noteEnd);
  assert.ok(head.equals(whole.subarray(0, head.length)), 'the start as written');
  assert.ok(tail.equals(whole.subarray(whole.length - tail.length)), 'the end as written');
  assert.equal(Number(m[1].replace(/\D/g, '')), whole.length - head.length - tail.length);
  assert.ok(head.length <= 8 << 20 && head.length > (8 << 20) - 200, `${head.length} bytes of the start`);
  assert.ok(tail.length <= 8 << 20 && tail.length > (8 << 20) - 200, `${tail.length} bytes of the end`);
  assert.ok(head[head.length - 1] === 10 && whole[whole.length - tail.length - 1] === 10, 'whole lines');
  await p.context().close();
});

test('the terminal\'s frame: at 390 px no table line is wrapped or cut, on a desktop it fills the frame', async () => {
  // The answers at once: the first program then writes the first lines of its tables
  // right after its prompts.
  const input = '-1 1 0.1 0.2 4\n';
  const table = /X=\d+ +Y=\S+/g;
  const native = new TextDecoder('windows-1251').decode(nativeRun('tabulate1', input).out);
  const want = native.match(table);
  assert.ok(native.split('\n').some((l) => /^ +X=\d+ +Y=/.test(l) && l.trimEnd().length > 48), 'table lines wider than 48 columns');
  const p = await openPage({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await typeDialogue(p, 'tabulate1', input);
  assert.equal(await waitForEnd(p), 0);
  await screen(p);
  // The screen's rows as drawn: their table lines are whole ones, in the program's order.
  const rowsText = () => p.evaluate(() => [...document.querySelectorAll('#terminal .xterm-rows > div')].map((r) => r.textContent));
  const drawn = await rowsText();
  const shown = drawn.flatMap((r) => r.match(table) || []);
  assert.ok(shown.length > 10, drawn.join('\n'));
  const at = want.findIndex((_, k) => shown.every((t, n) => want[k + n] === t));
  assert.ok(at >= 0, `the table lines drawn are the program's: ${shown.join(' | ')}`);
  for (const r of drawn) assert.ok(!/^[\d.e+-]+ *$/.test(r), `a row with the end of a cut line: ${JSON.stringify(r)}`);
  // A finger drawn to the left over the terminal scrolls it sideways, and every table
  // line ends within what the frame can show.
  const box = await p.locator('#terminal-frame').boundingBox();
  const cdp = await p.context().newCDPSession(p);
  const [x0, y] = [box.x + box.width * 0.9, box.y + box.height / 2];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: x0, y }] });
  for (let k = 1; k <= 25; ++k) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x0 - k * 13, y }] });
    await p.waitForTimeout(16);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await p.waitForTimeout(500);
  const ends = await p.evaluate(() => {
    const frame = document.getElementById('terminal-frame');
    const f = frame.getBoundingClientRect();
    const cell = document.querySelector('#terminal .xterm-screen').getBoundingClientRect().width / window.tabulatePage.columns();
    const rows = [...document.querySelectorAll('#terminal .xterm-rows > div')].filter((r) => /Y=/.test(r.textContent));
    return {
      frame: [f.left, f.right], scrolled: frame.scrollLeft, width: frame.scrollWidth,
      ends: rows.map((r) => ({ plain: /^ +X=/.test(r.textContent), end: r.getBoundingClientRect().left + r.textContent.trimEnd().length * cell })),
    };
  });
  assert.ok(ends.scrolled > 100, `a touch scrolls the frame sideways: ${ends.scrolled} px`);
  for (const e of ends.ends) {
    assert.ok(e.end - ends.frame[0] + ends.scrolled <= ends.width, `a line's end at ${e.end} beyond the frame's ${ends.width} px`);
    if (e.plain) assert.ok(e.end <= ends.frame[1] && e.end > ends.frame[0], `a table line's end at ${e.end}, the frame ${ends.frame}`);
  }
  await shot(p, 'phone-table.png');
  await p.context().close();

  // A desktop's window narrower than 1200 px, where the terminal has the page's width (a
  // wider one has the picture beside the terminal, whose frame then scrolls sideways).
  const d = await openPage({ viewport: { width: 1180, height: 768 } });
  await typeDialogue(d, 'tabulate1', '0 1 0.5 0.5 1\n');
  assert.equal(await waitForEnd(d), 0);
  const fit = await d.evaluate(() => {
    const f = document.getElementById('terminal-frame');
    const s = getComputedStyle(f);
    const inner = f.getBoundingClientRect().right - parseFloat(s.borderRightWidth) - parseFloat(s.paddingRight);
    const bar = document.querySelector('#terminal .xterm-scrollable-element .scrollbar.vertical');
    const cell = document.querySelector('#terminal .xterm-screen').getBoundingClientRect().width / window.tabulatePage.columns();
    return { inner, bar: bar.getBoundingClientRect().right, cell, scrolls: f.scrollWidth > f.clientWidth };
  });
  assert.ok(fit.inner - fit.bar >= 0 && fit.inner - fit.bar < fit.cell, `the scrollbar ends ${fit.inner - fit.bar} px before the frame's edge`);
  assert.equal(fit.scrolls, false);
  await d.context().close();
});

test('the files behave as one working directory: interpol.txt appended, tables replaced', async () => {
  const dir = mkdtempSync(join(scratch, 'native-'));
  const runs = [['tabulate2', '0 1 0.5 1 0.25\n'], ['tabulate2', '0 2 0.5 3 0.5\n'], ['tabulate1', '0 1 0.5 0.5 4\n']];
  let want;
  for (const [program, input] of runs) want = nativeRun(program, input, dir);
  const p = await openPage();
  for (const [program, input] of runs) {
    await typeDialogue(p, program, input);
    await waitForEnd(p);
  }
  const names = await p.evaluate(() => window.tabulatePage.fileNames());
  assert.deepEqual(names, Object.keys(want.files).sort());
  for (const name of names) assert.ok((await downloaded(p, name)).equals(want.files[name]), name);
  await p.click('#clear');
  await p.click('#ask-yes');
  // The dialog's answer comes with its close event, a task later.
  await p.waitForFunction(() => window.tabulatePage.fileNames().length === 0);
  await p.context().close();
});

// The canvas's pixels of a colour, within a small distance.
async function colourCounts(p, colours, region = null) {
  return p.evaluate(({ colours, region }) => {
    const canvases = [...document.querySelectorAll('#picture canvas')];
    const counts = Object.fromEntries(colours.map((c) => [c, 0]));
    const want = colours.map((c) => [parseInt(c.slice(1, 3), 16), parseInt(c.slice(3, 5), 16), parseInt(c.slice(5, 7), 16)]);
    for (const cv of canvases) {
      const x0 = region ? Math.floor(cv.width * region[0]) : 0;
      const x1 = region ? Math.floor(cv.width * region[1]) : cv.width;
      const data = cv.getContext('2d').getImageData(x0, 0, x1 - x0, cv.height).data;
      for (let i = 0; i < data.length; i += 4) {
        want.forEach(([r, g, b], k) => {
          if (Math.abs(data[i] - r) + Math.abs(data[i + 1] - g) + Math.abs(data[i + 2] - b) < 24) counts[colours[k]]++;
        });
      }
    }
    return counts;
  }, { colours, region });
}

const seriesColours = { F1: '#1f77b4', F2: '#ff7f0e', f3: '#2ca02c', fit: '#d62728', resampled: '#9467bd' };
const notesColour = '#5a5a5a';

test('the picture: the series of both programs in their colours, the notes on nan and infinity', async () => {
  const p = await openPage();
  await typeDialogue(p, 'tabulate1', '-1 1 0.5 0.5 4\n');
  await waitForEnd(p);
  await p.waitForFunction(() => window.tabulatePage.pictureDrawn);
  const picture = await p.evaluate(() => window.tabulatePage.picture());
  assert.equal(picture.program, 1);
  const curves = picture.panels[0].curves;
  assert.deepEqual(curves.map((c) => c.label), ['F1: x³', 'F2: x² на сетке F1', 'f3: частное F1 / F2', 'Аппроксимация']);
  assert.equal(curves[2].note, '1 из 5: nan или inf');
  assert.equal(picture.panels[0].x_label, 'x');
  // x from the run's answers, which the page took from what the program consumed.
  assert.deepEqual(await p.evaluate(() => ['answers', 'start', 'step', 'interpolation'].map((id) => document.getElementById(id).value)),
    ['-1 1 0.5 0.5 4', '', '', '']);
  assert.equal(picture.panels[0].x.ticks[0].label, '-1.0');
  const counts = await colourCounts(p, [seriesColours.F1, seriesColours.F2, seriesColours.f3, seriesColours.fit, notesColour]);
  for (const c of [seriesColours.F1, seriesColours.F2, seriesColours.f3]) assert.ok(counts[c] > 100, `colour ${c}: ${counts[c]}`);
  // The fit of a table with an infinity is all nan: named by a note, not drawn.
  assert.equal(curves[3].note, 'только nan и inf');
  const notes = await colourCounts(p, [notesColour], [0.7, 1]);
  assert.ok(notes[notesColour] > 50, `notes drawn: ${notes[notesColour]}`);

  await typeDialogue(p, 'tabulate2', '0 1 0.1 1 0.05\n');
  await waitForEnd(p);
  await p.waitForFunction((n) => window.tabulatePage.picture() && window.tabulatePage.picture().program === 2);
  await p.waitForTimeout(200);
  const second = await p.evaluate(() => window.tabulatePage.picture());
  assert.deepEqual(second.panels.map((x) => x.curves.map((c) => c.label)),
    [['F1: x³', 'F2: x²', 'f3: сумма F1 + F2'], ['Аппроксимация', 'f3, интерполяция']]);
  // x from the answers: [0, 1] with a margin, the resampled table on the step 0.05.
  assert.ok(Math.abs(second.panels[0].x.range[0] - -0.02) < 1e-9 && Math.abs(second.panels[1].x.range[1] - 1.02) < 1e-9);
  assert.deepEqual(second.panels[0].x.ticks.map((t) => t.label), ['0', '0.2', '0.4', '0.6', '0.8', '1.0']);
  const all = await colourCounts(p, Object.values(seriesColours));
  for (const [name, c] of Object.entries(seriesColours)) assert.ok(all[c] > 50, `${name} ${c}: ${all[c]}`);
  const [download] = await Promise.all([p.waitForEvent('download'), p.click('#save')]);
  const png = readFileSync(await download.path());
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  await shot(p, 'picture-saved.png');

  // A run that ends before its step is typed writes no table: none of the page's files
  // is drawn as its own, and the check beside the picture names each.
  await typeDialogue(p, 'tabulate2', '0 1', { end: true });
  assert.equal(await waitForEnd(p), 1);
  await p.waitForFunction(() => window.tabulatePage.check() && window.tabulatePage.check().answers === '0 1');
  const none = await p.evaluate(() => window.tabulatePage.picture());
  assert.deepEqual(none.panels.flatMap((x) => x.curves), []);
  const verdicts = (await p.evaluate(() => window.tabulatePage.check())).files.map((f) => [f.file, f.verdict]);
  assert.deepEqual(verdicts.sort(), ['F1.txt', 'F2.txt', 'aprocsimation.txt', 'division.txt', 'f3.txt', 'interpol.txt']
    .map((f) => [f, 'not_of_run']));
  writeFileSync(join(scratch, 'saved.png'), png);
  await p.context().close();
});

test('tables of an earlier run are left out of the picture, and the check beside it names each', async () => {
  const p = await openPage();
  await typeDialogue(p, 'tabulate1', '0 1 0.1 0.2 1\n');
  assert.equal(await waitForEnd(p), 0);
  await p.waitForFunction(() => window.tabulatePage.pictureDrawn);
  const drawn = await p.evaluate(() => window.tabulatePage.pictureDrawn);
  // A menu answer that writes no f3.txt and no fit: the sum's files are the first run's.
  await typeDialogue(p, 'tabulate1', '5 6 0.5 0.5 7\n');
  assert.equal(await waitForEnd(p), 0);
  await p.waitForFunction((t) => window.tabulatePage.pictureDrawn > t, drawn);
  const picture = await p.evaluate(() => window.tabulatePage.picture());
  assert.deepEqual(picture.panels[0].curves.map((c) => c.file), ['F1.txt', 'F2.txt']);
  const check = await p.evaluate(() => window.tabulatePage.check());
  assert.deepEqual(check.files.map((f) => [f.file, f.verdict]),
    [['F1.txt', 'same'], ['F2.txt', 'same'], ['f3.txt', 'not_of_run'], ['SUM.txt', 'not_of_run']]);
  const shown = await p.evaluate(() => [...document.querySelectorAll('#check-files li')].map((li) => li.textContent));
  assert.deepEqual(shown, check.files.map((f) => f.text));
  assert.match(shown[2], /^f3\.txt: не из этого запуска/);
  // The picture draws this run's two tables only.
  const noted = await colourCounts(p, [seriesColours.f3, seriesColours.fit]);
  assert.ok(noted[seriesColours.f3] < 20 && noted[seriesColours.fit] < 20, JSON.stringify(noted));
  await shot(p, 'left-out.png');
  await p.context().close();
});

test('one run\'s files dropped in the order they were downloaded, F1.txt the newest, are all drawn', async () => {
  const run = nativeRun('tabulate1', '0 1 0.1 0.2 1\n');
  const order = ['F2.txt', 'f3.txt', 'SUM.txt', 'F1.txt'];
  const p = await openPage();
  await p.evaluate((list) => {
    const dt = new DataTransfer();
    list.forEach((f, k) => dt.items.add(new File([new Uint8Array(f.bytes)], f.name,
      { type: 'text/plain', lastModified: Date.now() + 1000 * k })));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, order.map((name) => ({ name, bytes: [...run.files[name]] })));
  await p.waitForFunction(() => window.tabulatePage.picture());
  const picture = await p.evaluate(() => window.tabulatePage.picture());
  assert.equal(picture.ok, true, picture.message);
  assert.deepEqual(picture.panels[0].curves.map((c) => c.file), ['F1.txt', 'F2.txt', 'f3.txt', 'SUM.txt']);
  assert.deepEqual(picture.panels[0].left_out, []);
  assert.deepEqual(picture.panels[0].notes, []);
  await p.context().close();
});

test('large values: the tick labels carry their power of ten, as tabulate-plot\'s', async () => {
  const p = await openPage();
  await typeDialogue(p, 'tabulate1', '0 1e6 1e5 1e5 3\n');
  assert.equal(await waitForEnd(p), 0);
  await p.waitForFunction(() => window.tabulatePage.picture());
  const picture = await p.evaluate(() => window.tabulatePage.picture());
  const x = picture.panels[0].x.ticks.map((t) => t.label);
  const y = picture.panels[0].y.ticks.map((t) => t.label);
  assert.ok(x.includes('0.2·10⁶') && x.includes('1.0·10⁶'), x.join(' '));
  assert.ok(y.every((l) => l === '0' || l.endsWith('·10³⁰')), y.join(' '));
  await shot(p, 'large-values.png');
  await p.context().close();
});

// Drops files ({name, buffer}) on the page as a DataTransfer of files; a file with
// `unreadable` set rejects its reading as Chrome does for one it cannot read.
async function dropFiles(p, files) {
  await p.evaluate((list) => {
    const dt = new DataTransfer();
    for (const f of list) {
      const file = new File([new Uint8Array(f.bytes)], f.name, { type: 'text/plain' });
      if (f.unreadable) {
        Object.defineProperty(file, 'arrayBuffer', {
          value: () => Promise.reject(new DOMException('The requested file could not be read', f.unreadable)),
        });
      }
      dt.items.add(file);
    }
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, files.map((f) => ({ name: f.name, bytes: [...f.buffer], unreadable: f.unreadable })));
}

function filesOf(run, crlf = false) {
  return Object.entries(run.files).map(([name, bytes]) => ({
    name, buffer: crlf ? Buffer.from(bytes.toString('latin1').replace(/\n/g, '\r\n'), 'latin1') : bytes,
  }));
}

// Waits for a picture drawn (or refused) after the one at `since`.
async function nextPicture(p, since) {
  await p.waitForFunction((t) => window.tabulatePage.pictureDrawn && window.tabulatePage.pictureDrawn > t, since || 0);
  return p.evaluate(() => window.tabulatePage.picture());
}

const pictureTime = (p) => p.evaluate(() => window.tabulatePage.pictureDrawn);

test('a native Windows run\'s files (CR LF), dropped on the page or opened, are drawn', async () => {
  const want = nativeRun('tabulate2', '-1 1 0.1 4 0.05\n');
  const files = filesOf(want, true);
  const p = await openPage();
  // Dropped, as a DataTransfer of files.
  await dropFiles(p, files);
  await p.waitForFunction(() => window.tabulatePage.picture());
  let picture = await p.evaluate(() => window.tabulatePage.picture());
  assert.equal(picture.ok, true, picture.message);
  assert.equal(picture.program, 2);
  assert.equal(picture.panels[0].curves[2].label, 'f3: частное F1 / F2');
  assert.deepEqual(picture.remarks, []);
  assert.equal(picture.panels[1].curves.length, 2);
  await p.fill('#start', '-1');
  await p.fill('#step', '0.1');
  await p.fill('#interpolation', '0.05');
  await p.click('#redraw');
  await p.waitForFunction(() => window.tabulatePage.picture().panels[0].x_label === 'x');
  await shot(p, 'dropped-windows-run.png');
  // Chosen with the file dialogue.
  await p.reload();
  await p.setInputFiles('#open', files.map((f) => ({ name: f.name, mimeType: 'text/plain', buffer: f.buffer })));
  await p.waitForFunction(() => window.tabulatePage.picture());
  picture = await p.evaluate(() => window.tabulatePage.picture());
  assert.equal(picture.program, 2);
  const counts = await colourCounts(p, [seriesColours.F1, seriesColours.resampled]);
  assert.ok(counts[seriesColours.F1] > 50 && counts[seriesColours.resampled] > 50, JSON.stringify(counts));
  await p.context().close();
});

test('the page served by a static web server works as from file://', async () => {
  const server = createServer((req, res) => {
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    res.end(readFileSync(page));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const p = await openPage({ url: `http://127.0.0.1:${server.address().port}/tabulate.html` });
  await typeDialogue(p, 'tabulate1', '0 1 0.5 0.5 1\n');
  assert.equal(await waitForEnd(p), 0);
  const out = Buffer.from(await p.evaluate(() => window.tabulatePage.stdout()));
  assert.ok(out.equals(nativeRun('tabulate1', '0 1 0.5 0.5 1\n').out));
  await p.context().close();
  server.close();
});

test('a run of 100,001 points ends while the page answers clicks, and is drawn', async () => {
  const p = await openPage();
  // Its files (some 90 pieces each) go to the plotting worker and back in batches of 7.
  await p.evaluate(() => { window.tabulatePage.plotBatch = 7; });
  await typeDialogue(p, 'tabulate1', '0 1 0.00001 0.00001 1\n');
  let slowest = 0;
  let clicks = 0;
  while (await p.evaluate(() => window.tabulatePage.running)) {
    const t = Date.now();
    await p.click('#start');  // a click the page answers by focusing the field
    assert.equal(await p.evaluate(() => document.activeElement.id), 'start');
    slowest = Math.max(slowest, Date.now() - t);
    ++clicks;
    await p.click('#terminal');
  }
  assert.equal(await p.evaluate(() => window.tabulatePage.status), 0);
  assert.ok(clicks > 0 && slowest < 1000, `${clicks} clicks, the slowest answered in ${slowest} ms`);
  await p.waitForFunction(() => window.tabulatePage.pictureDrawn, null, { timeout: 30000 });
  const sizes = await p.evaluate(() => window.tabulatePage.fileSizes());
  const want = nativeRun('tabulate1', '0 1 0.00001 0.00001 1\n');
  assert.deepEqual(sizes, Object.fromEntries(Object.entries(want.files).map(([n, b]) => [n, b.length])));
  assert.equal(await p.evaluate(() => window.tabulatePage.picture().panels[0].curves.length), 4);
  for (const name of Object.keys(want.files)) assert.ok((await downloaded(p, name)).equals(want.files[name]), name);
  await assertScreenEnds(p, want.out, 0);
  await p.context().close();
});

// A table the run has finished goes to the plotting worker while the run waits for its
// next answer: the read takes it as given while it is unchanged, lends the rest, and a
// worker that fails with it loses nothing.
const givenAhead = [
  { name: 'a second run of another grid gives its own tables ahead, the first run\'s not taken',
    program: 'tabulate1', runs: [['0 1 0.1\n', '0.2\n', '1\n'], ['0 2 0.5\n', '0.5\n', '1\n']], ahead: ['F1.txt'] },
  { name: 'the second program twice, interpol.txt appended to',
    program: 'tabulate2', runs: [['0 1 0.25\n', '1\n', '0.125\n'], ['0 1 0.25\n', '1\n', '0.125\n']], ahead: ['F1.txt'] },
  { name: 'a plotting worker that fails on the first table given ahead, replaced',
    program: 'tabulate1', runs: [['0 1 0.5\n', '0.5\n', '1\n']], ahead: [], failures: 1,
    workers: { 0: { append: 'onmessage = () => { throw new Error("сломан"); };' } } },
];
for (const c of givenAhead) {
  test(`tables given ahead of the read: ${c.name}`, async () => {
    const p = await openPage({ workers: c.workers });
    await p.evaluate(() => { window.tabulatePage.plotAheadFrom = 0; });
    let taken = 0;
    let dir;  // the native runs', one after the other
    for (const [k, run] of c.runs.entries()) {
      const [first, second, last] = run;
      await typeDialogue(p, c.program, first);
      // Each table of c.ahead is kept by the worker before the answer that ends the run.
      await p.waitForFunction(() => window.tabulatePage.fileNames().includes('F1.txt') && window.tabulatePage.numbers().length >= 3);
      await p.keyboard.type(second);
      if (c.ahead.includes('F1.txt')) await p.waitForFunction(() => window.tabulatePage.givenAhead().includes('F1.txt'));
      // The worker failed on F1.txt given ahead before the read.
      if (c.failures) await p.waitForFunction((n) => window.tabulatePage.plotFailures() === n, c.failures);
      const drawn = await p.evaluate(() => window.tabulatePage.pictureDrawn || 0);
      await p.keyboard.type(last);
      assert.equal(await waitForEnd(p), 0);
      await p.waitForFunction((t) => window.tabulatePage.pictureDrawn > t && !window.tabulatePage.picturing, drawn);
      const ahead = await p.evaluate(() => window.tabulatePage.plotAhead());
      assert.deepEqual(ahead.slice(taken).filter((n) => c.ahead.includes(n)).sort(), c.ahead, `run ${k + 1}: ${ahead}`);
      taken = ahead.length;
      const want = nativeRun(c.program, run.join(''), dir);
      dir = want.dir;
      const check = await p.evaluate(() => window.tabulatePage.check());
      assert.deepEqual(check.files.map((f) => [f.file, f.verdict]).sort(), Object.keys(want.files).sort().map((n) => [n, 'same']),
        `run ${k + 1}`);
      assert.doesNotMatch(await p.locator('#picture-message').textContent(), /Потеряны|не нарисована/);
      assert.deepEqual(await p.evaluate(() => window.tabulatePage.fileNames()), Object.keys(want.files).sort());
      for (const name of Object.keys(want.files)) assert.ok((await downloaded(p, name)).equals(want.files[name]), name);
    }
    await p.context().close();
  });
}

test('with no animation frames (a tab in the background) what waits for the terminal stays bounded', async () => {
  const input = '0 1 0.00001 0.00001 1\n';
  const want = nativeRun('tabulate1', input);
  const p = await openPage();
  await p.evaluate(() => {
    window.heldFrames = [];
    window.givenFrames = window.requestAnimationFrame;
    window.requestAnimationFrame = (f) => window.heldFrames.push(f);
  });
  await typeDialogue(p, 'tabulate1', input);
  let most = 0;
  while (await p.evaluate(() => window.tabulatePage.running)) {
    most = Math.max(most, await p.evaluate(() => window.tabulatePage.screenWaiting()));
    await p.waitForTimeout(20);
  }
  assert.equal(await p.evaluate(() => window.tabulatePage.status), 0);
  const written = await p.evaluate(() => window.tabulatePage.stdoutSize());
  assert.ok(written > 19e6 && most <= 5 << 20, `${most} bytes waited of ${written}`);
  // The frames come again: the terminal is as if it had them all along.
  await p.evaluate(() => {
    window.requestAnimationFrame = window.givenFrames;
    for (const f of window.heldFrames) requestAnimationFrame(f);
  });
  await assertScreenEnds(p, want.out, 0);
  await p.context().close();
});

test('a new width and new fields lay out the run kept, without reading its files again; of redraws asked for at once the last is drawn', async () => {
  const p = await openPage();
  await typeDialogue(p, 'tabulate1', '0 1 0.1 0.2 1\n');
  assert.equal(await waitForEnd(p), 0);
  await p.waitForFunction(() => window.tabulatePage.pictureDrawn && !window.tabulatePage.picturing);
  assert.deepEqual(await p.evaluate(() => window.tabulatePage.plotRequests()), { read: 1, layout: 0 });
  const canvasWidth = () => p.evaluate(() => document.querySelector('#picture canvas').width);
  const wide = await canvasWidth();
  const drawn = await p.evaluate(() => window.tabulatePage.pictureDrawn);
  // Narrower than the picture's column beside the terminal at 1200 px.
  await p.setViewportSize({ width: 560, height: 1000 });
  await p.waitForFunction((t) => window.tabulatePage.pictureDrawn > t && !window.tabulatePage.picturing, drawn);
  assert.deepEqual(await p.evaluate(() => window.tabulatePage.plotRequests()), { read: 1, layout: 1 });
  assert.ok(await canvasWidth() < wide, `${await canvasWidth()} then ${wide} pixels wide`);
  // Four redraws at once, each with other answers: the first goes, the last follows it,
  // the two between are not asked for; the files kept are checked again, not read again.
  const again = await p.evaluate(() => window.tabulatePage.pictureDrawn);
  await p.evaluate(() => {
    for (const answers of ['0 1 0.2 0.2 1', '0 1 0.3 0.3 1', '0 1 0.4 0.4 1', '0 1 0.1 0.2 1']) {
      document.getElementById('answers').value = answers;
      document.getElementById('redraw').click();
    }
  });
  await p.waitForFunction((t) => window.tabulatePage.pictureDrawn > t && !window.tabulatePage.picturing, again);
  assert.deepEqual(await p.evaluate(() => window.tabulatePage.plotRequests()), { read: 1, layout: 3 });
  const check = await p.evaluate(() => window.tabulatePage.check());
  assert.equal(check.answers, '0 1 0.1 0.2 1');
  assert.deepEqual(check.files.map((f) => [f.file, f.verdict]),
    [['F1.txt', 'same'], ['F2.txt', 'same'], ['f3.txt', 'same'], ['SUM.txt', 'same']]);
  const x = await p.evaluate(() => window.tabulatePage.picture().panels[0].x.range);
  assert.ok(Math.abs(x[0] - -0.02) < 1e-9 && Math.abs(x[1] - 1.02) < 1e-9, `x over ${x}`);
  // New files are read again.
  await typeDialogue(p, 'tabulate1', '0 2 0.5 0.5 2\n');
  assert.equal(await waitForEnd(p), 0);
  await p.waitForFunction(() => window.tabulatePage.picture().panels[0].curves[2].label.includes('разность'));
  assert.equal((await p.evaluate(() => window.tabulatePage.plotRequests())).read, 2);
  await p.context().close();
});

// A worker that fails: the page says so and stops waiting for it.
const failingWorkers = [
  { name: 'a program\'s worker whose script fails', workers: { 1: { replace: 'throw new Error("сломан")' } },
    run: /Сбой.*сломан/ },
  { name: 'a program\'s module that cannot be made',
    workers: { 1: { append: 'createProgram = () => Promise.reject(new Error("нет модуля"));' } }, run: /Сбой.*нет модуля/ },
  { name: 'the plotter\'s module that cannot be made',
    workers: { 0: { append: 'createPlot = () => Promise.reject(new Error("нет модуля"));' } },
    picture: /Картинка не нарисована: нет модуля/, files: true },
  { name: 'a plotting worker whose script fails at its start, replaced by the next request',
    workers: { 0: { replace: 'throw new Error("сломан")' } }, drawn: true, files: true },
  { name: 'a plotting worker that fails on a request, with the files lent to it',
    workers: { 0: { append: 'onmessage = () => { throw new Error("сломан"); };' } },
    picture: /Картинка не нарисована[^]*Потеряны файлы: F1.txt, F2.txt, SUM.txt, f3.txt/, files: false },
];

for (const c of failingWorkers) {
  test(`a worker that fails ends the waiting: ${c.name}`, async () => {
    const p = await openPage({ workers: c.workers });
    await typeDialogue(p, 'tabulate1', '0 1 0.5 0.5 1\n');
    await p.waitForFunction(() => !window.tabulatePage.running, null, { timeout: 10000 });
    if (c.run) {
      assert.match(await p.locator('#status').textContent(), c.run);
      assert.equal(await p.evaluate(() => window.tabulatePage.status), null);
    } else {
      assert.equal(await p.evaluate(() => window.tabulatePage.status), 0);
      await p.waitForFunction(() => !window.tabulatePage.picturing, null, { timeout: 10000 });
      const message = await p.locator('#picture-message').textContent();
      assert.doesNotMatch(message, /рисуется/);
      if (c.picture) assert.match(message, c.picture);
      if (c.drawn) assert.equal(await p.evaluate(() => window.tabulatePage.picture().ok), true);
      const names = await p.evaluate(() => window.tabulatePage.fileNames());
      assert.deepEqual(names, c.files ? ['F1.txt', 'F2.txt', 'SUM.txt', 'f3.txt'] : []);
    }
    // The next run goes as always.
    await typeDialogue(p, 'tabulate2', '0 1 0.5 1 0.25\n');
    assert.equal(await waitForEnd(p), 0);
    await p.context().close();
  });
}

test('Stop ends a run at once and keeps what it wrote', async () => {
  const input = '0 1 0.000001\n';
  const p = await openPage();
  await typeDialogue(p, 'tabulate2', input);
  await p.waitForFunction(() => window.tabulatePage.fileNames().includes('F1.txt'), null, { timeout: 30000 });
  await p.click('#stop');
  assert.equal(await p.evaluate(() => window.tabulatePage.running), false);
  assert.equal(await p.evaluate(() => window.tabulatePage.stopped), true);
  assert.match(await p.locator('#status').textContent(), /остановлен/);
  const want = nativeRun('tabulate2', input + '1 0.5\n');
  const f1 = await downloaded(p, 'F1.txt');
  assert.ok(f1.length > 0 && f1.equals(want.files['F1.txt'].subarray(0, f1.length)), `F1.txt: ${f1.length} bytes, a prefix of the native file`);
  // A new run starts in the same page.
  await typeDialogue(p, 'tabulate1', '0 1 0.5 0.5 1\n');
  assert.equal(await waitForEnd(p), 0);
  await p.context().close();
});

test('light, dark and a phone\'s width: the terminal keeps 40 columns and more', async () => {
  for (const [name, options] of [
    ['phone-light.png', { viewport: { width: 390, height: 844 }, colorScheme: 'light', deviceScaleFactor: 2 }],
    ['phone-dark.png', { viewport: { width: 390, height: 844 }, colorScheme: 'dark', deviceScaleFactor: 2 }],
    ['desktop-dark.png', { viewport: { width: 1200, height: 1000 }, colorScheme: 'dark' }],
  ]) {
    const p = await openPage(options);
    await typeDialogue(p, 'tabulate2', '0 1 0.25 1 0.125\n');
    await waitForEnd(p);
    await p.waitForFunction(() => window.tabulatePage.pictureDrawn);
    const cols = await p.evaluate(() => window.tabulatePage.columns());
    assert.ok(cols >= 40, `${cols} columns`);
    if (options.viewport.width < 600) {
      // The table lines are not broken: the terminal scrolls sideways in its frame.
      assert.ok(await p.evaluate(() => {
        const f = document.getElementById('terminal-frame');
        return f.scrollWidth > f.clientWidth;
      }), 'the terminal scrolls sideways');
    }
    const bg = await p.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(bg, options.colorScheme === 'dark' ? 'rgb(22, 24, 28)' : 'rgb(255, 255, 255)');
    const wide = await p.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth + 1);
    assert.ok(wide, 'the page itself does not scroll sideways');
    await shot(p, name);
    await p.context().close();
  }
});

// The program's worker checks what the page sends it: a start message of another shape,
// or a run's WebAssembly that does not instantiate, is answered by one 'failed' message,
// and the run ends with it, not "Работает…" for ever.
test('a program worker that cannot run its program says why, and the run ends', async () => {
  for (const [what, spoil, why] of [
    ['no module', 'delete m.module;', /WebAssembly\.Module/],
    ['a file of another shape', "m.files = [{ name: 'interpol.txt', size: 3 }];", /files/],
    ['a module of another program', 'm.module = new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]));', /\S/],
  ]) {
    const context = await browser.newContext();
    // The page's start message, spoilt on its way to the worker.
    await context.addInitScript(`{
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (m, t) {
        if (m && m.type === 'start' && m.module) { m = { ...m }; ${spoil} }
        return post.call(this, m, t);
      };
    }`);
    const p = await context.newPage();
    await p.goto(pageUrl);
    await p.click('#run1');
    await p.waitForFunction(() => !window.tabulatePage.running, null, { timeout: 30000 });
    const failure = await p.evaluate(() => window.tabulatePage.failure);
    assert.match(String(failure), why, what);
    assert.equal(await p.evaluate(() => window.tabulatePage.status), null, what);
    assert.match(await p.locator('#status').textContent(), /Сбой/, what);
    await context.close();
  }
});

test('clearing during a run is not possible, clearing asks first, another program during a run asks first', async () => {
  const p = await openPage();
  assert.equal(await p.isDisabled('#clear'), true, 'no files: nothing to clear');
  // The run of the fault: a million points, clearing 0.7 s in spoilt F1.txt. No menu
  // answer, so that the run is still going at the menu on a machine of any speed.
  await typeDialogue(p, 'tabulate1', '0 1 0.000001 0.000001\n');
  await p.waitForFunction(() => window.tabulatePage.fileNames().includes('F1.txt'), null, { timeout: 30000 });
  await p.waitForTimeout(700);
  assert.equal(await p.evaluate(() => window.tabulatePage.running), true);
  assert.equal(await p.isDisabled('#clear'), true, 'disabled during a run');
  // The other program: asked, and "Отмена" leaves the run going.
  await p.click('#run2');
  assert.equal(await p.isVisible('#ask'), true);
  assert.match(await p.locator('#ask-text').textContent(), /Идёт запуск: первая программа/);
  await p.click('#ask-no');
  await p.waitForFunction(() => !document.getElementById('ask').open);
  await p.waitForTimeout(100);
  assert.equal(await p.evaluate(() => window.tabulatePage.running), true);
  assert.equal(await p.locator('#status').textContent(), 'Работает первая программа');
  await p.click('#stop');
  assert.equal(await p.isDisabled('#clear'), false);
  const f1 = await downloaded(p, 'F1.txt');
  assert.ok(f1.length > 0 && !f1.includes(0), `F1.txt: ${f1.length} bytes, no NUL`);
  // Clearing asks; "Отмена" keeps the files, "Удалить" removes them.
  await p.click('#clear');
  assert.match(await p.locator('#ask-text').textContent(), /Удалить все файлы из списка \(\d\)/);
  await p.click('#ask-no');
  await p.waitForFunction(() => !document.getElementById('ask').open);
  await p.waitForTimeout(100);
  assert.ok((await p.evaluate(() => window.tabulatePage.fileNames())).includes('F1.txt'));
  await p.click('#clear');
  await p.click('#ask-yes');
  await p.waitForFunction(() => window.tabulatePage.fileNames().length === 0);
  // A run stopped for another program, when the user says so: the new run's files are
  // the native program's.
  await typeDialogue(p, 'tabulate1', '0 1 0.000001 0.000001\n');
  await p.waitForFunction(() => window.tabulatePage.fileNames().includes('F1.txt'), null, { timeout: 30000 });
  await p.click('#run2');
  await p.click('#ask-yes');
  await p.waitForFunction(() => document.getElementById('status').textContent === 'Работает вторая программа');
  await p.click('#terminal');
  await p.keyboard.type('0 1 0.5 1 0.25');
  await p.keyboard.press('Enter');
  assert.equal(await waitForEnd(p), 0);
  const dir = nativeRun('tabulate1', '0 1 0.000001 0.000001 1\n').dir;
  const want = nativeRun('tabulate2', '0 1 0.5 1 0.25\n', dir);
  for (const name of ['F1.txt', 'F2.txt', 'f3.txt', 'interpol.txt', 'aprocsimation.txt']) {
    assert.ok((await downloaded(p, name)).equals(want.files[name]), name);
  }
  assert.deepEqual(p.errors, []);
  await p.context().close();
});

test('a native run\'s files after a page run are drawn by the answers inferred from them; the fields say whose they are', async () => {
  const p = await openPage();
  await typeDialogue(p, 'tabulate2', '-1 1 0.1 2 0.05\n');
  assert.equal(await waitForEnd(p), 0);
  await p.waitForFunction(() => window.tabulatePage.picture());
  assert.match(await p.locator('#fields-for').textContent(), /файлы из списка «Файлы» \(последний запуск: tabulate2/);
  assert.equal(await p.locator('#page-files').textContent(), 'Нарисовать файлы из списка «Файлы»');
  const since = await pictureTime(p);
  await dropFiles(p, filesOf(nativeRun('tabulate1', '0 1 0.1 0.2 3\n')));
  const picture = await nextPicture(p, since);
  assert.equal(picture.program, 1);
  assert.equal(picture.panels[0].x_label, 'x');
  assert.equal(await p.evaluate(() => window.tabulatePage.check().answers_line), 'ответы по файлам: 0 1 0.1 0.2 3');
  const [low, high] = picture.panels[0].x.range;
  assert.ok(Math.abs(low + 0.02) < 1e-9 && Math.abs(high - 1.02) < 1e-9, `x from ${low} to ${high}`);
  assert.deepEqual(await p.evaluate(() => ['start', 'step', 'interpolation'].map((id) => document.getElementById(id).value)), ['', '', '']);
  assert.match(await p.locator('#fields-for').textContent(), /файлы с компьютера: .*F1\.txt/);
  assert.match(await p.locator('#picture-caption').textContent(), /файлы с компьютера/);
  // An interval typed for them is not needed, and said so; the page's run keeps its own fields.
  await p.fill('#start', '0');
  await p.fill('#step', '0,1');
  let t = await pictureTime(p);
  await p.click('#redraw');
  const typed = await nextPicture(p, t);
  assert.deepEqual(typed.panels[0].x.ticks.map((k) => k.label).slice(0, 2), ['0', '0.2']);
  assert.deepEqual(typed.remarks, ['x — по ответам запуска: поля начала и шагов не нужны и не использованы']);
  t = await pictureTime(p);
  await p.click('#page-files');
  const own = await nextPicture(p, t);
  assert.equal(own.program, 2);
  assert.deepEqual(await p.evaluate(() => ['answers', 'start', 'step', 'interpolation'].map((id) => document.getElementById(id).value)),
    ['-1 1 0.1 2 0.05', '', '', '']);
  assert.match(await p.locator('#picture-caption').textContent(), /файлы из списка «Файлы»/);
  // Opened with the file dialogue: the same caption as dropped ones.
  t = await pictureTime(p);
  await p.setInputFiles('#open', filesOf(nativeRun('tabulate1', '0 1 0.5 0.5 1\n')).map((f) => ({ name: f.name, mimeType: 'text/plain', buffer: f.buffer })));
  await nextPicture(p, t);
  assert.match(await p.locator('#picture-caption').textContent(), /файлы с компьютера: .*SUM\.txt/);
  await p.context().close();
});

test('the picture\'s fields: a comma as the point, and the plotter\'s refusals beside the field', async () => {
  const p = await openPage();
  // Tables without F1.txt, whose answers cannot be told: the fields place them.
  const run = nativeRun('tabulate1', '0 1 0.5 0.5 1\n');
  await dropFiles(p, ['f3.txt', 'SUM.txt'].map((name) => ({ name, buffer: run.files[name] })));
  await p.waitForFunction(() => window.tabulatePage.picture());
  const cases = [
    { field: 'step', text: '0', fault: 'шаг не может быть нулём' },
    { field: 'step', text: '0x10', fault: 'ожидалось число, а не «0x10»' },
    { field: 'step', text: 'abc', fault: 'ожидалось число, а не «abc»' },
    { field: 'start', text: 'Infinity', fault: 'ожидалось число, а не «Infinity»' },
    { field: 'start', text: '1,2,3', fault: 'ожидалось число, а не «1,2,3»' },
    { field: 'step', text: '0,25', x: [0, 0.5] },
    { field: 'start', text: '-1,5', x: [-1.5, -0.5] },
  ];
  for (const c of cases) {
    await p.fill('#start', '0');
    await p.fill('#step', '0.5');
    await p.fill(`#${c.field}`, c.text);
    const t = await pictureTime(p);
    await p.click('#redraw');
    const picture = await nextPicture(p, t);
    const fault = await p.locator(`#${c.field}-fault`).textContent();
    if (c.fault) {
      assert.equal(fault, c.fault, c.text);
      assert.equal(picture, null, `${c.text}: nothing drawn`);
      assert.equal(await p.locator('#picture canvas').count(), 0);
      assert.equal(await p.isDisabled('#save'), true);
    } else {
      assert.equal(fault, '', c.text);
      // Three points from the start by the step, and a margin of 2% each side.
      const [low, high] = picture.panels[0].x.range;
      const margin = (c.x[1] - c.x[0]) * 0.02;
      assert.ok(Math.abs(low - (c.x[0] - margin)) < 1e-9 && Math.abs(high - (c.x[1] + margin)) < 1e-9, `${c.text}: ${low} ${high}`);
    }
  }
  await p.context().close();
});

test('files the page cannot take: unreadable, no name, a path, one name twice; a download that fails says why', async () => {
  const run = filesOf(nativeRun('tabulate1', '0 1 0.5 0.5 1\n'));
  const f1 = run.find((f) => f.name === 'F1.txt');
  const cases = [
    { files: [{ ...f1, unreadable: 'NotReadableError' }, ...run.filter((f) => f !== f1)], says: 'не удалось прочитать «F1.txt» (NotReadableError)' },
    { files: [{ ...f1, name: '' }], says: 'файл без имени' },
    { files: [{ ...f1, name: '..' }], says: '«..» — не имя файла' },
    { files: [{ ...f1, name: 'run\\F1.txt' }], says: '«run\\F1.txt» — не имя файла' },
    { files: [{ ...f1, name: '../F1.txt' }], says: '«../F1.txt» — не имя файла' },
    { files: [f1, { ...f1 }], says: 'два файла с именем F1.txt' },
  ];
  const p = await openPage();
  for (const c of cases) {
    let t = await pictureTime(p);
    await dropFiles(p, run);
    assert.equal((await nextPicture(p, t)).program, 1);
    t = await pictureTime(p);
    await dropFiles(p, c.files);
    assert.equal(await nextPicture(p, t), null, c.says);
    assert.equal(await p.locator('#picture canvas').count(), 0, `${c.says}: the old picture cleared`);
    assert.ok((await p.locator('#picture-message').textContent()).includes(c.says), await p.locator('#picture-message').textContent());
  }
  // The plotter's messages name the files as the user sees them (f3.txt alone, whose
  // answers cannot be told, is read by its content).
  const f3 = run.find((f) => f.name === 'f3.txt');
  for (const [files, says] of [
    [[{ name: 'notes.txt', buffer: Buffer.from('x\n') }], /^нет файлов таблиц \(F1\.txt/],
    [[f3], /^нет файла F1\.txt\nнет файла F2\.txt/],
  ]) {
    const t = await pictureTime(p);
    await dropFiles(p, files);
    await nextPicture(p, t);
    const text = await p.locator('#picture-message').textContent();
    assert.match(text, says);
    assert.ok(!text.includes('/run'), text);
  }
  // A file the browser cannot make a download of (one of 2 GB and more may fail): said.
  await typeDialogue(p, 'tabulate1', '0 1 0.5 0.5 1\n');
  await waitForEnd(p);
  await p.evaluate(() => {
    window.Blob = class { constructor() { throw new RangeError('Array buffer allocation failed'); } };
  });
  await p.click('#files a[data-name="F1.txt"]');
  await p.waitForFunction(() => document.getElementById('files-message').textContent !== '');
  assert.equal(await p.locator('#files-message').textContent(), 'Не удалось скачать F1.txt: Array buffer allocation failed');
  assert.deepEqual(p.errors, []);
  await p.context().close();
});

test('buttons with nothing to act on are disabled; the saved PNG is light in the dark scheme', async () => {
  const p = await openPage({ colorScheme: 'dark' });
  for (const id of ['#save', '#clear', '#redraw', '#zip']) assert.equal(await p.isDisabled(id), true, id);
  await typeDialogue(p, 'tabulate1', '-1 1 0.5 0.5 4\n');
  await waitForEnd(p);
  await p.waitForFunction(() => window.tabulatePage.picture());
  for (const id of ['#save', '#clear', '#redraw', '#zip']) assert.equal(await p.isDisabled(id), false, id);
  const [download] = await Promise.all([p.waitForEvent('download'), p.click('#save')]);
  const png = readFileSync(await download.path());
  writeFileSync(join(scratch, 'dark-saved.png'), png);
  if (shots) writeFileSync(join(shots, 'saved-in-dark.png'), png);
  // The saved picture's pixels: a light background, dark ink, the series' colours.
  const counts = await p.evaluate(async (bytes) => {
    const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
    const cv = new OffscreenCanvas(image.width, image.height);
    const ctx = cv.getContext('2d');
    ctx.drawImage(image, 0, 0);
    const d = ctx.getImageData(0, 0, image.width, image.height).data;
    let white = 0;
    let dark = 0;
    let blue = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] > 250 && d[i + 1] > 250 && d[i + 2] > 250) ++white;
      if (d[i] < 40 && d[i + 1] < 40 && d[i + 2] < 40) ++dark;
      if (Math.abs(d[i] - 0x1f) + Math.abs(d[i + 1] - 0x77) + Math.abs(d[i + 2] - 0xb4) < 24) ++blue;
    }
    return { white: white / (d.length / 4), dark, blue };
  }, [...png]);
  assert.ok(counts.white > 0.8 && counts.dark > 200 && counts.blue > 100, JSON.stringify(counts));
  // The page itself stays dark.
  assert.equal(await p.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(22, 24, 28)');
  await p.context().close();
});

test('on a phone the legend is under the plot, which keeps the width', async () => {
  const p = await openPage({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 });
  await typeDialogue(p, 'tabulate2', '-1 1 0.25\n4\n0.1\n');
  await waitForEnd(p);
  await p.waitForFunction(() => window.tabulatePage.picture());
  const boxes = await p.evaluate(() => document.getElementById('picture').plots.map((u) => ({
    plot: u.bbox.width / devicePixelRatio, width: u.width, top: u.bbox.top / devicePixelRatio,
    bottom: (u.bbox.top + u.bbox.height) / devicePixelRatio, height: u.height,
  })));
  assert.equal(boxes.length, 2);
  for (const b of boxes) {
    assert.ok(b.plot > 0.65 * b.width, `plot ${b.plot} px of ${b.width}`);
    assert.ok(b.height - b.bottom > 60, `room under the plot: ${b.height - b.bottom} px`);
  }
  // The legend's swatches are under the plot, not beside it.
  const legend = await p.evaluate(() => {
    const u = document.getElementById('picture').plots[0];
    const cv = u.ctx.canvas;
    const top = Math.round(u.bbox.top + u.bbox.height + 40 * devicePixelRatio);
    const d = cv.getContext('2d').getImageData(0, top, cv.width, cv.height - top).data;
    let blue = 0;
    for (let i = 0; i < d.length; i += 4) if (Math.abs(d[i] - 0x1f) + Math.abs(d[i + 1] - 0x77) + Math.abs(d[i + 2] - 0xb4) < 24) ++blue;
    return blue;
  });
  assert.ok(legend > 20, `F1's swatch under the plot: ${legend} pixels`);
  await shot(p, 'phone-quotient.png');
  await p.context().close();
});

test('the files: which run wrote each, a look inside, all of them as one zip', async () => {
  const dir = mkdtempSync(join(scratch, 'native-'));
  const p = await openPage();
  await typeDialogue(p, 'tabulate2', '0 1 0.5 1 0.25\n');
  await waitForEnd(p);
  await typeDialogue(p, 'tabulate1', '0 1 0.0001 0.0001 1\n');
  await waitForEnd(p);
  nativeRun('tabulate2', '0 1 0.5 1 0.25\n', dir);
  const want = nativeRun('tabulate1', '0 1 0.0001 0.0001 1\n', dir);
  const writer = (name) => p.locator(`#files li:has(a[data-name="${name}"]) .writer`).textContent();
  assert.match(await writer('interpol.txt'), /^tabulate2, запуск в \d\d:\d\d:\d\d$/);
  assert.match(await writer('F1.txt'), /^tabulate1, запуск в \d\d:\d\d:\d\d$/);
  // A look inside: the beginning of a big file, said to be the beginning.
  await p.click('#files button.view[data-name="SUM.txt"]');
  await p.locator('#viewer').waitFor();  // shown once the file's head is copied
  assert.equal(await p.locator('#viewer-text').textContent(), want.files['SUM.txt'].subarray(0, 262144).toString('latin1'));
  assert.match(await p.locator('#viewer-note').textContent(), new RegExp(`^Показаны первые 262\\s144 байт из ${want.files['SUM.txt'].length.toLocaleString('ru-RU').replace(/\s/g, '\\s')}`));
  await p.click('#viewer-close');
  await p.click('#files button.view[data-name="interpol.txt"]');
  await p.waitForFunction(() => document.getElementById('viewer-title').textContent === 'interpol.txt');
  assert.equal(await p.locator('#viewer-text').textContent(), want.files['interpol.txt'].toString('latin1'));
  await p.keyboard.press('Escape');
  await p.locator('#viewer').waitFor({ state: 'hidden', timeout: 2000 });
  // All as one zip, each file the native program's.
  const [download] = await Promise.all([p.waitForEvent('download'), p.click('#zip')]);
  assert.equal(download.suggestedFilename(), 'tabulate.zip');
  const zipped = unzipSync(new Uint8Array(readFileSync(await download.path())));
  assert.deepEqual(Object.keys(zipped).sort(), Object.keys(want.files).sort());
  for (const [name, bytes] of Object.entries(zipped)) assert.ok(Buffer.from(bytes).equals(want.files[name]), name);
  await p.context().close();
});

test('the values of the point under the pointer, in both panels', async () => {
  const p = await openPage();
  await typeDialogue(p, 'tabulate2', '0 1 0.5 1 0.25\n');
  await waitForEnd(p);
  await p.waitForFunction(() => window.tabulatePage.picture());
  const panels = p.locator('#picture .panel');
  assert.equal(await panels.count(), 2);
  const wants = [
    [/^x = 1; {2}F1: x³: 1; {2}F2: x²: 1; {2}f3: сумма F1 \+ F2: 2$/],
    [/^x = 1; {2}Аппроксимация: [\d.]+; {2}f3, интерполяция: 2$/],
  ];
  for (let k = 0; k < 2; ++k) {
    await panels.nth(k).scrollIntoViewIfNeeded();
    const box = await p.evaluate((k) => {
      const u = document.getElementById('picture').plots[k];
      const r = u.over.getBoundingClientRect();
      return { x: r.right - 2, y: r.top + r.height / 2 };
    }, k);
    await p.mouse.move(box.x, box.y);
    const text = await panels.nth(k).locator('.readout').textContent();
    assert.match(text, wants[k][0], text);
  }
  await p.context().close();
});

test('a help on the page: the programs, how to answer, the manual pages', async () => {
  const p = await openPage();
  const help = await p.locator('#help').textContent();
  for (const words of ['tabulate1', 'tabulate2', 'Enter', 'Ctrl+D', 'man tabulate1', 'man/ru/']) assert.ok(help.includes(words), words);
  // Rendered into the page where mandoc built it (the CI's build has it).
  let mandoc = true;
  try { execFileSync('sh', ['-c', 'command -v mandoc'], { stdio: 'ignore' }); } catch { mandoc = false; }
  // Every id once: the manuals' anchors do not take the page's fields' ids.
  const ids = await p.evaluate(() => [...document.querySelectorAll('[id]')].map((e) => e.id));
  assert.deepEqual(ids.filter((id, k) => ids.indexOf(id) !== k), []);
  assert.equal(await p.evaluate(() => document.getElementById('start').tagName), 'INPUT');
  if (mandoc) {
    for (const [name, words] of [['tabulate1', 'Введите начало отрезка'], ['tabulate2', 'Введите шаг для интерполяции'], ['tabulate-plot', '--start']]) {
      const text = (await p.locator(`#manual-${name}`).textContent()).replace(/\s+/g, ' ');
      assert.ok(text.includes(words), `${name}: ${words}`);
    }
    await p.click('#manual-tabulate1 summary');
    assert.equal(await p.isVisible('#manual-tabulate1 .manual-text'), true);
  }
  await shot(p, 'help.png');
  await p.context().close();
});
