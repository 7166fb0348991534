// Put before the programs and tests built for Node.js (NODERAWFS), to mend two things of
// emscripten 3.1.6 there.
Module['preRun'] = [function () {
  if (typeof NODERAWFS === 'undefined') return;
  // utime's milliseconds went to Node's utimesSync, which takes seconds: a file's time
  // set by a program landed some thirty thousand years ahead.
  var utime = FS.utime;
  FS.utime = function (path, atime, mtime) { return utime(path, atime / 1000, mtime / 1000); };
}];
Module['onRuntimeInitialized'] = function () {
  if (typeof NODERAWFS === 'undefined') return;
  // The standard descriptors were all terminals: they are what Node says they are, so
  // that a pipe gets the bytes a pipe gets.
  var tty = require('tty');
  for (var fd = 0; fd < 3; ++fd) {
    if (FS.streams[fd] && !tty.isatty(fd)) FS.streams[fd].tty = undefined;
  }
};
