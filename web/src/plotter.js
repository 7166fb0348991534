// The page's side of the plotting worker (plot_worker.js, whose head comment gives the
// messages): one request at a time, and of those asked for meanwhile only the last.
// The worker keeps the run it read, so that a new width or new fields lay it out again;
// only files changed since (a run, a drop, a clear) are lent to it to be read again.
// Each buffer transferred costs the page's thread some 10 µs, and a run of 10^7 points
// writes 35,000 of them: they go `batch` at a time (both ways), a task each.

import { Gathered, buffersOf, inBatches, isFilePieces } from './transfer.js';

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
    this.batch = 1000;  // pieces to a message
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
    const { loan, files } = want.dir.lend();
    sent.loan = loan;
    sent.back = new Gathered();  // the pieces given back so far
    ++this.sentCount.read;
    // The pieces ahead of the read, a task each.
    const batch = this.batch;
    const { ahead, rest } = inBatches(files, batch);
    const post = () => {
      if (this.sent !== sent) return;  // the worker failed meanwhile
      const part = ahead.shift();
      if (part) {
        this.worker.postMessage({ type: 'pieces', id: sent.id, files: [part] }, buffersOf([part]));
        setTimeout(post, 0);
      } else {
        this.worker.postMessage({ type: 'read', id: sent.id, files: rest, layout, batch }, buffersOf(rest));
      }
    };
    post();
  }

  answer(m) {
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
    const lost = sent && sent.loan ? sent.want.dir.abandon(sent.loan) : [];
    if (this.worker) this.worker.terminate();
    this.worker = null;
    this.sent = null;
    this.kept = null;
    if (lost.length || (sent && !sent.cancelled && !this.next)) this.on.failure(message, lost);
    if (this.next) this.send();
  }
}
