// The picture's fields: the answers given to the program, and the start of the interval,
// the tables' step and the interpolation step, kept for each set of files drawn (the
// page's run, the files opened). The answers are the text typed into the program: the
// plotting worker recomputes the run from them, which gives the x of every table; left
// empty, they are inferred from the files where the files allow, and the grid's fields
// serve where they do not. The grid's fields are checked by the plotter's own rule in
// the plotting worker; a comma is taken as their decimal point: these are the page's
// fields, not the dialogue's.

import { $ } from './dom.js';

// The fields' names, here and in the plotting worker's messages (plot_worker.js): the
// grid's, and all of them, the answers first.
export const fieldIds = ['start', 'step', 'interpolation'];
export const allIds = ['answers', ...fieldIds];

const empty = () => Object.fromEntries(allIds.map((id) => [id, '']));
const kept = { run: empty(), dropped: empty() };
let shown = 'run';

// Shows the fields of `source`, keeping those shown so far, with a line that says which
// files they apply to.
export function showFieldsOf(source, caption) {
  if (source !== shown) {
    for (const id of allIds) kept[shown][id] = $(id).value;
    for (const id of allIds) $(id).value = kept[source][id];
    shown = source;
  }
  $('fields-for').textContent = caption;
  showFaults({});
}

export function setFields(source, values) {
  for (const id of allIds) kept[source][id] = values[id] !== undefined ? String(values[id]) : '';
  if (source === shown) for (const id of allIds) $(id).value = kept[source][id];
}

// The fields' texts for the plotting worker: the answers as typed; of the grid's, a
// lone comma read as the point; "" for one left empty.
export function fieldTexts() {
  const texts = { answers: $('answers').value };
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
