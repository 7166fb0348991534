// The page: a choice of program, the terminal its dialogue runs in, the files the runs
// wrote, and the picture of a run (or of a native run's files dropped on the page).
// The programs and the plotter's code are WebAssembly modules inside this file; each
// runs in a Web Worker started from a Blob, so the page works opened from disk.
//
// The parts: terminal.js is the terminal (its line editing, keys and clipboard, the
// dialogue kept to be saved), screen.js writes to it, run.js runs a program in its worker,
// files.js keeps the files and file_list.js lists them, plotter.js asks the plotting
// worker for the picture, fields.js holds its fields, dropped.js reads the files
// dropped, picture.js draws it, verdicts.js shows the check of the files by their run's
// answers, ask.js asks before what destroys or stops something.

import { Directory } from './files.js';
import { showFiles as listFiles, viewFile, viewed, zipFiles } from './file_list.js';
import { showFieldsOf, setFields, fieldTexts, showFaults } from './fields.js';
import { readDropped } from './dropped.js';
import { ask } from './ask.js';
import { drawPicture, pictureBlob, plotColumns, printedWidth } from './picture.js';
import { showCheck, checkBlob } from './verdicts.js';
import { Plotter } from './plotter.js';
import { RunTable } from './run_table.js';
import { ProgramRun } from './run.js';
import { PageTerminal } from './terminal.js';
import tabulate1Source from 'tabulate1.js';
import tabulate2Source from 'tabulate2.js';
import tabulate1Wasm from 'tabulate1.wasm';
import tabulate2Wasm from 'tabulate2.wasm';
import plotSource from 'plot.js';
import programWorkerSource from './program_worker.js';
import plotWorkerSource from './plot_worker.js';
import tableWorkerSource from './table_worker.js';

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
const tableUrl = workerUrl(plotSource, '\n', tableWorkerSource);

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

const programNames = { 1: 'первая', 2: 'вторая' };

// Another run while one goes on stops that one: asked first.
async function startRun(program) {
  if (run && run.running) {
    const going = run;
    const yes = await ask(`Идёт запуск: ${programNames[going.program]} программа. Остановить его и запустить `
      + `${program === going.program ? 'её заново' : `${programNames[program]} программу`}? Записанные им файлы останутся.`,
    'Остановить и запустить');
    if (!yes) return;
    if (going === run && run.running) run.stop();
  }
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
  const writer = { program, started: Date.now() };
  const r = new ProgramRun(program, programUrls[program], { module, files: given }, {
    out: (fd, bytes) => {
      tty.output(bytes);
      $('save-dialogue').disabled = false;
    },
    open: (name, truncate) => {
      files.open(name, truncate, writer);
      filesChanged();
    },
    write: (name, at, bytes) => {
      files.write(name, at, bytes, writer);
      filesChanged();
    },
    crash: (message) => tty.note(`\r\n[сбой программы: ${message}]\r\n`),
    failure: (message) => tty.note(`\r\n[сбой: ${message}]\r\n`),
    end: (status) => endRun(r, status),
  }, { keepConsole: page.keepConsole });
  r.writer = writer;
  run = r;
  $('stop').disabled = false;
  updateControls();
  setStatus(`Работает ${programNames[program]} программа`);
  tty.focus();
}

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
  // The run is checked and drawn by what its program consumed of the input.
  setFields('run', { answers: answersOf(r) });
  source = 'run';
  requestPicture();
}

