// The page: a choice of program, the terminal its dialogue runs in, the files the runs
// wrote, and the picture of a run (or of a native run's files dropped on the page).
// The programs and the plotter's code are WebAssembly modules inside this file; each
// runs in a Web Worker started from a Blob, so the page works opened from disk.
//
// The parts: terminal.js is the terminal (its line editing, keys and clipboard, the
// dialogue kept to be saved), screen.js writes to it, run.js runs a program in its worker,
// files.js keeps the files and file_list.js lists them, stored.js keeps them in the
// browser between visits, plotter.js asks the plotting worker for the picture, fields.js
// holds its fields, dropped.js reads the files dropped, picture.js draws it, verdicts.js
// shows the check of the files by their run's answers, ask.js asks before what destroys
// or stops something.

import { Directory } from './files.js';
import { showFiles as listFiles, viewFile, viewed, writerText, zipFiles } from './file_list.js';
import { showFieldsOf, setFields, fieldTexts, showFaults } from './fields.js';
import { readDropped } from './dropped.js';
import { ask } from './ask.js';
import { Stored, bound as storedBound } from './stored.js';
import { drawPicture, pictureBlob, plotColumns, printedWidth, zoomOf } from './picture.js';
import { showCheck, checkBlob } from './verdicts.js';
import { Plotter } from './plotter.js';
import { RunTable } from './run_table.js';
import { ProgramRun } from './run.js';
import { PageTerminal } from './terminal.js';
import { exposeForTests } from './test_hooks.js';
import programs from 'programs';
import plotSource from 'plot.js';
import programWorkerSource from './program_worker.js';
import plotWorkerSource from './plot_worker.js';
import tableWorkerSource from './table_worker.js';
import { $ } from './dom.js';

function workerUrl(...parts) {
  return URL.createObjectURL(new Blob(parts, { type: 'text/javascript' }));
}
// The programs, as core's list has them (build.mjs): program n is the list's n-th, with
// its module's script and WebAssembly, compiled once for all its runs.
const programUrls = {};
const programModules = {};
programs.forEach((p, i) => {
  programUrls[i + 1] = workerUrl(p.source, '\n', programWorkerSource);
  programModules[i + 1] = WebAssembly.compile(p.wasm);
});
const plotUrl = workerUrl(plotSource, '\n', plotWorkerSource);
const tableUrl = workerUrl(plotSource, '\n', tableWorkerSource);

// ---- the terminal

const tty = new PageTerminal($('terminal'), $('terminal-frame'), {
  line: (text) => send(text + '\n'),
  partial: (text) => send(text),
  eof: () => { if (run && run.running) run.eof(); },
  interrupt: () => stopRun(),
  edited: (text) => commaNote(text),
});

// The programs read a number up to a character that cannot continue it: "0,5" is 0 and
// then ",5". A line that holds a digit, a comma and a digit is still sent as typed, with a
// word beside the terminal.
function commaNote(text) {
  $('comma-note').textContent = /\d,\d/.test(text)
    ? 'В строке запятая между цифрами: программы читают дробные числа только с точкой (0.5, а не 0,5), «0,5» для них — это 0 и затем «,5». Строка уйдёт так, как набрана.'
    : '';
}
window.addEventListener('resize', () => tty.fit());

function applyTheme() {
  tty.applyTheme(getComputedStyle(document.documentElement));
}
applyTheme();
window.matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
  applyTheme();
  if (lastPicture) showPicture(lastPicture, zoomOf($('picture')));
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

// What a run is given: of the file its program appends to (every other file it writes it
// replaces), its size and last byte, once the files kept by the browser are back and the
// files are back from the picture.
async function startFiles(program) {
  await restoring;
  await files.allBack();
  const name = programs[program - 1].appended;
  const f = name && files.files.get(name);
  if (!f) return [];
  return [f.size > 0 ? { name, size: f.size, last: f.last() } : { name, size: 0 }];
}

// The program's name in the status line and in the question before another run.
const programNames = { 1: 'первая', 2: 'вторая' };
const programNamesAsked = { 1: 'первую', 2: 'вторую' };

