// The table of the run beside the picture: a table per panel, a row per point, the
// point's x and each curve's value as its file prints it. Only the rows in view are in
// the page: the lines of the files are found by their line ends once (an offset per
// line), and the values of those in view are read by the plotter's code in a worker of
// its own (table_worker.js), so that a million rows scroll as a hundred do.

import { element } from './dom.js';

const rowHeight = 24;   // CSS px, as style.css has it
const shownRows = 12;   // the rows a table shows at once
const around = 8;       // rows read beyond those in view, each way

// The offset of each line's start in a file's pieces, and the end.
function lineStarts(pieces) {
  let starts = new Float64Array(1024);
  let n = 0;
  let at = 0;
  const push = (v) => {
    if (n === starts.length) {
      const grown = new Float64Array(starts.length * 2);
      grown.set(starts);
      starts = grown;
    }
    starts[n++] = v;
  };
  let open = false;  // a line started and not yet ended
  for (const p of pieces) {
    let from = 0;
    while (from < p.length) {
      if (!open) push(at + from);
      const end = p.indexOf(10, from);
      if (end < 0) {
        open = true;
        break;
      }
      open = false;
      from = end + 1;
    }
    at += p.length;
  }
  return { starts: starts.subarray(0, n), size: at };
}

// The text of lines first … first + count − 1 of a file, one a line.
function linesText(file, index, first, count) {
  const pieceStarts = [];
  let at = 0;
  for (const p of file.pieces) {
    pieceStarts.push(at);
    at += p.length;
  }
  const last = Math.min(index.starts.length, first + count);
  if (first >= last) return '';
  const from = index.starts[first];
  const to = last < index.starts.length ? index.starts[last] : index.size;
  const out = new Uint8Array(to - from);
  let k = 0;
  while (k + 1 < pieceStarts.length && pieceStarts[k + 1] <= from) ++k;
  for (let done = 0; done < out.length; ++k) {
    const p = file.pieces[k];
    const start = from + done - pieceStarts[k];
    const m = Math.min(p.length - start, out.length - done);
    out.set(p.subarray(start, start + m), done);
    done += m;
  }
  return new TextDecoder('latin1').decode(out).replace(/\n$/, '');
}

// A row of the table, its aria-rowindex `index`: a cell of `role` for each text.
function rowElement(className, index, texts, role) {
  const row = element('div', className);
  row.setAttribute('role', 'row');
  row.setAttribute('aria-rowindex', String(index));
  for (const text of texts) {
    const cell = element('span', '', text);
    cell.setAttribute('role', role);
    row.append(cell);
  }
  return row;
}

export class RunTable {
  constructor(host, url) {
    this.host = host;
    this.url = url;
    this.worker = null;
    this.id = 0;
    this.waiting = new Map();
    this.indexes = new Map();  // by file name: {version, index}
    this.shown = 0;            // grows with each table shown: answers for an older one are dropped
  }

  ask(message) {
    if (!this.worker) {
      this.worker = new Worker(this.url);
      this.worker.onmessage = (e) => {
        const resolve = this.waiting.get(e.data.id);
        this.waiting.delete(e.data.id);
        if (resolve) resolve(e.data);
      };
    }
    const id = ++this.id;
    return new Promise((resolve) => {
      this.waiting.set(id, resolve);
      this.worker.postMessage({ ...message, id });
    });
  }

  clear() {
    ++this.shown;
    this.host.replaceChildren();
  }

  // The tables of the picture laid out of the files of `dir`.
  async show(dir, picture) {
    const shown = ++this.shown;
    await dir.allBack();
    if (shown !== this.shown) return;
    this.host.replaceChildren();
    if (!picture || !picture.ok) return;
    const version = dir.version;
    const indexOf = (name) => {
      const f = dir.files.get(name);
      if (!f) return null;
      const kept = this.indexes.get(name);
      if (kept && kept.dir === dir && kept.version === version) return kept.index;
      const index = lineStarts(f.pieces);
      this.indexes.set(name, { dir, version, index });
      return index;
    };
    picture.panels.forEach((panel, k) => {
      // Each curve's file, from its line `skip`: interpol.txt keeps every run's points,
      // this run's are its last, as many as the fitted table has.
      const fit = panel.curves.find((c) => c.file === 'aprocsimation.txt');
      const fitLines = fit ? indexOf(fit.file) : null;
      const columns = [];
      for (const curve of panel.curves) {
        const index = indexOf(curve.file);
        if (!index) continue;
        let skip = 0;
        let rows = index.starts.length;
        if (curve.file === 'interpol.txt') {
          if (!fitLines) continue;
          rows = fitLines.starts.length;
          skip = index.starts.length - rows;
        }
        columns.push({ name: curve.file, label: curve.label, index, skip, rows });
      }
      if (columns.length) this.host.append(this.table(dir, version, panel, columns, k, shown));
    });
  }

  table(dir, version, panel, columns, k, shown) {
    const rows = Math.max(...columns.map((c) => c.rows));
    const section = element('section', 'run-table');
    const heading = element('h3', '', `${panel.title}, строк: ${rows}`);
    heading.id = `run-table-${this.shown}-${k}`;
    section.append(heading);
    const box = element('div', 'table-box');
    box.setAttribute('role', 'table');
    box.setAttribute('aria-labelledby', heading.id);
    box.setAttribute('aria-rowcount', String(rows + 1));
    box.tabIndex = 0;
    const names = ['i', ...(panel.grid ? ['x'] : []), ...columns.map((c) => c.label)];
    box.style.setProperty('--columns', String(names.length));
    box.style.height = `${(Math.min(rows, shownRows) + 1) * rowHeight + 2}px`;
    const head = rowElement('row head', 1, names, 'columnheader');
    const spacer = element('div', 'spacer');
    spacer.style.height = `${rows * rowHeight}px`;
    const body = element('div', 'rows');
    spacer.append(body);
    box.append(head, spacer);
    section.append(box);

    let drawn = null;  // the first row of those in the page
    const fill = async () => {
      const first = Math.max(0, Math.floor(box.scrollTop / rowHeight) - around);
      const count = Math.min(rows - first, shownRows + 2 * around);
      if (drawn === first) return;
      drawn = first;
      await dir.allBack();
      if (shown !== this.shown || dir.version !== version) return;
      const texts = columns.map((c) => linesText(dir.files.get(c.name), c.index, c.skip + first, Math.max(0, Math.min(count, c.rows - first))));
      const answer = await this.ask({ columns: texts, grid: panel.grid, first, count });
      if (shown !== this.shown || drawn !== first) return;
      if (answer.failed) {
        body.replaceChildren(element('div', 'row', `Строки не прочитаны: ${answer.failed}`));
        return;
      }
      const out = [];
      for (let r = 0; r < count; ++r) {
        const cells = [String(first + r), ...(panel.grid ? [answer.xs[r]] : []), ...answer.values.map((v) => v[r] ?? '')];
        out.push(rowElement('row', first + r + 2, cells, 'cell'));
      }
      body.style.transform = `translateY(${first * rowHeight}px)`;
      body.replaceChildren(...out);
      section.dispatchEvent(new Event('rows'));
    };
    let frame = 0;
    box.addEventListener('scroll', () => {
      if (!frame) frame = requestAnimationFrame(() => { frame = 0; fill(); });
    });
    fill();
    return section;
  }
}
