// The page as a student meets it: each program's questions and an example that runs to
// the end, a word on a decimal comma, a long line edited, a phone's terminal and targets,
// the page's texts (how to run it: support.mjs).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { nativeRun, openPage, typeDialogue, waitForEnd, paste, shot } from './support.mjs';

const phone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };

async function stdout(p) {
  return Buffer.from(await p.evaluate(() => window.tabulatePage.stdout()));
}

for (const [program, prompts] of [
  ['tabulate1', ['Введите начало отрезка', 'Введите конец отрезка', 'Введите шаг для первой функции',
    'Введите шаг для второй функции', 'Выберите, что вы хотите сделать']],
  ['tabulate2', ['Введите начало отрезка', 'Введите конец отрезка', 'Введите шаг для функций',
    'Выберите, что вы хотите сделать', 'Введите шаг для интерполяции']],
]) {
  test(`${program}: its questions in order, and its own example runs to the end`, async () => {
    const n = program.slice(-1);
    const p = await openPage();
    const example = (await p.locator(`#example${n}`).textContent()).trim();
    const listed = await p.locator(`#questions${n}`).textContent();
    assert.match(listed, new RegExp(program));
    const want = nativeRun(program, `${example}\n`);
    assert.equal(want.status, 0);
    // Each answer of the example reaches the question it is for, in the dialogue's order.
    const out = want.out.toString('latin1');
    const text = new TextDecoder('windows-1251').decode(want.out);
    let at = 0;
    for (const prompt of prompts) {
      const next = text.indexOf(prompt, at);
      assert.ok(next >= at, `${prompt} after the one before`);
      at = next + prompt.length;
    }
    assert.doesNotMatch(text, /Ошибка/);
    await p.click(`#run${n}`);
    await p.click('#terminal');
    await paste(p, `${example}\n`);
    assert.equal(await waitForEnd(p), 0);
    assert.equal((await stdout(p)).toString('latin1'), out);
    assert.equal((await p.evaluate(() => window.tabulatePage.numbers())).length, 5, 'five answers read');
    assert.deepEqual(await p.evaluate(() => window.tabulatePage.fileNames()), Object.keys(want.files).sort());
    assert.ok(Object.keys(want.files).includes('f3.txt'));
    assert.deepEqual(p.errors, []);
    await p.context().close();
  });
}

test('a decimal comma is pointed out before the line is sent, and the line goes as typed', async () => {
  const input = '0,5 1 0.1 0.2 1\n';
  const want = nativeRun('tabulate1', input);
  const p = await openPage();
  await p.click('#run1');
  await p.click('#terminal');
  await p.keyboard.type('0,5 1');
  const note = p.locator('#comma-note');
  assert.equal(await note.isVisible(), true);
  assert.match(await note.textContent(), /точк/);
  // Mended, the note goes; typed again, it comes back.
  for (let i = 0; i < 5; ++i) await p.keyboard.press('Backspace');
  assert.equal(await note.isVisible(), false);
  await p.keyboard.type('0,5 1 0.1 0.2 1');
  assert.equal(await note.isVisible(), true);
  await p.keyboard.press('Enter');
  await p.keyboard.press('Control+D');
  assert.equal(await waitForEnd(p), want.status);
  assert.equal((await stdout(p)).toString('latin1'), want.out.toString('latin1'));
  assert.deepEqual(p.errors, []);
  await p.context().close();
});

