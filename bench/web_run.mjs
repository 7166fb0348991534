// Whole runs of tabulate1 in the page (tabulate.html in headless Chromium), typed as a
// user types them, each beside the native program on the same machine in the same
// benchmark run: for 100,001 and 1,000,001 points (and 10,000,001 with --big), the
// time from Enter to the end of the run and to the picture drawn, the time of a redraw
// (the "Нарисовать" button) and of a resize to the picture drawn again, the longest task
// of the page's main thread during the run and the picture (until the terminal is
// written) and during the redraws (a PerformanceObserver of long tasks, which sees
// tasks of 50 ms and more), the slowest answer to a click during the run, the native
// run's time with its output to /dev/null, and memory: the growth of Chromium's
// renderer processes (the page and its workers) from the page open before the run to
// the most during it, beside the bytes of the files the run wrote, and the most of all
// of Chromium's processes. (The programs built for Node against the native ones:
// bench/node_run.sh.)
//
// --loaded runs it all, Chromium and the native program too, on two cores (taskset -c
// 0,1, or those of --cores=LIST) beside two busy loops of its own on the same cores, which it ends when it ends:
// a page on a small machine that is busy with something else. There the goals of
// 1,000,001 points are the picture in under 4 s, no task of the page's thread over
// 60 ms and a click answered within 200 ms, and that run is the one gated (three times
// a goal, the best of three tries).
//
// Every figure is printed on every run, a figure over its goal noted. The goals: the
// picture of 100,001 points in under 5 s and of 1,000,001 in under 2 s, a click
// answered within a second, no task of the page's thread of 50 ms or more. The times
// depend on the machine's load, so the benchmark fails on them only far outside noise:
// when the best of three tries of 100,001 points takes three times a goal (15 s to the
// picture, 3000 ms for its slowest click, a task of 150 ms). What does not depend on
// the load fails at once: a run's status, and the bytes of its files against the
// native run.
//
//   node bench/web_run.mjs PAGE NATIVE_BUILD [--big] [--loaded [--cores=LIST]]   (see .ci/run)
//
// --big adds the run of 10,000,001 points (2.2 GB of files).

import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { launchChromium } from '../web/tests/chromium.mjs';

const positional = [];
const options = {};
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i];
  if (a === '--big') options.big = true;
  else if (a === '--loaded') options.loaded = true;
  else if (a.startsWith('--cores=')) options.cores = a.slice('--cores='.length);
  else positional.push(a);
}
// Loaded: this process again on two cores (what it starts inherits them), beside two
// busy loops there, ended with it.
const cores = options.cores || '0,1';
if (options.loaded && !process.env.TABULATE_BENCH_PINNED) {
  const r = spawnSync('taskset', ['-c', cores, process.execPath, ...process.argv.slice(1)],
    { stdio: 'inherit', env: { ...process.env, TABULATE_BENCH_PINNED: '1' } });
  process.exit(r.status ?? 1);
}
if (options.loaded) {
  const loops = [0, 1].map(() => spawn(process.execPath, ['-e', 'for (;;);'], { stdio: 'ignore' }));
  process.on('exit', () => loops.forEach((l) => l.kill('SIGKILL')));
  for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(1));
  console.log(`loaded: on cores ${cores} beside two busy loops (${loops.map((l) => l.pid).join(', ')})`);
}
const page = resolve(positional[0] || 'build-web/web/tabulate.html');
const native = resolve(positional[1] || 'build');
const big = !!options.big;
const loaded = !!options.loaded;
// goal: seconds to the picture; gated: whether three times a goal fails.
const runs = [
  { points: '100,001', input: '0 1 0.00001 0.00001 1', goal: 5, gated: !loaded },
  { points: '1,000,001', input: '0 1 0.000001 0.000001 1', goal: loaded ? 4 : 2, gated: loaded },
  ...(big ? [{ points: '10,000,001', input: '0 1 0.0000001 0.0000001 1' }] : []),
];
const clickGoal = loaded ? 200 : 1000;  // ms
const taskGoal = loaded ? 60 : 50;      // ms
const margin = 3;
const tries = 3;

