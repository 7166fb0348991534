// The picture of a run drawn with uPlot from what web/plot_api.cpp laid out: a panel per
// set of axes, each one canvas holding the title, the curves, the axes, the legend and
// the notes, as tabulate-plot draws them.

import uPlot from 'uplot';

function colours() {
  const s = getComputedStyle(document.documentElement);
  const v = (name) => s.getPropertyValue(name).trim();
  return { background: v('--plot-bg'), ink: v('--plot-ink'), grid: v('--plot-grid'), notes: v('--plot-notes') };
}

// The width of the column beside the axes for the legend and the notes.
function columnWidth(width) {
  return Math.round(Math.max(140, width * 0.3));
}

// The legend at the top of the column, and under it the panel's notes (plot/panels.h).
function drawColumn(u, panel, c) {
  const ctx = u.ctx;
  const r = uPlot.pxRatio;
  const width = u.width * r;
  const col = columnWidth(u.width) * r;
  const left = width - col + 8 * r;
  const line = 20 * r;
  ctx.save();
  ctx.textBaseline = 'middle';
  ctx.font = `${13 * r}px sans-serif`;
  ctx.fillStyle = c.ink;
  ctx.textAlign = 'center';
  ctx.fillText(panel.title, u.bbox.left + u.bbox.width / 2, 14 * r);
  ctx.textAlign = 'left';
  let y = u.bbox.top + line / 2;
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
    y += line;
  }
  ctx.fillStyle = c.notes;
  y += line / 2;
  for (const note of panel.notes) {
    ctx.fillText(note.head, left, y, col - 12 * r);
    if (note.text) ctx.fillText(note.text, left + 12 * r, y + line, col - 24 * r);
    y += 2.5 * line;
  }
  ctx.restore();
}

function withGaps(a) {
  const out = new Array(a.length);
  for (let i = 0; i < a.length; ++i) out[i] = Number.isFinite(a[i]) ? a[i] : null;
  return out;
}

// Draws the picture into `host` (emptied first); gives the uPlot objects.
export function drawPicture(host, picture, data, width) {
  for (const old of host.plots || []) old.destroy();
  host.replaceChildren();
  host.plots = [];
  const c = colours();
  const panels = picture.panels;
  const height = panels.length > 1 ? 340 : 440;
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
    const options = {
      width,
      height,
      padding: [30, columnWidth(width), 0, 0],
      legend: { show: false },
      cursor: { show: true, points: { show: false } },
      scales: {
        x: { time: false, range: () => panel.x.range },
        y: { range: () => panel.y.range },
      },
      axes: [{ ...axis(panel.x, true), label: panel.x_label }, { ...axis(panel.y, false), label: panel.y_label, size: 90 }],
      series,
      hooks: {
        drawClear: [(u) => {
          u.ctx.save();
          u.ctx.fillStyle = c.background;
          u.ctx.fillRect(0, 0, u.ctx.canvas.width, u.ctx.canvas.height);
          u.ctx.restore();
        }],
        draw: [(u) => drawColumn(u, panel, c)],
      },
    };
    const holder = document.createElement('div');
    holder.className = 'panel';
    host.append(holder);
    host.plots.push(new uPlot(options, columns, holder));
  });
  return host.plots;
}

// The panels' canvases one under the other, as one PNG.
export function pictureBlob(host) {
  const canvases = (host.plots || []).map((u) => u.ctx.canvas);
  if (canvases.length === 0) return Promise.resolve(null);
  const out = document.createElement('canvas');
  out.width = Math.max(...canvases.map((cv) => cv.width));
  out.height = canvases.reduce((h, cv) => h + cv.height, 0);
  const ctx = out.getContext('2d');
  ctx.fillStyle = colours().background;
  ctx.fillRect(0, 0, out.width, out.height);
  let y = 0;
  for (const cv of canvases) {
    ctx.drawImage(cv, 0, y);
    y += cv.height;
  }
  return new Promise((resolve) => out.toBlob(resolve, 'image/png'));
}

// The plot area's width in device pixels: the pixel columns the tables are reduced to.
export function plotColumns(width) {
  return Math.max(1, Math.round((width - columnWidth(width) - 90) * (window.devicePixelRatio || 1)));
}