const decoder = new TextDecoder();
const answersOf = (r) => decoder.decode(r.answers());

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
  listFiles(files, {
    onDownload: (name) => download(name, () => files.blob(name)),
    onView: async (name) => {
      const head = await files.head(name, viewed);
      if (head) viewFile(name, head);
    },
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
  const running = !!(run && run.running);
  const any = files.files.size > 0;
  $('clear').disabled = running || !any;
  $('clear').title = running ? 'Идёт запуск: файлы удаляются, когда он закончится или остановлен' : '';
  $('zip').disabled = !any;
  $('redraw').disabled = (source === 'run' ? !any : dropped.files.size === 0);
  $('page-files').disabled = !any;
  const drawn = !!(lastPicture && lastPicture.picture && lastPicture.picture.ok);
  $('save').disabled = !drawn;
}

// ---- the picture

let source = 'run';              // the page's files, or 'dropped' (dropped or opened)
const dropped = new Directory();  // a native run's files dropped on the page
let lastPicture = null;

const plotter = new Plotter(plotUrl, {
  picture: (m) => {
    if (m.picture.faults) {
      showFaults(m.picture.faults);
      clearPicture('Картинка не нарисована: поле не принято.');
      page.pictureDrawn = performance.now();
      return;
    }
    lastPicture = m;
    showPicture(m);
  },
  failure: (message, lost) => {
    $('picture').replaceChildren();
    lastPicture = null;
    showCheck(null);
    $('picture-message').textContent = `Картинка не нарисована: ${message}` +
      (lost.length ? `\nПотеряны файлы: ${lost.join(', ')}` : '');
    if (lost.length) showFiles();
    page.pictureFailed = performance.now();
  },
});

function runText(r) {
  return `${r.program === 1 ? 'tabulate1' : 'tabulate2'}, запуск в ${new Date(r.writer.started).toLocaleTimeString('ru-RU')}`;
}

// Which files the picture and the fields are of.
function sourceCaption() {
  if (source === 'dropped') return `файлы с компьютера: ${dropped.names().join(', ')}`;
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
  showCheck(null);
  runTable.clear();
  updateControls();
}

function requestPicture() {
  showFieldsOf(source, `Поля — для картинки: ${sourceCaption()}`);
  const dir = source === 'run' ? files : dropped;
  if (dir.files.size === 0) {
    plotter.cancel();
    clearPicture('Нет файлов для картинки');
    return;
  }
  $('picture-message').textContent = 'Картинка рисуется…';
  // The page's run is of the program that ran last; dropped files tell theirs.
  const program = source === 'run' && run ? run.program : 0;
  plotter.request({ dir, columns: plotColumns(pictureWidth()), fields: fieldTexts(), program });
}

function pictureWidth() {
  return Math.max(320, $('picture-frame').clientWidth - 4);
}

function showPicture(m) {
  const p = m.picture;
  if (!p.ok) {
    clearPicture(p.message);
    page.pictureDrawn = performance.now();
    return;
  }
  drawPicture($('picture'), p, m.data, pictureWidth());
  showTable();
  dialogueEquation(m);
  $('picture-message').textContent = p.remarks.join('\n');
  $('picture-caption').textContent = `Картинка: ${sourceCaption()}`;
  showCheck(p.check);
  updateControls();
  page.pictureDrawn = performance.now();
}

// The equation from the files has their six digits; of the page's own run, the one its
// dialogue printed is computed again from the numbers it took (the check's, from the
// answers it consumed), and shown where it is the same line.
const equations = new Map();  // by run and line: the promise of the dialogue's text
async function dialogueEquation(m) {
  const r = run;
  const taken = m.picture.check ? m.picture.check.taken : [];
  if (source !== 'run' || !r || r.running || taken.length < 5) return;
  for (const panel of m.picture.panels) {
    for (const curve of panel.curves) {
      if (!curve.line) continue;
      const key = `${r.writer.started} ${r.program} ${curve.line}`;
      if (!equations.has(key)) equations.set(key, runTable.equation(r.program, taken.slice(0, 5), curve.line));
      const text = await equations.get(key);
      if (!text || lastPicture !== m) continue;
      curve.equation = text;
      const k = m.picture.panels.indexOf(panel);
      const shown = $('picture').querySelectorAll('.panel')[k]?.querySelector('.equation');
      if (shown) shown.textContent = text;
    }
  }
}

// Printed: the picture as wide as the paper, in the colours of paper; then as it was.
window.addEventListener('beforeprint', () => {
  const m = lastPicture;
  document.body.classList.add('printing');
  if (m && m.picture.ok) drawPicture($('picture'), m.picture, m.data, printedWidth, { colourOf: $('picture-frame'), printed: true });
});
window.addEventListener('afterprint', () => {
  document.body.classList.remove('printing');
  if (lastPicture) showPicture(lastPicture);
});

// The table of the run drawn, read from its files: at once for a small run (it is
// printed with the picture), else once it is opened.
const runTable = new RunTable($('run-table'), tableUrl);
const smallRun = 1 << 20;  // bytes of all its files
function showTable() {
  const m = lastPicture;
  const dir = source === 'run' ? files : dropped;
  const small = Object.values(dir.sizes()).reduce((n, size) => n + size, 0) <= smallRun;
  if (!m || !(small || $('table-details').open)) runTable.clear();
  else runTable.show(dir, m.picture);
}
$('table-details').addEventListener('toggle', showTable);

// A native run's files start on the point numbers: the fields are emptied, for the
// user's interval and step.
async function openDropped(fileList, folders) {
  const { files: read, faults } = await readDropped(fileList, folders);
  if (read.length === 0 && faults.length === 0) return;
  plotter.cancel();
  dropped.clear();
  for (const f of read) dropped.add(f.name, f.bytes, f.time);
  source = 'dropped';
  setFields('dropped', {});
  if (faults.length) {
    showFieldsOf(source, 'Поля — для картинки: файлы с компьютера (не прочитаны)');
    clearPicture(`Картинки нет: ${faults.join('; ')}.`);
    page.pictureDrawn = performance.now();
    return;
  }
  requestPicture();
}

// ---- the controls

$('run1').addEventListener('click', () => startRun(1));
$('run2').addEventListener('click', () => startRun(2));
$('stop').addEventListener('click', stopRun);
$('clear').addEventListener('click', async () => {
  if (run && run.running) return;
  const n = files.files.size;
  if (!await ask(`Удалить все файлы страницы (${n})? Их не вернуть; скачайте нужные прежде.`, 'Удалить')) return;
  if (run && run.running) return;
  files.clear();
  showFiles();
  filesMessage('');
  if (source === 'run') requestPicture();
});
$('zip').addEventListener('click', () => download('tabulate.zip', () => zipFiles(files.sizes(), async (name) => {
  const f = files.files.get(name);
  const bytes = await files.bytes(name);
  return bytes ? { bytes, time: f.time } : null;
})));
$('redraw').addEventListener('click', requestPicture);
$('save-dialogue').addEventListener('click', () => {
  if (run) download(`tabulate${run.program}-dialogue.txt`, new Blob(tty.dialogue(), { type: 'text/plain' }));
});
$('save').addEventListener('click', () => {
  const m = lastPicture;
  if (m && m.picture.ok) download('plot.png', () => pictureBlob(m.picture, m.data, pictureWidth()));
});
$('save-check').addEventListener('click', () => {
  const m = lastPicture;
  if (m && m.picture.check) download('tabulate-check.txt', checkBlob(m.picture.check));
});
$('page-files').addEventListener('click', () => {
  source = 'run';
  requestPicture();
});
$('open').addEventListener('change', (e) => {
  const chosen = [...e.target.files];
  e.target.value = '';  // the same files chosen again are read again
  openDropped(chosen);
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
// A new width lays the run out again once the resizing stops.
let resizeTimer = null;
window.addEventListener('resize', () => {
  clearTimeout(resizeTimer);
  resizeTimer = setTimeout(() => { if (lastPicture) requestPicture(); }, 300);
});

tty.fit();
showFiles();
showFieldsOf(source, `Поля — для картинки: ${sourceCaption()}`);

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
  answers: () => (run ? answersOf(run) : ''),
  check: () => (lastPicture && lastPicture.picture.check) || null,
  stdout: () => Array.from(run ? run.console(1) : []),
  stderr: () => Array.from(run ? run.console(2) : []),
  stdoutSize: () => (run ? run.written[1] : 0),
  fileNames: () => files.names(),
  fileSizes: () => files.sizes(),
  fileBytes: async (name) => Array.from(await files.bytes(name)),
  columns: () => tty.cols,
  picture: () => (lastPicture ? lastPicture.picture : null),
  screenDone: () => tty.idle(),
  screenWaiting: () => tty.screen.waiting,
  // The terminal's lines, the scrollback's first, wrapped rows joined.
  screenLines: () => tty.lines(),
  plotRequests: () => ({ ...plotter.sentCount }),
  set plotBatch(n) { plotter.batch = n; },
};
