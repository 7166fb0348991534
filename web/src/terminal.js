// The page's terminal: xterm.js for the screen, and in front of it what a terminal's
// line discipline and a shell's line editor do for a program reading lines: the line
// being typed is edited on the screen (arrows, Home, End, Delete, Backspace) and goes to
// the program at Enter, earlier answers come back with Up and Down, Ctrl+V pastes,
// Ctrl+C copies a selection or else stops the run. Tab and Shift+Tab leave the terminal
// for the page's other controls, as they leave any field: the dialogue needs no Tab key
// (blanks separate the numbers), and a tab in a pasted line still goes to the program.
//
// Everything written to xterm goes through one queue of steps, each run once xterm has
// parsed what the step before wrote: the line being typed is taken off the screen before
// the program's output and put back after it, at the place the output left the cursor.

import { Terminal } from '@xterm/xterm';
import { Screen, rewriteParts } from './screen.js';

Terminal.strings.promptLabel = 'Терминал: ответы программе';
Terminal.strings.tooMuchOutput = 'Вывода слишком много, чтобы его прочесть: читайте строки терминала по одной';

const scrollback = 5000;
const rows = 24;
// At least 132 columns, the wide mode of the classic terminals: a table line fits on
// its row also where the program writes it right after a prompt. Where the page is
// narrower (a phone), the terminal scrolls sideways in its frame.
const narrowest = 132;
// Said at the top of the screen and at the run's end, where the dialogue's start went
// off the screen.
const lostNote = `[Начало диалога ушло с экрана: терминал хранит последние ${scrollback} строк. ` +
  'Таблицы целиком — в файлах запуска, диалог — кнопка «Сохранить диалог».]';

// ---- Windows-1251, the programs' console encoding

const cp1251 = new TextDecoder('windows-1251');
const toCp1251 = new Map();
for (let b = 0; b < 256; ++b) {
  const ch = cp1251.decode(Uint8Array.of(b));
  if (!toCp1251.has(ch)) toCp1251.set(ch, b);
}

// Text as Windows-1251 bytes; a character it has no byte for becomes '?'.
export function encodeCp1251(text) {
  const out = new Uint8Array(text.length);
  let n = 0;
  for (const ch of text) {
    const b = toCp1251.get(ch);
    out[n++] = b === undefined ? 0x3f : b;
  }
  return out.subarray(0, n);
}

// ---- the line being typed

// Columns a character takes on the screen (as xterm's Unicode 6 table counts them):
// none for combining marks, two for the wide East Asian ranges, one otherwise.
function charWidth(code) {
  if (code >= 0x300 && code <= 0x36f) return 0;
  if (code === 0x200b || (code >= 0x200c && code <= 0x200f)) return 0;
  if ((code >= 0x1100 && code <= 0x115f) || code === 0x2329 || code === 0x232a ||
      (code >= 0x2e80 && code <= 0xa4cf && code !== 0x303f) || (code >= 0xac00 && code <= 0xd7a3) ||
      (code >= 0xf900 && code <= 0xfaff) || (code >= 0xfe30 && code <= 0xfe6f) ||
      (code >= 0xff00 && code <= 0xff60) || (code >= 0xffe0 && code <= 0xffe6) ||
      (code >= 0x20000 && code <= 0x3fffd)) return 2;
  return 1;
}

// The line: its characters, the cursor between them, and the earlier lines of this
// page for Up and Down (the line being typed is kept while they are looked through).
export class LineEditor {
  constructor() {
    this.chars = [];
    this.cursor = 0;
    this.history = [];
    this.browsing = 0;  // index into history; history.length is the line being typed
    this.draft = null;
  }

  insert(text) {
    const add = Array.from(text);
    this.chars = [...this.chars.slice(0, this.cursor), ...add, ...this.chars.slice(this.cursor)];
    this.cursor += add.length;
  }

  left() { if (this.cursor > 0) --this.cursor; }
  right() { if (this.cursor < this.chars.length) ++this.cursor; }
  home() { this.cursor = 0; }
  end() { this.cursor = this.chars.length; }

  backspace() {
    if (this.cursor === 0) return;
    this.chars.splice(--this.cursor, 1);
  }

