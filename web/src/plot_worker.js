// The Web Worker that lays out the picture of a run with the plotter's own code
// (web/plot_api.cpp, compiled to WebAssembly; its module comes before this text in the
// worker's script), so that reading tables of a million points leaves the page free.
//
// From the page: {type: 'picture', id, files: [{name, bytes, time}], columns, grid,
// interpolation} (grid and interpolation: {start, step} or null). To the page:
// {type: 'picture', id, picture, data: [Float64Array per panel]}. The files are read in
// the working directory, so that the plotter's messages name them as the user does.
//
// And {type: 'fields', id, fields: {start, step, interpolation}}, the texts of the
// picture's fields ("" for one left empty), read by the plotter's rule for --start and
// its steps: {type: 'fields', id, values: {field: number}, faults: {field: message}}.

/* global createPlot */

const dir = '/run';
let ready = null;

function plotModule() {
  if (!ready) ready = createPlot({ print: () => {}, printErr: () => {} });
  return ready;
}

function clearDirectory(FS) {
  for (const name of FS.readdir(dir)) {
    if (name !== '.' && name !== '..') FS.unlink(dir + '/' + name);
  }
}

function readFields(module, m) {
  const values = {};
  const faults = {};
  for (const [key, text] of Object.entries(m.fields)) {
    if (text === '') continue;
    const r = JSON.parse(module.ccall('tabulate_grid_value', 'string', ['string', 'number'], [text, key === 'start' ? 0 : 1]));
    if (r.ok) values[key] = r.value;
    else faults[key] = r.message;
  }
  postMessage({ type: 'fields', id: m.id, values, faults });
}

onmessage = async (e) => {
  const m = e.data;
  if (m.type !== 'picture' && m.type !== 'fields') return;
  const module = await plotModule();
  if (m.type === 'fields') {
    readFields(module, m);
    return;
  }
  const FS = module.FS;
  if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
  FS.chdir(dir);
  clearDirectory(FS);
  for (const f of m.files) {
    FS.writeFile(f.name, f.bytes, { canOwn: true });  // the page's copy, taken as it is
    FS.utime(f.name, f.time, f.time);
  }
  const g = m.grid;
  const h = m.interpolation;
  const text = module.ccall('tabulate_picture', 'string',
    ['string', 'number', 'number', 'number', 'number', 'number', 'number'],
    ['', m.columns, g ? 1 : 0, g ? g.start : 0, g ? g.step : 1, h ? 1 : 0, h ? h.step : 1]);
  const picture = JSON.parse(text);
  const data = [];
  if (picture.ok) {
    for (let i = 0; i < picture.panels.length; ++i) {
      const at = module._tabulate_picture_data(i);
      const n = module._tabulate_picture_data_size(i);
      data.push(module.HEAPF64.slice(at / 8, at / 8 + n));
    }
  }
  clearDirectory(FS);
  postMessage({ type: 'picture', id: m.id, picture, data }, data.map((d) => d.buffer));
};
