// What goes to the terminal: the programs' console bytes (Windows-1251) and the page's
// own text (the echo of typing, its notes), written a frame at a time.
//
// The terminal keeps its last `scrollback + rows` lines, and so does this, as text: the
// lines written so far, each as it was written (its bytes decoded, any backspaces and
// carriage returns in it), so that writing them again draws them again. Output that
// comes in small amounts goes to the terminal as it is. In a burst (a table of a
// million lines) only the lines that are kept are decoded, and each frame writes only
// the last screenful; once the output pauses, the terminal is rewritten from the kept
// lines, in parts small enough for a frame, as one synchronized update. Where no frame
// comes (a tab in the background) what waits is folded into the kept lines once it
// passes `bound` bytes, so it never grows past that.

const cp1251 = new TextDecoder('windows-1251');
// The one byte of Windows-1251 without a letter (0x98) decodes to a C1 control, which
// xterm would take for the start of a string and swallow what follows: it is drawn as
// the replacement character.
const decode = (bytes) => cp1251.decode(bytes).replace(/[\x80-\x9f]/g, '\ufffd');
const bound = 4 << 20;       // bytes waiting for a frame, at most (about)
const exactLines = 64;       // a frame with up to this many lines writes them all
const exactChars = 16 << 10; // and up to this many characters
const pause = 150;           // ms without output after which a burst is over
const part = 400;            // lines written at a time when the terminal is rewritten

const NL = 10;

export class Screen {
  constructor(term) {
    this.term = term;
    this.lines = [];       // the whole lines kept
    this.partial = '';     // the line being written
    this.pending = [];     // chunks waiting for a frame: Uint8Arrays or strings
    this.pendingSize = 0;
    this.folded = '';      // text folded in, not yet on the terminal (while exact)
    this.behind = false;   // the terminal lacks lines that are kept: rewrite it
    this.writing = false;  // a write to the terminal is being parsed
    this.frame = false;    // a frame is asked for
    this.timer = null;     // the end of a pause
    this.lastOutput = 0;
    this.generation = 0;   // grows at every reset: stale callbacks do nothing
    this.idle = [];        // resolves for what waits for the terminal to be written
  }

  get keep() {
    return this.term.options.scrollback + this.term.rows;
  }

  write(chunk) {
    if (chunk.length === 0) return;
    this.pending.push(chunk);
    this.pendingSize += chunk.length;
    this.lastOutput = performance.now();
    if (this.pendingSize > bound) this.fold();
    this.ask();
  }

  // Empties the terminal and what is kept, for the next run.
  reset() {
    ++this.generation;
    this.lines = [];
    this.partial = '';
    this.pending = [];
    this.pendingSize = 0;
    this.folded = '';
    this.behind = false;
    this.writing = false;
    this.frame = false;
    clearTimeout(this.timer);
    this.timer = null;
    // In the terminal's order, after any write still being parsed.
    this.term.write('\x1bc');
    this.settle();
  }

  // Resolves once everything written is on the terminal.
  done() {
    return this.busy() ? new Promise((resolve) => this.idle.push(resolve)) : Promise.resolve();
  }

  busy() {
    return this.pending.length > 0 || this.folded !== '' || this.behind || this.writing || this.frame ||
      this.timer !== null;
  }

  ask() {
    if (this.frame || this.writing) return;
    this.frame = true;
    const g = this.generation;
    requestAnimationFrame(() => {
      if (g !== this.generation) return;
      this.frame = false;
      this.onFrame();
    });
  }

  // Takes what waits into the kept lines: of a long wait only the lines kept are
  // decoded. Gives the text taken, or null where lines were skipped.
  fold() {
    const chunks = this.pending;
    this.pending = [];
    this.pendingSize = 0;
    // From the end back to the first line kept.
    let lines = this.keep;
    let first = 0;
    let from = 0;
    let skipped = false;
    for (let k = chunks.length - 1; k >= 0 && !skipped; --k) {
      const c = chunks[k];
      const isText = typeof c === 'string';
      for (let i = c.length - 1; i >= 0; --i) {
        if ((isText ? c.charCodeAt(i) : c[i]) === NL && --lines === 0) {
          first = k;
          from = i + 1;
          skipped = true;
          break;
        }
      }
    }
    let text = '';
    for (let k = first; k < chunks.length; ++k) {
      const c = chunks[k];
      const piece = k === first ? c.slice(from) : c;
      text += typeof c === 'string' ? piece : decode(piece);
    }
    const parts = text.split('\n');
    if (skipped) {
      this.lines = parts.slice(0, -1);
      this.behind = true;
      this.folded = '';
    } else {
      parts[0] = this.partial + parts[0];
      for (let i = 0; i < parts.length - 1; ++i) this.lines.push(parts[i]);
      if (!this.behind) this.folded += text;
    }
    this.partial = parts[parts.length - 1];
    if (this.lines.length > 2 * this.keep) this.lines = this.lines.slice(-this.keep);
    if (this.folded.length > exactChars) {
      this.folded = '';
      this.behind = true;
    }
  }

  onFrame() {
    const fresh = this.pending.length > 0;
    if (fresh) this.fold();
    if (!this.behind) {
      const text = this.folded;
      this.folded = '';
      if (text && count(text) <= exactLines) {
        this.put(text);
        return;
      }
      if (text) this.behind = true;
    }
    if (!this.behind) {
      this.settle();
      return;
    }
    const quiet = performance.now() - this.lastOutput;
    if (quiet >= pause) {
      this.rewrite();
      return;
    }
    // Until the output pauses: the last screenful, over what is on the screen.
    if (!this.timer) {
      const g = this.generation;
      this.timer = setTimeout(() => {
        this.timer = null;
        if (g === this.generation) this.ask();
      }, pause - quiet + 1);
    }
    if (fresh) this.put('\x1b[H\x1b[2J' + this.tail(this.term.rows).join('\n'));
  }

  // The last n lines, the one being written the last.
  tail(n) {
    return [...(n > 1 ? this.lines.slice(-(n - 1)) : []), this.partial];
  }

  put(text, then = () => this.ask()) {
    this.writing = true;
    const g = this.generation;
    this.term.write(text, () => {
      if (g !== this.generation) return;
      this.writing = false;
      then();
    });
  }

  // The terminal written again from the kept lines, a part at a time, drawn once at the
  // end (synchronized output): the scrollback and the screen as if all had gone to it.
  rewrite() {
    this.behind = false;
    const lines = this.tail(this.keep);
    const last = lines.length;
    let at = 0;
    const next = () => {
      const end = Math.min(last, at + part);
      let text = (at === 0 ? '\x1b[?2026h\x1b[H\x1b[2J\x1b[3J' : '\n') + lines.slice(at, end).join('\n');
      at = end;
      if (at === last) text += '\x1b[?2026l';
      this.put(text, at === last ? () => this.ask() : next);
    };
    next();
  }

  settle() {
    if (this.busy()) return;
    const idle = this.idle;
    this.idle = [];
    for (const resolve of idle) resolve();
  }
}

function count(text) {
  let n = 0;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) ++n;
  return n;
}
