// Put before the programs and tests built for Node.js (NODERAWFS). Emscripten 3.1.6
// hands utime's milliseconds to Node's utimesSync, which takes seconds: a file's time
// set by a program would land some thirty thousand years ahead.
Module['preRun'] = [function () {
  if (typeof NODERAWFS === 'undefined') return;
  var utime = FS.utime;
  FS.utime = function (path, atime, mtime) { return utime(path, atime / 1000, mtime / 1000); };
}];
