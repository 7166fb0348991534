// The files of the page's working directory: what the runs wrote, kept while the page is
// open, as a directory keeps them between native runs.

// A file's bytes, growing as a run writes them, and the run that wrote it last
// ({program, started}: 1 or 2, and the run's Date.now() at its start).
export class FileBytes {
  constructor(bytes = new Uint8Array(0), time = Date.now()) {
    this.buf = new Uint8Array(Math.max(1024, bytes.length));
    this.buf.set(bytes);
    this.size = bytes.length;
    this.time = time;
    this.writer = null;
    this.lost = null;
  }

  truncate() {
    this.size = 0;
    this.lost = null;
    this.time = Date.now();
  }

  // Where the page's memory holds no more of the file, what it kept is not the file:
  // `lost` says so ({size kept, why}) and the rest of the run's writes are dropped.
  write(at, bytes) {
    if (this.lost) return;
    const end = at + bytes.length;
    if (end > this.buf.length) {
      let grown;
      try {
        grown = new Uint8Array(Math.max(end, this.buf.length * 2));
      } catch {
        try {
          grown = new Uint8Array(end + (64 << 20));
        } catch (e) {
          this.lost = { size: this.size, why: e.message || String(e) };
          return;
        }
      }
      grown.set(this.buf.subarray(0, this.size));
      this.buf = grown;
    }
    if (at > this.size) this.buf.fill(0, this.size, at);
    this.buf.set(bytes, at);
    this.size = Math.max(this.size, end);
    this.time = Date.now();
  }

  bytes() {
    return this.buf.subarray(0, this.size);
  }
}

export class Directory {
  constructor() {
    this.files = new Map();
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
    return f;
  }

  write(name, at, bytes, writer = null) {
    this.open(name, false, writer).write(at, bytes);
  }

  // Copies, for a worker.
  list() {
    return [...this.files.entries()]
      .map(([name, f]) => ({ name, bytes: f.bytes().slice(), time: f.time }));
  }

  names() {
    return [...this.files.keys()].sort();
  }

  clear() {
    this.files.clear();
  }
}
