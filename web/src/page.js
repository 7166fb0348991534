// The page: a choice of program, the terminal its dialogue runs in, the files the runs
// wrote, and the picture of a run (or of a native run's files dropped on the page).
// The programs and the plotter's code are WebAssembly modules inside this file; each
// runs in a Web Worker started from a Blob, so the page works opened from disk.

import { Terminal } from '@xterm/xterm';
import { Directory } from './files.js';
import { showFiles as listFiles, viewFile, fileBlob, zipFiles } from './file_list.js';
import { showFieldsOf, setFields, fieldTexts, showFaults } from './fields.js';
import { readDropped } from './dropped.js';
import { ask } from './ask.js';
import { drawPicture, pictureBlob, plotColumns } from './picture.js';
import tabulate1Source from 'tabulate1.js';
import tabulate2Source from 'tabulate2.js';
import plotSource from 'plot.js';
import programWorkerSource from './program_worker.js';
import plotWorkerSource from './plot_worker.js';

const $ = (id) => document.getElementById(id);

function workerUrl(...parts) {
  return URL.createObjectURL(new Blob(parts, { type: 'text/javascript' }));
}
const programUrls = {
  1: workerUrl(tabulate1Source, '\n', programWorkerSource),
  2: workerUrl(tabulate2Source, '\n', programWorkerSource),
};
const plotWorker = new Worker(workerUrl(plotSource, '\n', plotWorkerSource));

// The prompts whose answers place the tables on the x axis.
const prompts = {
  start: 'Введите начало отрезка',
  step1: 'Введите шаг для первой функции',
  step2: 'Введите шаг для функций',
  interpolation: 'Введите шаг для интерполяции',
};

// ---- the terminal

const term = new Terminal({
  cols: 80,
  rows: 24,
  convertEol: true,
  scrollback: 5000,
  fontFamily: 'monospace',
  fontSize: 14,
  theme: {},
});
term.open($('terminal'));

// As wide as the page allows, up to 120 columns, and never narrower than the first
// program's table lines (48 columns): on a phone they scroll sideways in their frame.
const narrowest = 48;
function fitTerminal() {
  const host = $('terminal-frame');
  const cell = term._core && term._core._renderService ? term._core._renderService.dimensions.css.cell.width : 8.4;
  const cols = Math.max(narrowest, Math.min(120, Math.floor((host.clientWidth - 20) / (cell || 8.4))));
  if (cols !== term.cols) term.resize(cols, term.rows);
}
window.addEventListener('resize', fitTerminal);

function applyTheme() {
  const s = getComputedStyle(document.documentElement);
  term.options.theme = {
    background: s.getPropertyValue('--term-bg').trim(),
    foreground: s.getPropertyValue('--term-fg').trim(),
    cursor: s.getPropertyValue('--term-fg').trim(),
  };
}
applyTheme();
window.matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
  applyTheme();
  if (lastPicture) showPicture(lastPicture);
});

// The console's bytes for the screen, written a frame at a time. A terminal keeps its
// last `scrollback + rows` lines, so of a long burst only those are decoded and written:
// the screen ends the same, and a table of a million lines does not hold the page up.
// Windows-1251 is one byte a character: any part of the bytes decodes alone.
const cp1251 = new TextDecoder('windows-1251');
let screenPending = [];  // byte chunks, or strings of the page's own
let screenBusy = false;

function toScreen(chunk) {
  screenPending.push(chunk);
  if (!screenBusy) {
    screenBusy = true;
    requestAnimationFrame(flushScreen);
  }
}

function flushScreen() {
  const chunks = screenPending;
  screenPending = [];
  if (chunks.length === 0) {
    screenBusy = false;
    if (screenIdle) screenIdle();
    return;
  }
  // From the end back to the first line kept.
  let lines = term.options.scrollback + term.rows;
  let first = 0;
  let from = 0;
  for (let k = chunks.length - 1; k >= 0 && lines > 0; --k) {
    const c = chunks[k];
    if (typeof c === 'string') continue;
    for (let i = c.length - 1; i >= 0; --i) {
      if (c[i] === 10 && --lines === 0) {
        first = k;
        from = i + 1;
        break;
      }
    }
  }
  let text = '';
  for (let k = first; k < chunks.length; ++k) {
    const c = chunks[k];
    text += typeof c === 'string' ? c : cp1251.decode(k === first ? c.subarray(from) : c);
  }
  term.write(text, () => requestAnimationFrame(flushScreen));
}
let screenIdle = null;

// ---- a run

const dir = new Directory();
let run = null;  // the run going on, or the last one
let lastPicture = null;
const encoder = new TextEncoder();
const consoleKept = 64 << 20;

