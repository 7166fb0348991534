// What the page's browser tests share: headless Chromium driven by playwright-core
// (chromium.mjs: started before a file's tests and closed after them), a scratch
// directory, native runs to compare with, the page opened and a dialogue typed into it.
// Each web/tests/browser*.mjs imports it:
//
//   TABULATE_PAGE=build-web/web/tabulate.html TABULATE_NATIVE=build \
//     node --test --test-concurrency=1 web/tests/browser*.mjs
//
// TABULATE_NATIVE is a native build's directory (its tabulate1 and tabulate2 give the
// bytes to compare with); TABULATE_SHOTS, if set, a directory for screenshots; CHROMIUM,
// if set, the browser's program (else chromium, chromium-browser or google-chrome on
// PATH).

import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './chromium.mjs';

export const page = resolve(process.env.TABULATE_PAGE || 'build-web/web/tabulate.html');
export const native = resolve(process.env.TABULATE_NATIVE || 'build');
export const shots = process.env.TABULATE_SHOTS ? resolve(process.env.TABULATE_SHOTS) : null;
export const pageUrl = pathToFileURL(page).href;

export let browser;
export let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'tabulate-browser-'));
  browser = await launchChromium();
  if (shots) mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
});

// A native run in a directory of its own (or the one given, for runs that follow each
// other): its standard output, status and files.
export function nativeRun(program, input, dir = mkdtempSync(join(scratch, 'native-'))) {
  let out;
  let status = 0;
  try {
    out = execFileSync(join(native, program), { input, cwd: dir, stdio: ['pipe', 'pipe', 'pipe'], maxBuffer: 1 << 30 });
  } catch (e) {
    out = e.stdout;
    status = e.status;
  }
  const files = {};
  for (const name of readdirSync(dir)) files[name] = readFileSync(join(dir, name));
  return { out, status, files, dir };
}

// options.workers: for the page's n-th Worker (0 is the plotting worker, started with
// the page; 1 the first run's), {replace: a script} to run in place of the worker's or
// {append: a script} to run after it.
export async function openPage(options = {}) {
  const { workers, ...contextOptions } = options;
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1200, height: 1000 }, ...contextOptions });
  if (workers) {
    await context.addInitScript((workers) => {
      const Original = window.Worker;
      const made = URL.createObjectURL;
      const blobs = new Map();
      URL.createObjectURL = (blob) => {
        const url = made(blob);
        blobs.set(url, blob);
        return url;
      };
      let started = 0;
      window.Worker = function (url, o) {
        const w = workers[started++];
        if (w) url = made(new Blob(w.replace ? [w.replace] : [blobs.get(String(url)), '\n', w.append]));
        return new Original(url, o);
      };
    }, workers);
  }
  const p = await context.newPage();
  const errors = [];
  p.on('pageerror', (e) => errors.push(String(e)));
  await p.goto(options.url || pageUrl);
  // The console's bytes are kept only when asked for.
  await p.evaluate(() => { window.tabulatePage.keepConsole = true; });
  p.errors = errors;
  return p;
}

// Types the input into the terminal as a user would: line by line with Enter, and
// Ctrl+D where the input ends without its last line end.
export async function typeDialogue(p, program, input, { end = false } = {}) {
  await p.click(`#run${program === 'tabulate1' ? 1 : 2}`);
  await p.click('#terminal');
  const lines = input.split('\n');
  const last = lines.pop();
  for (const line of lines) {
    await p.keyboard.type(line);
    await p.keyboard.press('Enter');
  }
  if (last) await p.keyboard.type(last);
  // As on a terminal: Ctrl+D sends a line typed so far, and on an empty line ends input.
  if (end && last) await p.keyboard.press('Control+D');
  if (end) await p.keyboard.press('Control+D');
}

// Drops files ({name, buffer}) on the page as a DataTransfer of files.
export async function dropFiles(p, files) {
  await p.evaluate((list) => {
    const dt = new DataTransfer();
    for (const f of list) dt.items.add(new File([new Uint8Array(f.bytes)], f.name, { type: 'text/plain' }));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, files.map((f) => ({ name: f.name, bytes: [...f.buffer] })));
}

// A paste into the terminal, as the browser hands one over.
export async function paste(p, text) {
  await p.evaluate((t) => {
    const dt = new DataTransfer();
    dt.setData('text/plain', t);
    document.querySelector('.xterm-helper-textarea')
      .dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
  }, text);
}

export async function waitForEnd(p, timeout = 30000) {
  await p.waitForFunction(() => !window.tabulatePage.running, null, { timeout });
  return p.evaluate(() => window.tabulatePage.status);
}

// The terminal once written: its lines are the last of the program's standard output
// and the page's line after it, as a terminal that had all of them shows them, and
// first and last the note that the start of the dialogue went off the screen.
export async function assertScreenEnds(p, out, status) {
  await p.evaluate(() => window.tabulatePage.screenDone());
  const lines = (await p.evaluate(() => window.tabulatePage.screenLines())).map((l) => l.trimEnd());
  const note = lines[0];
  assert.match(note, /^\[Начало диалога ушло с экрана/);
  const text = new TextDecoder('windows-1251').decode(out) + `\n[код возврата ${status}]\n${note}`;
  const want = text.split('\n').map((l) => l.replace(/\r/g, '').trimEnd()).slice(-(lines.length - 1));
  assert.ok(lines.length > 5000, `${lines.length} lines`);
  assert.deepEqual(lines.slice(1), want);
}

export async function downloaded(p, name) {
  const [download] = await Promise.all([p.waitForEvent('download'), p.click(`#files a[data-name="${name}"]`)]);
  return readFileSync(await download.path());
}

export async function shot(p, name) {
  if (shots) await p.screenshot({ path: join(shots, name), fullPage: true });
}
