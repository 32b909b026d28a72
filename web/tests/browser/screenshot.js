// A picture of the page as a phone shows it, taken by Debian's headless Chromium:
//   node web/tests/browser/screenshot.js ADDRESS FILE.png
// ADDRESS is opened with the window's default texts as a share link, so that the picture
// shows the results and the chart; the picture is taken once they are on the page.

import { launch } from './harness.js';

const [address, file] = process.argv.slice(2);
if (!address || !file) {
    console.error('usage: node screenshot.js ADDRESS FILE.png');
    process.exit(2);
}
const browser = await launch();
try {
    const page = await browser.newPage({ viewport: { width: 412, height: 1100 } });
    await page.goto(new URL('#premium=1000&years=10&payout=24.93&rate=2.8', address).href);
    await page.locator('html[data-computed]').waitFor({ state: 'attached', timeout: 30_000 });
    await page.waitForTimeout(300); // the chart's drawing after its first layout
    await page.screenshot({ path: file });
} finally {
    await browser.close();
}