// Another run while one goes on stops that one: asked first.
async function startRun(program) {
  if (run && run.running) {
    const going = run;
    const yes = await ask(`Идёт запуск: ${programNames[going.program]} программа. Остановить его и запустить `
      + `${program === going.program ? 'её заново' : `${programNamesAsked[program]} программу`}? Записанные им файлы останутся.`,
    'Остановить и запустить');
    if (!yes) return;
    if (going === run && run.running) run.stop();
  }
  const asked = ++starting;
  let given;
  let module;
  try {
    given = await startFiles(program);
    module = await programModules[program];
  } catch (e) {
    if (asked === starting) setStatus(`Сбой: программа не загружена (${e && e.message ? e.message : e})`);
    return;
  }
  if (asked !== starting) return;  // another start was asked for meanwhile
  tty.startRun();
  $('save-dialogue').disabled = true;
  $('to-picture').hidden = true;
  const writer = { program, started: Date.now() };
  // A table the run has finished (it writes one at a time) goes ahead to the plotter.
  let writing = null;
  const writes = (name) => {
    if (writing && writing !== name) plotter.ahead(files, writing);
    writing = name;
  };
  const r = new ProgramRun(program, programUrls[program], { module, files: given }, {
    out: (fd, bytes) => {
      tty.output(bytes);
      $('save-dialogue').disabled = false;
    },
    open: (name, truncate) => {
      writes(name);
      files.open(name, truncate, writer);
      filesChanged();
    },
    write: (name, at, bytes) => {
      writes(name);
      files.write(name, at, bytes, writer);
      filesChanged();
    },
    crash: (message) => tty.note(`\r\n[сбой программы: ${message}]\r\n`),
    failure: (message) => tty.note(`\r\n[сбой: ${message}]\r\n`),
    end: (status) => endRun(r, status),
    number: (points) => { if (r === run) setStatus(runningText(program, points)); },
  }, { keepConsole: page.keepConsole });
  r.writer = writer;
  run = r;
  $('stop').disabled = false;
  updateControls();
  setStatus(runningText(program, 0));
  tty.focus();
}

// What a run takes of the tab's memory, once its steps are read: some 125 bytes a point
// (its files, kept whole, and what the page and the picture hold of them), for the points
// of the grids its answers so far give, as the program's module counts them (run.js).
// Past what a tab holds, the tab may be closed with its files.
const bytesPerPoint = 125;
const tabHolds = 2 * 2 ** 30;

function runningText(program, points) {
  const text = `Работает ${programNames[program]} программа`;
  if (!(points * bytesPerPoint > tabHolds)) return text;
  const gb = (n) => (n / 2 ** 30).toLocaleString('ru-RU', { maximumFractionDigits: 1 });
  return `${text}. Внимание: у этого запуска около ${points.toLocaleString('ru-RU')} точек, ему нужно около ` +
    `${gb(points * bytesPerPoint)} ГБ памяти, а вкладка браузера удержит около ${gb(tabHolds)} ГБ: она может закрыться, ` +
    'и файлы запуска пропадут. Остановите запуск кнопкой «Остановить» и возьмите шаг крупнее или запустите программу на компьютере.';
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
  $('to-picture').hidden = false;
  // The run is checked and drawn by what its program consumed of the input.
  runFields = { answers: answersOf(r) };
  setFields('run', runFields);
  keepFiles();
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
  kept = false;
  if (filesTimer) return;
  filesTimer = setTimeout(() => {
    filesTimer = null;
    showFiles();
  }, 250);
}