  del() {
    if (this.cursor < this.chars.length) this.chars.splice(this.cursor, 1);
  }

  up() {
    if (this.browsing === 0) return;
    if (this.browsing === this.history.length) this.draft = this.chars;
    this.show(this.history[--this.browsing]);
  }

  down() {
    if (this.browsing >= this.history.length) return;
    ++this.browsing;
    if (this.browsing === this.history.length) {
      this.chars = this.draft || [];
      this.cursor = this.chars.length;
    } else {
      this.show(this.history[this.browsing]);
    }
  }

  show(text) {
    this.chars = Array.from(text);
    this.cursor = this.chars.length;
  }

  text() {
    return this.chars.join('');
  }

  // The line as it is sent: out of the editor, and into the history unless it is empty
  // or the same as the last one.
  take() {
    const text = this.text();
    if (text !== '' && this.history[this.history.length - 1] !== text) this.history.push(text);
    this.browsing = this.history.length;
    this.draft = null;
    this.chars = [];
    this.cursor = 0;
    return text;
  }

  clear() {
    this.chars = [];
    this.cursor = 0;
    this.browsing = this.history.length;
    this.draft = null;
  }
}

// ---- the dialogue as the program wrote it

// The console of a run as a captured standard output would hold it, with the lines typed
// in their places: the Windows-1251 bytes in the order they came. Of a long run the page
// keeps the beginning and the end, `head` and `tail` bytes, and says what it left out.
export class Transcript {
  constructor(head = 8 << 20, tail = 8 << 20) {
    this.headRoom = head;
    this.tailRoom = tail;
    this.clear();
  }

  clear() {
    this.head = [];
    this.headSize = 0;
    this.headFull = false;
    this.tail = [];
    this.tailSize = 0;
    this.left = 0;  // bytes between the head and the tail, not kept
    this.size = 0;
  }

  add(bytes) {
    this.size += bytes.length;
    let b = bytes;
    if (!this.headFull) {
      const room = this.headRoom - this.headSize;
      if (b.length <= room) {
        this.head.push(b);
        this.headSize += b.length;
        return;
      }
      // The head ends at a line end, so that the note of what was left out is a line.
      let cut = b.lastIndexOf(10, room - 1) + 1;
      if (cut === 0 && this.headSize === 0) cut = room;
      this.head.push(b.slice(0, cut));
      this.headSize += cut;
      this.headFull = true;
      b = b.subarray(cut);
    }
    if (b.length > this.tailRoom) {
      this.left += this.tailSize + b.length - this.tailRoom;
      this.tail = [b.slice(b.length - this.tailRoom)];
      this.tailSize = this.tailRoom;
      return;
    }
    this.tail.push(b);
    this.tailSize += b.length;
    while (this.tailSize > this.tailRoom) {
      const over = this.tailSize - this.tailRoom;
      const first = this.tail[0];
      if (first.length <= over) {
        this.tail.shift();
        this.left += first.length;
        this.tailSize -= first.length;
      } else {
        this.tail[0] = first.subarray(over);
        this.left += over;
        this.tailSize -= over;
      }
    }
  }

  // The parts of the file: a Blob's worth. Where bytes were left out, the tail starts at
  // its first line start, and a line says how many bytes are missing.
  parts() {
    if (this.left === 0) return [...this.head, ...this.tail];
    const tail = [...this.tail];
    let left = this.left;
    while (tail.length) {
      const nl = tail[0].indexOf(10);
      if (nl >= 0) {
        left += nl + 1;
        tail[0] = tail[0].subarray(nl + 1);
        break;
      }
      left += tail.shift().length;
    }
    const kept = this.headRoom + this.tailRoom;
    const note = `[… здесь пропущено ${left.toLocaleString('ru-RU')} байт вывода: страница хранит ` +
      `начало и конец диалога, до ${(kept >> 20)} МБ; таблицы целиком — в файлах запуска …]\n`;
    return [...this.head, encodeCp1251(note), ...tail];
  }
}

// ---- the terminal

const CSI = '\x1b[';

