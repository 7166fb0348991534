import { chromium } from 'playwright-core';
const b = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const p = await (await b.newContext({ viewport: { width: 1366, height: 768 }, colorScheme: 'dark' })).newPage();
await p.goto('file:///work/wt/i23f/build-web/web/tabulate.html');
await p.click('#manual-tabulate2 summary');
await p.locator('#help').scrollIntoViewIfNeeded();
const r0 = await p.locator('#help').boundingBox(); const sy = await p.evaluate(() => scrollY); const r = { y: r0.y + sy };
await p.screenshot({ path: '/tmp/i23f-shots/desktop-help.png', clip: { x: 0, y: r.y, width: 1366, height: 900 }, fullPage: true });
await b.close();
