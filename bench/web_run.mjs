// Whole runs of tabulate1 in the page (tabulate.html in headless Chromium), typed as a
// user types them, beside the native program on the same machine: for 100,001 and
// 1,000,001 points, the time from Enter to the end of the run and to the picture drawn,
// the page's answer to a click during the run (the slowest), the native run's time with
// its output to /dev/null, and the memory of all of Chromium's processes, with the page
// open before the run (idle) and at most during it (peak). Every figure is printed on
// every run. The goals: 100,001 points to the picture in under 5 s, a click answered
// within a second, 1,000,001 points in under 20 s; a figure over its goal is noted. The
// times depend on the machine's load, so the benchmark fails on them only far outside
// noise: when the best of three tries of 100,001 points takes three times its goal
// (15 s to the picture, or 3000 ms for its slowest click). What does not depend on the
// load fails at once: a run's status, and the bytes of its files against the native run.
//
//   node bench/web_run.mjs PAGE NATIVE_BUILD   (run from web/'s node_modules: see .ci/run)

import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const here = new URL('.', import.meta.url).pathname;
const require = createRequire(join(here, '../web/package.json'));
const { chromium } = require('playwright-core');

const page = resolve(process.argv[2] || 'build-web/web/tabulate.html');
const native = resolve(process.argv[3] || 'build');
// goal: seconds to the picture; gated: whether three times the goal fails.
const runs = [
  { points: '100,001', input: '0 1 0.00001 0.00001 1', goal: 5, gated: true },
  { points: '1,000,001', input: '0 1 0.000001 0.000001 1', goal: 20 },
];
const clickGoal = 1000;  // ms
const margin = 3;
const tries = 3;

// Each run once; a gated one again while its best try is over the bound, up to `tries`.
const best = new Map();  // run -> its best try: { drawn, click }
const overBound = (r) => best.get(r).drawn >= margin * r.goal || best.get(r).click >= margin * clickGoal;
function* schedule() {
  for (const r of runs) {
    for (let attempt = 1; attempt <= (r.gated ? tries : 1); attempt++) {
      if (attempt > 1) console.log(`  ${margin} times over the goal: try ${attempt} of ${tries}`);
      yield r;
      if (!overBound(r)) break;
    }
  }
}
function record(r, drawn, click) {
  const worst = (t) => Math.max(t.drawn / r.goal, t.click / clickGoal);
  if (!best.has(r) || worst({ drawn, click }) < worst(best.get(r))) best.set(r, { drawn, click });
}

// Resident memory of the processes below a process (and of itself unless `below`), in MB.
function treeRss(pid, below = false) {
  const out = spawnSync('ps', ['-e', '-o', 'pid=,ppid=,rss='], { encoding: 'utf8' }).stdout;
  const rows = out.trim().split('\n').map((l) => l.trim().split(/\s+/).map(Number));
  const children = new Map();
  for (const [p, pp] of rows) children.set(pp, [...(children.get(pp) || []), p]);
  const rss = new Map(rows.map(([p, , r]) => [p, r]));
  let total = below ? -(rss.get(pid) || 0) : 0;
  const stack = [pid];
  while (stack.length) {
    const p = stack.pop();
    total += rss.get(p) || 0;
    stack.push(...(children.get(p) || []));
  }
  return total / 1024;
}

function nativeSeconds(input) {
  const dir = mkdtempSync(join(tmpdir(), 'tabulate-bench-'));
  const t = process.hrtime.bigint();
  execFileSync('sh', ['-c', `echo "${input}" | "${join(native, 'tabulate1')}" > /dev/null`], { cwd: dir });
  const s = Number(process.hrtime.bigint() - t) / 1e9;
  const bytes = readdirSync(dir).reduce((n, f) => n + readFileSync(join(dir, f)).length, 0);
  rmSync(dir, { recursive: true });
  return { s, bytes };
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: [...(process.getuid() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run'],
});

let failed = false;
console.log('points     run (s)  picture (s)  click (ms)  native (s)  files (MB)  console (MB)  idle (MB)  peak (MB)');
for (const r of schedule()) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 1000 } });
  const p = await context.newPage();
  await p.goto(pathToFileURL(page).href);
  await p.click('#run1');
  await p.click('#terminal');
  await p.keyboard.type(r.input);
  let peak = 0;
  const idle = treeRss(process.pid, true);
  // Chromium runs as this process's child: all below it but this process itself.
  const sampler = setInterval(() => { peak = Math.max(peak, treeRss(process.pid, true)); }, 200);
  const enter = await p.evaluate(() => performance.now());
  await p.keyboard.press('Enter');
  let click = 0;
  while (await p.evaluate(() => window.tabulatePage.running)) {
    const t = Date.now();
    await p.click('#start');
    click = Math.max(click, Date.now() - t);
    await p.waitForTimeout(100);
  }
  await p.waitForFunction(() => window.tabulatePage.pictureDrawn, null, { timeout: 300000, polling: 50 });
  clearInterval(sampler);
  const t = await p.evaluate(() => ({ ended: window.tabulatePage.timing.ended, drawn: window.tabulatePage.pictureDrawn,
    status: window.tabulatePage.status, console: window.tabulatePage.stdoutSize(),
    files: window.tabulatePage.fileNames().reduce((n, f) => n + window.tabulatePage.fileBytes(f).length, 0) }));
  const run = (t.ended - enter) / 1000;
  const drawn = (t.drawn - enter) / 1000;
  const n = nativeSeconds(r.input);
  console.log(`${r.points.padEnd(10)} ${run.toFixed(2).padStart(7)} ${drawn.toFixed(2).padStart(12)} ${String(click).padStart(11)}` +
    ` ${n.s.toFixed(2).padStart(11)} ${(t.files / 1e6).toFixed(1).padStart(11)} ${(t.console / 1e6).toFixed(1).padStart(13)}` +
    ` ${idle.toFixed(0).padStart(10)} ${peak.toFixed(0).padStart(10)}`);
  if (t.status !== 0 || t.files !== n.bytes) {
    console.log(`  status ${t.status}, files ${t.files} bytes where the native run wrote ${n.bytes}`);
    failed = true;
  }
  if (drawn >= r.goal || click >= clickGoal) console.log(`  over the goal: ${r.goal} s to the picture, ${clickGoal} ms for a click`);
  record(r, drawn, click);
  await context.close();
}
for (const r of runs.filter((r) => r.gated && overBound(r))) {
  const b = best.get(r);
  console.log(`  ${r.points} points, the best of ${tries} tries: ${b.drawn.toFixed(2)} s to the picture, slowest click` +
    ` ${b.click} ms, ${margin} times over the goal (${margin * r.goal} s, ${margin * clickGoal} ms)`);
  failed = true;
}
await browser.close();
process.exit(failed ? 1 : 0);
