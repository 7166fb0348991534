// The picture of a run drawn with uPlot from what web/plot_api.cpp laid out: a panel per
// set of axes, each one canvas holding the title, the curves, the axes, the legend and
// the notes, as tabulate-plot draws them.

import uPlot from 'uplot';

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
  return panel.curves.length + 0.5 + panel.notes.length * 2.5;
}

// The legend at the top of the column (or under the axes), and under it the panel's
// notes (plot/panels.h).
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

// A value in an axis's units as its labels read: "0.125", "1.5·10⁶".
const superscript = { '-': '⁻', 0: '⁰', 1: '¹', 2: '²', 3: '³', 4: '⁴', 5: '⁵', 6: '⁶', 7: '⁷', 8: '⁸', 9: '⁹' };
function valueText(v, exponent) {
  if (v === null || v === undefined || !Number.isFinite(v)) return 'нет значения';
  const m = String(Number(v.toPrecision(7)));
  return exponent ? `${m}·10${String(exponent).split('').map((d) => superscript[d]).join('')}` : m;
}

// The values of the point under the pointer (uPlot's cursor), under the panel.
function readout(panel, node) {
  return (u) => {
    const i = u.cursor.idx;
    if (i === null || i === undefined) {
      node.textContent = '';
      return;
    }
    const parts = [`${panel.x_label} = ${valueText(u.data[0][i], panel.x.exponent)}`];
    panel.curves.forEach((curve, k) => parts.push(`${curve.label}: ${valueText(u.data[k + 1][i], panel.y.exponent)}`));
    node.textContent = parts.join(';  ');
  };
}

function withGaps(a) {
  const out = new Array(a.length);
  for (let i = 0; i < a.length; ++i) out[i] = Number.isFinite(a[i]) ? a[i] : null;
  return out;
}

// Draws the picture into `host` (emptied first) in the page's colours, or those of
// `colourOf`; gives the uPlot objects. height: the room of all the panels together, their
// lines of values too, where the picture must fit it (0: each panel's own height).
export function drawPicture(host, picture, data, width, colourOf = document.documentElement, height = 0) {
  for (const old of host.plots || []) old.destroy();
  host.replaceChildren();
  host.plots = [];
  const c = colours(colourOf);
  const { below, column } = layout(width);
  const panels = picture.panels;
  panels.forEach((panel, k) => {
    const n = panel.points;
    const d = data[k];
    const series = [{}];
    const columns = [Array.from(d.subarray(0, n))];
    panel.curves.forEach((curve, i) => {
      columns.push(withGaps(d.subarray((i + 1) * n, (i + 2) * n)));
      series.push({
        label: curve.label,
        stroke: curve.colour,
        width: curve.band ? 5 : 2,
        spanGaps: false,
        points: curve.markers ? { show: true, size: 8, fill: curve.colour, stroke: curve.colour } : { show: false },
        paths: curve.markers ? () => null : undefined,
      });
    });
    // tabulate-plot's ticks and labels, each with its power of ten ("0.2·10⁹"). Where the
    // labels of the x axis would run into each other (a phone's width), every k-th shows.
    const axis = (a, across) => ({
      stroke: c.ink,
      grid: { stroke: c.grid, width: 1 },
      ticks: { stroke: c.ink, width: 1 },
      splits: () => a.ticks.map((t) => t.at),
      values: (u) => {
        const labels = a.ticks.map((t) => t.label);
        if (!across || labels.length < 2) return labels;
        const room = u.bbox.width / uPlot.pxRatio / (labels.length - 1);
        const k = Math.ceil((Math.max(...labels.map((l) => l.length)) * 8 + 8) / room);
        return labels.map((l, i) => (i % k === 0 ? l : ''));
      },
    });
    const legend = below ? Math.ceil(columnLines(panel) * line + 16) : 0;
    const own = below ? 300 : panels.length > 1 ? 340 : 440;
    const plotHeight = height ? Math.max(200, Math.min(own, Math.floor(height / panels.length) - 30 - legend)) : own;
    const holder = document.createElement('div');
    holder.className = 'panel';
    const values = document.createElement('p');
    values.className = 'readout';
    values.setAttribute('aria-live', 'off');
    const options = {
      width,
      height: plotHeight + legend,
      padding: [30, below ? 12 : column, legend, 0],
      legend: { show: false },
      cursor: { show: true, points: { show: false }, drag: { x: false, y: false } },
      scales: {
        x: { time: false, range: () => panel.x.range },
        y: { range: () => panel.y.range },
      },
      axes: [{ ...axis(panel.x, true), label: panel.x_label }, { ...axis(panel.y, false), label: panel.y_label, size: below ? 70 : 90 }],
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
      },
    };
    host.append(holder);
    host.plots.push(new uPlot(options, columns, holder));
    holder.append(values);
  });
  return host.plots;
}

// The panels' canvases one under the other, as one PNG, in the light colours of a
// printed page whatever the page's scheme: drawn again off the screen.
export async function pictureBlob(picture, data, width) {
  const host = document.createElement('div');
  host.className = 'picture-print';
  document.body.append(host);
  try {
    drawPicture(host, picture, data, width, host);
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

// The plot area's width in device pixels: the pixel columns the tables are reduced to.
export function plotColumns(width) {
  const { below, column } = layout(width);
  return Math.max(1, Math.round((width - (below ? 12 + 70 : column + 90)) * (window.devicePixelRatio || 1)));
}
