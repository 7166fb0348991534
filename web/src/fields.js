// The picture's fields: the start of the interval, the tables' step and the
// interpolation step, kept for each set of files drawn (the page's run, the files opened)
// and checked by the plotter's own rule in the plotting worker. A comma is taken as the
// decimal point: these are the page's fields, not the dialogue's.

const $ = (id) => document.getElementById(id);
export const fieldIds = ['start', 'step', 'interpolation'];

const kept = { run: { start: '', step: '', interpolation: '' }, dropped: { start: '', step: '', interpolation: '' } };
let shown = 'run';

// Shows the fields of `source`, keeping those shown so far, with a line that says which
// files they apply to.
export function showFieldsOf(source, caption) {
  if (source !== shown) {
    for (const id of fieldIds) kept[shown][id] = $(id).value;
    for (const id of fieldIds) $(id).value = kept[source][id];
    shown = source;
  }
  $('fields-for').textContent = caption;
  showFaults({});
}

export function setFields(source, values) {
  for (const id of fieldIds) kept[source][id] = values[id] !== undefined ? String(values[id]) : '';
  if (source === shown) for (const id of fieldIds) $(id).value = kept[source][id];
}

// The fields' texts for the check: a lone comma read as the point; "" for one left empty.
export function fieldTexts() {
  const texts = {};
  for (const id of fieldIds) {
    const v = $(id).value.trim();
    texts[id] = /^[^,.]*,[^,.]*$/.test(v) ? v.replace(',', '.') : v;
  }
  return texts;
}

// The plotter's messages ({id: text}) beside the fields they are about.
export function showFaults(faults) {
  for (const id of fieldIds) {
    $(`${id}-fault`).textContent = faults[id] || '';
    $(id).setAttribute('aria-invalid', faults[id] ? 'true' : 'false');
  }
}
