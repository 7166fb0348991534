// The picture of a run drawn with uPlot from what web/plot_api.cpp laid out: a panel per
// set of axes. On the page the title, the legend (with the fitted line's equation) and
// the notes are text of the page laid over the canvas's column, which holds them too (a
// saved picture has them), as tabulate-plot draws them. A drag over a plot zooms into x
// (the panels that share x together), a double click goes back; the arrows move along
// the points of a plot that has the focus.

import uPlot from 'uplot';
import { element } from './dom.js';

// The picture's colours: the page's scheme's, or (in an element of class
// picture-print) the light ones a saved picture has in either scheme.
function colours(el = document.documentElement) {
  const s = getComputedStyle(el);
  const v = (name) => s.getPropertyValue(name).trim();
  return { background: v('--plot-bg'), ink: v('--plot-ink'), grid: v('--plot-grid'), notes: v('--plot-notes') };
}

// Where the legend and the notes go: in a column beside the axes, or under them where the
// picture is narrow (a phone), so that the plot keeps the width.
const narrow = 600;
const line = 20;
export function layout(width) {
  const below = width < narrow;
  return { below, column: below ? 0 : Math.round(Math.max(140, width * 0.3)) };
}

// The lines of the legend and the notes, each of `line` pixels.
function columnLines(panel) {
  return panel.curves.reduce((n, c) => n + (c.equation ? 2 : 1), 0) + 0.5 + panel.notes.length * 2.5;
}

// The legend at the top of the column (or under the axes), and under it the panel's
// notes (plot/panels.h), drawn on the canvas of a saved picture.
function drawColumn(u, panel, c, below) {
  const ctx = u.ctx;
  const r = uPlot.pxRatio;
  const width = u.width * r;
  const col = below ? width - 16 * r : layout(u.width).column * r;
  const left = below ? 8 * r : width - col + 8 * r;
  const step = line * r;
  ctx.save();
  ctx.textBaseline = 'middle';
  ctx.font = `${13 * r}px sans-serif`;
  ctx.fillStyle = c.ink;
  ctx.textAlign = 'center';
  ctx.fillText(panel.title, u.bbox.left + u.bbox.width / 2, 14 * r, width - 8 * r);
  ctx.textAlign = 'left';
  let y = below ? u.height * r - (columnLines(panel) * line + 8) * r + step / 2 : u.bbox.top + step / 2;
  for (const curve of panel.curves) {
    ctx.strokeStyle = curve.colour;
    ctx.fillStyle = curve.colour;
    if (curve.markers) {
      ctx.beginPath();
      ctx.arc(left + 12 * r, y, 4 * r, 0, 2 * Math.PI);
      ctx.fill();
    } else {
      ctx.lineWidth = (curve.band ? 5 : 2) * r;
      ctx.beginPath();
      ctx.moveTo(left, y);
      ctx.lineTo(left + 24 * r, y);
      ctx.stroke();
    }
    ctx.fillStyle = c.ink;
    ctx.fillText(curve.label, left + 32 * r, y, col - 40 * r);
    if (curve.equation) {
      y += step;
      ctx.fillText(curve.equation, left + 32 * r, y, col - 40 * r);
    }
    y += step;
  }
  ctx.fillStyle = c.notes;
  y += step / 2;
  for (const note of panel.notes) {
    ctx.fillText(note.head, left, y, col - 12 * r);
    if (note.text) ctx.fillText(note.text, left + 12 * r, y + step, col - 24 * r);
    y += 2.5 * step;
  }
  ctx.restore();
}

// The same legend and notes as text of the page.
function legendElement(panel) {
  const box = element('div', 'legend');
  const list = element('ul', 'curves');
  for (const curve of panel.curves) {
    const item = element('li');
    const key = element('span', curve.markers ? 'key dot' : curve.band ? 'key band' : 'key');
    key.style.setProperty('--colour', curve.colour);
    key.setAttribute('aria-hidden', 'true');
    item.append(key, element('span', 'label', curve.label));
    if (curve.equation) item.append(element('span', 'equation', curve.equation));
    list.append(item);
  }
  box.append(list);
  if (panel.notes.length) {
    const notes = element('ul', 'notes');
    for (const note of panel.notes) {
      const item = element('li', '', note.head);
      if (note.text) item.append(element('span', 'note-text', note.text));
      notes.append(item);
    }
    box.append(notes);
  }
  return box;
}

