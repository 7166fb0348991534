// For the tests only: what the browser tests (web/tests) and the benchmark
// (bench/web_run.mjs) read of the page, as window.tabulatePage. It ships in the page,
// so that they run the page as it is installed; the page itself reads none of it.
//
// keepConsole, set before a run, keeps its console's bytes for stdout() and stderr().

// The terminal's lines, the scrollback's first, wrapped rows joined; the empty lines at
// the end left out.
function screenLines(term) {
  const b = term.buffer.active;
  const out = [];
  for (let i = 0; i < b.length; ++i) {
    const line = b.getLine(i);
    const next = b.getLine(i + 1);
    const text = line.translateToString(!(next && next.isWrapped));
    if (line.isWrapped && out.length) out[out.length - 1] += text;
    else out.push(text);
  }
  while (out.length && out[out.length - 1] === '') out.pop();
  return out;
}

// page: the page's flags ({keepConsole, pictureDrawn, pictureFailed}); files, the
// Directory of its runs; tty, plotter: the terminal and the plotting worker's side;
// run() and picture(): the run going on or the last one, and the picture drawn last;
// drawing(): whether a picture answered waits to be drawn; answersOf(run): a run's
// answers as text; restored, kept, saved: as below.
export function exposeForTests({ page, files, tty, plotter, run, picture, drawing, answersOf, restored, kept, saved }) {
  // Resolves once everything written is on the terminal.
  const idleWaiters = [];
  tty.onIdle = () => {
    for (const resolve of idleWaiters.splice(0)) resolve();
  };
  const screenDone = () => new Promise((resolve) => {
    if (tty.isIdle()) resolve();
    else idleWaiters.push(resolve);
  });

  window.tabulatePage = {
    get keepConsole() { return page.keepConsole; },
    set keepConsole(v) { page.keepConsole = !!v; },
    get running() { return !!(run() && run().running); },
    get status() { return run() ? run().status : null; },
    get stopped() { return run() ? !!run().stopped : false; },
    get failure() { return run() && run().failure !== undefined ? run().failure : null; },
    get timing() { return run() ? { started: run().started, ended: run().ended } : null; },
    get pictureDrawn() { return page.pictureDrawn; },
    get pictureFailed() { return page.pictureFailed; },
    get picturing() { return plotter.busy || drawing(); },
    answers: () => (run() ? answersOf(run()) : ''),
    numbers: () => (run() ? [...run().numbers] : []),
    check: () => (picture() && picture().picture.check) || null,
    stdout: () => Array.from(run() ? run().console(1) : []),
    stderr: () => Array.from(run() ? run().console(2) : []),
    stdoutSize: () => (run() ? run().written[1] : 0),
    fileNames: () => files.names(),
    fileSizes: () => files.sizes(),
    fileBytes: async (name) => Array.from(await files.bytes(name)),
    columns: () => tty.term.cols,
    picture: () => (picture() ? picture().picture : null),
    screenDone,
    screenWaiting: () => tty.screen.waiting,
    screenLines: () => screenLines(tty.term),
    // Resolves once the files of the last visit are back.
    restored,
    // Resolves once the files as they are now are kept by the browser (true) or not (false).
    kept,
    // Resolves once the files are kept as the page itself last kept them.
    saved,
    plotRequests: () => ({ ...plotter.sentCount }),
    set plotBatch(n) { plotter.batch = n; },
    set plotAheadFrom(n) { plotter.aheadFrom = n; },
    // The names of the files the reads took as given ahead, in order.
    plotAhead: () => [...plotter.takenAhead],
    // The names of the page's files the plotting worker keeps, given ahead, for the next read.
    givenAhead: () => plotter.keptAhead(files),
    plotFailures: () => plotter.failures,
  };
}
