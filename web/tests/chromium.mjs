// Chromium for the page's tests and benchmark: the program CHROMIUM names, else the
// first of chromium, chromium-browser and google-chrome found on PATH, started headless
// by playwright-core, off the network, and without its sandbox only when run as root
// (which the sandbox refuses).

import { accessSync, constants, statSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

const names = ['chromium', 'chromium-browser', 'google-chrome'];

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  const dirs = (process.env.PATH || '').split(delimiter).filter((d) => d !== '');
  for (const name of names) {
    for (const dir of dirs) {
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        if (statSync(path).isFile()) return path;
      } catch {
        // not here
      }
    }
  }
  throw new Error(`no Chromium: none of ${names.join(', ')} is on PATH; set CHROMIUM to its path`);
}

// The browser, with these flags besides the common ones.
export function launchChromium(flags = []) {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: [
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      '--disable-gpu', '--disable-quic', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', ...flags,
    ],
  });
}