export class PageTerminal {
  // host: the element xterm opens in; frame: the element around it that scrolls
  // sideways. on: {line(text), partial(text), eof(), interrupt()} for what is typed,
  // and edited(text) with the line each time it changes, and just before it is sent.
  constructor(host, frame, on) {
    this.frame = frame;
    this.on = on;
    this.term = new Terminal({
      cols: narrowest,
      rows,
      convertEol: true,
      scrollback,
      fontFamily: 'monospace',
      fontSize: 14,
      theme: {},
    });
    this.term.open(host);
    this.editor = new LineEditor();
    this.transcript = new Transcript();
    this.accepting = false;  // a program is running, and reads what is typed

    // What is on the screen of the line being typed: whether it is, the column it
    // starts in and the cursor's cells from its start.
    this.shown = false;
    this.startCol = 0;
    this.shownAt = 0;
    this.committed = false;  // a line sent, its echo still to be written

    this.steps = [];
    this.stepping = false;
    this.onIdle = null;  // called once everything is on the screen (test_hooks.js)

    // The screen writer writes to xterm as it is here: after the line being typed is
    // taken off the screen, and before it is drawn again.
    this.screen = new Screen({
      rows,
      options: { scrollback },
      write: (text, done) => {
        this.step(() => {
          this.committed = false;
          return this.hide() + text;
        }, () => {
          this.written();
          if (done) done();
        });
        this.render();
      },
    });

    this.lost = false;         // the run's output ran past the scrollback
    this.runEnded = false;
    this.endNoted = false;
    this.pauseTimer = null;
    this.watching = false;

    this.term.attachCustomKeyEventHandler((e) => this.key(e));
    this.term.onData((data) => this.data(data));
  }

  focus() { this.term.focus(); }

  applyTheme(s) {
    const v = (name) => s.getPropertyValue(name).trim();
    this.term.options.theme = {
      background: v('--term-bg'),
      foreground: v('--term-fg'),
      cursor: v('--term-fg'),
      cursorAccent: v('--term-bg'),
      selectionBackground: v('--term-selection'),
      selectionInactiveBackground: v('--term-selection-inactive'),
    };
  }

  // As many columns as the frame holds, and never fewer than `narrowest`.
  fit() {
    const cell = this.cellWidth();
    const style = getComputedStyle(this.frame);
    const inner = this.frame.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const cols = Math.max(narrowest, Math.floor((inner - this.scrollbarWidth()) / cell));
    if (cols === this.term.cols) return;
    this.step(() => this.hide());
    this.step(() => {
      this.term.resize(cols, rows);
      return '';
    });
    this.render();
  }

  cellWidth() {
    const core = this.term._core;
    const w = core && core._renderService ? core._renderService.dimensions.css.cell.width : 0;
    return w || 8.4;
  }

  scrollbarWidth() {
    const core = this.term._core;
    const o = core && core.options;
    return o && o.overviewRuler && o.overviewRuler.width ? o.overviewRuler.width : 14;
  }

  // ---- a run

  startRun() {
    this.editor.clear();
    this.transcript.clear();
    this.lost = false;
    this.runEnded = false;
    this.endNoted = false;
    clearTimeout(this.pauseTimer);
    this.pauseTimer = null;
    this.accepting = true;
    this.screen.reset();
  }

  // The run ended: what was typed and not sent stays on the screen as typed; then the
  // page's note, and where the dialogue's start went off the screen, a word on that.
  endRun(note) {
    this.accepting = false;
    this.echo(this.editor.text());
    this.editor.clear();
    this.runEnded = true;
    this.note(note ? `\r\n${note}\r\n` : '');
  }

  // The program's console bytes.
  output(bytes) {
    this.transcript.add(bytes);
    this.toScreen(bytes);
  }

  // The page's own text, on the screen only.
  note(text) {
    if (text) this.toScreen(text);
  }

  toScreen(chunk) {
    clearTimeout(this.pauseTimer);
    this.pauseTimer = null;
    this.screen.write(chunk);
    this.watch();
  }

  // Once the writer has written everything, and no more comes for a moment.
  watch() {
    if (this.watching) return;
    this.watching = true;
    this.screen.done().then(() => {
      this.watching = false;
      this.paused();
    });
  }

  dialogue() {
    return this.transcript.parts();
  }