test('a pasted line longer than the screen, edited, is on the screen once', async () => {
  // 3,413 characters: the example and then numbers that the run never reads.
  const line = `0 1 0.1 0.2 1${' 7'.repeat(1700)}`;
  const prompt = 'Введите начало отрезка ';
  const want = nativeRun('tabulate1', `${line}\n`);
  const p = await openPage();
  await p.click('#run1');
  await p.click('#terminal');
  await paste(p, line);
  for (let i = 0; i < 4; ++i) await p.keyboard.press('Backspace');
  await p.keyboard.type(' 7 7');
  await p.evaluate(() => window.tabulatePage.screenDone());
  // While it is edited: no more of it on the screen than the line itself.
  const editing = (await p.evaluate(() => window.tabulatePage.screenLines())).filter((l) => l.includes('7 7 7'));
  const cells = editing.reduce((n, l) => n + l.length, 0);
  assert.ok(cells <= prompt.length + line.length, `${cells} characters on the screen for ${line.length}`);
  await p.keyboard.press('Enter');
  assert.equal(await waitForEnd(p), 0);
  assert.equal((await stdout(p)).toString('latin1'), want.out.toString('latin1'));
  await p.evaluate(() => window.tabulatePage.screenDone());
  const lines = (await p.evaluate(() => window.tabulatePage.screenLines())).filter((l) => l.includes('7 7 7'));
  assert.deepEqual(lines.map((l) => l.trimEnd()), [prompt + line]);
  assert.deepEqual(p.errors, []);
  await p.context().close();
});

test('on a phone: column 0 in view at the prompts, targets of 24 × 24, the manual in the page\'s width', async () => {
  const p = await openPage(phone);
  await typeDialogue(p, 'tabulate2', '0 1 0.5\n');
  await p.waitForFunction(() => window.tabulatePage.numbers().length === 3);
  await p.evaluate(() => window.tabulatePage.screenDone());
  await p.waitForTimeout(200);
  assert.ok((await p.evaluate(() => window.tabulatePage.screenLines())).some((l) => l.startsWith('Выберите')));
  assert.equal(await p.evaluate(() => document.getElementById('terminal-frame').scrollLeft), 0, 'at the menu');
  await p.keyboard.type('1');
  await p.keyboard.press('Enter');
  await p.waitForFunction(() => window.tabulatePage.numbers().length === 4);
  await p.evaluate(() => window.tabulatePage.screenDone());
  await p.waitForTimeout(200);
  assert.equal(await p.evaluate(() => document.getElementById('terminal-frame').scrollLeft), 0, 'at the interpolation step');
  await p.keyboard.type('0.25');
  await p.keyboard.press('Enter');
  assert.equal(await waitForEnd(p), 0);
  await p.waitForFunction(() => document.querySelectorAll('#files li').length > 0);
  const small = await p.evaluate(() => [...document.querySelectorAll('#files a, #files button')]
    .map((e) => ({ name: e.textContent, box: e.getBoundingClientRect() }))
    .filter(({ box }) => box.width < 24 || box.height < 24)
    .map(({ name, box }) => `${name} ${box.width}×${box.height}`));
  assert.deepEqual(small, []);
  for (const d of await p.locator('#help details').all()) await d.evaluate((e) => { e.open = true; });
  // A phone's layout viewport grows to the page's width: the width asked for is the bound.
  const width = await p.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(width <= phone.viewport.width, `the page ${width} px wide on a phone ${phone.viewport.width} px wide`);
  await shot(p, 'phone-manual.png');
  assert.deepEqual(p.errors, []);
  await p.context().close();
});

test('the page\'s texts: the program asked for by its case, the fitted line\'s name', async () => {
  const p = await openPage();
  await typeDialogue(p, 'tabulate2', '0 1 0.5\n');
  await p.waitForFunction(() => window.tabulatePage.numbers().length === 3);
  for (const [button, asked] of [['#run1', 'первую программу'], ['#run2', 'её заново']]) {
    await p.click(button);
    assert.match(await p.locator('#ask-text').textContent(), new RegExp(`Идёт запуск: вторая программа. Остановить его и запустить ${asked}\\?`));
    await p.click('#ask-no');
    await p.waitForFunction(() => !document.getElementById('ask').open);
  }
  await p.click('#stop');
  await typeDialogue(p, 'tabulate1', '0 1 0.5\n');
  await p.waitForFunction(() => window.tabulatePage.numbers().length === 3);
  await p.click('#run2');
  assert.match(await p.locator('#ask-text').textContent(), /Идёт запуск: первая программа. Остановить его и запустить вторую программу\?/);
  await p.click('#ask-yes');
  await p.waitForFunction(() => window.tabulatePage.running && window.tabulatePage.numbers().length === 0);
  await p.click('#terminal');
  await p.keyboard.type('0 1 0.5 1 0.25');
  await p.keyboard.press('Enter');
  assert.equal(await waitForEnd(p), 0);
  await p.waitForFunction(() => window.tabulatePage.picture());
  const picture = await p.evaluate(() => window.tabulatePage.picture());
  const names = picture.panels.flatMap((panel) => [panel.title, ...panel.curves.map((c) => c.label)]).join('\n');
  assert.match(names, /Аппроксимация/);
  assert.match(names, /аппроксимация/);
  assert.doesNotMatch(names, /[Аа]проксим/);
  const text = await p.evaluate(() => document.body.innerText);
  for (const old of ['Поля — для картинки', 'Нарисовать запуск страницы', 'нарисуются они', 'байты в Windows-1251']) {
    assert.ok(!text.includes(old), old);
  }
  assert.deepEqual(p.errors, []);
  await p.context().close();
});

