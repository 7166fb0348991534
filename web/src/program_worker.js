// The Web Worker that runs one dialogue. The program's script (tabulate1 or tabulate2
// built for the page, web/CMakeLists.txt) comes before this text in the worker's script;
// its WebAssembly the page compiles once and sends with 'start'. Its console is
// platform/web_console.cpp (platform_web); its working directory holds the page's files
// as sizes only: every write goes on to the page, which keeps the files.
//
// The messages, one shape each (the worker checks what it is sent):
//
// From the page:
//   {type: 'start', module, files: [{name, size, last}]}
//       first and once. module: the program's compiled WebAssembly.Module; files: what
//       a run reads of the page's directory, that is interpol.txt where the page has it
//       (every other file a run writes it replaces): its size in bytes and its last
//       byte (0-255; left out when the size is 0), by which the program tells whether
//       its last line is ended.
//   {type: 'input', bytes}   a line typed (or what was typed of one at Ctrl+D)
//   {type: 'eof'}            end of input
// To the page, in the order they happen:
//   {type: 'out', fd, bytes}            the console's bytes, fd 1 or 2
//   {type: 'consumed', count}           how many bytes of the input the program has
//       consumed so far (those sent with 'input', in order): after each number it read
//       and before each wait for more; the run's answers are those bytes
//   {type: 'number', value, repeat, points}   each number the program read (the menu's
//       answer too), just before its 'consumed'; repeat: it answers the same prompt as
//       the number before (a step refused and asked again), which it replaces; points:
//       those of the grids its answers so far give, as the module counts them
//       (web/program_api.cpp)
//   {type: 'open', name, truncate}      a file of the directory opened for writing;
//       truncate: it is empty now (created or emptied)
//   {type: 'write', name, at, bytes}    bytes written to that file at offset `at`
//   {type: 'crash', message}            the program failed (an exception, an abort);
//       'exit' follows
//   {type: 'exit', status}              the run ended; nothing follows
//   {type: 'failed', message}           the worker could not run the program (a message
//       of another shape, its module failed to load or start); nothing follows
// bytes are Uint8Arrays, each with an ArrayBuffer of its own, transferred.

/* global createProgram */

import { isFileName } from './transfer.js';

const dir = '/run';

let finished = false;  // 'exit' or 'failed' sent: nothing follows
let program = null;    // the program's module, once started

function send(message, transfer) {
  if (!finished) postMessage(message, transfer || []);
}

function fail(e) {
  send({ type: 'failed', message: String(e && e.message ? e.message : e) });
  finished = true;
}

// ---- the console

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

function consoleWrite(fd, bytes) {
  send({ type: 'out', fd, bytes }, [bytes.buffer]);
}

function consoleConsumed(count) {
  send({ type: 'consumed', count });
}

function consoleNumber(value, repeat) {
  send({ type: 'number', value, repeat, points: program._tabulate_number_read(value, repeat ? 1 : 0) });
}

// ---- the working directory

// Error numbers as emscripten's C library has them.
const EINVAL = 28;
const EIO = 29;
const ENOENT = 44;
const EPERM = 63;
const S_IFDIR = 0o40000;
const S_IFREG = 0o100000;
const O_ACCMODE = 3;
const O_RDONLY = 0;
const SEEK_CUR = 1;
const SEEK_END = 2;

// What stat tells of a node. The programs read no file's times: a file keeps none.
const noTime = new Date(0);
function attributes(node, size) {
  return {
    dev: 1, ino: node.id, mode: node.mode, nlink: 1, uid: 0, gid: 0, rdev: 0, size,
    atime: noTime, mtime: noTime, ctime: noTime, blksize: 4096, blocks: Math.ceil(size / 4096),
  };
}

// A file's node: its size, and its last byte (undefined for an empty file).
function fileOps(FS) {
  return {
    getattr: (node) => attributes(node, node.size),
    setattr(node, attr) {
      if (attr.mode !== undefined) node.mode = attr.mode;
      if (attr.size !== undefined && attr.size !== node.size) {
        if (attr.size !== 0) throw new FS.ErrnoError(EPERM);  // emptied, never cut elsewhere
        node.size = 0;
        node.last = undefined;
      }
    },
  };
}

// An open file: a read gets the last byte and fails anywhere else; each write goes on to
// the page, and so does each open for writing.
function streamOps(FS) {
  return {
    open(stream) {
      if ((stream.flags & O_ACCMODE) !== O_RDONLY) {
        send({ type: 'open', name: stream.node.name, truncate: stream.node.size === 0 });
      }
    },
    llseek(stream, offset, whence) {
      let at = offset;
      if (whence === SEEK_CUR) at += stream.position;
      else if (whence === SEEK_END) at += stream.node.size;
      if (at < 0) throw new FS.ErrnoError(EINVAL);
      return at;
    },
    read(stream, buffer, offset, length, position) {
      const node = stream.node;
      if (length === 0 || position >= node.size) return 0;
      if (position !== node.size - 1 || node.last === undefined) throw new FS.ErrnoError(EIO);
      buffer[offset] = node.last;
      return 1;
    },
    write(stream, buffer, offset, length, position) {
      if (length === 0) return 0;
      const node = stream.node;
      // Out of the program's memory, which is an Int8Array.
      const bytes = new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length).slice();
      if (position + length >= node.size) {
        node.size = position + length;
        node.last = bytes[length - 1];
      }
      send({ type: 'write', name: node.name, at: position, bytes }, [bytes.buffer]);
      return length;
    },
  };
}

