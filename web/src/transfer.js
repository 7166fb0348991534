// Files between the page and its workers: a file's name as a directory holds it, and a
// file as its pieces, Uint8Arrays in order, whose buffers go by transfer. Each buffer
// transferred costs the receiving thread time, and each message is a task of its: the
// pieces of a large file go `batch` to a message, the last of them with the message
// that ends the transfer.

// A name of a file in a directory: no path, not "." or "..".
export const isFileName = (n) => typeof n === 'string' && n !== '' && n !== '.' && n !== '..' && !n.includes('/');

// {name, pieces} of a file.
export const isFilePieces = (f) => f !== null && typeof f === 'object' && isFileName(f.name) &&
  Array.isArray(f.pieces) && f.pieces.every((p) => p instanceof Uint8Array);

// The buffers of files' pieces, each once: what a message of them transfers.
export function buffersOf(files) {
  const all = new Set();
  for (const f of files) for (const p of f.pieces) all.add(p.buffer);
  return [...all];
}

// Files' pieces split for sending: ahead, all but the last `batch` pieces of each file,
// `batch` to a part ({name, pieces}), a message each; rest, the files with their last
// pieces, for the message that ends the transfer.
export function inBatches(files, batch) {
  const ahead = [];
  const rest = files.map((f) => {
    let at = 0;
    for (; f.pieces.length - at > batch; at += batch) ahead.push({ name: f.name, pieces: f.pieces.slice(at, at + batch) });
    return { name: f.name, pieces: f.pieces.slice(at) };
  });
  return { ahead, rest };
}

// The pieces of files as they come, part after part, gathered by name in order.
export class Gathered {
  constructor() {
    this.files = new Map();
  }

  add(files) {
    for (const f of files) {
      if (!this.files.has(f.name)) this.files.set(f.name, []);
      const pieces = this.files.get(f.name);
      for (const p of f.pieces) pieces.push(p);
    }
  }

  // [{name, pieces}], a file each.
  list() {
    return [...this.files].map(([name, pieces]) => ({ name, pieces }));
  }
}