function showFiles() {
  listFiles(files, {
    onDownload: (name) => {
      const f = files.files.get(name);
      const time = f ? f.time : null;
      download(name, () => files.blob(name)).then((ok) => { if (ok) downloadedAt.set(name, time); });
    },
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
// why it cannot. Resolves to whether it was saved.
async function download(name, make) {
  let blob;
  try {
    blob = typeof make === 'function' ? await make() : make;
  } catch (e) {
    filesMessage(`Не удалось скачать ${name}: ${e.message || e}`);
    return false;
  }
  if (!blob) return false;
  filesMessage('');
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  return true;
}

// ---- the files kept by the browser between visits

const stored = new Stored();
let runFields = {};             // the fields the last run gave the picture
let kept = false;               // the files as they are now are kept by the browser
const downloadedAt = new Map();  // a file's name: its time when it was last downloaded
const megabytes = (n) => (n / (1 << 20)).toLocaleString('ru-RU', { maximumFractionDigits: 1 });
const whenWritten = (time) => new Date(time).toLocaleString('ru-RU');
const keptHint = `Страница хранит файлы в браузере, до ${megabytes(storedBound)} МБ: они вернутся, когда вы откроете её снова.`;
const leaveHint = 'Закрыв страницу, вы их потеряете: скачайте нужные (ссылка или «Скачать все (zip)»); перед уходом страница спросит.';

function keptMessage(text) {
  $('files-kept').textContent = text;
}

// The files as they are now, in the browser in place of those kept before; or, where the
// browser refuses them or they pass the bound, a word that they are not kept. The last
// call's promise is `saving`.
let saving = Promise.resolve();
function keepFiles() {
  saving = keepFilesNow();
  return saving;
}
async function keepFilesNow() {
  const version = files.version;
  await files.allBack();
  const names = files.names();
  const total = names.reduce((n, name) => n + files.files.get(name).size, 0);
  let ok = false;
  if (total <= storedBound) {
    const list = [];
    try {
      for (const name of names) {
        const blob = await files.blobInSteps(name);
        if (files.version !== version) return;  // changed meanwhile: kept at the next call
        const f = files.files.get(name);
        list.push({ name, blob, time: f.time, writer: f.writer });
      }
      ok = await stored.save(list, runFields);
    } catch (e) {
      ok = false;  // a Blob the browser could not make: not kept, as where it refuses storage
    }
  }
  if (files.version !== version) return;  // changed meanwhile: kept at the next call
  kept = ok;
  if (ok) keptMessage(keptHint);
  else if (total > storedBound) keptMessage(`Файлы занимают ${megabytes(total)} МБ, больше, чем страница хранит в браузере (${megabytes(storedBound)} МБ). ${leaveHint}`);
  else keptMessage(`Браузер не даёт странице хранить файлы (так бывает в приватном окне и у страницы, открытой с диска). ${leaveHint}`);
}

// Where the files are not kept, leaving the page asks first while any of them has not
// been downloaded since it was last written.
function unkept() {
  if (kept) return false;
  for (const [name, f] of files.files) if (downloadedAt.get(name) !== f.time) return true;
  return false;
}
window.addEventListener('beforeunload', (e) => {
  if (!unkept()) return;
  e.preventDefault();
  e.returnValue = '';
});

// The files of the last visit, back with a line that says when each was written.
const restoring = (async () => {
  const { files: back, fields } = await stored.load();
  if (back.length === 0) {
    keptMessage(await stored.available() ? keptHint
      : `Браузер не даёт странице хранить файлы (так бывает в приватном окне и у страницы, открытой с диска). ${leaveHint}`);
    return;
  }
  for (const f of back) {
    files.add(f.name, f.bytes, f.time);
    files.files.get(f.name).writer = f.writer || null;
  }
  kept = true;
  runFields = fields;
  setFields('run', fields);
  keptMessage(`Файлы прошлого посещения возвращены из браузера: ${back.map((f) => `${f.name} (записан ${whenWritten(f.time)})`).join(', ')}. ${keptHint}`);
  showFiles();
  if (source === 'run') requestPicture();
})();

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
let keepZoom = false;  // the layout asked for is of a new width: the part of x in view stays

// The worker's answer is drawn in a task of its own, after the one that took it and gave
// the files back: each holds the page's thread half as long.
let drawing = null;
function drawAnswer(m) {
  drawing = null;
  if (m.picture.faults) {
    showFaults(m.picture.faults);
    clearPicture('Картинка не нарисована: поле не принято.');
    page.pictureDrawn = performance.now();
    return;
  }
  lastPicture = m;
  showPicture(m, keepZoom ? zoomOf($('picture')) : []);
  keepZoom = false;
}

const plotter = new Plotter(plotUrl, {
  picture: (m) => {
    clearTimeout(drawing);
    drawing = setTimeout(() => drawAnswer(m), 0);
  },
  failure: (message, lost) => {
    clearTimeout(drawing);
    drawing = null;
    $('picture').replaceChildren();
    lastPicture = null;
    showCheck(null);
    $('picture-message').textContent = `Картинка не нарисована: ${message}` +
      (lost.length ? `\nПотеряны файлы: ${lost.join(', ')}` : '');
    if (lost.length) showFiles();
    page.pictureFailed = performance.now();
  },
});

// Which files the picture and the fields are of; of files from the computer, once a
// picture of them is drawn, those it draws, and the others named as not drawn (the
// plotter reads the programs' tables only, and leaves out with a note those of another run).
function sourceCaption(picture = null) {
  if (source === 'dropped' && picture) {
    const drawn = new Set(picture.panels.flatMap((panel) => panel.curves.map((c) => c.file)));
    const names = dropped.names();
    const rest = names.filter((n) => !drawn.has(n));
    return `файлы с компьютера: ${names.filter((n) => drawn.has(n)).join(', ')}` +
      (rest.length ? `; не нарисованы: ${rest.join(', ')}` : '');
  }
  if (source === 'dropped') return `файлы с компьютера: ${dropped.names().join(', ')}`;
  return run ? `файлы из списка «Файлы» (последний запуск: ${writerText(run.writer)})` : 'файлы из списка «Файлы»';
}

// The line above the fields: what is drawn, and what the fields do with it.
function fieldsCaption(picture = null) {
  return `Рисуются ${sourceCaption(picture)}. Поля ниже задают ось x картинки.`;
}

function clearPicture(message) {
  clearTimeout(drawing);
  drawing = null;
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
  showFieldsOf(source, fieldsCaption());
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

// Where the picture stands beside the terminal, it fits the window's height under its top.
const sideBySide = window.matchMedia('(min-width: 1200px)');
function pictureHeight() {
  if (!sideBySide.matches) return 0;
  return Math.max(0, window.innerHeight - ($('picture-frame').getBoundingClientRect().top + window.scrollY) - 12);
}

function pictureWidth() {
  return Math.max(320, $('picture-frame').clientWidth - 4);
}

// zoom: the x ranges in view to keep (zoomOf), for the same layout drawn again.
function showPicture(m, zoom = []) {
  const p = m.picture;
  if (!p.ok) {
    clearPicture(p.message);
    page.pictureDrawn = performance.now();
    return;
  }
  // The captions first: the height left to the picture is under them.
  $('picture-caption').textContent = `Картинка: ${sourceCaption(p)}`;
  $('fields-for').textContent = fieldsCaption(p);
  drawPicture($('picture'), p, m.data, pictureWidth(), { height: pictureHeight(), zoom });
  showTable();
  $('picture-message').textContent = p.remarks.join('\n');
  showCheck(p.check);
  updateControls();
  page.pictureDrawn = performance.now();
}

// Printed: the picture as wide as the paper, in the colours of paper, with the part of x
// in view; then as it was.
window.addEventListener('beforeprint', () => {
  const m = lastPicture;
  document.body.classList.add('printing');
  const zoom = zoomOf($('picture'));
  if (m && m.picture.ok) drawPicture($('picture'), m.picture, m.data, printedWidth, { colourOf: $('picture-frame'), printed: true, zoom });
});
window.addEventListener('afterprint', () => {
  document.body.classList.remove('printing');
  if (lastPicture) showPicture(lastPicture, zoomOf($('picture')));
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
    showFieldsOf(source, 'Файлы с компьютера не прочитаны: картинки нет.');
    clearPicture(`Картинки нет: ${faults.join('; ')}.`);
    page.pictureDrawn = performance.now();
    return;
  }
  requestPicture();
}

// ---- the controls

programs.forEach((p, i) => $(`run${i + 1}`).addEventListener('click', () => startRun(i + 1)));
$('stop').addEventListener('click', stopRun);
$('clear').addEventListener('click', async () => {
  if (run && run.running) return;
  const n = files.files.size;
  if (!await ask(`Удалить все файлы из списка (${n})? Вернуть их будет нельзя: если какие-то нужны, сначала скачайте их.`, 'Удалить')) return;
  if (run && run.running) return;
  files.clear();
  showFiles();
  keepFiles();
  filesMessage('');
  if (source === 'run') requestPicture();
});
$('zip').addEventListener('click', async () => {
  const zipped = new Map();
  const ok = await download('tabulate.zip', () => zipFiles(files.sizes(), async (name) => {
    const f = files.files.get(name);
    const bytes = await files.bytes(name);
    if (bytes) zipped.set(name, f.time);
    return bytes ? { bytes, time: f.time } : null;
  }));
  if (ok) for (const [name, time] of zipped) downloadedAt.set(name, time);
});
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
  resizeTimer = setTimeout(() => {
    if (!lastPicture) return;
    keepZoom = true;
    requestPicture();
  }, 300);
});

tty.fit();
showFiles();
showFieldsOf(source, fieldsCaption());

exposeForTests({
  page,
  files,
  tty,
  plotter,
  run: () => run,
  picture: () => lastPicture,
  drawing: () => drawing !== null,
  answersOf,
  restored: () => restoring,
  kept: () => keepFiles().then(() => kept),
  saved: () => saving.then(() => kept),
});