function setStatus(text) {
  $('status').textContent = text;
}

const programNames = { 1: 'первая', 2: 'вторая' };

// Another run while one goes on stops that one: asked first.
async function startRun(program) {
  if (run && run.worker) {
    const going = run;
    const yes = await ask(`Идёт запуск: ${programNames[going.program]} программа. Остановить его и запустить `
      + `${program === going.program ? 'её заново' : `${programNames[program]} программу`}? Записанные им файлы останутся.`,
    'Остановить и запустить');
    if (!yes) return;
    if (going === run && run.worker) stopRun();
  }
  term.reset();
  const r = {
    program,
    writer: { program, started: Date.now() },
    worker: new Worker(programUrls[program]),
    written: { 1: 0, 2: 0 },
    out: [],       // the console's bytes: standard output
    err: [],       // and standard error
    input: [],     // what was typed, as sent
    line: '',      // being edited
    events: [],    // {fd, text, taken} per write of the console
    status: null,
    started: performance.now(),
    ended: null,
  };
  run = r;
  r.worker.onmessage = (e) => onWorkerMessage(r, e.data);
  r.worker.postMessage({ type: 'start', files: dir.list() });
  $('stop').disabled = false;
  updateControls();
  setStatus(`Работает ${programNames[program]} программа`);
  term.focus();
}

function onWorkerMessage(r, m) {
  if (r !== run) return;
  if (m.type === 'out') {
    // The console's bytes are kept for the tests up to 64 MB, not the 200 MB of a run of a
    // million points, which the screen does not keep either.
    const kept = m.fd === 1 ? r.out : r.err;
    if ((kept.size || 0) + m.bytes.length <= consoleKept) {
      kept.push(m.bytes);
      kept.size = (kept.size || 0) + m.bytes.length;
    } else {
      kept.cut = true;
    }
    r.written[m.fd] += m.bytes.length;
    r.events.push({ fd: m.fd, text: cp1251.decode(m.bytes.subarray(-200)), taken: m.taken });
    toScreen(m.bytes);
  } else if (m.type === 'open') {
    dir.open(m.name, m.truncate, r.writer);
    filesChanged();
  } else if (m.type === 'write') {
    dir.write(m.name, m.at, m.bytes, r.writer);
    filesChanged();
  } else if (m.type === 'crash') {
    toScreen(`\r\n[сбой программы: ${m.message}]\r\n`);
  } else if (m.type === 'exit') {
    endRun(r, m.status, false);
  }
}

function endRun(r, status, stopped) {
  r.worker.terminate();
  r.worker = null;
  r.status = status;
  r.stopped = stopped;
  r.ended = performance.now();
  $('stop').disabled = true;
  setStatus(stopped
    ? 'Запуск остановлен; записанные файлы сохранены'
    : `Программа завершилась, код возврата ${status}`);
  toScreen(stopped ? '\r\n[остановлено]\r\n' : `\r\n[код возврата ${status}]\r\n`);
  showFiles();
  // The x of the picture from this run's answers; a field left empty gives the index.
  const numbers = typedNumbers(r);
  setFields('run', {
    start: numbers.start,
    step: r.program === 1 ? numbers.step1 : numbers.step2,
    interpolation: numbers.interpolation,
  });
  source = 'run';
  requestPicture();
}

function stopRun() {
  if (!run || !run.worker) return;
  endRun(run, null, true);
}

// The numbers that answered the prompts: the input the program took between the write
// that ended with the prompt and the next write.
function typedNumbers(r) {
  const input = concat(r.input);
  const decoder = new TextDecoder();
  const found = {};
  r.events.forEach((e, k) => {
    const next = r.events[k + 1];
    const end = next ? next.taken : input.length;
    const text = decoder.decode(input.subarray(e.taken, end)).trim();
    for (const [key, prompt] of Object.entries(prompts)) {
      if (e.fd === 1 && e.text.trimEnd().endsWith(prompt) && /^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(text)) {
        found[key] = Number(text);
      }
    }
  });
  return found;
}

function concat(chunks) {
  const n = chunks.reduce((s, c) => s + c.length, 0);
  const out = new Uint8Array(n);
  let at = 0;
  for (const c of chunks) {
    out.set(c, at);
    at += c.length;
  }
  return out;
}

function send(text) {
  if (!run || !run.worker) return;
  const bytes = encoder.encode(text);
  run.input.push(bytes);
  run.worker.postMessage({ type: 'input', bytes });
}