// A value in an axis's units as its labels read, with the axis's power of ten (plot's
// Axis::power, "" for none): "0.125", "1.5·10⁶".
function valueText(v, power) {
  if (v === null || v === undefined || !Number.isFinite(v)) return 'нет значения';
  return `${Number(v.toPrecision(7))}${power}`;
}

// The values of the point under the pointer (uPlot's cursor), under the panel.
function readout(panel, node) {
  return (u) => {
    const i = u.cursor.idx;
    if (i === null || i === undefined) {
      node.textContent = '';
      return;
    }
    const parts = [`${panel.x_label} = ${valueText(u.data[0][i], panel.x.power)}`];
    panel.curves.forEach((curve, k) => parts.push(`${curve.label}: ${valueText(u.data[k + 1][i], panel.y.power)}`));
    node.textContent = parts.join(';  ');
  };
}

function withGaps(a) {
  const out = new Array(a.length);
  for (let i = 0; i < a.length; ++i) out[i] = Number.isFinite(a[i]) ? a[i] : null;
  return out;
}

// Markers at a table's nodes, where the panel holds all its points and those in view
// stand at least `apart` CSS pixels from each other.
const apart = 12;
function nodesShown(u, curve, i0, i1) {
  return curve.whole && i1 > i0 && u.bbox.width / uPlot.pxRatio / (i1 - i0) >= apart;
}

// The ticks in view of an axis: tabulate-plot's where at least two of them are, else
// the ends of what is in view, in the axis's units.
function ticksIn(a, min, max) {
  const inside = a.ticks.filter((t) => t.at >= min && t.at <= max);
  if (inside.length >= 2) return inside;
  return [min, max].map((at) => ({ at, label: valueText(at, '') }));
}

// The arrows move the cursor along the points of a focused plot: ← → by one, PageUp
// and PageDown by a tenth of those in view, Home and End to the first and the last.
function keyboard(u, values) {
  u.over.tabIndex = 0;
  u.over.setAttribute('role', 'group');
  u.over.setAttribute('aria-label', 'График: стрелки ← и → переходят по точкам, значения под графиком');
  u.over.setAttribute('aria-describedby', values.id);
  u.over.addEventListener('keydown', (e) => {
    const xs = u.data[0];
    if (xs.length === 0) return;
    const i0 = u.valToIdx(u.scales.x.min);
    const i1 = u.valToIdx(u.scales.x.max);
    const now = u.cursor.idx ?? null;
    const page = Math.max(1, Math.round((i1 - i0) / 10));
    const moves = { ArrowRight: 1, ArrowLeft: -1, PageDown: page, PageUp: -page };
    let i;
    if (e.key in moves) i = now === null ? (moves[e.key] > 0 ? i0 : i1) : now + moves[e.key];
    else if (e.key === 'Home') i = i0;
    else if (e.key === 'End') i = i1;
    else return;
    e.preventDefault();
    i = Math.min(i1, Math.max(i0, i));
    while (i < i1 && xs[i] < u.scales.x.min) ++i;
    values.setAttribute('aria-live', 'polite');
    u.setCursor({ left: u.valToPos(xs[i], 'x'), top: u.bbox.height / uPlot.pxRatio / 2 });
  });
  u.over.addEventListener('pointermove', () => values.setAttribute('aria-live', 'off'));
}

let panelCount = 0;

// A panel's columns for uPlot, x and then each curve's values (null where a value is no
// finite number), and its series.
function panelSeries(panel, d, c) {
  const n = panel.points;
  const series = [{}];
  const columns = [Array.from(d.subarray(0, n))];
  panel.curves.forEach((curve, i) => {
    columns.push(withGaps(d.subarray((i + 1) * n, (i + 2) * n)));
    series.push({
      label: curve.label,
      stroke: curve.colour,
      width: curve.band ? 5 : 2,
      spanGaps: false,
      points: curve.markers
        ? { show: true, size: 8, fill: curve.colour, stroke: curve.colour }
        : { show: (u, si, i0, i1) => nodesShown(u, curve, i0, i1), size: 7, fill: c.background, stroke: curve.colour, width: 1.5 },
      paths: curve.markers ? () => null : undefined,
    });
  });
  return { columns, series };
}