test('files opened that are no tables of the programs are named as not drawn', async () => {
  const run = nativeRun('tabulate1', '0 1 0.5 0.5 1\n');
  const files = [
    ...Object.entries(run.files).map(([name, buffer]) => ({ name, buffer })),
    { name: 'README.txt', buffer: Buffer.from('Табулирование\n') },
    { name: 'out1.txt', buffer: run.out },
  ];
  const p = await openPage();
  await p.setInputFiles('#open', files.map((f) => ({ name: f.name, mimeType: 'text/plain', buffer: f.buffer })));
  await p.waitForFunction(() => window.tabulatePage.picture());
  for (const id of ['#picture-caption', '#fields-for']) {
    const caption = await p.locator(id).textContent();
    const [drawn, rest] = caption.split('не нарисованы:');
    assert.ok(rest, caption);
    for (const name of Object.keys(run.files)) assert.ok(drawn.includes(name), `${name} drawn: ${caption}`);
    for (const name of ['README.txt', 'out1.txt']) {
      assert.ok(!drawn.includes(name) && rest.includes(name), `${name} not drawn: ${caption}`);
    }
  }
  assert.deepEqual(p.errors, []);
  await p.context().close();
});

// Whether the page asks before it is left: closed as a user closes a tab, the browser's
// question (if it comes) answered "stay".
async function leavingAsks(p) {
  const question = p.waitForEvent('dialog', { timeout: 3000 }).catch(() => null);
  await p.close({ runBeforeUnload: true });
  const d = await question;
  if (!d) return false;
  assert.equal(d.type(), 'beforeunload');
  await d.dismiss();
  return true;
}

test('the files are kept by the browser: a reload brings them back byte for byte, with their times', async () => {
  const want = nativeRun('tabulate2', '0 1 0.25 2 0.5\n');
  const p = await openPage();
  await typeDialogue(p, 'tabulate2', '0 1 0.25 2 0.5\n');
  assert.equal(await waitForEnd(p), 0);
  assert.equal(await p.evaluate(() => window.tabulatePage.kept()), true);
  await p.reload();
  await p.evaluate(() => window.tabulatePage.restored());
  const names = await p.evaluate(() => window.tabulatePage.fileNames());
  assert.deepEqual(names, Object.keys(want.files).sort());
  for (const name of names) {
    const bytes = Buffer.from(await p.evaluate((n) => window.tabulatePage.fileBytes(n), name));
    assert.ok(bytes.equals(want.files[name]), `${name} as natively after the reload`);
  }
  const note = await p.locator('#files-kept').textContent();
  for (const name of names) assert.match(note, new RegExp(`${name.replace('.', '\\.')} \\(записан \\d\\d\\.\\d\\d\\.\\d{4}, \\d\\d:\\d\\d:\\d\\d\\)`));
  assert.match(note, /до 256 МБ/);
  // Drawn as before, on the x of the run's answers, kept with the files.
  await p.waitForFunction(() => window.tabulatePage.picture());
  assert.deepEqual(await p.evaluate(() => ['answers', 'start', 'step', 'interpolation'].map((id) => document.getElementById(id).value)),
    ['0 1 0.25 2 0.5', '', '', '']);
  assert.equal(await p.evaluate(() => window.tabulatePage.check().answers_line), 'ответы: 0 1 0.25 2 0.5');
  assert.equal(await p.evaluate(() => window.tabulatePage.picture().panels[0].x_label), 'x');
  await shot(p, 'restored-1200.png');
  assert.equal(await leavingAsks(p), false, 'the files are kept: leaving asks nothing');
  await p.context().close();
});