// Line editing as a terminal's: the line goes to the program at Enter; Backspace takes
// back a character; Ctrl+D sends the line typed so far, or on an empty line ends input.
term.onData((data) => {
  if (!run || !run.worker) return;
  for (const ch of data) {
    if (ch === '\r' || ch === '\n') {
      term.write('\r\n');
      send(run.line + '\n');
      run.line = '';
    } else if (ch === '\x7f' || ch === '\b') {
      if (run.line.length) {
        run.line = run.line.slice(0, -1);
        term.write('\b \b');
      }
    } else if (ch === '\x04') {
      if (run.line.length) {
        send(run.line);
        run.line = '';
      } else {
        run.worker.postMessage({ type: 'eof' });
      }
    } else if (ch === '\x03') {
      stopRun();
      return;
    } else if (ch >= ' ') {
      run.line += ch;
      term.write(ch);
    }
  }
});

// ---- the files

let filesTimer = null;
function filesChanged() {
  if (filesTimer) return;
  filesTimer = setTimeout(() => {
    filesTimer = null;
    showFiles();
  }, 250);
}

function showFiles() {
  listFiles(dir, {
    onDownload: (name) => download(name, () => fileBlob(dir.files.get(name))),
    onView: (name) => viewFile(name, dir.files.get(name).bytes()),
  });
  updateControls();
}

function filesMessage(text) {
  $('files-message').textContent = text;
}

