// The Web Worker that lays out the picture of a run with the plotter's own code
// (web/plot_api.cpp, compiled to WebAssembly; its module comes before this text in the
// worker's script), so that reading tables of a million points leaves the page free.
//
// From the page: {type: 'picture', id, files: [{name, bytes, time}], columns, fields:
// {start, step, interpolation}}, the fields' texts ("" for one left empty). To the page:
// {type: 'picture', id, faults: {field: message}} where the plotter refuses a field, else
// {type: 'picture', id, picture, data: [Float64Array per panel]}. The files are read in
// the working directory, so that the plotter's messages name them as the user does.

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

// The fields by the plotter's rule: {values, faults}.
function readFields(module, fields) {
  const values = {};
  const faults = {};
  for (const [key, text] of Object.entries(fields)) {
    if (text === '') continue;
    const r = JSON.parse(module.ccall('tabulate_grid_value', 'string', ['string', 'number'], [text, key === 'start' ? 0 : 1]));
    if (r.ok) values[key] = r.value;
    else faults[key] = r.message;
  }
  return { values, faults };
}

onmessage = async (e) => {
  const m = e.data;
  if (m.type !== 'picture') return;
  const module = await plotModule();
  const { values, faults } = readFields(module, m.fields);
  if (Object.keys(faults).length) {
    postMessage({ type: 'picture', id: m.id, faults });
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
  // A step without a start starts at 0; a start without a step leaves the point numbers.
  const start = values.start !== undefined ? values.start : 0;
  const g = values.step !== undefined ? values.step : null;
  const h = values.interpolation !== undefined ? values.interpolation : null;
  const text = module.ccall('tabulate_picture', 'string',
    ['string', 'number', 'number', 'number', 'number', 'number', 'number'],
    ['', m.columns, g !== null ? 1 : 0, start, g !== null ? g : 1, h !== null ? 1 : 0, h !== null ? h : 1]);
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