test('the files the page kept at a run\'s end, while the picture was asked for, come back whole', async () => {
  const want = nativeRun('tabulate1', '0 1 0.1 0.2 1\n');
  const p = await openPage();
  await typeDialogue(p, 'tabulate1', '0 1 0.1 0.2 1\n');
  assert.equal(await waitForEnd(p), 0);
  // As the page kept them by itself: its files were lent for the picture meanwhile.
  assert.equal(await p.evaluate(() => window.tabulatePage.saved()), true);
  await p.reload();
  await p.evaluate(() => window.tabulatePage.restored());
  for (const name of Object.keys(want.files)) {
    const bytes = Buffer.from(await p.evaluate((n) => window.tabulatePage.fileBytes(n), name));
    assert.ok(bytes.equals(want.files[name]), `${name} as natively after the reload`);
  }
  await p.waitForFunction(() => window.tabulatePage.check());
  assert.deepEqual(await p.evaluate(() => window.tabulatePage.check().files.map((f) => f.verdict)),
    ['same', 'same', 'same', 'same']);
  await p.context().close();
});

test('where the browser keeps no files, leaving asks first until they are downloaded', async () => {
  const p = await openPage();
  await p.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
  });
  await p.reload();
  await p.evaluate(() => window.tabulatePage.restored());
  assert.match(await p.locator('#files-kept').textContent(), /не даёт странице хранить файлы/);
  await typeDialogue(p, 'tabulate1', '0 1 0.5 0.5 1\n');
  assert.equal(await waitForEnd(p), 0);
  assert.equal(await p.evaluate(() => window.tabulatePage.kept()), false);
  assert.equal(await leavingAsks(p), true, 'leaving asks');
  assert.equal(p.isClosed(), false);
  // Downloaded, they are the user's: leaving asks no more.
  const [download] = await Promise.all([p.waitForEvent('download'), p.click('#zip')]);
  await download.path();
  await p.waitForTimeout(200);
  assert.equal(await leavingAsks(p), false, 'the files downloaded: leaving asks nothing');
  await p.context().close();
});

test('a run that would pass what the tab holds is said so once its step is read, and can be stopped', async () => {
  const p = await openPage();
  // 1,001 points: nothing to say.
  await typeDialogue(p, 'tabulate1', '0 1 0.001\n');
  await p.waitForFunction(() => window.tabulatePage.numbers().length === 3);
  assert.equal(await p.locator('#status').textContent(), 'Работает первая программа');
  // 50,000,001 points of F1 alone: some 6 GB.
  await p.click('#run1');
  await p.click('#ask-yes');
  // The new run, which has read nothing yet.
  await p.waitForFunction(() => window.tabulatePage.running && window.tabulatePage.numbers().length === 0);
  await p.click('#terminal');
  await p.keyboard.type('0 1 2e-8');
  await p.keyboard.press('Enter');
  await p.waitForFunction(() => /Внимание/.test(document.getElementById('status').textContent));
  const said = await p.locator('#status').textContent();
  assert.match(said, /^Работает первая программа\. Внимание: у этого запуска около 50\s000\s001 точек, ему нужно около 5,8 ГБ памяти, а вкладка браузера удержит около 2 ГБ/);
  assert.match(said, /«Остановить»/);
  assert.equal(await p.isDisabled('#stop'), false);
  await p.click('#stop');
  await p.waitForFunction(() => !window.tabulatePage.running);
  assert.equal(await p.locator('#status').textContent(), 'Запуск остановлен; записанные файлы сохранены');
  assert.deepEqual(p.errors, []);
  await p.context().close();
});