// Each run once; a gated one again while its best try is over the bound, up to `tries`.
const best = new Map();  // run -> its best try: { picture, click, task }
const worst = (r, t) => Math.max(r.goal ? t.picture / r.goal : 0, t.click / clickGoal, t.task / taskGoal);
const overBound = (r) => worst(r, best.get(r)) >= margin;
function* schedule() {
  for (const r of runs) {
    for (let attempt = 1; attempt <= (r.gated ? tries : 1); attempt++) {
      if (attempt > 1) console.log(`  ${margin} times over a goal: try ${attempt} of ${tries}`);
      yield r;
      if (!overBound(r)) break;
    }
  }
}
function record(r, t) {
  if (!best.has(r) || worst(r, t) < worst(r, best.get(r))) best.set(r, t);
}

// The processes below this one (Chromium runs as its child): resident memory in MB of
// all of them and of the renderers alone.
function chromiumRss() {
  const out = spawnSync('ps', ['-e', '-o', 'pid=,ppid=,rss=,args='], { encoding: 'utf8', maxBuffer: 1 << 26 }).stdout;
  const rows = out.trim().split('\n').map((l) => {
    const m = l.trim().match(/^(\d+)\s+(\d+)\s+(\d+)\s+(.*)$/);
    return { pid: Number(m[1]), ppid: Number(m[2]), rss: Number(m[3]), renderer: m[4].includes('--type=renderer') };
  });
  const children = new Map();
  for (const r of rows) children.set(r.ppid, [...(children.get(r.ppid) || []), r]);
  let all = 0;
  let renderers = 0;
  const stack = [...(children.get(process.pid) || [])];
  while (stack.length) {
    const r = stack.pop();
    all += r.rss;
    if (r.renderer) renderers += r.rss;
    stack.push(...(children.get(r.pid) || []));
  }
  return { all: all / 1024, renderers: renderers / 1024 };
}

function timed(command, cwd) {
  const t = process.hrtime.bigint();
  execFileSync('sh', ['-c', command], { cwd, stdio: ['ignore', 'ignore', 'inherit'] });
  return Number(process.hrtime.bigint() - t) / 1e9;
}

// A run with its output to /dev/null in a scratch directory: seconds and the bytes of
// the files it wrote.
function runIn(program, input) {
  const dir = mkdtempSync(join(tmpdir(), 'tabulate-bench-'));
  const s = timed(`echo "${input}" | ${program} > /dev/null`, dir);
  const bytes = readdirSync(dir).reduce((n, f) => n + statSync(join(dir, f)).size, 0);
  rmSync(dir, { recursive: true });
  return { s, bytes };
}

const browser = await launchChromium(['--enable-precise-memory-info']);

// The page's long tasks from its start, kept where the benchmark reads them.
function watchLongTasks() {
  window.benchLongTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.benchLongTasks.push({ start: e.startTime, duration: e.duration });
  }).observe({ type: 'longtask', buffered: true });
}

async function longest(p, from, to) {
  return p.evaluate(({ from, to }) => window.benchLongTasks
    .filter((t) => t.start + t.duration >= from && t.start <= to)
    .reduce((m, t) => Math.max(m, t.duration), 0), { from, to });
}

const ms = (v) => (v > 0 ? v.toFixed(0) : '<50');

// The bytes of the page's files: fileSizes where the page has it, else the sizes its
// list of files shows (an older page's, to compare with).
const pageFiles = () => (window.tabulatePage.fileSizes
  ? Object.values(window.tabulatePage.fileSizes()).reduce((n, s) => n + s, 0)
  : [...document.querySelectorAll('#files .size')].reduce((n, e) => n + Number(e.textContent.replace(/\D/g, '')), 0));

async function drawnAfter(p, t) {
  await p.waitForFunction((t) => window.tabulatePage.pictureDrawn > t, t, { timeout: 600000, polling: 20 });
  return p.evaluate(() => window.tabulatePage.pictureDrawn);
}

let failed = false;
console.log('points      run (s)  native (s)  ratio  picture (s)  redraw (s)  resize (s)  longest task: run, redraw (ms)' +
  '  click (ms)  files (MB)  console (MB)  renderer growth (MB)  growth/files  Chromium peak (MB)');
