import { chromium } from 'playwright-core';
const b = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
for (const scheme of ['light', 'dark']) {
const p = await (await b.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, colorScheme: scheme })).newPage();
await p.goto('file:///tmp/i23f-w/build-web/web/tabulate.html');
await p.click('#run1'); await p.click('#terminal'); await p.keyboard.type('-1 1 0.5 0.5 4'); await p.keyboard.press('Enter');
await p.waitForFunction(() => window.tabulatePage.picture()); await p.waitForTimeout(300);
const u = await p.evaluate(() => { const u = document.getElementById('picture').plots[0]; u.over.scrollIntoView(); const r = u.over.getBoundingClientRect(); return { x: r.left + r.width * 0.25, y: r.top + r.height / 2 }; });
await p.mouse.move(u.x, u.y);
await p.locator('#picture-frame').screenshot({ path: `/tmp/i23f-shots2/phone-picture-${scheme}.png` });
}
await b.close();