// The points are those of every grid the answers give, as the program's module counts
// them: tabulate1's second step, refused and asked again, counts no more once replaced;
// tabulate2's interpolation step, its fifth answer, counts with its step.
test('the memory warning counts the points of every grid read, a step asked again in place of the one refused', async () => {
  const p = await openPage();
  const status = () => p.locator('#status').textContent();
  const warned = (points) => p.waitForFunction((text) => document.getElementById('status').textContent
    .replace(/\s/g, ' ').includes(`около ${text} точек`), points);
  await typeDialogue(p, 'tabulate1', '0 1 0.1 2e-8\n');
  await warned('50 000 012');
  await p.keyboard.type('0.2');
  await p.keyboard.press('Enter');
  await p.waitForFunction(() => window.tabulatePage.numbers().length === 4 && window.tabulatePage.numbers()[3] === 0.2);
  assert.equal(await status(), 'Работает первая программа');
  await p.click('#stop');
  await p.waitForFunction(() => !window.tabulatePage.running);
  await typeDialogue(p, 'tabulate2', '0 1 0.1 1\n');
  await p.waitForFunction(() => window.tabulatePage.numbers().length === 4);
  assert.equal(await status(), 'Работает вторая программа');
  await p.keyboard.type('2e-8');
  await p.keyboard.press('Enter');
  await warned('50 000 012');
  assert.match(await status(), /^Работает вторая программа\. Внимание: /);
  await p.click('#stop');
  await p.waitForFunction(() => !window.tabulatePage.running);
  assert.deepEqual(p.errors, []);
  await p.context().close();
});

// The box of an element in the viewport: {top, bottom, left, right}.
function box(p, selector) {
  return p.evaluate((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
  }, selector);
}

for (const program of ['tabulate1', 'tabulate2']) {
  test(`${program} on a laptop's screen: the terminal and the picture side by side, in view after a run`, async () => {
    const p = await openPage({ viewport: { width: 1366, height: 768 } });
    const example = (await p.locator(`#example${program.slice(-1)}`).textContent()).trim();
    await typeDialogue(p, program, `${example}\n`);
    assert.equal(await waitForEnd(p), 0);
    await p.waitForFunction(() => window.tabulatePage.pictureDrawn);
    assert.equal(await p.evaluate(() => window.scrollY), 0);
    const terminal = await box(p, '#terminal-frame');
    const picture = await box(p, '#picture-frame');
    for (const [name, b] of [['terminal', terminal], ['picture', picture]]) {
      assert.ok(b.top >= 0 && b.bottom <= 768 && b.left >= 0 && b.right <= 1366, `${name} in view: ${JSON.stringify(b)}`);
    }
    assert.ok(terminal.right <= picture.left, 'side by side');
    // The terminal keeps its 132 columns: its frame scrolls sideways, column 0 in view.
    assert.deepEqual(await p.evaluate(() => {
      const f = document.getElementById('terminal-frame');
      const screen = document.querySelector('#terminal .xterm-screen');
      return [f.scrollWidth > f.clientWidth, screen.getBoundingClientRect().left >= f.getBoundingClientRect().left];
    }), [true, true]);
    await shot(p, `${program}-1366.png`);
    assert.deepEqual(p.errors, []);
    await p.context().close();
  });
}

test('on a phone the end of a run offers a jump to the picture, and from it back to the terminal', async () => {
  const p = await openPage(phone);
  assert.equal(await p.isVisible('#to-picture'), false, 'before a run');
  await typeDialogue(p, 'tabulate1', '0 1 0.1 0.2 1\n');
  assert.equal(await waitForEnd(p), 0);
  await p.waitForFunction(() => window.tabulatePage.pictureDrawn);
  const below = await box(p, '#picture-frame');
  assert.ok(below.top > 844, `the picture below the screen: ${JSON.stringify(below)}`);
  await p.tap('#to-picture');
  await p.waitForFunction(() => {
    const r = document.getElementById('picture-frame').getBoundingClientRect();
    return r.top >= 0 && r.top < window.innerHeight;
  });
  await p.tap('#to-terminal');
  await p.waitForFunction(() => {
    const r = document.getElementById('terminal-frame').getBoundingClientRect();
    return r.top >= 0 && r.bottom <= window.innerHeight;
  });
  assert.deepEqual(p.errors, []);
  await p.context().close();
});
