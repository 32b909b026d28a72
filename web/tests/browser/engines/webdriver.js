// The engine adapter over classic WebDriver (selenium-webdriver): WebKitGTK through
// WebKitWebDriver, under an Xvfb display of its own, and WPE WebKit through WPEWebDriver,
// headless. Controls are found by role and accessible name: the name the engine computes
// (WebDriver's computed label) where the driver has that command, else the text of the
// control's <label>, a table's <caption> or its own text (WPE WebKit 2.38 lacks the command).

import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import net from 'node:net';

const require = createRequire(import.meta.url);
const { Key, WebDriver } = require('selenium-webdriver');
const { Executor, HttpClient } = require('selenium-webdriver/http');

// The elements that can hold each role on this page.
const kRoleSelectors = {
    textbox: 'textarea, input:not([type]), input[type="text"]',
    button: 'button',
    status: 'output',
    dialog: 'dialog',
    heading: 'h1, h2, h3, h4, h5, h6',
    table: 'table',
};
const kKeys = { Enter: Key.ENTER, Escape: Key.ESCAPE, Tab: Key.TAB };

// `options`: { driver: the WebDriver program, capabilities, display: true to start Xvfb,
// phoneFrame: a function giving the address of a page that shows `url` in a 360×640 frame,
// where the view cannot be made that small }.
export async function launchWebDriver({ driver: program, capabilities, display = false, phoneFrame }) {
    const stops = [];
    const stopAll = () => stops.reverse().forEach((stop) => stop());
    try {
        const env = { ...process.env, NO_AT_BRIDGE: '1' };
        if (display) {
            const xvfb = await startXvfb();
            stops.push(xvfb.stop);
            env.DISPLAY = xvfb.display;
        }
        const port = await freePort();
        const child = spawn(program, [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'inherit'] });
        stops.push(() => child.exitCode === null && child.kill());
        const url = `http://127.0.0.1:${port}`;
        await untilAnswers(`${url}/status`, child);
        const session = await WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
        return {
            open: (address, { phone = false } = {}) => webDriverPage(session, address, phone && phoneFrame),
            async close() {
                await session.quit().catch(() => {});
                stopAll();
            },
        };
    } catch (error) {
        stopAll();
        throw error;
    }
}

async function webDriverPage(session, url, phoneFrame) {
    let hasComputedLabel = true;
    async function accessibleName(element) {
        if (hasComputedLabel) {
            try {
                return await element.getAccessibleName();
            } catch (error) {
                if (!/unknown command/i.test(error.message)) throw error;
                hasComputedLabel = false;
            }
        }
        return session.executeScript((e) => {
            const byIds = e
                .getAttribute('aria-labelledby')
                ?.split(/\s+/)
                .map((id) => document.getElementById(id)?.textContent);
            const own = e.labels?.length ? e.labels[0].textContent : (e.caption ?? e).textContent;
            return (e.getAttribute('aria-label') ?? byIds?.join(' ') ?? own).trim();
        }, element);
    }
    // In a phone frame the page is the frame's document; everything but the screenshot
    // happens in there.
    async function load(address) {
        await session.switchTo().defaultContent();
        await session.get(phoneFrame ? phoneFrame(address) : address);
        if (phoneFrame) await session.switchTo().frame(await session.findElement({ css: 'iframe' }));
    }
    await load(url);
    return {
        errors: [], // classic WebDriver does not report the page's errors
        goto: load,
        async reload() {
            if (phoneFrame) await session.executeScript(() => location.reload());
            else await session.navigate().refresh();
        },
        url: () => session.executeScript(() => location.href),
        async find(role, name) {
            for (const element of await session.findElements({ css: kRoleSelectors[role] })) {
                if ((await accessibleName(element)) === name) return element;
            }
            throw new Error(`no ${role} named ${name} on the page`);
        },
        click: (element) => element.click(),
        type: (element, text) => element.sendKeys(text),
        async press(key) {
            await (await session.switchTo().activeElement()).sendKeys(kKeys[key] ?? key);
        },
        evaluate: (fn, ...args) => session.executeScript(fn, ...args),
        async screenshot(file) {
            let picture;
            if (phoneFrame) {
                await session.switchTo().defaultContent();
                picture = await (await session.findElement({ css: 'iframe' })).takeScreenshot();
                await session.switchTo().frame(await session.findElement({ css: 'iframe' }));
            } else {
                picture = await session.takeScreenshot();
            }
            await writeFile(file, Buffer.from(picture, 'base64'));
        },
        size: () => session.executeScript(() => ({ width: innerWidth, height: innerHeight })),
        close: () =>
            session
                .switchTo()
                .defaultContent()
                .then(() => session.get('about:blank')),
    };
}

// An X display of its own, on the first free number (Xvfb -displayfd says which).
async function startXvfb() {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
        stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    const stop = () => xvfb.exitCode === null && xvfb.kill();
    const number = await Promise.race([
        once(xvfb.stdio[3], 'data').then(([data]) => String(data).trim()),
        once(xvfb, 'exit').then(() => ''),
        new Promise((resolve) => setTimeout(() => resolve(''), 15_000)),
    ]);
    if (!/^\d+$/.test(number)) {
        stop();
        throw new Error('Xvfb did not start');
    }
    return { display: `:${number}`, stop };
}

async function freePort() {
    const server = net.createServer().listen(0, '127.0.0.1');
    await once(server, 'listening');
    const { port } = server.address();
    server.close();
    return port;
}

async function untilAnswers(url, child, timeout = 15_000) {
    const end = Date.now() + timeout;
    while (child.exitCode === null && Date.now() < end) {
        if (
            await fetch(url).then(
                (answer) => answer.ok,
                () => false,
            )
        )
            return;
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error(`${url} did not answer`);
}