for (const r of schedule()) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 1000 } });
  await context.addInitScript(watchLongTasks);
  const p = await context.newPage();
  await p.goto(pathToFileURL(page).href);
  await p.click('#run1');
  await p.click('#terminal');
  await p.keyboard.type(r.input);
  await p.waitForTimeout(500);
  const idle = chromiumRss();
  let peak = idle;
  const sampler = setInterval(() => {
    const m = chromiumRss();
    peak = { all: Math.max(peak.all, m.all), renderers: Math.max(peak.renderers, m.renderers) };
  }, 100);
  const enter = await p.evaluate(() => performance.now());
  await p.keyboard.press('Enter');
  let click = 0;
  while (await p.evaluate(() => window.tabulatePage.running)) {
    const t = Date.now();
    await p.click('#start');
    click = Math.max(click, Date.now() - t);
    await p.waitForTimeout(100);
  }
  const drawn = await drawnAfter(p, 0);
  await p.evaluate(() => window.tabulatePage.screenDone());
  clearInterval(sampler);
  const t = await p.evaluate(() => ({ ended: window.tabulatePage.timing.ended, status: window.tabulatePage.status,
    console: window.tabulatePage.stdoutSize(), now: performance.now() }));
  const runTask = await longest(p, enter, t.now);

  // A redraw with the fields as they are, and a resize.
  const before = await p.evaluate(() => performance.now());
  await p.click('#redraw');
  const redrawn = await drawnAfter(p, before);
  const resized = await p.evaluate(() => performance.now());
  await p.setViewportSize({ width: 1000, height: 1000 });
  const relaidOut = await drawnAfter(p, resized);
  const redrawTask = await longest(p, before, relaidOut);
  const files = await p.evaluate(pageFiles);
  await context.close();

  const n = runIn(join(native, 'tabulate1'), r.input);
  const w = {
    run: (t.ended - enter) / 1000, picture: (drawn - enter) / 1000, redraw: (redrawn - before) / 1000,
    resize: (relaidOut - resized) / 1000, runTask, redrawTask, click, native: n.s, files: files / 1e6,
    console: t.console / 1e6, growth: peak.renderers - idle.renderers, peak: peak.all,
  };
  console.log(`${r.points.padEnd(10)} ${w.run.toFixed(2).padStart(8)} ${w.native.toFixed(2).padStart(11)}` +
    ` ${(w.run / w.native).toFixed(1).padStart(6)} ${w.picture.toFixed(2).padStart(12)} ${w.redraw.toFixed(2).padStart(11)}` +
    ` ${w.resize.toFixed(2).padStart(11)} ${ms(w.runTask).padStart(19)}, ${ms(w.redrawTask).padStart(6)}` +
    ` ${String(w.click).padStart(15)} ${w.files.toFixed(1).padStart(11)} ${w.console.toFixed(1).padStart(13)}` +
    ` ${w.growth.toFixed(0).padStart(21)} ${(w.growth / w.files).toFixed(2).padStart(13)} ${w.peak.toFixed(0).padStart(19)}`);
  if (t.status !== 0 || files !== n.bytes) {
    console.log(`  status ${t.status}, files ${files} bytes where the native run wrote ${n.bytes}`);
    failed = true;
  }
  const task = Math.max(runTask, redrawTask);
  const over = [
    ...(r.goal && w.picture >= r.goal ? [`${r.goal} s to the picture`] : []),
    ...(click >= clickGoal ? [`${clickGoal} ms for a click`] : []),
    ...(task >= taskGoal ? [`${taskGoal} ms for a task`] : []),
  ];
  if (over.length) console.log(`  over the goal: ${over.join(', ')}`);
  record(r, { picture: w.picture, click, task });
}
await browser.close();
for (const r of runs.filter((r) => r.gated && overBound(r))) {
  const b = best.get(r);
  console.log(`  ${r.points} points, the best of ${tries} tries: ${b.picture.toFixed(2)} s to the picture, slowest click` +
    ` ${b.click} ms, longest task ${b.task.toFixed(0)} ms, ${margin} times over a goal` +
    ` (${margin * r.goal} s, ${margin * clickGoal} ms, ${margin * taskGoal} ms)`);
  failed = true;
}

process.exit(failed ? 1 : 0);