  // Everything is on the screen: nothing waits to be written, nor to be written again.
  isIdle() {
    return !this.watching && !this.stepping && this.steps.length === 0 && !this.pauseTimer;
  }

  // Tells onIdle, if it is set, where the terminal is idle now.
  checkIdle() {
    if (this.onIdle && this.isIdle()) this.onIdle();
  }

  // ---- the queue of writes

  // fn returns what to write (or ''), after what the steps before wrote is parsed.
  step(fn, done) {
    this.steps.push({ fn, done });
    if (!this.stepping) this.runSteps();
  }

  runSteps() {
    this.stepping = true;
    while (this.steps.length) {
      const s = this.steps.shift();
      const data = s.fn();
      if (data) {
        this.term.write(data, () => {
          if (s.done) s.done();
          this.runSteps();
        });
        return;
      }
      if (s.done) s.done();
    }
    this.stepping = false;
    // After the caller's next steps, if it has any: a step run at once is not the end.
    queueMicrotask(() => this.checkIdle());
  }

  // ---- the program's output on the screen

  // After each write of the screen writer: whether the scrollback is full, lines lost.
  written() {
    if (this.term.buffer.active.length >= scrollback + rows) this.lost = true;
  }

  noteOnTop() {
    const first = this.term.buffer.active.getLine(0);
    return !!first && first.translateToString(true).startsWith(lostNote.slice(0, 30));
  }

  // Output stopped for a moment (the program waits for an answer, or ended). If the
  // start of the dialogue went off the screen, the screen is written again from its
  // lines with a note on top; at the run's end a note says so at the bottom too.
  paused() {
    // The program waits for an answer: where the frame scrolls sideways, its column 0
    // in view, where the prompt and the table lines start.
    if (this.accepting && !this.shown) this.frame.scrollLeft = 0;
    if (!this.lost) {
      this.checkIdle();
      return;
    }
    if (this.runEnded && !this.endNoted) {
      this.endNoted = true;
      this.toScreen(`${lostNote}\r\n`);
      return;
    }
    if (this.noteOnTop()) {
      this.checkIdle();
      return;
    }
    this.pauseTimer = setTimeout(() => {
      this.pauseTimer = null;
      this.step(() => this.hide());
      this.step(() => {
        // In parts, each parsed in a task of its own. They go first in the queue: nothing
        // typed meanwhile comes between them.
        this.steps.unshift(...rewriteParts(this.withNote()).map((text) => ({ fn: () => text })));
        return '';
      });
      this.step(() => '', () => this.checkIdle());
      this.render();
    }, this.runEnded ? 0 : 300);
  }

  // The lines the screen writer keeps, as many as fit under the note, which comes
  // first; the last is the one the cursor is on.
  withNote() {
    const cols = this.term.cols;
    const lines = this.screen.tail(this.screen.keep);
    let room = scrollback + rows - 2;
    let first = lines.length;
    while (first > 0) {
      const need = Math.max(1, Math.ceil(lines[first - 1].length / cols));
      if (need > room) break;
      room -= need;
      --first;
    }
    return [lostNote, ...lines.slice(first)];
  }

  // ---- the line being typed on the screen

  // Cells from the line's start to each character, for the column it starts in: a tab
  // goes to the next multiple of 8 (drawn as blanks), as a terminal shows one.
  layout(chars) {
    const cols = this.term.cols;
    const at = [0];
    let text = '';
    let cell = 0;
    for (const ch of chars) {
      if (ch === '\t') {
        const col = (this.startCol + cell) % cols;
        const w = Math.min(8 - (col % 8), cols - col);
        text += ' '.repeat(w);
        cell += w;
      } else {
        text += ch;
        cell += charWidth(ch.codePointAt(0));
      }
      at.push(cell);
    }
    return { at, text };
  }

  // From `from` cells after the line's start to `to`.
  move(from, to) {
    const cols = this.term.cols;
    const r0 = Math.floor((this.startCol + from) / cols);
    const r1 = Math.floor((this.startCol + to) / cols);
    const c1 = (this.startCol + to) % cols;
    let seq = '';
    if (r0 > r1) seq += `${CSI}${r0 - r1}A`;
    if (r1 > r0) seq += `${CSI}${r1 - r0}B`;
    return seq + '\r' + (c1 > 0 ? `${CSI}${c1}C` : '');
  }