// tabulate-plot's ticks and labels, each with its power of ten ("0.2·10⁹"). Where the
// labels of the x axis would run into each other (a phone's width), every k-th shows.
function axis(a, across, c) {
  return {
    stroke: c.ink,
    grid: { stroke: c.grid, width: 1 },
    ticks: { stroke: c.ink, width: 1 },
    splits: (u, ai, min, max) => ticksIn(a, min, max).map((t) => t.at),
    values: (u, splits) => {
      const shown = ticksIn(a, splits[0], splits[splits.length - 1]);
      const labels = splits.map((at) => (shown.find((t) => t.at === at) || { label: valueText(at, '') }).label);
      if (!across || labels.length < 2) return labels;
      const room = u.bbox.width / uPlot.pxRatio / (labels.length - 1);
      const step = Math.ceil((Math.max(...labels.map((l) => l.length)) * 8 + 8) / room);
      return labels.map((l, i) => (i % step === 0 ? l : ''));
    },
  };
}

// A panel's height in CSS pixels: its plot's, and the legend's under it (0 beside it).
function panelHeight(panel, count, { below, printed, height }) {
  const legend = below ? Math.ceil(columnLines(panel) * line + 16) : 0;
  const own = printed ? (count > 1 ? 220 : 320) : below ? 300 : count > 1 ? 340 : 440;
  const plot = height ? Math.max(200, Math.min(own, Math.floor(height / count) - 30 - legend)) : own;
  return { plot, legend };
}

// uPlot's options for a panel. full(min, max): the x range shows the whole table;
// holder: the panel's element, of class zoomed while it does not; values: the readout.
function plotOptions(panel, series, { width, below, column, c, sync }, size, full, holder, values) {
  return {
    width,
    height: size.plot + size.legend,
    padding: [30, below ? 12 : column, size.legend, 0],
    legend: { show: false },
    cursor: {
      show: true,
      points: { show: false },
      drag: { x: true, y: false, setScale: true },
      ...(sync ? { sync: { key: sync, scales: ['x', null] } } : {}),
    },
    scales: {
      // The whole table on the plotter's range; a zoom on its own.
      x: { time: false, range: (u, min, max) => (min === null || full(min, max) ? panel.x.range : [min, max]) },
      y: { range: () => panel.y.range },
    },
    axes: [{ ...axis(panel.x, true, c), label: panel.x_label }, { ...axis(panel.y, false, c), label: panel.y_label, size: below ? 70 : 90 }],
    series,
    hooks: {
      drawClear: [(u) => {
        u.ctx.save();
        u.ctx.fillStyle = c.background;
        u.ctx.fillRect(0, 0, u.ctx.canvas.width, u.ctx.canvas.height);
        u.ctx.restore();
      }],
      draw: [(u) => drawColumn(u, panel, c, below)],
      setCursor: [readout(panel, values)],
      setScale: [(u, key) => {
        if (key === 'x') holder.classList.toggle('zoomed', !full(u.scales.x.min, u.scales.x.max));
      }],
    },
  };
}

// The panel's title, "Весь график" (which shows the whole of `together`, the plots that
// zoom with this one) and the legend as text of the page, over the canvas's own.
function pageTexts(u, holder, panel, { width, below, column }, size, together) {
  const title = element('h3', 'panel-title', panel.title);
  title.style.left = `${u.bbox.left / uPlot.pxRatio}px`;
  title.style.width = `${u.bbox.width / uPlot.pxRatio}px`;
  title.style.height = `${u.bbox.top / uPlot.pxRatio}px`;
  holder.prepend(title);
  const whole = element('button', 'whole', 'Весь график');
  whole.type = 'button';
  whole.title = 'Вернуть весь график (или двойной щелчок по нему)';
  whole.addEventListener('click', () => {
    for (const other of together) other.setScale('x', { min: other.data[0][0], max: other.data[0][other.data[0].length - 1] });
  });
  title.after(whole);
  // Over the canvas's own column (or the room under the axes), which it hides.
  const box = legendElement(panel);
  const top = below ? size.plot : u.bbox.top / uPlot.pxRatio;
  box.style.left = `${below ? 8 : width - column + 8}px`;
  box.style.top = `${top}px`;
  box.style.width = `${below ? width - 8 : column - 8}px`;
  box.style.minHeight = `${size.plot + size.legend - top}px`;
  holder.append(box);
}

