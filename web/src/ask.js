// The page's own question before an action that destroys or stops something: a modal
// dialog with "Да" and "Отмена"; Esc or Отмена answers no.

import { $ } from './dom.js';

export function ask(text, yes = 'Да') {
  const dialog = $('ask');
  $('ask-text').textContent = text;
  $('ask-yes').textContent = yes;
  dialog.returnValue = '';
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue === 'yes'), { once: true });
    dialog.showModal();
  });
}