// Saves a Blob, or what `make` gives (a Blob or a promise of one), as `name`, or says
// why it cannot.
async function download(name, make) {
  let blob;
  try {
    blob = typeof make === 'function' ? await make() : make;
  } catch (e) {
    filesMessage(`Не удалось скачать ${name}: ${e.message || e}`);
    return;
  }
  if (!blob) return;
  filesMessage('');
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// Each button is there when it can act: clearing neither during a run, which writes the
// files on, nor with none; drawing with files to draw; saving with a picture drawn.
function updateControls() {
  const running = !!(run && run.worker);
  const any = dir.files.size > 0;
  $('clear').disabled = running || !any;
  $('clear').title = running ? 'Идёт запуск: файлы удаляются, когда он закончится или остановлен' : '';
  $('zip').disabled = !any;
  $('redraw').disabled = (source === 'run' ? !any : dropped.length === 0);
  $('page-files').disabled = !any;
  const drawn = !!(lastPicture && lastPicture.picture && lastPicture.picture.ok);
  $('save').disabled = !drawn;
}

// ---- the picture

let source = 'run';  // the page's files, or 'dropped' (dropped or opened)
let dropped = [];
let pictureWanted = 0;

function runText(r) {
  return `${r.program === 1 ? 'tabulate1' : 'tabulate2'}, запуск в ${new Date(r.writer.started).toLocaleTimeString('ru-RU')}`;
}

// Which files the picture and the fields are of.
function sourceCaption() {
  if (source === 'dropped') return `файлы с компьютера: ${dropped.map((f) => f.name).join(', ')}`;
  return run ? `файлы страницы (последний запуск: ${runText(run)})` : 'файлы страницы';
}

function clearPicture(message) {
  const host = $('picture');
  for (const u of host.plots || []) u.destroy();
  host.plots = [];
  host.replaceChildren();
  lastPicture = null;
  $('picture-message').textContent = message;
  $('picture-caption').textContent = '';
  updateControls();
}

// The fields read by the plotting worker: resolves to {values, faults}.
let fieldsId = 0;
const fieldsAsked = new Map();
function readFields(fields) {
  const id = ++fieldsId;
  plotWorker.postMessage({ type: 'fields', id, fields });
  return new Promise((resolve) => fieldsAsked.set(id, resolve));
}

async function requestPicture() {
  showFieldsOf(source, `Поля — для картинки: ${sourceCaption()}`);
  const files = source === 'run' ? dir.list() : dropped.map((f) => ({ ...f, bytes: f.bytes.slice() }));
  if (files.length === 0) {
    ++pictureWanted;
    clearPicture('Нет файлов для картинки');
    return;
  }
  const id = ++pictureWanted;
  $('picture-message').textContent = 'Картинка рисуется…';
  const { values, faults } = await readFields(fieldTexts());
  if (id !== pictureWanted) return;  // asked for again meanwhile
  if (Object.keys(faults).length) {
    showFaults(faults);
    clearPicture('Картинка не нарисована: поле не принято.');
    window.tabulatePage.pictureDrawn = performance.now();
    return;
  }
  // A step without a start starts at 0; a start without a step leaves the point numbers.
  const start = values.start !== undefined ? values.start : 0;
  // The copies go to the worker as they are, not copied once more.
  plotWorker.postMessage({
    type: 'picture',
    id,
    files,
    columns: plotColumns(pictureWidth()),
    grid: values.step !== undefined ? { start, step: values.step } : null,
    interpolation: values.interpolation !== undefined ? { start, step: values.interpolation } : null,
  }, files.map((f) => f.bytes.buffer));
}

function pictureWidth() {
  return Math.max(320, $('picture-frame').clientWidth - 4);
}

plotWorker.onmessage = (e) => {
  const m = e.data;
  if (m.type === 'fields') {
    fieldsAsked.get(m.id)(m);
    fieldsAsked.delete(m.id);
    return;
  }
  if (m.id !== pictureWanted) return;
  lastPicture = m;
  showPicture(m);
};

function showPicture(m) {
  const p = m.picture;
  if (!p.ok) {
    clearPicture(p.message);
    window.tabulatePage.pictureDrawn = performance.now();
    return;
  }
  drawPicture($('picture'), p, m.data, pictureWidth());
  $('picture-message').textContent = p.remarks.join('\n');
  $('picture-caption').textContent = `Картинка: ${sourceCaption()}`;
  updateControls();
  window.tabulatePage.pictureDrawn = performance.now();
}

// A native run's files start on the point numbers: the fields are emptied, for the
// user's interval and step.
async function openDropped(fileList, folders) {
  const { files, faults } = await readDropped(fileList, folders);
  if (files.length === 0 && faults.length === 0) return;
  source = 'dropped';
  dropped = files;
  setFields('dropped', {});
  if (faults.length) {
    showFieldsOf(source, 'Поля — для картинки: файлы с компьютера (не прочитаны)');
    clearPicture(`Картинки нет: ${faults.join('; ')}.`);
    window.tabulatePage.pictureDrawn = performance.now();
    return;
  }
  requestPicture();
}

// ---- the controls

$('run1').addEventListener('click', () => startRun(1));
$('run2').addEventListener('click', () => startRun(2));
$('stop').addEventListener('click', stopRun);
$('clear').addEventListener('click', async () => {
  if (run && run.worker) return;
  const n = dir.files.size;
  if (!await ask(`Удалить все файлы страницы (${n})? Их не вернуть; скачайте нужные прежде.`, 'Удалить')) return;
  if (run && run.worker) return;
  dir.clear();
  showFiles();
  filesMessage('');
  if (source === 'run') requestPicture();
});
$('zip').addEventListener('click', () => download('tabulate.zip', () => {
  for (const [name, f] of dir.files) if (f.lost) fileBlob(f, name);
  return zipFiles(dir.list());
}));
$('redraw').addEventListener('click', requestPicture);
$('save').addEventListener('click', () => {
  const m = lastPicture;
  if (m && m.picture.ok) download('plot.png', () => pictureBlob(m.picture, m.data, pictureWidth()));
});
$('page-files').addEventListener('click', () => {
  source = 'run';
  requestPicture();
});
$('open').addEventListener('change', (e) => {
  const files = [...e.target.files];
  e.target.value = '';  // the same files chosen again are read again
  openDropped(files);
});
for (const ev of ['dragenter', 'dragover']) {
  document.addEventListener(ev, (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
}
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (e) => {
  e.preventDefault();
  document.body.classList.remove('dragging');
  // A directory dropped is a File too; its entry says what it is.
  const folders = new Set([...e.dataTransfer.items]
    .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
    .filter((entry) => entry && entry.isDirectory)
    .map((entry) => entry.name));
  openDropped(e.dataTransfer.files, folders);
});
let resizeTimer = null;
window.addEventListener('resize', () => {
  clearTimeout(resizeTimer);
  resizeTimer = setTimeout(() => { if (lastPicture) requestPicture(); }, 300);
});

fitTerminal();
showFiles();
showFieldsOf(source, `Поля — для картинки: ${sourceCaption()}`);

// What the tests and the benchmark read of the page.
window.tabulatePage = {
  get running() { return !!(run && run.worker); },
  get status() { return run ? run.status : null; },
  get stopped() { return run ? !!run.stopped : false; },
  get timing() { return run ? { started: run.started, ended: run.ended } : null; },
  pictureDrawn: null,
  stdout: () => Array.from(concat(run ? run.out : [])),
  stderr: () => Array.from(concat(run ? run.err : [])),
  stdoutSize: () => (run ? run.written[1] : 0),
  stdoutCut: () => !!(run && run.out.cut),
  fileNames: () => dir.names(),
  columns: () => term.cols,
  fileBytes: (name) => Array.from(dir.files.get(name).bytes()),
  picture: () => (lastPicture ? lastPicture.picture : null),
  screenDone: () => new Promise((resolve) => {
    if (!screenBusy) resolve();
    else screenIdle = () => { screenIdle = null; resolve(); };
  }),
};