// The directory: files are created in it, never found by a name it lacks, and never
// renamed or removed; nothing else is made in it.
function directoryOps(FS, file) {
  const refused = () => {
    throw new FS.ErrnoError(EPERM);
  };
  return {
    getattr: (node) => attributes(node, 4096),
    setattr() {},
    lookup() {
      throw new FS.ErrnoError(ENOENT);
    },
    mknod(parent, name, mode) {
      if ((mode & S_IFREG) !== S_IFREG) refused();
      return file(parent, name, 0, undefined);
    },
    readdir: (node) => ['.', '..', ...Object.keys(node.contents)],
    rename: refused,
    unlink: refused,
    rmdir: refused,
    symlink: refused,
  };
}

// A file system of the page's files as the program sees them: a name, a size and the
// last byte. Writes go on to the page as they happen, so that a run stopped at any
// moment leaves the page what it wrote so far; a read gets the last byte (what
// edge::ends_inside_a_line reads) and fails anywhere else.
function pageFileSystem(FS) {
  const fileNode = fileOps(FS);
  const fileStream = streamOps(FS);
  function file(parent, name, size, last) {
    const node = FS.createNode(parent, name, S_IFREG | 0o666, 0);
    node.node_ops = fileNode;
    node.stream_ops = fileStream;
    node.size = size;
    node.last = last;
    parent.contents[name] = node;
    return node;
  }
  const dirOps = directoryOps(FS, file);
  return {
    mount(mount) {
      const root = FS.createNode(null, '/', S_IFDIR | 0o777, 0);
      root.node_ops = dirOps;
      root.stream_ops = {};
      root.contents = {};
      for (const f of mount.opts.files) file(root, f.name, f.size, f.last);
      return root;
    },
  };
}

// ---- the messages

const isByte = (v) => Number.isInteger(v) && v >= 0 && v <= 255;
const isFile = (f) => f !== null && typeof f === 'object'
  && isFileName(f.name)
  && Number.isSafeInteger(f.size) && f.size >= 0
  && (f.size === 0 ? f.last === undefined : isByte(f.last));

// What is wrong with a message from the page, or null.
function pageMessageFault(m, started) {
  if (m === null || typeof m !== 'object') return 'a message that is not an object';
  if (m.type === 'start') {
    if (started) return 'a second start';
    if (!(m.module instanceof WebAssembly.Module)) return 'start without a WebAssembly.Module';
    if (!Array.isArray(m.files) || !m.files.every(isFile)) return 'start with files not of {name, size, last}';
    if (new Set(m.files.map((f) => f.name)).size !== m.files.length) return 'start with a file named twice';
    return null;
  }
  if (!started) return `${m.type} before start`;
  if (m.type === 'input') return m.bytes instanceof Uint8Array ? null : 'input without bytes';
  if (m.type === 'eof') return null;
  return `a message of type ${JSON.stringify(m.type)}`;
}

async function start(module, files) {
  try {
    program = await createProgram({
      noInitialRun: true,
      // The page's module, compiled once for every run.
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module), fail);
        return {};
      },
      // The standard descriptors are devices, not a terminal: the dialogue writes its
      // Windows-1251 bytes, which the page decodes for the screen.
      stdin: () => null,
      stdout: () => {},
      stderr: () => {},
      consoleRead,
      consoleWrite,
      consoleConsumed,
      consoleNumber,
      print: () => {},
      printErr: () => {},
    });
    const FS = program.FS;
    FS.mkdir(dir);
    FS.mount(pageFileSystem(FS), { files }, dir);
    FS.chdir(dir);
  } catch (e) {
    fail(e);
    return;
  }
  let status;
  try {
    status = await program.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true });
  } catch (e) {
    status = e && typeof e.status === 'number' ? e.status : 134;
    if (!(e && e.name === 'ExitStatus')) send({ type: 'crash', message: String(e) });
  }
  send({ type: 'exit', status });
  finished = true;
}

let started = false;

// A fault of the worker's own, outside the program's run, is the page's to know.
addEventListener('error', (e) => fail(e.message));
addEventListener('unhandledrejection', (e) => fail(e.reason));

onmessage = (e) => {
  if (finished) return;
  const m = e.data;
  const bad = pageMessageFault(m, started);
  if (bad) {
    fail(`the page sent ${bad}`);
    return;
  }
  if (m.type === 'start') {
    started = true;
    start(m.module, m.files);
  } else if (m.type === 'input') {
    lines.push(m.bytes);
    wake();
  } else if (m.type === 'eof') {
    ended = true;
    wake();
  }
};
