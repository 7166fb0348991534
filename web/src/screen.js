// What goes to the terminal: the programs' console bytes (Windows-1251) and the page's
// own text (the echo of typing, its notes), written a frame at a time.
//
// The terminal keeps its last `scrollback + rows` lines, and so does this, as text: the
// lines written so far, each as it was written (its bytes decoded, any backspaces and
// carriage returns in it), so that writing them again draws them again. Output that
// comes in small amounts goes to the terminal as it is. In a burst (a table of a
// million lines) the bytes wait undecoded, past `trim` bytes only as many as hold the
// lines kept (so what waits stays small even where no frame comes, as in a tab in the
// background), and each frame writes only the last screenful; once the output pauses,
// they are decoded and the terminal is rewritten from the kept lines, in parts small
// enough for a frame, as one synchronized update.

const cp1251 = new TextDecoder('windows-1251');
const exactLines = 64;       // a frame with up to this many lines writes them all
const exactChars = 16 << 10; // and up to this many characters
const pause = 150;           // ms without output after which a burst is over
const part = 400;            // lines written at a time when the terminal is rewritten
// Bytes waiting beyond which those before the lines kept go: what a burst's end decodes
// in one frame (4 MB held the page's thread 200 ms on two busy cores).
const trim = 512 << 10;

const NL = 10;

// The line ends in a chunk (bytes or a string) up to `most`.
function lineEnds(c, most = Infinity) {
  let n = 0;
  if (typeof c === 'string') {
    for (let i = c.indexOf('\n'); i >= 0 && n < most; i = c.indexOf('\n', i + 1)) ++n;
  } else {
    for (let i = c.indexOf(NL); i >= 0 && n < most; i = c.indexOf(NL, i + 1)) ++n;
  }
  return n;
}

// The n-th line end from a chunk's end: {at} its index, or at -1 and `left` the number
// of them the chunk lacks.
function lastLineEnds(c, n) {
  let i = c.length;
  while (i > 0) {
    i = typeof c === 'string' ? c.lastIndexOf('\n', i - 1) : c.lastIndexOf(NL, i - 1);
    if (i < 0) break;
    if (--n === 0) return { at: i, left: 0 };
  }
  return { at: -1, left: n };
}

// The one byte of Windows-1251 without a letter (0x98) decodes to a C1 control, which
// xterm would take for the start of a string and swallow what follows: it is drawn as
// the replacement character.
const decode = (c) => (typeof c === 'string' ? c : cp1251.decode(c).replace(/[\x80-\x9f]/g, '\ufffd'));

// The texts that write the terminal again with `lines`, its scrollback and screen
// emptied first: `part` lines each, for each to be parsed in a frame, drawn once at the
// end (synchronized output).
export function rewriteParts(lines) {
  const parts = [];
  for (let at = 0; at === 0 || at < lines.length; at += part) {
    parts.push((at === 0 ? '\x1b[?2026h\x1b[H\x1b[2J\x1b[3J' : '\n') + lines.slice(at, at + part).join('\n') +
      (at + part >= lines.length ? '\x1b[?2026l' : ''));
  }
  return parts;
}

export class Screen {
  constructor(term) {
    this.term = term;
    this.lines = [];       // the whole lines kept, decoded
    this.partial = '';     // the line being written, decoded
    this.raw = [];         // chunks after those, not yet decoded: Uint8Arrays or strings
    this.rawSize = 0;
    this.cut = false;      // chunks were dropped: what is kept before them is gone
    this.fresh = false;    // output came since the last frame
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

  // The bytes (or characters) waiting to be decoded.
  get waiting() {
    return this.rawSize;
  }

  write(chunk) {
    if (chunk.length === 0) return;
    this.raw.push(chunk);
    this.rawSize += chunk.length;
    if (this.rawSize > trim) this.trim();
    this.fresh = true;
    this.lastOutput = performance.now();
    this.ask();
  }

  // Empties the terminal and what is kept, for the next run.
  reset() {
    ++this.generation;
    this.lines = [];
    this.partial = '';
    this.raw = [];
    this.rawSize = 0;
    this.cut = false;
    this.fresh = false;
    this.behind = false;
    this.writing = false;
    this.frame = false;
    clearTimeout(this.timer);
    this.timer = null;
    // In the terminal's order, after any write still being parsed.
    this.term.write('\x1bc');
    this.settle();
  }

  // Drops the chunks before the one where the lines kept begin, and with them what is
  // kept before: only the last line ends are looked for, from the end back.
  trim() {
    let need = this.keep;
    for (let k = this.raw.length - 1; k > 0; --k) {
      need = lastLineEnds(this.raw[k], need).left;
      if (need === 0) {
        for (const c of this.raw.splice(0, k)) this.rawSize -= c.length;
        this.lines = [];
        this.partial = '';
        this.cut = true;
        return;
      }
    }
  }

  // Resolves once everything written is on the terminal.
  done() {
    return this.busy() ? new Promise((resolve) => this.idle.push(resolve)) : Promise.resolve();
  }

  busy() {
    return this.raw.length > 0 || this.behind || this.writing || this.frame || this.timer !== null;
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

  // Decodes what waits into the kept lines; gives its text.
  take() {
    let text = '';
    for (const c of this.raw) text += decode(c);
    this.raw = [];
    this.rawSize = 0;
    // After a cut the first line is a part of one, older than every line kept.
    const parts = text.split('\n');
    parts[0] = this.partial + parts[0];
    for (let i = 0; i < parts.length - 1; ++i) this.lines.push(parts[i]);
    this.partial = parts[parts.length - 1];
    this.cut = false;
    if (this.lines.length > 2 * this.keep) this.lines = this.lines.slice(-this.keep);
    return text;
  }

  onFrame() {
    const fresh = this.fresh;
    this.fresh = false;
    if (!this.behind) {
      if (this.raw.length === 0) {
        this.settle();
        return;
      }
      const few = this.rawSize <= exactChars && this.raw.reduce((n, c) => n + lineEnds(c, exactLines + 1), 0) <= exactLines;
      if (!this.cut && few) {
        this.put(this.take());
        return;
      }
      this.behind = true;
    }
    const quiet = performance.now() - this.lastOutput;
    if (quiet >= pause) {
      this.take();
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
    if (fresh) this.put('\x1b[H\x1b[2J' + this.screenful());
  }

  // The text of the last `rows` lines, of those waiting and those kept before them;
  // only the end of what waits is decoded.
  screenful() {
    let need = this.term.rows;
    for (let k = this.raw.length - 1; k >= 0; --k) {
      const c = this.raw[k];
      const found = lastLineEnds(c, need);
      need = found.left;
      if (need === 0) {
        const rest = typeof c === 'string' ? c.slice(found.at + 1) : c.subarray(found.at + 1);
        return [decode(rest), ...this.raw.slice(k + 1).map(decode)].join('');
      }
    }
    return this.tail(need).join('\n') + this.raw.map(decode).join('');
  }

  // The last n lines kept, the one being written the last.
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

  // The terminal written again from the kept lines, a part at a time: the scrollback
  // and the screen as if all had gone to it.
  rewrite() {
    this.behind = false;
    const parts = rewriteParts(this.tail(this.keep));
    const next = () => {
      const text = parts.shift();
      this.put(text, parts.length === 0 ? () => this.ask() : next);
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