// Draws the picture into `host` (emptied first) in the page's colours, or those of
// `colourOf`; gives the uPlot objects. onCanvas: the title, the legend and the notes on
// the canvas only (a saved picture), not also as text of the page; printed:
// lower panels, for a page of paper; height: the room of all the panels together, what
// is under each too, where the picture must fit it (0: each panel's own height); zoom: of
// each panel the x range in view, or null for the whole (zoomOf gives them).
export function drawPicture(host, picture, data, width,
  { colourOf = document.documentElement, onCanvas = false, printed = false, height = 0, zoom = [] } = {}) {
  for (const old of host.plots || []) old.destroy();
  host.replaceChildren();
  host.plots = [];
  const panels = picture.panels;
  // Panels on the same x (both on the run's grids) zoom and point together.
  const shared = panels.length > 1 && panels.every((p) => p.x_label === 'x');
  const how = {
    width, ...layout(width), c: colours(colourOf), printed, height, sync: shared ? `picture-${++panelCount}` : null,
  };
  panels.forEach((panel, k) => {
    const { columns, series } = panelSeries(panel, data[k], how.c);
    const n = panel.points;
    const full = (min, max) => !(min > panel.x.range[0] || max < panel.x.range[1]) ||
      (n > 0 && min <= columns[0][0] && max >= columns[0][n - 1]);
    const size = panelHeight(panel, panels.length, how);
    const holder = element('div', 'panel');
    const values = element('p', 'readout');
    values.id = `readout-${++panelCount}`;
    values.setAttribute('aria-live', 'off');
    host.append(holder);
    const u = new uPlot(plotOptions(panel, series, how, size, full, holder, values), columns, holder);
    u.wholeRange = panel.x.range;
    host.plots.push(u);
    const z = zoom[k];
    if (z && z.range[0] === panel.x.range[0] && z.range[1] === panel.x.range[1]) u.setScale('x', { min: z.view[0], max: z.view[1] });
    if (!onCanvas) {
      pageTexts(u, holder, panel, how, size, shared ? host.plots : [u]);
      keyboard(u, values);
    }
    holder.append(values);
  });
  return host.plots;
}

// The x range in view of each panel drawn in host, {view, range} with the panel's whole
// range (kept only for a panel of the same range): null where it shows the whole.
export function zoomOf(host) {
  return (host.plots || []).map((u) => (u.root.parentNode.classList.contains('zoomed')
    ? { view: [u.scales.x.min, u.scales.x.max], range: u.wholeRange } : null));
}

// The panels' canvases one under the other, as one PNG, in the light colours of a
// printed page whatever the page's scheme: drawn again off the screen.
export async function pictureBlob(picture, data, width) {
  const host = document.createElement('div');
  host.className = 'picture-print';
  document.body.append(host);
  try {
    drawPicture(host, picture, data, width, { colourOf: host, onCanvas: true });
    await new Promise((r) => requestAnimationFrame(() => r()));
    const canvases = host.plots.map((u) => u.ctx.canvas);
    if (canvases.length === 0) return null;
    const out = document.createElement('canvas');
    out.width = Math.max(...canvases.map((cv) => cv.width));
    out.height = canvases.reduce((h, cv) => h + cv.height, 0);
    const ctx = out.getContext('2d');
    ctx.fillStyle = colours(host).background;
    ctx.fillRect(0, 0, out.width, out.height);
    let y = 0;
    for (const cv of canvases) {
      ctx.drawImage(cv, 0, y);
      y += cv.height;
    }
    return await new Promise((resolve) => out.toBlob(resolve, 'image/png'));
  } finally {
    for (const u of host.plots || []) u.destroy();
    host.remove();
  }
}

// The width of the picture on a page of A4 paper with the print style's margins, in CSS
// pixels.
export const printedWidth = 680;

// The plot area's width in device pixels: the pixel columns the tables are reduced to.
export function plotColumns(width) {
  const { below, column } = layout(width);
  return Math.max(1, Math.round((width - (below ? 12 + 70 : column + 90)) * (window.devicePixelRatio || 1)));
}
