// Builds the one self-contained page, tabulate.html: the page's script bundled by esbuild
// with the WebAssembly programs inside (each program's script as text and its
// WebAssembly, the .wasm beside the script, as bytes; the plotter as emscripten's
// single-file module, text), each worker's script bundled the same way and kept as text,
// and the styles of the terminal, of uPlot and of the page;
// at its end the notices of the components it bundles (NOTICES.txt), whose licence
// comments the script keeps too.
//
//   node build.mjs --programs programs.json --tabulate1 T1.js --tabulate2 T2.js --plot P.js --out tabulate.html
//
// programs.json is what the page takes of core's list of the programs (programs_json,
// web/CMakeLists.txt): each program's name, its example and the file it appends to. Each
// program named there is given by its module (--tabulate1, ...); the page's script takes
// the list, with each module, as the module 'programs', and the page's text its examples
// where it has <!--EXAMPLE1--> (the first program's), <!--EXAMPLE2-->, ...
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
if (!args.programs) {
  console.error('build.mjs: --programs is missing');
  process.exit(2);
}
const programs = JSON.parse(readFileSync(args.programs, 'utf8'));
const names = programs.map((p) => p.name);
for (const key of [...names, 'plot', 'out']) {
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
// programs' WebAssembly as bytes (a Uint8Array), to be compiled once; the list of the
// programs, each with its module's script and WebAssembly, as the module 'programs'.
const asText = {
  name: 'as-text',
  setup(b) {
    const modules = { 'plot.js': args.plot };
    for (const name of names) modules[`${name}.js`] = args[name];
    b.onResolve({ filter: /^programs$/ }, () => ({ path: 'programs', namespace: 'programs' }));
    b.onLoad({ filter: /.*/, namespace: 'programs' }, () => ({
      contents: names.map((name, i) => `import source${i} from '${name}.js';\nimport wasm${i} from '${name}.wasm';\n`).join('')
        + `export default [${programs.map((p, i) => `{ ...${JSON.stringify(p)}, source: source${i}, wasm: wasm${i} }`).join(', ')}];\n`,
      loader: 'js',
    }));
    b.onResolve({ filter: /\.js$/ }, (a) => (modules[a.path] ? { path: modules[a.path], namespace: 'text' } : undefined));
    b.onResolve({ filter: /\.wasm$/ }, (a) => (modules[a.path.replace(/\.wasm$/, '.js')]
      ? { path: modules[a.path.replace(/\.wasm$/, '.js')].replace(/\.js$/, '.wasm'), namespace: 'bytes' } : undefined));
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
  manuals = [...names, 'tabulate-plot'].map(manual).join('\n');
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
  .replace(/<!--EXAMPLE(\d+)-->/g, (all, n) => escaped(programs[n - 1].example))
  .replace('/*SCRIPT*/', () => script);
writeFileSync(args.out, page);
console.log(`${args.out}: ${Buffer.byteLength(page)} bytes`);
