// One run of a program in its Web Worker (program_worker.js, whose head comment gives
// the messages): what the page sends it, and what it tells, checked and handed on.

const where = (m) => (m && typeof m.type === 'string' ? m.type : typeof m);

import { isFileName } from './transfer.js';

// What is wrong with a message of the program's worker, or null for none.
function programMessageFault(m) {
  const bytes = (b) => b instanceof Uint8Array;
  switch (m && m.type) {
    case 'out': return (m.fd === 1 || m.fd === 2) && bytes(m.bytes) ? null : 'out: fd 1 or 2 and bytes';
    case 'consumed': return Number.isSafeInteger(m.count) && m.count >= 0 ? null : 'consumed: count';
    case 'number': return typeof m.value === 'number' && typeof m.repeat === 'boolean' && typeof m.points === 'number'
      ? null : 'number: value, repeat and points';
    case 'open': return isFileName(m.name) && typeof m.truncate === 'boolean' ? null : 'open: name and truncate';
    case 'write': return isFileName(m.name) && Number.isSafeInteger(m.at) && m.at >= 0 && bytes(m.bytes) ? null : 'write: name, at and bytes';
    case 'crash': case 'failed': return typeof m.message === 'string' ? null : `${m.type}: message`;
    case 'exit': return Number.isInteger(m.status) ? null : 'exit: status';
    default: return `unknown message ${where(m)}`;
  }
}

// A run: `url` the worker's script, `start` the start message's fields but its type
// ({module, files}), `on` the page's handlers: out(fd, bytes), open(name, truncate),
// write(name, at, bytes), crash(message), end(status) (status null where the worker
// failed, with failure(message) before it), and number(points) if given, after each number
// read, with the points of the grids the answers so far give. keepConsole keeps the console's bytes.
export class ProgramRun {
  constructor(program, url, start, on, { keepConsole = false } = {}) {
    this.program = program;
    this.on = on;
    this.typed = [];    // the input sent to the program, in order
    this.consumed = 0;  // how many bytes of it the program has consumed
    this.numbers = [];  // each number the program read, a repeat in place of the one before
    this.written = { 1: 0, 2: 0 };
    this.kept = keepConsole ? { 1: [], 2: [] } : null;
    this.status = null;
    this.started = performance.now();
    this.ended = null;
    this.worker = new Worker(url);
    this.worker.onmessage = (e) => this.message(e.data);
    this.worker.onerror = (e) => {
      e.preventDefault();
      this.fail(e.message || 'ошибка в потоке программы');
    };
    this.worker.onmessageerror = () => this.fail('сообщение потока программы не прочитано');
    this.worker.postMessage({ type: 'start', ...start });
  }

  get running() {
    return this.worker !== null;
  }

  input(bytes) {
    if (!this.worker) return;
    this.typed.push(bytes);
    this.worker.postMessage({ type: 'input', bytes });
  }

  // The run's answers: the bytes of its input the program consumed, as it read them.
  answers() {
    const out = new Uint8Array(this.consumed);
    let at = 0;
    for (const b of this.typed) {
      if (at >= out.length) break;
      const part = b.subarray(0, out.length - at);
      out.set(part, at);
      at += part.length;
    }
    return out;
  }

  eof() {
    if (this.worker) this.worker.postMessage({ type: 'eof' });
  }

  message(m) {
    if (!this.worker) return;
    const bad = programMessageFault(m);
    if (bad) {
      this.fail(`неверное сообщение потока программы (${bad})`);
      return;
    }
    switch (m.type) {
      case 'out':
        this.written[m.fd] += m.bytes.length;
        if (this.kept) this.kept[m.fd].push(m.bytes);  // the screen reads them, never changes them
        this.on.out(m.fd, m.bytes);
        break;
      case 'number':
        if (m.repeat && this.numbers.length) this.numbers.pop();
        this.numbers.push(m.value);
        if (this.on.number) this.on.number(m.points);
        break;
      case 'consumed': this.consumed = m.count; break;
      case 'open': this.on.open(m.name, m.truncate); break;
      case 'write': this.on.write(m.name, m.at, m.bytes); break;
      case 'crash': this.on.crash(m.message); break;
      case 'failed': this.fail(m.message); break;
      case 'exit': this.end(m.status, false); break;
    }
  }

  fail(message) {
    if (!this.worker) return;
    this.failure = message;
    this.on.failure(message);
    this.end(null, false);
  }

  // Ends the run; stopped: by the page, before the program's end.
  end(status, stopped) {
    if (!this.worker) return;
    this.worker.terminate();
    this.worker = null;
    this.status = status;
    this.stopped = stopped;
    this.ended = performance.now();
    this.on.end(status);
  }

  stop() {
    this.end(null, true);
  }

  // The console's bytes, where they are kept.
  console(fd) {
    const chunks = this.kept ? this.kept[fd] : [];
    const out = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const c of chunks) {
      out.set(c, at);
      at += c.length;
    }
    return out;
  }
}
