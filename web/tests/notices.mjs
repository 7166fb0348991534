// The page and the notices installed beside it hold the copyright notice of every
// component that the page bundles, as the components' own files give them: xterm.js,
// uPlot and fflate (web/node_modules), and what emscripten compiles into the programs (its runtime,
// musl, LLVM's libc++, libc++abi and compiler-rt, dlmalloc) and fast_float, from
// emscripten's sources and Debian's copyright files.
//
//   node web/tests/notices.mjs PAGE NOTICES

import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const here = new URL('..', import.meta.url).pathname;
const emscripten = process.env.EMSCRIPTEN_ROOT || '/usr/share/emscripten';
const [pagePath, noticesPath] = process.argv.slice(2);
const squeezed = (text) => text.replace(/\s+/g, ' ').trim();
const unescaped = (html) => html.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
const read = (path) => readFileSync(path, 'utf8');

// The Copyright field of the stanza of a DEP-5 copyright file whose Files are `files`.
function debianCopyright(path, files) {
  for (const stanza of read(path).split(/\n\s*\n/)) {
    const field = (name) => stanza.match(new RegExp(`^${name}:[ \\t]*(.*(?:\\n[ \\t]+.*)*)`, 'm'))?.[1];
    if (field('Files') !== undefined && squeezed(field('Files')) === files)
      return field('Copyright').split('\n').map(squeezed).filter((l) => l);
  }
  throw new Error(`${path}: no stanza for ${files}`);
}
const copyrightLines = (path) => read(path).split('\n').filter((l) => /^\s*Copyright\b/.test(l)).map(squeezed);

const debianEmscripten = '/usr/share/doc/emscripten/copyright';
const components = {
  'xterm.js': copyrightLines(join(here, 'node_modules/@xterm/xterm/LICENSE')),
  uPlot: copyrightLines(join(here, 'node_modules/uplot/LICENSE')),
  fflate: copyrightLines(join(here, 'node_modules/fflate/LICENSE')),
  emscripten: debianCopyright(debianEmscripten, '*'),
  musl: copyrightLines(join(emscripten, 'system/lib/libc/musl/COPYRIGHT')).slice(0, 1),
  'libc++': debianCopyright(debianEmscripten, 'system/lib/libcxx/*'),
  'libc++abi': debianCopyright(debianEmscripten, 'system/lib/libcxxabi/*'),
  'compiler-rt': debianCopyright(debianEmscripten, 'system/lib/compiler-rt/*'),
  // dlmalloc has no copyright: its grant to the public domain, from its first comment.
  dlmalloc: [squeezed(read(join(emscripten, 'system/lib/dlmalloc.c')).match(/This is a version \(aka dlmalloc\)[^]*?zero\/1\.0\//)[0])],
  fast_float: debianCopyright('/usr/share/doc/libfast-float-dev/copyright', '*'),
};

let missing = 0;
for (const [what, path] of [['the page', pagePath], ['the notices', noticesPath]]) {
  const text = squeezed(unescaped(read(path)));
  for (const [component, lines] of Object.entries(components)) {
    if (lines.length === 0) {
      console.log(`${component}: no copyright line found in its files`);
      missing++;
    }
    for (const line of lines) {
      if (!text.includes(line)) {
        console.log(`${what} (${path}) lacks the notice of ${component}: ${line}`);
        missing++;
      }
    }
  }
}
const count = Object.values(components).reduce((n, l) => n + l.length, 0);
console.log(`${Object.keys(components).length} components, ${count} notices looked for in the page and the notices: ${missing} missing`);
process.exit(missing ? 1 : 0);
