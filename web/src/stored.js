// The page's files kept in the browser's own storage (IndexedDB) between visits: written
// whole after each run and after clearing, read back when the page opens. Up to `bound`
// bytes in all; where the browser refuses storage (a private window, a page opened from
// disk in some browsers), nothing is kept and the page says so.

const dbName = 'tabulate';
const storeName = 'files';
const pageStore = 'page';  // what the page drew them with: the fields of the last run

// The most bytes of files the page keeps in the browser.
export const bound = 256 << 20;

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function open() {
  return new Promise((resolve, reject) => {
    const r = indexedDB.open(dbName, 1);
    r.onupgradeneeded = () => {
      r.result.createObjectStore(storeName, { keyPath: 'name' });
      r.result.createObjectStore(pageStore);
    };
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
    r.onblocked = () => reject(new Error('blocked'));
  });
}

export class Stored {
  constructor() {
    // null where the browser refuses storage.
    this.db = (async () => {
      try {
        return await open();
      } catch (e) {
        return null;
      }
    })();
  }

  async available() {
    return (await this.db) !== null;
  }

  // What is kept: {files: [{name, bytes, time, writer}] sorted by name, fields}; no
  // files where none are.
  async load() {
    const db = await this.db;
    if (!db) return { files: [], fields: {} };
    try {
      const t = db.transaction([storeName, pageStore]);
      const [all, fields] = await Promise.all([request(t.objectStore(storeName).getAll()),
        request(t.objectStore(pageStore).get('fields'))]);
      const files = [];
      for (const f of all) {
        files.push({ name: f.name, bytes: new Uint8Array(await f.blob.arrayBuffer()), time: f.time, writer: f.writer });
      }
      return { files: files.sort((a, b) => (a.name < b.name ? -1 : 1)), fields: fields || {} };
    } catch (e) {
      return { files: [], fields: {} };
    }
  }

  // Keeps these files ([{name, blob, time, writer}]) and fields in place of those kept
  // before. Resolves to true once they are written, false where the browser refused them.
  async save(files, fields) {
    const db = await this.db;
    if (!db) return false;
    try {
      const t = db.transaction([storeName, pageStore], 'readwrite');
      const done = new Promise((resolve, reject) => {
        t.oncomplete = resolve;
        t.onerror = () => reject(t.error);
        t.onabort = () => reject(t.error);
      });
      const store = t.objectStore(storeName);
      store.clear();
      for (const f of files) store.put(f);
      t.objectStore(pageStore).put(fields, 'fields');
      await done;
      return true;
    } catch (e) {
      return false;
    }
  }
}
