// The Web Worker that runs one dialogue. The program's module (tabulate1 or tabulate2
// built for the page) comes before this text in the worker's script; its console is
// platform/web_console.cpp, its working directory a fresh in-memory one.
//
// The messages, one shape each (the page checks what it is sent):
//
// From the page:
//   {type: 'start', module, files: [{name, bytes, time}]}
//       module: the program's compiled WebAssembly.Module; files: what a run reads of
//       the page's directory, that is interpol.txt where the page has it (every other
//       file a run writes it replaces); time in ms since the epoch.
//   {type: 'input', bytes}   a line typed (or what was typed of one at Ctrl+D)
//   {type: 'eof'}            end of input
// To the page, in the order they happen:
//   {type: 'out', fd, bytes}            the console's bytes, fd 1 or 2
//   {type: 'number', value, repeat}     each number the program read (the menu's answer
//       too), in order; repeat: it answers the same prompt as the number before (a
//       step refused and asked again), so it replaces that one
//   {type: 'open', name, truncate}      a file of the directory opened for writing
//   {type: 'write', name, at, bytes}    bytes written to that file at offset `at`
//   {type: 'crash', message}            the program failed (an exception, an abort);
//       'exit' follows
//   {type: 'exit', status}              the run ended; nothing follows
//   {type: 'failed', message}           the worker could not run the program (its module
//       failed to load or start); nothing follows
// bytes are Uint8Arrays, each with an ArrayBuffer of its own, transferred.

/* global createProgram */

const dir = '/run';
const O_CREAT = 0o100;
const O_TRUNC = 0o1000;

const lines = [];  // typed, not yet read
let ended = false;
let waiting = null;

function wake() {
  if (!waiting) return;
  const w = waiting;
  waiting = null;
  w();
}

// Resolves to at most `room` bytes of what was typed, waiting for the next line; no
// bytes at the end of input.
function consoleRead(room) {
  return new Promise((resolve) => {
    const take = () => {
      if (lines.length) {
        const b = lines[0];
        if (b.length <= room) {
          lines.shift();
          resolve(b);
        } else {
          lines[0] = b.subarray(room);
          resolve(b.slice(0, room));
        }
      } else if (ended) {
        resolve(new Uint8Array(0));
      } else {
        waiting = take;
      }
    };
    take();
  });
}

function consoleWrite(fd, bytes, taken) {
  postMessage({ type: 'out', fd, bytes, taken }, [bytes.buffer]);
}

function relative(path) {
  return typeof path === 'string' && path.startsWith(dir + '/') ? path.slice(dir.length + 1) : null;
}

// Every file the program opens and writes in its directory is told to the page as it
// happens, so that a run stopped at any moment leaves the page what it wrote so far.
function watchFiles(FS) {
  const open = FS.open;
  FS.open = function (path, flags, mode, fdStart, fdEnd) {
    const stream = open.call(FS, path, flags, mode, fdStart, fdEnd);
    const name = relative(stream.path);
    if (name !== null && typeof flags === 'number' && (flags & (O_CREAT | O_TRUNC))) {
      postMessage({ type: 'open', name, truncate: (flags & O_TRUNC) !== 0 });
    }
    return stream;
  };
  const write = FS.write;
  FS.write = function (stream, buffer, offset, length, position, canOwn) {
    const n = write.call(FS, stream, buffer, offset, length, position, canOwn);
    const name = relative(stream.path);
    if (name !== null && n > 0) {
      const at = (typeof position === 'number' ? position : stream.position - n);
      const bytes = new Uint8Array(buffer.buffer, buffer.byteOffset + offset, n).slice();  // buffer is the heap, an Int8Array
      postMessage({ type: 'write', name, at, bytes }, [bytes.buffer]);
    }
    return n;
  };
}

async function start(files) {
  const module = await createProgram({
    noInitialRun: true,
    // The standard descriptors are devices, not a terminal: the dialogue writes its
    // Windows-1251 bytes, which the page decodes for the screen.
    stdin: () => null,
    stdout: () => {},
    stderr: () => {},
    consoleRead,
    consoleWrite,
    print: () => {},
    printErr: () => {},
  });
  const FS = module.FS;
  FS.mkdir(dir);
  for (const f of files) {
    FS.writeFile(dir + '/' + f.name, f.bytes);
    FS.utime(dir + '/' + f.name, f.time, f.time);
  }
  FS.chdir(dir);
  watchFiles(FS);
  let status;
  try {
    status = await module.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true });
  } catch (e) {
    status = e && typeof e.status === 'number' ? e.status : 134;
    if (!(e && e.name === 'ExitStatus')) postMessage({ type: 'crash', message: String(e) });
  }
  postMessage({ type: 'exit', status });
}

onmessage = (e) => {
  const m = e.data;
  if (m.type === 'start') {
    start(m.files);
  } else if (m.type === 'input') {
    lines.push(m.bytes);
    wake();
  } else if (m.type === 'eof') {
    ended = true;
    wake();
  }
};
