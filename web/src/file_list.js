// The list of the page's files: each with its size and the run that wrote it, a link that
// downloads it, a look at its beginning in the page; all of them as one zip.

import { Zip, ZipDeflate } from 'fflate';
import programs from 'programs';
import { $ } from './dom.js';

// How much of a file the page shows: the rest is downloaded.
export const viewed = 256 << 10;

// The run that wrote a file ({program, started}, files.js), as the list and the picture's
// caption name it: "tabulate1, запуск в 10:15:02".
export function writerText(writer) {
  if (!writer) return '';
  const t = new Date(writer.started);
  return `${programs[writer.program - 1].name}, запуск в ${t.toLocaleTimeString('ru-RU')}`;
}

export function showFiles(dir, { onDownload, onView }) {
  const list = $('files');
  // The list drawn again keeps the keyboard's place in it.
  const active = document.activeElement;
  const focused = list.contains(active) ? { name: active.dataset.name, tag: active.tagName } : null;
  list.replaceChildren();
  for (const name of dir.names()) {
    const f = dir.files.get(name);
    const row = document.createElement('li');
    const a = document.createElement('a');
    a.textContent = name;
    a.href = '#';
    a.dataset.name = name;
    a.title = 'Скачать';
    a.addEventListener('click', (e) => {
      e.preventDefault();
      onDownload(name);
    });
    const size = document.createElement('span');
    size.className = 'size';
    size.textContent = `${f.size.toLocaleString('ru-RU')} байт`;
    const by = document.createElement('span');
    by.className = 'writer';
    by.textContent = writerText(f.writer);
    const look = document.createElement('button');
    look.type = 'button';
    look.className = 'view';
    look.dataset.name = name;
    look.textContent = 'Показать';
    look.setAttribute('aria-label', `Показать ${name}`);
    look.addEventListener('click', () => onView(name));
    row.append(a, ' ', size, ' ', by, ' ', look);
    list.append(row);
    if (focused && focused.name === name) (focused.tag === 'A' ? a : look).focus();
  }
  $('no-files').hidden = dir.files.size > 0;
}

// The file's first bytes ({bytes, size}: at most `viewed` of them, and the file's size)
// in a dialog, decoded as the programs write them.
export function viewFile(name, { bytes: head, size }) {
  $('viewer-title').textContent = name;
  $('viewer-note').textContent = size > head.length
    ? `Показаны первые ${head.length.toLocaleString('ru-RU')} байт из ${size.toLocaleString('ru-RU')}; весь файл — по ссылке в списке.`
    : `${size.toLocaleString('ru-RU')} байт`;
  $('viewer-text').textContent = new TextDecoder('windows-1251').decode(head);
  $('viewer').showModal();
}

// A zip archive holds no file and no archive of 4 GB or more without its 64-bit
// extension, which fflate does not write.
const zipLimit = 2 ** 32 - 1;

// The files as one zip: `sizes` {name: size}, and `read(name)` resolving to the file's
// {bytes, time}, one file at a time; compressed a megabyte at a time, between which the
// page answers.
export function zipFiles(sizes, read) {
  const total = Object.values(sizes).reduce((s, n) => s + n, 0);
  if (total >= zipLimit) {
    return Promise.reject(new Error(`в архив zip не помещается ${total.toLocaleString('ru-RU')} байт (не больше 4 ГБ): скачайте файлы по одному`));
  }
  return new Promise((resolve, reject) => {
    const parts = [];
    const zip = new Zip((err, chunk, final) => {
      if (err) {
        reject(err);
        return;
      }
      parts.push(chunk);
      if (final) resolve(new Blob(parts, { type: 'application/zip' }));
    });
    const chunk = 1 << 20;
    (async () => {
      for (const name of Object.keys(sizes)) {
        const f = await read(name);
        if (!f) continue;  // removed meanwhile
        const entry = new ZipDeflate(name, { level: 6 });
        entry.mtime = f.time;
        zip.add(entry);
        if (f.bytes.length === 0) entry.push(new Uint8Array(0), true);
        for (let at = 0; at < f.bytes.length; at += chunk) {
          entry.push(f.bytes.subarray(at, at + chunk), at + chunk >= f.bytes.length);
          await new Promise((r) => setTimeout(r, 0));
        }
      }
      zip.end();
    })().catch(reject);
  });
}
