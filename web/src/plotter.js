// The page's side of the plotting worker (plot_worker.js, whose head comment gives the
// messages): one request at a time, and of those asked for meanwhile only the last.
// The worker keeps the run it read, so that a new width or new fields lay it out again;
// only files changed since (a run, a drop, a clear) are lent to it to be read again.
// Each buffer transferred costs the page's thread some 10 µs, and a run of 10^7 points
// writes 35,000 of them: they go `batch` at a time (both ways), a task each.
// A large table the run has finished is given ahead, while the run writes the next: its
// pieces copied (not lent, so that a worker that fails loses nothing of it) a megabyte
// a task, into the module's memory; the read then takes it as it was given
// while the file is unchanged since, and lends only the others.

import { Gathered, buffersOf, inBatches, isFilePieces } from './transfer.js';

// Runs f in a task of its own: by the browser's scheduler where it has one (setTimeout's
// tasks come 4 ms apart at the least once nested), at its priority (a table given ahead
// goes after clicks and frames: 'background').
function soon(f, priority = 'user-visible') {
  if (globalThis.scheduler && typeof scheduler.postTask === 'function') scheduler.postTask(f, { priority });
  else setTimeout(f, 0);
}

// What is wrong with an answer of the plotting worker, or null for none.
function plotAnswerFault(m) {
  const files = (f) => f === null || (Array.isArray(f) && f.every(isFilePieces));
  if (!m || !Number.isInteger(m.id) || !files(m.files)) return 'id and files';
  if (m.type === 'pieces') return null;
  if (m.type === 'picture') {
    const p = m.picture;
    if (!p || typeof p.ok !== 'boolean') return 'picture: ok';
    if (!p.ok) return typeof p.message === 'string' ? null : 'picture: message';
    return Array.isArray(p.panels) && Array.isArray(m.data) && m.data.length === p.panels.length &&
      m.data.every((d) => d instanceof Float64Array) ? null : 'picture: panels and data';
  }
  if (m.type === 'failed') return typeof m.message === 'string' ? null : 'failed: message';
  return `unknown message ${m.type}`;
}

export class Plotter {
  // on: picture(m) with the worker's answer, failure(message, lost): lost the names of
  // files that were lent to a worker that failed, and are gone with it.
  constructor(url, on) {
    this.url = url;
    this.on = on;
    this.id = 0;
    this.sent = null;   // the request the worker has: {id, want, loan, version}
    this.next = null;   // the last one asked for since
    this.kept = null;   // the run the worker holds: {dir, version}
    this.sentCount = { read: 0, layout: 0 };
    this.batch = 250;   // pieces to a message
    this.aheadFrom = 1 << 20;  // the bytes of a table given ahead, at least
    this.aheadStep = 1 << 20;  // bytes copied to a message ahead (4 MB held the page 70 ms on two busy cores)
    this.given = new Map();    // name: {dir, file, changes, serial, kept} of a file given ahead
    this.serial = 0;
    this.takenAhead = [];      // the names the reads took as given ahead
    this.failures = 0;         // workers that failed
    this.worker = null;
    this.start();
  }

  start() {
    this.worker = new Worker(this.url);
    this.worker.onmessage = (e) => this.answer(e.data);
    this.worker.onerror = (e) => {
      e.preventDefault();
      this.broken(e.message || 'ошибка в потоке картинки');
    };
    this.worker.onmessageerror = () => this.broken('сообщение потока картинки не прочитано');
  }

  // The file `name` of dir, finished by the run: given ahead where it is large enough,
  // not out on a loan, and not given already as it is.
  ahead(dir, name) {
    const file = dir.files.get(name);
    if (!file || file.loan || file.size < this.aheadFrom) return;
    const old = this.given.get(name);
    if (old && old.dir === dir && old.file === file && old.changes === file.changes) return;
    if (!this.worker) this.start();
    const g = { dir, file, changes: file.changes, serial: ++this.serial, kept: false };
    this.given.set(name, g);
    const { pieces, size } = file;
    let k = 0;
    let at = 0;
    const post = () => {
      // Changed, replaced or given again meanwhile: the read lends it.
      if (this.given.get(name) !== g || dir.files.get(name) !== file || file.changes !== g.changes) {
        if (this.given.get(name) === g) this.given.delete(name);
        return;
      }
      const part = [];
      let bytes = 0;
      for (; k < pieces.length && bytes < this.aheadStep; ++k) {
        part.push(pieces[k]);
        bytes += pieces[k].length;
      }
      this.worker.postMessage({ type: 'ahead', serial: g.serial, name, size, at, pieces: part, last: k === pieces.length });
      at += bytes;
      if (k < pieces.length) soon(post, 'background');
    };
    post();
  }