  // The line off the screen, the cursor where it started.
  hide() {
    if (!this.shown) return '';
    this.shown = false;
    return this.move(this.shownAt, 0) + `${CSI}J`;
  }

  // Of a line longer than the screen holds from its start, the part around the cursor
  // between "…" marks: a line whose start has scrolled off the screen cannot be taken
  // back off it, and each redraw would leave a copy. The part ends at the cursor where
  // there is text before it, as when typing at the end.
  visible(chars, cursor) {
    const room = rows * this.term.cols - this.startCol - 1 - this.term.cols;
    const width = (ch) => (ch === '\t' ? 8 : charWidth(ch.codePointAt(0)));
    let cells = 0;
    for (const ch of chars) cells += width(ch);
    if (cells <= room) return { chars, cursor };
    let used = 2;  // the marks
    let from = cursor;
    let to = cursor;
    while (from > 0 && used + width(chars[from - 1]) <= room) used += width(chars[--from]);
    while (to < chars.length && used + width(chars[to]) <= room) used += width(chars[to++]);
    const part = [...(from > 0 ? ['…'] : []), ...chars.slice(from, to), ...(to < chars.length ? ['…'] : [])];
    return { chars: part, cursor: cursor - from + (from > 0 ? 1 : 0) };
  }

  // The line drawn in full (or the part of it that fits), the cursor before character
  // `lineCursor`.
  draw(line, lineCursor) {
    let seq = '';
    if (this.shown) {
      seq += this.move(this.shownAt, 0);
    } else {
      this.startCol = this.term.buffer.active.cursorX;
      if (this.startCol >= this.term.cols) {
        // After the last column: the line starts on the next row, as the first
        // character typed would wrap there.
        seq += ' \b';
        this.startCol = 0;
      }
    }
    const { chars, cursor } = this.visible(line, lineCursor);
    const { at, text } = this.layout(chars);
    const end = at[at.length - 1];
    seq += text;
    // Ending on the last column leaves xterm waiting to wrap: the cursor goes on to the
    // next row, where the moves count from.
    if (end > 0 && (this.startCol + end) % this.term.cols === 0) seq += ' \b';
    seq += `${CSI}J` + this.move(end, at[cursor]);
    this.shown = true;
    this.shownAt = at[cursor];
    return seq;
  }

  // The line as the editor holds it, once everything before is on the screen.
  render() {
    const last = this.steps[this.steps.length - 1];
    if (last && last.render) return;
    this.steps.push({
      render: true,
      fn: () => {
        // A line sent stays as it is until its echo comes, in the writer's order.
        if (!this.accepting || this.committed) return '';
        if (!this.shown && this.editor.chars.length === 0) return '';
        const seq = this.draw(this.editor.chars, this.editor.cursor);
        this.keepCursorInView((this.startCol + this.shownAt) % this.term.cols);
        return seq;
      },
    });
    if (!this.stepping) this.runSteps();
  }

  // The line as typed, with the cursor after it, then a line end.
  // The line typed goes to the screen writer as the terminal's echo, so that the screen
  // written again from its lines has it too.
  echo(text) {
    if (!text) return;
    this.committed = true;
    this.toScreen(text);
  }

  // On a phone the frame scrolls sideways: the cursor is kept in its view as one types
  // and where the program waits for an answer.
  keepCursorInView(col) {
    const f = this.frame;
    if (f.scrollWidth <= f.clientWidth) return;
    const x = col * this.cellWidth();
    // Near the frame's right edge, the most of the prompt before it in view.
    if (x < f.scrollLeft + 16 || x > f.scrollLeft + f.clientWidth - 24) {
      f.scrollLeft = Math.max(0, x - f.clientWidth + 48);
    }
  }

  // ---- keys and the clipboard

