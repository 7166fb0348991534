// Builds the one self-contained page, tabulate.html: the page's script bundled by esbuild
// with the WebAssembly programs inside (each program's script as text and its
// WebAssembly, the .wasm beside the script, as bytes; the plotter as emscripten's
// single-file module, text), each worker's script bundled the same way and kept as text,
// and the styles of the terminal, of uPlot and of the page;
// at its end the notices of the components it bundles (NOTICES.txt), whose licence
// comments the script keeps too.
//
//   node build.mjs --tabulate1 T1.js --tabulate2 T2.js --plot P.js --out tabulate.html
//
// The Russian manual pages (man/ru) go into the page's help, rendered by mandoc where it
// is installed; without it the help names them only.

import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

const here = dirname(fileURLToPath(import.meta.url));
const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const key of ['tabulate1', 'tabulate2', 'plot', 'out']) {
  if (!args[key]) {
    console.error(`build.mjs: --${key} is missing`);
    process.exit(2);
  }
}

// The page's script and each worker's, bundled alike.
const bundled = {
  bundle: true,
  minify: true,
  format: 'iife',
  target: 'es2020',
  charset: 'utf8',
  write: false,
  legalComments: 'eof',
};

// A worker's script, with the modules it imports, as one text.
async function workerScript(path) {
  const worker = await build({ ...bundled, entryPoints: [path] });
  return worker.outputFiles[0].text;
}

// The modules and the workers' scripts come in as text, to be started from Blobs; the
// programs' WebAssembly as bytes (a Uint8Array), to be compiled once.
const asText = {
  name: 'as-text',
  setup(b) {
    const modules = { 'tabulate1.js': args.tabulate1, 'tabulate2.js': args.tabulate2, 'plot.js': args.plot };
    b.onResolve({ filter: /^(tabulate1|tabulate2|plot)\.js$/ }, (a) => ({ path: modules[a.path], namespace: 'text' }));
    b.onResolve({ filter: /^(tabulate1|tabulate2)\.wasm$/ }, (a) => ({
      path: modules[a.path.replace(/\.wasm$/, '.js')].replace(/\.js$/, '.wasm'), namespace: 'bytes',
    }));
    b.onResolve({ filter: /_worker\.js$/ }, (a) => ({ path: join(a.resolveDir, a.path), namespace: 'worker' }));
    b.onLoad({ filter: /.*/, namespace: 'text' }, (a) => ({ contents: readFileSync(a.path, 'utf8'), loader: 'text' }));
    b.onLoad({ filter: /.*/, namespace: 'worker' }, async (a) => ({ contents: await workerScript(a.path), loader: 'text' }));
    b.onLoad({ filter: /.*/, namespace: 'bytes' }, (a) => ({ contents: readFileSync(a.path), loader: 'binary' }));
  },
};

const result = await build({ ...bundled, entryPoints: [join(here, 'src/page.js')], plugins: [asText] });
const script = result.outputFiles[0].text.replace(/<\/script/gi, '<\\/script');
const style = [
  join(here, 'node_modules/@xterm/xterm/css/xterm.css'),
  join(here, 'node_modules/uplot/dist/uPlot.min.css'),
  join(here, 'src/style.css'),
].map((f) => readFileSync(f, 'utf8')).join('\n');
const escaped = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const notices = readFileSync(join(here, 'NOTICES.txt'), 'utf8');
// mandoc writes every letter outside ASCII as a character reference: the page is UTF-8.
function manual(name) {
  const html = execFileSync('mandoc', ['-T', 'html', '-O', 'fragment', join(here, '../man/ru', `${name}.1`)], { encoding: 'utf8' })
    .replace(/&#x([0-9A-F]+);/gi, (all, hex) => (parseInt(hex, 16) >= 0x80 ? String.fromCodePoint(parseInt(hex, 16)) : all))
    .replace(/<(\/?)h1\b/g, '<$1h4').replace(/<(\/?)h2\b/g, '<$1h5')
    // Its anchors ("start", "step") are the page's fields' ids: each page's own.
    .replace(/\b(id="|href="#)([^"]*)"/g, (all, attr, id) => `${attr}manual-${name}-${id}"`);
  return `<details class="manual" id="manual-${name}"><summary>man ${name}</summary>\n${html}</details>`;
}
let manuals = '';
let manualsNote = ' Здесь они не собраны: страница построена без mandoc.';
try {
  manuals = ['tabulate1', 'tabulate2', 'tabulate-plot'].map(manual).join('\n');
  manualsNote = ' Они же — ниже.';
} catch (e) {
  if (e.code !== 'ENOENT') throw e;
  console.log('build.mjs: mandoc is not installed; the page\'s help names the manual pages only');
}
const page = readFileSync(join(here, 'src/page.html'), 'utf8')
  .replace('/*NOTICES*/', () => escaped(notices))
  .replace('/*STYLE*/', () => style)
  .replace('<!--MANUALS-NOTE-->', () => manualsNote)
  .replace('<!--MANUALS-->', () => manuals)
  .replace('/*SCRIPT*/', () => script);
writeFileSync(args.out, page);
console.log(`${args.out}: ${Buffer.byteLength(page)} bytes`);
