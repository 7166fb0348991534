// The page: a choice of program, the terminal its dialogue runs in, the files the runs
// wrote, and the picture of a run (or of a native run's files dropped on the page).
// The programs and the plotter's code are WebAssembly modules inside this file; each
// runs in a Web Worker started from a Blob, so the page works opened from disk.
//
// The parts: terminal.js is the terminal (its line editing, keys and clipboard, the
// dialogue kept to be saved), screen.js writes to it, run.js runs a program in its worker,
// files.js keeps the files, plotter.js asks the plotting worker for the picture and
// picture.js draws it.

import { Directory } from './files.js';
import { drawPicture, pictureBlob, plotColumns } from './picture.js';
import { Plotter } from './plotter.js';
import { ProgramRun } from './run.js';
import { PageTerminal } from './terminal.js';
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
const plotUrl = workerUrl(plotSource, '\n', plotWorkerSource);

// ---- the terminal

const tty = new PageTerminal($('terminal'), $('terminal-frame'), {
  line: (text) => send(text + '\n'),
  partial: (text) => send(text),
  eof: () => { if (run && run.running) run.eof(); },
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

const files = new Directory();  // the page's working directory
let run = null;                 // the run going on, or the last one
let starting = 0;               // the run asked for last, while its start waits
const encoder = new TextEncoder();
const page = { keepConsole: false, pictureDrawn: null, pictureFailed: null };

function setStatus(text) {
  $('status').textContent = text;
}

// What a run is given: of interpol.txt, which it appends to (every other file it writes
// it replaces), its size and last byte, once the files are back from the picture.
async function startFiles() {
  await files.whenBack();
  const f = files.files.get('interpol.txt');
  if (!f) return [];
  return [f.size > 0 ? { name: 'interpol.txt', size: f.size, last: f.last() } : { name: 'interpol.txt', size: 0 }];
}

async function startRun(program) {
  if (run && run.running) run.stop();
  const asked = ++starting;
  let given;
  let module;
  try {
    given = await startFiles();
    module = await programModules[program];
  } catch (e) {
    if (asked === starting) setStatus(`Сбой: программа не загружена (${e && e.message ? e.message : e})`);
    return;
  }
  if (asked !== starting) return;  // another start was asked for meanwhile
  tty.startRun();
  $('save-dialogue').disabled = true;
  const r = new ProgramRun(program, programUrls[program], { module, files: given }, {
    out: (fd, bytes) => {
      tty.output(bytes);
      $('save-dialogue').disabled = false;
    },
    open: (name, truncate) => {
      files.open(name, truncate);
      filesChanged();
    },
    write: (name, at, bytes) => {
      files.write(name, at, bytes);
      filesChanged();
    },
    crash: (message) => tty.note(`\r\n[сбой программы: ${message}]\r\n`),
    failure: (message) => tty.note(`\r\n[сбой: ${message}]\r\n`),
    end: (status) => endRun(r, status),
  }, { keepConsole: page.keepConsole });
  run = r;
  $('stop').disabled = false;
  setStatus(`Работает ${program === 1 ? 'первая' : 'вторая'} программа`);
  tty.focus();
}

// The numbers of the dialogue's questions that place its tables on the x axis, by their
// order in it: the start of the interval (then its end), the step (of the first
// program, its first step); of the second program, after the menu's answer, the
// interpolation step.
const xAnswers = { 1: { start: 0, step: 2 }, 2: { start: 0, step: 2, interpolation: 4 } };

function endRun(r, status) {
  if (r !== run) return;
  $('stop').disabled = true;
  if (r.failure !== undefined) {
    setStatus(`Сбой: ${r.failure}; записанные файлы сохранены`);
    tty.endRun('');
  } else if (r.stopped) {
    setStatus('Запуск остановлен; записанные файлы сохранены');
    tty.endRun('[остановлено]');
  } else {
    setStatus(`Программа завершилась, код возврата ${status}`);
    tty.endRun(`[код возврата ${status}]`);
  }
  showFiles();
  // The x of the picture from the numbers this run read; a field left empty gives the index.
  const at = xAnswers[r.program];
  for (const field of ['start', 'step', 'interpolation']) {
    const v = at[field] !== undefined ? r.numbers[at[field]] : undefined;
    $(field).value = v !== undefined ? String(v) : '';
  }
  source = 'run';
  requestPicture();
}

function stopRun() {
  if (run && run.running) run.stop();
}

function send(text) {
  if (run && run.running) run.input(encoder.encode(text));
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
  // The list drawn again keeps the keyboard's place in it.
  const focused = list.contains(document.activeElement) ? document.activeElement.dataset.name : null;
  list.replaceChildren();
  for (const [name, size] of Object.entries(files.sizes())) {
    const row = document.createElement('li');
    const a = document.createElement('a');
    a.textContent = name;
    a.href = '#';
    a.dataset.name = name;
    a.addEventListener('click', async (e) => {
      e.preventDefault();
      const blob = await files.blob(name);
      if (blob) download(name, blob);
    });
    const shown = document.createElement('span');
    shown.className = 'size';
    shown.textContent = `${size.toLocaleString('ru-RU')} байт`;
    row.append(a, ' ', shown);
    list.append(row);
    if (name === focused) a.focus();
  }
  $('no-files').hidden = files.files.size > 0;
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

let source = 'run';              // the page's files, or 'dropped'
const dropped = new Directory();  // a native run's files dropped on the page
let lastPicture = null;

const plotter = new Plotter(plotUrl, {
  picture: (m) => {
    lastPicture = m;
    showPicture(m);
  },
  failure: (message, lost) => {
    $('picture').replaceChildren();
    lastPicture = null;
    $('picture-message').textContent = `Картинка не нарисована: ${message}` +
      (lost.length ? `\nПотеряны файлы: ${lost.join(', ')}` : '');
    if (lost.length) showFiles();
    page.pictureFailed = performance.now();
  },
});

function grid(value) {
  const v = value.trim();
  return v === '' || !Number.isFinite(Number(v)) ? null : Number(v);
}

function requestPicture() {
  const dir = source === 'run' ? files : dropped;
  if (dir.files.size === 0) {
    plotter.cancel();
    $('picture').replaceChildren();
    $('picture-message').textContent = 'Нет файлов для картинки';
    lastPicture = null;
    return;
  }
  const start = grid($('start').value);
  const step = grid($('step').value);
  const h = grid($('interpolation').value);
  const withStart = start !== null ? start : 0;
  $('picture-message').textContent = 'Картинка рисуется…';
  plotter.request({
    dir,
    columns: plotColumns(pictureWidth()),
    grid: step !== null ? { start: withStart, step } : null,
    interpolation: h !== null ? { start: withStart, step: h } : null,
  });
}

function pictureWidth() {
  return Math.max(320, $('picture-frame').clientWidth - 4);
}

function showPicture(m) {
  const p = m.picture;
  if (!p.ok) {
    $('picture').replaceChildren();
    $('picture-message').textContent = p.message;
    page.pictureDrawn = performance.now();
    return;
  }
  drawPicture($('picture'), p, m.data, pictureWidth());
  $('picture-message').textContent = p.remarks.join('\n');
  $('picture-caption').textContent = source === 'run' ? 'Файлы страницы' : 'Перетащенные файлы';
  page.pictureDrawn = performance.now();
}

async function openDropped(fileList) {
  const read = [];
  for (const f of fileList) read.push({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()), time: f.lastModified });
  if (read.length === 0) return;
  dropped.clear();
  for (const f of read) dropped.add(f.name, f.bytes, f.time);
  source = 'dropped';
  requestPicture();
}

// ---- the controls

$('run1').addEventListener('click', () => startRun(1));
$('run2').addEventListener('click', () => startRun(2));
$('stop').addEventListener('click', stopRun);
$('clear').addEventListener('click', () => {
  files.clear();
  showFiles();
  if (source === 'run') requestPicture();
});
$('redraw').addEventListener('click', requestPicture);
$('save-dialogue').addEventListener('click', () => {
  if (run) download(`tabulate${run.program}-dialogue.txt`, new Blob(tty.dialogue(), { type: 'text/plain' }));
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
// A new width lays the run out again once the resizing stops.
let resizeTimer = null;
window.addEventListener('resize', () => {
  clearTimeout(resizeTimer);
  resizeTimer = setTimeout(() => { if (lastPicture) requestPicture(); }, 300);
});

tty.fit();
showFiles();

// What the tests and the benchmark read of the page. keepConsole, set before a run,
// keeps its console's bytes for stdout() and stderr().
window.tabulatePage = {
  get keepConsole() { return page.keepConsole; },
  set keepConsole(v) { page.keepConsole = !!v; },
  get running() { return !!(run && run.running); },
  get status() { return run ? run.status : null; },
  get stopped() { return run ? !!run.stopped : false; },
  get failure() { return run && run.failure !== undefined ? run.failure : null; },
  get timing() { return run ? { started: run.started, ended: run.ended } : null; },
  get pictureDrawn() { return page.pictureDrawn; },
  get pictureFailed() { return page.pictureFailed; },
  get picturing() { return plotter.busy; },
  numbers: () => (run ? [...run.numbers] : []),
  stdout: () => Array.from(run ? run.console(1) : []),
  stderr: () => Array.from(run ? run.console(2) : []),
  stdoutSize: () => (run ? run.written[1] : 0),
  fileNames: () => files.names(),
  fileSizes: () => files.sizes(),
  fileBytes: async (name) => Array.from(await files.bytes(name)),
  columns: () => tty.cols,
  screenLines: () => tty.lines(),
  picture: () => (lastPicture ? lastPicture.picture : null),
  screenDone: () => tty.idle(),
  screenWaiting: () => tty.screen.waiting,
  plotRequests: () => ({ ...plotter.sentCount }),
  set plotBatch(n) { plotter.batch = n; },
};
