// The files of the page's working directory: what the runs wrote, kept while the page is
// open, as a directory keeps them between native runs; and the files of a native run
// dropped on the page, kept the same way.
//
// A file is kept once, as the pieces it was written in: a write's bytes (64 KB at a
// time from the program's worker) come in a buffer of their own and are kept as they
// are, small ones gathered into a piece of `gather` bytes. For the picture the pieces
// are lent to the plotting worker by transfer (they leave the page, nothing is copied)
// and come back with its answer; while a file is out, what needs its bytes waits for
// its return.

const gather = 256 << 10;  // the room of a piece that small writes are copied into
const small = 16 << 10;    // a write up to this size is gathered, a larger one kept as it is
// The bytes of a file copied into a Blob in one task (blobInSteps): 4 MB took the page's
// thread some 30 ms.
const blobStep = 1 << 20;

// A file's bytes, growing as a run writes them, and the run that wrote it last
// ({program, started}: 1 or 2, and the run's Date.now() at its start).
export class FileBytes {
  constructor(pieces = [], time = Date.now()) {
    this.pieces = pieces;  // Uint8Arrays, in order
    this.size = pieces.reduce((n, p) => n + p.length, 0);
    this.time = time;
    this.writer = null;
    this.loan = null;      // the loan the pieces are out on
    this.waiting = [];     // [at, bytes] written while they are out
    this.changes = 0;      // grows with every write and truncation
  }

  truncate() {
    ++this.changes;
    this.pieces = [];
    this.size = 0;
    this.loan = null;  // what comes back is no longer this file's
    this.waiting = [];
    this.time = Date.now();
  }

  // bytes: a Uint8Array the file may keep (its buffer is given up by the caller).
  write(at, bytes) {
    ++this.changes;
    this.time = Date.now();
    if (this.loan) {
      this.waiting.push([at, bytes]);
      this.size = Math.max(this.size, at + bytes.length);
      return;
    }
    if (at > this.size) this.append(new Uint8Array(at - this.size));
    if (at < this.size) {
      const over = Math.min(bytes.length, this.size - at);
      this.overwrite(at, bytes.subarray(0, over));
      bytes = bytes.subarray(over);
    }
    if (bytes.length) this.append(bytes);
  }

  append(bytes) {
    const last = this.pieces[this.pieces.length - 1];
    if (bytes.length <= small) {
      // Into the last piece where it was gathered and has room, else into a new one.
      if (last && last.gathered && last.byteOffset + last.length + bytes.length <= last.buffer.byteLength) {
        const grown = new Uint8Array(last.buffer, last.byteOffset, last.length + bytes.length);
        grown.set(bytes, last.length);
        grown.gathered = true;
        this.pieces[this.pieces.length - 1] = grown;
      } else {
        const piece = new Uint8Array(new ArrayBuffer(Math.max(gather, bytes.length)), 0, bytes.length);
        piece.set(bytes);
        piece.gathered = true;
        this.pieces.push(piece);
      }
    } else {
      this.pieces.push(bytes);
    }
    this.size += bytes.length;
  }

  overwrite(at, bytes) {
    let start = 0;
    for (const p of this.pieces) {
      const end = start + p.length;
      if (bytes.length === 0) break;
      if (at < end) {
        const n = Math.min(end - at, bytes.length);
        p.set(bytes.subarray(0, n), at - start);
        bytes = bytes.subarray(n);
        at += n;
      }
      start = end;
    }
  }

  // A copy of the first n bytes (all of them where there are fewer).
  head(n) {
    const out = new Uint8Array(Math.min(n, this.size));
    let at = 0;
    for (const p of this.pieces) {
      if (at === out.length) break;
      const part = p.subarray(0, out.length - at);
      out.set(part, at);
      at += part.length;
    }
    return out;
  }

  // The last byte, undefined for an empty file (or one out on a loan).
  last() {
    const p = this.pieces[this.pieces.length - 1];
    return p ? p[p.length - 1] : undefined;
  }

  // A copy of the bytes, in one array.
  bytes() {
    const out = new Uint8Array(this.size);
    let at = 0;
    for (const p of this.pieces) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }

  blob(type = 'text/plain') {
    return new Blob(this.pieces, { type });
  }
}

export class Directory {
  constructor() {
    this.files = new Map();
    this.loans = new Set();  // the loans not yet given back
    this.version = 0;        // grows with every change to the files
    this.back = [];          // resolves for what waits for the loans
  }

  open(name, truncate, writer = null) {
    let f = this.files.get(name);
    if (!f) {
      f = new FileBytes();
      this.files.set(name, f);
    } else if (truncate) {
      f.truncate();
    }
    if (writer) f.writer = writer;
    ++this.version;
    return f;
  }

