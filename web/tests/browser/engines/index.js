// The four browser engines the page is checked in, each as { name, launch() } over one of two
// adapters (puppeteer.js, webdriver.js). Every browser is Debian's own, started so that it
// stays off the network: it loads only the pages the tests ask for, from 127.0.0.1.
// CORVANE_ENGINES (a comma-separated list of ids: chromium,firefox,webkitgtk,wpe) runs only
// some of them.
//
// A launched browser: { open(url, { phone }) -> page, close() }. A page: { goto, reload, url,
// find(role, name) -> control, click(control), type(control, text) (key by key), press(key)
// (to the focused control), evaluate(fn, ...args), screenshot(file), size(), errors, close }.

import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { kChromiumArgs, serve } from '../harness.js';
import { launchPuppeteer } from './puppeteer.js';
import { launchWebDriver } from './webdriver.js';

const kHere = path.dirname(fileURLToPath(import.meta.url));

const chromium = {
    id: 'chromium',
    name: 'Chromium',
    phone: '360×640',
    launch: () =>
        launchPuppeteer({
            browser: 'chrome',
            executablePath: process.env.CORVANE_CHROMIUM ?? '/usr/bin/chromium',
            args: kChromiumArgs.filter((arg) => arg !== '--headless'), // puppeteer adds its own
        }),
};

const firefox = {
    id: 'firefox',
    name: 'Firefox',
    phone: '360×640',
    launch: () =>
        launchPuppeteer({
            browser: 'firefox',
            executablePath: '/usr/bin/firefox-esr',
            // puppeteer's profile already points Firefox's own services at an address that
            // does not exist; these keep it from looking ahead for pages.
            extraPrefsFirefox: {
                'ui.useOverlayScrollbars': 1, // as on phones: no 12 px taken by a scrollbar
                'network.dns.disablePrefetch': true,
                'network.prefetch-next': false,
                'network.predictor.enabled': false,
                'network.http.speculative-parallel-limit': 0,
            },
        }),
};

// WebKitGTK's stock MiniBrowser cannot be narrower than 447 px: a bare window of exactly a
// phone's size instead (webkit_window.py), and so every check runs at that size.
const webkitGtk = {
    id: 'webkitgtk',
    name: 'WebKitGTK',
    phone: '360×640, a bare window',
    launch: () =>
        launchWebDriver({
            driver: 'WebKitWebDriver',
            display: true,
            capabilities: {
                'webkitgtk:browserOptions': {
                    binary: path.join(kHere, 'webkit_window.py'),
                    args: ['--automation', '--size=360x640'], // these replace the defaults
                },
            },
        }),
};

// WPE WebKit 2.38 (as Safari 16.0): the oldest WebKit here. Its view is 1280×720 whatever
// is asked; the phone's size is a 360×640 frame on a page from another port.
const wpe = {
    id: 'wpe',
    name: 'WPE WebKit 2.38',
    phone: '360×640, in a frame',
    async launch() {
        const frames = await serveFrames();
        try {
            const browser = await launchWebDriver({
                driver: 'WPEWebDriver',
                capabilities: {
                    'wpe:browserOptions': {
                        binary: '/usr/lib/x86_64-linux-gnu/wpe-webkit-1.1/MiniBrowser',
                        args: ['--automation', '--headless'],
                    },
                },
                phoneFrame: (address) => `${frames.url}phone.html?src=${encodeURIComponent(address)}`,
            });
            return { ...browser, close: () => browser.close().finally(frames.stop) };
        } catch (error) {
            await frames.stop();
            throw error;
        }
    },
};

async function serveFrames() {
    const folder = await mkdtemp(path.join(tmpdir(), 'corvane-frame-'));
    await writeFile(
        path.join(folder, 'phone.html'),
        [
            '<!doctype html><meta charset="utf-8"><title>360×640</title>',
            '<style>body { margin: 0 } iframe { display: block; border: 0; width: 360px; height: 640px }</style>',
            '<iframe title="page"></iframe>',
            '<script>document.querySelector("iframe").src = new URLSearchParams(location.search).get("src");</script>',
            '',
        ].join('\n'),
    );
    const server = await serve(folder);
    return {
        url: server.url,
        stop: () => {
            server.stop();
            return rm(folder, { recursive: true, force: true });
        },
    };
}

const kAll = [chromium, firefox, webkitGtk, wpe];
const wanted = process.env.CORVANE_ENGINES?.split(',').map((id) => id.trim());
export const kEngines = wanted ? kAll.filter(({ id }) => wanted.includes(id)) : kAll;
