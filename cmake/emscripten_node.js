// Put before the programs and tests built for Node.js (NODERAWFS), to mend five things of
// emscripten 3.1.6 and Node there.
Module['preRun'] = [function () {
  if (typeof NODERAWFS === 'undefined') return;
  // utime's milliseconds went to Node's utimesSync, which takes seconds: a file's time
  // set by a program landed some thirty thousand years ahead.
  var utime = FS.utime;
  FS.utime = function (path, atime, mtime) { return utime(path, atime / 1000, mtime / 1000); };
  // The C library hands a stream's write to writev as two pieces, what its own buffer
  // holds (nothing, as a rule) and the bytes written, and emscripten makes a system call
  // of each piece, of an empty one too: half of the system calls of a run's tables and
  // output wrote nothing. The empty pieces beside others are left out; a write of nothing
  // alone still goes to the system, for the error it may give.
  var doWritev = SYSCALLS.doWritev;
  SYSCALLS.doWritev = function (stream, iov, iovcnt, offset) {
    var pieces = 0;
    for (var i = 0; i < iovcnt; ++i) {
      if (HEAP32[(iov + 8 * i + 4) >> 2] !== 0) ++pieces;
    }
    if (pieces === 0 || pieces === iovcnt) return doWritev(stream, iov, iovcnt, offset);
    var written = 0;
    for (var i = 0; i < iovcnt; ++i) {
      var ptr = HEAP32[(iov + 8 * i) >> 2];
      var len = HEAP32[(iov + 8 * i + 4) >> 2];
      if (len === 0) continue;
      var n = FS.write(stream, HEAP8, ptr, len, offset);
      if (n < 0) return -1;
      written += n;
    }
    return written;
  };
}];
Module['onRuntimeInitialized'] = function () {
  if (typeof NODERAWFS === 'undefined') return;
  // The standard descriptors were all terminals: they are what Node says they are, so
  // that a pipe gets the bytes a pipe gets.
  var tty = require('tty');
  for (var fd = 0; fd < 3; ++fd) {
    if (FS.streams[fd] && !tty.isatty(fd)) FS.streams[fd].tty = undefined;
  }
  // Node opens /dev/null, for reading and writing, on a standard descriptor it was
  // started without: that one is closed for the program too, which then fails to read
  // or write it as it would run natively. (/dev/null given for both, `<>/dev/null`, is
  // taken for closed as well; where /proc is not, none is.)
  var fs = require('fs');
  var standIn = function (fd) {
    try {
      var st = fs.fstatSync(fd);
      var nul = fs.statSync('/dev/null');
      if (st.dev !== nul.dev || st.ino !== nul.ino) return false;
      var flags = /^flags:\s*([0-7]+)/m.exec(fs.readFileSync('/proc/self/fdinfo/' + fd, 'utf8'));
      return flags !== null && (parseInt(flags[1], 8) & 3) === 2;  // O_RDWR
    } catch (e) {
      return false;
    }
  };
  for (var fd = 0; fd < 3; ++fd) {
    if (FS.streams[fd] && standIn(fd)) FS.closeStream(fd);
  }
};
// An instance whose memory the address space cannot hold (V8 reserves some 10 GB for
// it, under `ulimit -v` too) made emscripten abort, and Node printed the whole script
// and exited with status 7. The run ends as a native one whose tables find no memory:
// its message on standard error, in the programs' Windows-1251, and status 1. (Not in
// the page's workers, which are no Node processes and instantiate their module themselves.)
if (typeof process === 'object' && typeof require === 'function' && !Module['instantiateWasm']) {
  Module['instantiateWasm'] = function (info, receiveInstance) {
    var module = new WebAssembly.Module(getBinary(wasmBinaryFile));
    var instance;
    try {
      instance = new WebAssembly.Instance(module, info);
    } catch (e) {
      if (!(e instanceof RangeError)) throw e;
      var text = 'Недостаточно памяти для таблиц такого размера\n';
      var bytes = [];
      for (var i = 0; i < text.length; ++i) {
        var c = text.charCodeAt(i);
        bytes.push(c >= 0x410 && c <= 0x44f ? c - 0x410 + 0xc0 : c);
      }
      require('fs').writeSync(2, Buffer.from(bytes));
      process.exit(1);
    }
    receiveInstance(instance, module);
    return instance.exports;
  };
}
