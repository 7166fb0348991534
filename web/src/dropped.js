// Files of a native run dropped on the page or opened with the file dialogue, read for
// the picture. What cannot be a run's file or cannot be read is said, by the name the
// user sees, and nothing of it is drawn.

// The fault of a name that is no file of a directory, or null.
function nameFault(name) {
  if (name === '') return 'файл без имени';
  if (name === '.' || name === '..' || /[/\\\0]/.test(name)) return `«${name}» — не имя файла`;
  return null;
}

// What a failed read means, in words: Chrome gives NotReadableError for a file too large
// to read in one piece, for a directory and for a file changed since it was chosen.
function readFault(name, e) {
  const kind = e && e.name ? e.name : String(e);
  const why = kind === 'NotReadableError'
    ? 'файл слишком велик для страницы, это каталог, или файл изменился после выбора'
    : kind === 'NotFoundError' ? 'файла больше нет или это каталог' : (e && e.message) || kind;
  return `не удалось прочитать «${name}» (${kind}): ${why}`;
}

// Resolves to {files: [{name, bytes, time}], faults: [text]}; files is empty where
// there is any fault.
// `folders`: the names of those dropped that are directories, where the browser tells.
export async function readDropped(fileList, folders = new Set()) {
  const list = [...fileList];
  const faults = [];
  const seen = new Set();
  for (const f of list) {
    const bad = nameFault(f.name);
    if (bad) faults.push(bad);
    else if (folders.has(f.name)) faults.push(`«${f.name}» — каталог: перетащите файлы из него`);
    else if (seen.has(f.name)) faults.push(`два файла с именем ${f.name}: нужен один`);
    seen.add(f.name);
  }
  if (faults.length) return { files: [], faults };
  const files = [];
  for (const f of list) {
    try {
      files.push({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()), time: f.lastModified });
    } catch (e) {
      faults.push(readFault(f.name, e));
    }
  }
  return faults.length ? { files: [], faults } : { files, faults };
}
