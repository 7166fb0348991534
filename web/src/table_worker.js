// The Web Worker that reads the rows of the run's table for the page (run_table.js) with
// the plotter's own code (web/plot_api.cpp, whose module comes before this text): the
// values of the lines asked for as the files print them, and the abscissas of the rows.
//
// From the page: {id, columns: [text of lines, one a line], grid: {start, step} or null,
// first, count}. To the page: {id, values: [[text or null]] a column each, xs: [text]
// (empty without a grid)}, or {id, failed: message}.

/* global createPlot */

let ready = null;

onmessage = async (e) => {
  const m = e.data;
  try {
    if (!ready) ready = createPlot({ print: () => {}, printErr: () => {} });
    const module = await ready;
    const values = m.columns.map((text) => JSON.parse(module.ccall('tabulate_table_values', 'string', ['string'], [text])));
    const xs = m.grid
      ? JSON.parse(module.ccall('tabulate_abscissas', 'string', ['number', 'number', 'number', 'number'], [m.grid.start, m.grid.step, m.first, m.count]))
      : [];
    postMessage({ id: m.id, values, xs });
  } catch (err) {
    ready = null;
    postMessage({ id: m && m.id, failed: String(err && err.message ? err.message : err) });
  }
};