  write(name, at, bytes, writer = null) {
    this.open(name, false, writer).write(at, bytes);
  }

  // Files from elsewhere (dropped on the page), each kept as one piece.
  add(name, bytes, time) {
    this.files.set(name, new FileBytes(bytes.length ? [bytes] : [], time));
    ++this.version;
  }

  names() {
    return [...this.files.keys()].sort();
  }

  sizes() {
    return Object.fromEntries(this.names().map((n) => [n, this.files.get(n).size]));
  }

  clear() {
    for (const f of this.files.values()) f.truncate();
    this.files.clear();
    ++this.version;
  }

  // Every file's pieces but those named in `skip`, for a worker: {loan, files: [{name,
  // pieces}]}, each piece with a buffer of its own. The pieces leave the page until
  // giveBack(loan, files).
  lend(skip = new Set()) {
    const loan = {};
    const files = [];
    for (const [name, f] of this.files) {
      if (f.loan || skip.has(name)) continue;  // out on another loan: not lent twice
      f.loan = loan;
      files.push({ name, pieces: f.pieces });
      f.pieces = [];
    }
    this.loans.add(loan);
    return { loan, files };
  }

  // The pieces of a loan back, as the worker returns them; a file truncated, replaced
  // or removed meanwhile keeps what it has now.
  giveBack(loan, files) {
    for (const { name, pieces } of files) {
      const f = this.files.get(name);
      if (!f || f.loan !== loan) continue;
      f.loan = null;
      f.pieces = pieces.map((p) => {
        const back = new Uint8Array(p.buffer, p.byteOffset, p.length);
        back.gathered = p.byteOffset + p.length < p.buffer.byteLength;
        return back;
      });
      const waiting = f.waiting;
      f.waiting = [];
      f.size = f.pieces.reduce((n, p) => n + p.length, 0);
      for (const [at, bytes] of waiting) f.write(at, bytes);
    }
    this.settle(loan);
  }

  // A loan that will not come back (its worker failed): its files are lost. Gives
  // their names.
  abandon(loan) {
    const lost = [];
    for (const [name, f] of this.files) {
      if (f.loan !== loan) continue;
      this.files.delete(name);
      lost.push(name);
    }
    ++this.version;
    this.settle(loan);
    return lost.sort();
  }

  settle(loan) {
    this.loans.delete(loan);
    if (this.loans.size === 0) {
      const back = this.back;
      this.back = [];
      for (const resolve of back) resolve();
    }
  }

  // Resolves when every file is in the page.
  whenBack() {
    return this.loans.size === 0 ? Promise.resolve() : new Promise((resolve) => this.back.push(resolve));
  }

  // Resolves when no loan is out as its caller resumes: a loan made after the pieces came
  // back but before the caller ran again (a picture asked for meanwhile) is waited for too.
  async allBack() {
    do await this.whenBack(); while (this.loans.size > 0);
  }

  // The file's bytes (a copy) or a Blob of them, once they are in the page; null for a
  // file that is not there.
  async bytes(name) {
    await this.allBack();
    const f = this.files.get(name);
    return f ? f.bytes() : null;
  }

  async blob(name) {
    await this.allBack();
    const f = this.files.get(name);
    return f ? f.blob() : null;
  }

  // A Blob of the file's bytes made a megabyte a task, so that the files of a large run do
  // not hold the page while they are copied, the first step in a task of its own (not in
  // the one that gave the pieces back, the picture's); made again from the start where
  // the file was lent (its pieces given up) or written meanwhile.
  async blobInSteps(name) {
    for (;;) {
      await this.allBack();
      await new Promise((resolve) => setTimeout(resolve, 0));
      if (this.loans.size > 0) continue;
      const f = this.files.get(name);
      if (!f) return null;
      const pieces = f.pieces;
      const changes = f.changes;
      const parts = [];
      let step = [];
      let size = 0;
      let whole = true;
      for (const piece of pieces) {
        step.push(piece);
        size += piece.length;
        if (size < blobStep) continue;
        parts.push(new Blob(step));
        step = [];
        size = 0;
        await new Promise((resolve) => setTimeout(resolve, 0));
        if (this.files.get(name) !== f || f.pieces !== pieces || f.changes !== changes || f.loan) {
          whole = false;
          break;
        }
      }
      if (whole) return new Blob([...parts, new Blob(step)], { type: 'text/plain' });
    }
  }

  async head(name, n) {
    await this.allBack();
    const f = this.files.get(name);
    return f ? { bytes: f.head(n), size: f.size } : null;
  }
}