  // The names of dir's files the worker keeps as they are now, given ahead.
  keptAhead(dir) {
    const names = [];
    for (const [name, g] of this.given) {
      if (g.kept && g.dir === dir && dir.files.get(name) === g.file && g.file.changes === g.changes) names.push(name);
    }
    return names;
  }

  get busy() {
    return this.sent !== null || this.next !== null;
  }

  // want: {dir, columns, fields, program}: the layout of plot_worker.js.
  request(want) {
    this.next = want;
    if (!this.sent) this.send();
  }

  // Nothing to draw: what is asked for or on its way is not drawn.
  cancel() {
    this.next = null;
    if (this.sent) this.sent.cancelled = true;
  }

  send() {
    const want = this.next;
    this.next = null;
    const layout = { columns: want.columns, fields: want.fields, program: want.program };
    const sent = { id: ++this.id, want, loan: null, version: want.dir.version };
    this.sent = sent;
    if (!this.worker) this.start();
    if (this.kept && this.kept.dir === want.dir && this.kept.version === want.dir.version) {
      this.worker.postMessage({ type: 'layout', id: sent.id, layout });
      ++this.sentCount.layout;
      return;
    }
    this.kept = null;
    const ahead = this.keptAhead(want.dir);
    this.given.clear();  // the read takes those it names, the worker drops the others
    this.takenAhead.push(...ahead);
    const { loan, files } = want.dir.lend(new Set(ahead));
    sent.loan = loan;
    sent.back = new Gathered();  // the pieces given back so far
    ++this.sentCount.read;
    // The pieces ahead of the read, a task each.
    const batch = this.batch;
    const { ahead: before, rest } = inBatches(files, batch);
    const post = () => {
      if (this.sent !== sent) return;  // the worker failed meanwhile
      const part = before.shift();
      if (part) {
        this.worker.postMessage({ type: 'pieces', id: sent.id, files: [part] }, buffersOf([part]));
        soon(post);
      } else {
        this.worker.postMessage({ type: 'read', id: sent.id, files: rest, ahead, layout, batch }, buffersOf(rest));
      }
    };
    post();
  }

  answer(m) {
    if (m && m.type === 'ahead') {
      const g = this.given.get(m.name);
      if (g && g.serial === m.serial) g.kept = m.kept === true;
      return;
    }
    const sent = this.sent;
    const bad = plotAnswerFault(m);
    if (bad || !sent || m.id !== sent.id || (m.type === 'pieces' && !sent.loan)) {
      this.broken(`неверное сообщение потока картинки (${bad || `id ${m && m.id}`})`);
      return;
    }
    if (sent.back && m.files) sent.back.add(m.files);
    if (m.type === 'pieces') return;  // the answer follows
    if (sent.loan) sent.want.dir.giveBack(sent.loan, sent.back.list());
    this.sent = null;
    // Fields refused leave the run read kept too.
    const read = m.type === 'picture' && (m.picture.ok || m.picture.faults);
    this.kept = read ? { dir: sent.want.dir, version: sent.version } : null;
    if (this.next) this.send();
    else if (sent.cancelled) return;
    else if (m.type === 'picture') this.on.picture(m);
    else this.on.failure(m.message, []);
  }

  // The worker failed outside a request's answer: files lent to it are lost with it, and
  // a new worker takes the next request.
  broken(message) {
    const sent = this.sent;
    ++this.failures;
    const lost = sent && sent.loan ? sent.want.dir.abandon(sent.loan) : [];
    if (this.worker) this.worker.terminate();
    this.worker = null;
    this.sent = null;
    this.kept = null;
    this.given.clear();
    if (lost.length || (sent && !sent.cancelled && !this.next)) this.on.failure(message, lost);
    if (this.next) this.send();
  }
}