  // Keys before xterm: false leaves the event to the browser (or to what this did).
  key(e) {
    const plain = !e.ctrlKey && !e.altKey && !e.metaKey;
    if (e.key === 'Tab' && plain) return false;  // to the next or previous control
    if (e.type !== 'keydown') return true;
    const ctrl = e.ctrlKey && !e.altKey && !e.metaKey;
    const k = e.key.toLowerCase();
    // Ctrl+V, Ctrl+Shift+V, Shift+Insert: the browser's paste, which xterm passes on.
    if ((ctrl && (k === 'v' || e.code === 'KeyV')) || (e.shiftKey && e.key === 'Insert' && !e.ctrlKey)) return false;
    // Ctrl+C, Ctrl+Shift+C, Ctrl+Insert copy a selection; Ctrl+C without one goes on
    // to stop the run.
    const copy = ctrl && (k === 'c' || e.code === 'KeyC' || e.key === 'Insert');
    if (copy && this.term.hasSelection()) {
      e.preventDefault();
      this.copy(this.term.getSelection());
      return false;
    }
    if (copy && (e.shiftKey || e.key === 'Insert')) return false;
    return true;
  }

  async copy(text) {
    try {
      await navigator.clipboard.writeText(text);
      return;
    } catch (err) {
      // Without the asynchronous clipboard (or its permission): the copy command, with
      // the selection put into the copy event.
    }
    const put = (e) => {
      e.clipboardData.setData('text/plain', text);
      e.preventDefault();
    };
    document.addEventListener('copy', put, true);
    try {
      document.execCommand('copy');
    } finally {
      document.removeEventListener('copy', put, true);
    }
  }

  // What xterm hands over: keys typed, their escape sequences, and pastes. Sequences
  // and control characters the line does not take (C0 and C1 alike) are dropped, so
  // that nothing is written back to the terminal to be interpreted, and no answer of the
  // terminal's goes to the program.
  data(data) {
    if (!this.accepting) return;
    const ed = this.editor;
    const before = ed.text();
    let sent = false;
    let i = 0;
    let text = '';
    const flush = () => {
      if (text) ed.insert(text);
      text = '';
    };
    while (i < data.length) {
      const c = data[i];
      if (c === '\x1b') {
        flush();
        const m = /^\x1b(?:\[([0-9;]*)([~A-Za-z])|O([A-Za-z])|[^[O])?/.exec(data.slice(i, i + 16));
        i += m[0].length;
        this.sequence(m[2] === '~' ? m[1] : (m[2] || m[3] || ''));
        continue;
      }
      const code = data.codePointAt(i);
      const ch = String.fromCodePoint(code);
      i += ch.length;
      if (ch === '\r' || ch === '\n') {
        if (ch === '\r' && data[i] === '\n') ++i;
        flush();
        this.enter();
        sent = true;
      } else if (ch === '\x7f' || ch === '\b') {
        flush();
        ed.backspace();
      } else if (ch === '\x04') {
        flush();
        this.endOfInput();
      } else if (ch === '\x03') {
        flush();
        this.on.interrupt();
        return;
      } else if (ch === '\t' || (code >= 0x20 && code !== 0x7f && !(code >= 0x80 && code <= 0x9f))) {
        text += ch;
      }
      if (!this.accepting) return;
    }
    flush();
    const now = ed.text();
    if (now !== before && !(sent && now === '') && this.on.edited) this.on.edited(now);
    this.render();
  }

  sequence(name) {
    const ed = this.editor;
    switch (name) {
      case 'D': ed.left(); break;
      case 'C': ed.right(); break;
      case 'H': case '1': case '7': ed.home(); break;
      case 'F': case '4': case '8': ed.end(); break;
      case '3': ed.del(); break;
      case 'A': ed.up(); break;
      case 'B': ed.down(); break;
      default: break;
    }
  }

  enter() {
    if (this.on.edited) this.on.edited(this.editor.text());
    const text = this.editor.take();
    this.echo(text + '\n');
    this.transcript.add(encodeCp1251(text + '\n'));
    this.on.line(text);
  }

  // Ctrl+D: the line typed so far goes as it is; on an empty line, the end of input.
  endOfInput() {
    const chars = this.editor.chars;
    if (chars.length === 0) {
      this.on.eof();
      return;
    }
    const text = this.editor.take();
    this.echo(text);
    this.transcript.add(encodeCp1251(text));
    this.on.partial(text);
  }
}
