// The page: a choice of program, the terminal its dialogue runs in, the files the runs
// wrote, and the picture of a run (or of a native run's files dropped on the page).
// The programs and the plotter's code are WebAssembly modules inside this file; each
// runs in a Web Worker started from a Blob, so the page works opened from disk.

import { PageTerminal } from './terminal.js';
import { Directory } from './files.js';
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

const tty = new PageTerminal($('terminal'), $('terminal-frame'), {
  line: (text) => send(text + '\n'),
  partial: (text) => send(text),
  eof: () => { if (run && run.worker) run.worker.postMessage({ type: 'eof' }); },
  interrupt: () => stopRun(),
});
window.addEventListener('resize', () => tty.fit());

function applyTheme() {
  tty.applyTheme(getComputedStyle(document.documentElement));
}
applyTheme();
window.matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
  applyTheme();
  if (lastPicture) showPicture(lastPicture);
});

// ---- a run

const dir = new Directory();
let run = null;  // the run going on, or the last one
let lastPicture = null;
const encoder = new TextEncoder();
const cp1251 = new TextDecoder('windows-1251');
const consoleKept = 64 << 20;

function setStatus(text) {
  $('status').textContent = text;
}

function startRun(program) {
  if (run && run.worker) stopRun();
  tty.startRun();
  const r = {
    program,
    worker: new Worker(programUrls[program]),
    written: { 1: 0, 2: 0 },
    out: [],       // the console's bytes: standard output
    err: [],       // and standard error
    input: [],     // what was typed, as sent
    events: [],    // {fd, text, taken} per write of the console
    status: null,
    started: performance.now(),
    ended: null,
  };
  run = r;
  r.worker.onmessage = (e) => onWorkerMessage(r, e.data);
  r.worker.postMessage({ type: 'start', files: dir.list() });
  $('stop').disabled = false;
  $('save-dialogue').disabled = true;
  setStatus(`Работает ${program === 1 ? 'первая' : 'вторая'} программа`);
  tty.focus();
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
    tty.output(m.bytes);
    $('save-dialogue').disabled = false;
  } else if (m.type === 'open') {
    dir.open(m.name, m.truncate);
    filesChanged();
  } else if (m.type === 'write') {
    dir.write(m.name, m.at, m.bytes);
    filesChanged();
  } else if (m.type === 'crash') {
    tty.note(`\r\n[сбой программы: ${m.message}]\r\n`);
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
  tty.endRun(stopped ? '[остановлено]' : `[код возврата ${status}]`);
  showFiles();
  // The x of the picture from this run's answers; a field left empty gives the index.
  const numbers = typedNumbers(r);
  const step = r.program === 1 ? numbers.step1 : numbers.step2;
  $('start').value = numbers.start !== undefined ? numbers.start : '';
  $('step').value = step !== undefined ? step : '';
  $('interpolation').value = numbers.interpolation !== undefined ? numbers.interpolation : '';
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
$('save-dialogue').addEventListener('click', () => {
  if (!run) return;
  download(`tabulate${run.program}-dialogue.txt`, new Blob(tty.dialogue(), { type: 'text/plain' }));
});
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

tty.fit();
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
  columns: () => tty.cols,
  screenLines: () => tty.lines(),
  fileBytes: (name) => Array.from(dir.files.get(name).bytes()),
  picture: () => (lastPicture ? lastPicture.picture : null),
  screenDone: () => tty.idle(),
};
