// The Web Worker that lays out the picture of a run with the plotter's own code
// (web/plot_api.cpp, compiled to WebAssembly; its module comes before this text in the
// worker's script), so that reading tables of a million points leaves the page free.
// It keeps the run it read last (each table reduced as it was read), so that a new
// width or new fields lay it out again without reading the files.
//
// The messages, one shape each (a message of another shape is answered 'failed'):
//
// From the page, one request at a time (the next once this one is answered):
//   {type: 'pieces', id, files: [{name, pieces}]}   any number of them before a read:
//       the first pieces of its files, in order
//   {type: 'read', id, files: [{name, pieces}], layout, batch}
//       read these files as the run's directory (pieces: the file's bytes, Uint8Arrays
//       in order, lent by transfer, after those sent ahead), keep the run, lay it out;
//       give the pieces back `batch` to a message
//   {type: 'layout', id, layout}   lay out the run kept
//   {type: 'ahead', serial, name, size, at, pieces, last}   outside the requests: a table
//       file the run has finished, given while it writes the next (pieces copied, not
//       lent: at the byte `at` of its `size` bytes, in order); once its last pieces are in,
//       the worker tells whether it keeps it for a read's `ahead`
//   read's ahead: the names of files given ahead (their last serial) the read takes as
//       they were given, in place of pieces
//   layout: {columns, fields, program}: columns the plot area's width in pixels; fields
//       the texts of the picture's fields {answers, start, step, interpolation}: the
//       answers as typed into the program, by which the run is recomputed and its files
//       checked ("": inferred from the files where they allow); the grid's ("" for one
//       left empty: x is then the point's index), read by the plotter's rule for
//       --start and its steps, used where there are no answers; program 1 or 2, the
//       program that wrote the files, or 0: the files tell
// To the page, to each file given ahead, once its last pieces are in:
//   {type: 'ahead', serial, name, kept}   kept false where the module has no room for it
// To the page, one answer to each request, after any number of
//   {type: 'pieces', id, files: [{name, pieces}]}   the first pieces given back
// and then:
//   {type: 'picture', id, picture, data, files}
//       picture: tabulate_picture's JSON (ok false with a message for tables that cannot
//       be drawn, and with faults, {field: the plotter's message}, for fields it
//       refuses: the run is still kept; check: the files' check by the answers, where
//       the files were read); data: a Float64Array per panel; files: the
//       rest of the pieces of a read given back (by transfer), null after a layout
//   {type: 'failed', id, message, files}   the worker could not do it (the module failed
//       to load, a bad message); files as above, null where there were none
// id: an integer, the request's. The pieces go in batches (transfer.js).

/* global createPlot */

import { allIds, fieldIds } from './fields.js';
import { Gathered, buffersOf, inBatches, isFileName, isFilePieces } from './transfer.js';

const dir = '/run';
let ready = null;

function plotModule() {
  if (!ready) ready = createPlot({ print: () => {}, printErr: () => {} });
  return ready;
}

const fieldsOk = (f) => f && allIds.every((k) => typeof f[k] === 'string');

const filesOk = (files) => Array.isArray(files) && files.every(isFilePieces);

// What is wrong with a request from the page, or null for none.
function requestFault(m) {
  if (!m || !Number.isInteger(m.id)) return 'id';
  if (m.type === 'pieces') return filesOk(m.files) ? null : 'pieces: files';
  const l = m.layout;
  if (!l || !Number.isInteger(l.columns) || l.columns < 1 || !fieldsOk(l.fields) || ![0, 1, 2].includes(l.program)) {
    return 'layout: columns, fields and program';
  }
  if (m.type === 'layout') return null;
  if (m.type !== 'read') return `unknown message ${m.type}`;
  if (!Number.isInteger(m.batch) || m.batch < 1) return 'read: batch';
  if (!Array.isArray(m.ahead) || !m.ahead.every(isFileName)) return 'read: ahead';
  return filesOk(m.files) ? null : 'read: files';
}

// A file of the directory whose bytes are the page's pieces, read from them where they
// are: MEMFS's file with its own read.
function lendFile(FS, path, pieces) {
  FS.writeFile(path, new Uint8Array(0));
  const node = FS.lookupPath(path).node;
  const starts = [];
  let size = 0;
  for (const p of pieces) {
    starts.push(size);
    size += p.length;
  }
  let k = 0;  // the piece of the last read: reads go through a file in order
  node.usedBytes = size;
  node.stream_ops = {
    ...node.stream_ops,
    read(stream, buffer, offset, length, position) {
      if (position >= size) return 0;
      const n = Math.min(length, size - position);
      if (k >= pieces.length || starts[k] > position || starts[k] + pieces[k].length <= position) {
        let low = 0;
        let high = pieces.length - 1;
        while (low < high) {
          const mid = (low + high + 1) >> 1;
          if (starts[mid] <= position) low = mid;
          else high = mid - 1;
        }
        k = low;
      }
      const to = new Uint8Array(buffer.buffer, buffer.byteOffset + offset, n);
      for (let done = 0; done < n; ++k) {
        const p = pieces[k];
        const from = position + done - starts[k];
        const m = Math.min(p.length - from, n - done);
        to.set(p.subarray(from, from + m), done);
        done += m;
        if (from + m < p.length) break;
      }
      return n;
    },
  };
}

function clearDirectory(FS) {
  for (const name of FS.readdir(dir)) {
    if (name !== '.' && name !== '..') FS.unlink(dir + '/' + name);
  }
}

// The fields by the plotter's rule: {values: {field: number}, faults: {field: message}}.
function readFields(module, fields) {
  const values = {};
  const faults = {};
  for (const key of fieldIds) {
    if (fields[key] === '') continue;
    const r = JSON.parse(module.ccall('tabulate_grid_value', 'string', ['string', 'number'], [fields[key], key === 'start' ? 0 : 1]));
    if (r.ok) values[key] = r.value;
    else faults[key] = r.message;
  }
  return { values, faults };
}

