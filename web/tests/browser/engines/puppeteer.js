// The engine adapter over puppeteer-core: Debian's Chromium over the DevTools protocol and
// Firefox ESR over WebDriver BiDi (no geckodriver). Controls are found in the browser's own
// accessibility tree (puppeteer's aria selector), by role and accessible name.

import { writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';

const puppeteer = createRequire(import.meta.url)('puppeteer-core');

const kDesktop = { width: 1024, height: 900 };
const kPhone = { width: 360, height: 640 };

// `options`: puppeteer's launch options (browser, executablePath, args, prefs).
export async function launchPuppeteer(options) {
    const browser = await puppeteer.launch({ headless: true, timeout: 60_000, ...options });
    return {
        async open(url, { phone = false } = {}) {
            const page = await browser.newPage();
            // Only the tab in front has the focus (and so focus and blur events) in Firefox.
            await page.bringToFront();
            await page.setViewport(phone ? kPhone : kDesktop);
            return puppeteerPage(page, url);
        },
        close: () => browser.close(),
    };
}

async function puppeteerPage(page, url) {
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
    await page.goto(url);
    return {
        errors,
        goto: (address) => page.goto(address),
        reload: () => page.reload(),
        url: () => page.url(),
        async find(role, name) {
            const found = await page.$(`::-p-aria([name=${JSON.stringify(name)}][role="${role}"])`);
            if (!found) throw new Error(`no ${role} named ${name} on the page`);
            return found;
        },
        click: (element) => element.click(),
        type: (element, text) => element.type(text),
        press: (key) => page.keyboard.press(key),
        evaluate: (fn, ...args) => page.evaluate(fn, ...args),
        async screenshot(file) {
            await writeFile(file, await page.screenshot({ type: 'png' }));
        },
        size: () => page.evaluate(() => ({ width: innerWidth, height: innerHeight })),
        close: () => page.close(),
    };
}
