// The page: a choice of program, the terminal its dialogue runs in, the files the runs
// wrote, and the picture of a run (or of a native run's files dropped on the page).
// The programs and the plotter's code are WebAssembly modules inside this file; each
// runs in a Web Worker started from a Blob, so the page works opened from disk.

import { Terminal } from '@xterm/xterm';
import { Directory } from './files.js';
import { drawPicture, pictureBlob, plotColumns } from './picture.js';
import tabulate1Source from 'tabulate1.js';
import tabulate2Source from 'tabulate2.js';
import tabulate1Wasm from 'tabulate1.wasm';
import tabulate2Wasm from 'tabulate2.wasm';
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
// Each program's WebAssembly, compiled once for all its runs.
const programModules = {
  1: WebAssembly.compile(tabulate1Wasm),
  2: WebAssembly.compile(tabulate2Wasm),
};
const plotWorker = new Worker(workerUrl(plotSource, '\n', plotWorkerSource));

// The numbers of a run that place the tables on the x axis, by their order in the
// dialogue (a number asked again counted once).
const numberAt = {
  1: { start: 0, step: 2 },
  2: { start: 0, step: 2, interpolation: 4 },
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

function startRun(program) {
  if (run && run.worker) stopRun();
  term.reset();
  const r = {
    program,
    worker: new Worker(programUrls[program]),
    written: { 1: 0, 2: 0 },
    out: [],       // the console's bytes: standard output
    err: [],       // and standard error
    input: [],     // what was typed, as sent
    line: '',      // being edited
    numbers: [],   // the numbers the program read
    status: null,
    started: performance.now(),
    ended: null,
  };
  run = r;
  r.worker.onmessage = (e) => onWorkerMessage(r, e.data);
  // Of the page's files a run reads only how interpol.txt ends.
  const log = dir.files.get('interpol.txt');
  const files = log ? [{ name: 'interpol.txt', size: log.size }] : [];
  if (log && log.size > 0) files[0].last = log.bytes()[log.size - 1];
  programModules[program].then((module) => {
    if (r.worker) r.worker.postMessage({ type: 'start', module, files });
  });
  $('stop').disabled = false;
  setStatus(`Работает ${program === 1 ? 'первая' : 'вторая'} программа`);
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
    toScreen(m.bytes);
  } else if (m.type === 'number') {
    if (m.repeat && r.numbers.length) r.numbers[r.numbers.length - 1] = m.value;
    else r.numbers.push(m.value);
  } else if (m.type === 'open') {
    dir.open(m.name, m.truncate);
    filesChanged();
  } else if (m.type === 'write') {
    dir.write(m.name, m.at, m.bytes);
    filesChanged();
  } else if (m.type === 'crash') {
    toScreen(`\r\n[сбой программы: ${m.message}]\r\n`);
  } else if (m.type === 'exit') {
    endRun(r, m.status, false);
  } else if (m.type === 'failed') {
    toScreen(`\r\n[сбой страницы: ${m.message}]\r\n`);
    endRun(r, null, false);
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
  // The x of the picture from the numbers this run read; a field left empty gives the
  // index.
  const at = numberAt[r.program];
  for (const key of ['start', 'step', 'interpolation']) {
    const v = at[key] !== undefined ? r.numbers[at[key]] : undefined;
    $(key).value = v !== undefined ? String(v) : '';
  }
  source = 'run';
  requestPicture();
}

function stopRun() {
  if (!run || !run.worker) return;
  endRun(run, null, true);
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
  const list = $('files');
  list.replaceChildren();
  for (const name of dir.names()) {
    const f = dir.files.get(name);
    const row = document.createElement('li');
    const a = document.createElement('a');
    a.textContent = name;
    a.href = '#';
    a.dataset.name = name;
    a.addEventListener('click', (e) => {
      e.preventDefault();
      download(name, new Blob([f.bytes()], { type: 'text/plain' }));
    });
    const size = document.createElement('span');
    size.className = 'size';
    size.textContent = `${f.size.toLocaleString('ru-RU')} байт`;
    row.append(a, ' ', size);
    list.append(row);
  }
  $('no-files').hidden = dir.files.size > 0;
}

function download(name, blob) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// ---- the picture

let source = 'run';  // the page's files, or 'dropped'
let dropped = [];
let pictureId = 0;
let pictureWanted = 0;

function grid(value) {
  const v = value.trim();
  return v === '' || !Number.isFinite(Number(v)) ? null : Number(v);
}

function requestPicture() {
  const files = source === 'run' ? dir.list() : dropped.map((f) => ({ ...f, bytes: f.bytes.slice() }));
  const frame = $('picture');
  if (files.length === 0) {
    frame.replaceChildren();
    $('picture-message').textContent = 'Нет файлов для картинки';
    lastPicture = null;
    return;
  }
  const start = grid($('start').value);
  const step = grid($('step').value);
  const h = grid($('interpolation').value);
  const withStart = start !== null ? start : 0;
  pictureWanted = ++pictureId;
  $('picture-message').textContent = 'Картинка рисуется…';
  // The copies go to the worker as they are, not copied once more.
  plotWorker.postMessage({
    type: 'picture',
    id: pictureWanted,
    files,
    columns: plotColumns(pictureWidth()),
    grid: step !== null ? { start: withStart, step } : null,
    interpolation: h !== null ? { start: withStart, step: h } : null,
  }, files.map((f) => f.bytes.buffer));
}

function pictureWidth() {
  return Math.max(320, $('picture-frame').clientWidth - 4);
}

plotWorker.onmessage = (e) => {
  const m = e.data;
  if (m.id !== pictureWanted) return;
  lastPicture = m;
  showPicture(m);
};

function showPicture(m) {
  const p = m.picture;
  if (!p.ok) {
    $('picture').replaceChildren();
    $('picture-message').textContent = p.message;
    window.tabulatePage.pictureDrawn = performance.now();
    return;
  }
  drawPicture($('picture'), p, m.data, pictureWidth());
  $('picture-message').textContent = p.remarks.join('\n');
  $('picture-caption').textContent = source === 'run' ? 'Файлы страницы' : 'Перетащенные файлы';
  window.tabulatePage.pictureDrawn = performance.now();
}

async function openDropped(fileList) {
  const files = [];
  for (const f of fileList) {
    files.push({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()), time: f.lastModified });
  }
  if (files.length === 0) return;
  dropped = files;
  source = 'dropped';
  requestPicture();
}

// ---- the controls

$('run1').addEventListener('click', () => startRun(1));
$('run2').addEventListener('click', () => startRun(2));
$('stop').addEventListener('click', stopRun);
$('clear').addEventListener('click', () => {
  dir.clear();
  showFiles();
  if (source === 'run') requestPicture();
});
$('redraw').addEventListener('click', requestPicture);
$('save').addEventListener('click', async () => {
  const blob = await pictureBlob($('picture'));
  if (blob) download('plot.png', blob);
});
$('page-files').addEventListener('click', () => {
  source = 'run';
  requestPicture();
});
$('open').addEventListener('change', (e) => openDropped(e.target.files));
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
  openDropped(e.dataTransfer.files);
});
let resizeTimer = null;
window.addEventListener('resize', () => {
  clearTimeout(resizeTimer);
  resizeTimer = setTimeout(() => { if (lastPicture) requestPicture(); }, 300);
});

fitTerminal();
showFiles();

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
