// The check of a run's files by its answers, beside the picture: the answers used (given,
// or inferred from the files), and one line per table file in the words of the check
// (web/plot_api.cpp lays it out from the check library's report), as text of the page;
// and the same text as a file to download.

import { $ } from './dom.js';

// How each verdict is shown: a match, a note (drawn, said once), a fault (not drawn).
const kinds = {
  same: 'same', layout: 'note', last_digit: 'note',
  differs: 'fault', other_run: 'fault', missing: 'fault', not_of_run: 'fault',
};

// check: the picture's check ({answers_line, failure, files: [{file, verdict, text}],
// text}), or null for none.
export function showCheck(check) {
  const list = $('check-files');
  list.replaceChildren();
  $('save-check').disabled = !check;
  $('check').hidden = !check;
  if (!check) return;
  $('check-answers').textContent = check.failure
    ? `Файлы не проверены по ответам: ${check.failure}`
    : check.answers_line;
  for (const f of check.files) {
    const li = document.createElement('li');
    li.className = `verdict ${kinds[f.verdict] || 'fault'}`;
    li.dataset.file = f.file;
    li.dataset.verdict = f.verdict;
    li.textContent = f.text;
    list.append(li);
  }
}

// The check as a text file, as shown.
export function checkBlob(check) {
  return new Blob([check.text], { type: 'text/plain;charset=utf-8' });
}