function layOut(module, l) {
  const { values, faults } = readFields(module, l.fields);
  if (Object.keys(faults).length) return { picture: { ok: false, message: 'поле картинки не принято', faults }, data: [] };
  // A step without a start starts at 0; a start without a step leaves the point numbers.
  const start = values.start !== undefined ? values.start : 0;
  const g = values.step !== undefined ? { start, step: values.step } : null;
  const h = values.interpolation !== undefined ? { start, step: values.interpolation } : null;
  const text = module.ccall('tabulate_picture', 'string',
    ['number', 'number', 'number', 'number', 'number', 'number', 'number', 'string'],
    [l.columns, g ? 1 : 0, g ? g.start : 0, g ? g.step : 1, h ? 1 : 0, h ? h.step : 1, l.program, l.fields.answers]);
  const picture = JSON.parse(text);
  const data = [];
  if (picture.ok) {
    for (let i = 0; i < picture.panels.length; ++i) {
      const at = module._tabulate_picture_data(i);
      const n = module._tabulate_picture_data_size(i);
      data.push(module.HEAPF64.slice(at / 8, at / 8 + n));
    }
  }
  return { picture, data };
}

async function handle(m, files) {
  const module = await plotModule();
  const FS = module.FS;
  if (m.type === 'read') {
    if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
    FS.chdir(dir);
    clearDirectory(FS);
    try {
      for (const f of files) lendFile(FS, dir + '/' + f.name, f.pieces);
      // Read as the working directory: the plotter's messages name the files alone. Tables
      // the plotter's own reading refuses may still be checked, and drawn by their check:
      // the layout says. It comes while the files are lent, which the tables' own reading
      // reads where the check cannot be made.
      module.ccall('tabulate_read', 'string', ['string'], [m.ahead.filter((n) => given.get(n) === true).join('/')]);
      return layOut(module, m.layout);
    } finally {
      clearDirectory(FS);
      given.clear();
    }
  }
  return layOut(module, m.layout);
}

// The files given ahead by name: the place of their bytes in the module while their
// pieces come ({serial, at, size}), then true once kept (false: no room).
const given = new Map();

async function takeAhead(m) {
  const module = await plotModule();
  let g = given.get(m.name);
  if (m.at === 0) {
    const at = module.ccall('tabulate_ahead', 'number', ['string', 'number'], [m.name, m.size]);
    g = at ? { serial: m.serial, at, size: m.size } : false;
    given.set(m.name, g);
  }
  if (g && g.serial === m.serial) {
    let to = g.at + m.at;
    for (const p of m.pieces) {
      if (to + p.length > g.at + g.size) break;
      module.HEAPU8.set(p, to);
      to += p.length;
    }
  }
  if (m.last) {
    const kept = !!g && g.serial === m.serial;
    given.set(m.name, kept);
    postMessage({ type: 'ahead', serial: m.serial, name: m.name, kept });
  }
}

const aheadOk = (m) => Number.isInteger(m.serial) && isFilePieces(m) && [m.size, m.at].every((n) => Number.isSafeInteger(n) && n >= 0) &&
  typeof m.last === 'boolean';

// The pieces sent ahead of a read, with the read's id.
let ahead = { id: null, pieces: new Gathered() };

// The pieces of a request's files, whole (those sent ahead first), to read and to give
// back: [{name, pieces}]; of a request refused, those of its files that are pieces.
function gathered(m) {
  const pieces = ahead.id === m.id ? ahead.pieces : new Gathered();
  ahead = { id: null, pieces: new Gathered() };
  if (Array.isArray(m.files)) pieces.add(m.files.filter(isFilePieces));
  return pieces.list();
}

// Gives the pieces back, all but the last `batch` of each file ahead of the answer
// (a message each); gives the rest, with the buffers to transfer.
function giveBack(id, files, batch) {
  if (!files) return { files: null, transfer: [] };
  const { ahead: parts, rest } = inBatches(files, batch);
  for (const part of parts) postMessage({ type: 'pieces', id, files: [part] }, buffersOf([part]));
  return { files: rest, transfer: buffersOf(rest) };
}

let queue = Promise.resolve();
onmessage = (e) => {
  const m = e.data;
  queue = queue.then(async () => {
    if (m && m.type === 'ahead') {
      // A file given ahead that is not taken is read from its pieces at the read.
      if (aheadOk(m)) await takeAhead(m).catch(() => given.delete(m.name));
      return;
    }
    const id = m && Number.isInteger(m.id) ? m.id : -1;
    const bad = requestFault(m);
    if (!bad && m.type === 'pieces') {
      if (ahead.id !== m.id) ahead = { id: m.id, pieces: new Gathered() };
      ahead.pieces.add(m.files);
      return;
    }
    const files = m && (m.type === 'read' || m.type === 'pieces') ? gathered(m) : null;
    if (bad) {
      const { files: back, transfer } = giveBack(id, files, 1000);
      postMessage({ type: 'failed', id, message: `неверное сообщение (${bad})`, files: back }, transfer);
      return;
    }
    let answer;
    try {
      const { picture, data } = await handle(m, files);
      answer = { type: 'picture', id, picture, data };
    } catch (err) {
      // A module that failed is not used again: the next request starts a new one.
      ready = null;
      answer = { type: 'failed', id, message: String(err && err.message ? err.message : err) };
    }
    const { files: back, transfer } = giveBack(id, files, m.batch);
    postMessage({ ...answer, files: back }, [...transfer, ...(answer.data || []).map((d) => d.buffer)]);
  });
};
