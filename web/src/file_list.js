// The list of the page's files: each with its size and the run that wrote it, a link that
// downloads it, a look at its beginning in the page; all of them as one zip.

import { Zip, ZipDeflate } from 'fflate';

const $ = (id) => document.getElementById(id);
const programName = { 1: 'tabulate1', 2: 'tabulate2' };

// How much of a file the page shows: the rest is downloaded.
export const viewed = 256 << 10;

function writerText(writer) {
  if (!writer) return '';
  const t = new Date(writer.started);
  return `${programName[writer.program]}, запуск в ${t.toLocaleTimeString('ru-RU')}`;
}

export function showFiles(dir, { onDownload, onView }) {
  const list = $('files');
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
    size.textContent = f.lost
      ? `не поместился в память страницы после ${f.lost.size.toLocaleString('ru-RU')} байт`
      : `${f.size.toLocaleString('ru-RU')} байт`;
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
  }
  $('no-files').hidden = dir.files.size > 0;
}

// The file's first `viewed` bytes in a dialog, decoded as the programs write them.
export function viewFile(name, bytes) {
  const head = bytes.subarray(0, viewed);
  $('viewer-title').textContent = name;
  $('viewer-note').textContent = bytes.length > viewed
    ? `Показаны первые ${viewed.toLocaleString('ru-RU')} байт из ${bytes.length.toLocaleString('ru-RU')}; весь файл — по ссылке в списке.`
    : `${bytes.length.toLocaleString('ru-RU')} байт`;
  $('viewer-text').textContent = new TextDecoder('windows-1251').decode(head);
  $('viewer').showModal();
}

// The file as a Blob, or an error that says why there is none.
export function fileBlob(f, name = null) {
  if (f.lost) throw new Error(`${name ? `${name}: ` : ''}страница удержала только ${f.lost.size.toLocaleString('ru-RU')} байт (${f.lost.why}); файл целиком — у программы на компьютере`);
  return blobOf(f.bytes(), 'text/plain');
}

// A Blob of the bytes in pieces of at most 256 MB: one of several gigabytes is not one
// array.
export function blobOf(bytes, type) {
  const piece = 256 << 20;
  const parts = [];
  for (let at = 0; at < bytes.length; at += piece) parts.push(bytes.subarray(at, at + piece));
  return new Blob(parts, { type });
}

// A zip archive holds no file and no archive of 4 GB or more without its 64-bit
// extension, which fflate does not write.
const zipLimit = 2 ** 32 - 1;

// The files ({name, bytes, time}) as one zip, compressed a megabyte at a time between
// which the page answers.
export function zipFiles(files) {
  const total = files.reduce((s, f) => s + f.bytes.length, 0);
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
      for (const f of files) {
        const entry = new ZipDeflate(f.name, { level: 6 });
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
