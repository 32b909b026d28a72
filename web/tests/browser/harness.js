// What the browser runs of the page's tests share: the built site served on a free port of
// 127.0.0.1 (scripts/serve_web.py) and Debian's Chromium, headless, driven by playwright-core.

import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

import { chromium } from 'playwright-core';

export const kRoot = path.resolve(fileURLToPath(import.meta.url), '../../../..');
export const kSite = process.env.CORVANE_WEB_SITE ?? path.join(kRoot, 'build/web/site');
export const kOut = path.join(kRoot, 'build/web');

// As root Chromium needs --no-sandbox; the network flags keep it from calling out (this
// machine's network is closed) and the run quiet.
export const kChromiumArgs = [
    '--no-sandbox',
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
];

// Serves `folder` on a free port; resolves to { url, stop }.
export async function serve(folder = kSite, port = 0) {
    const server = spawn('python3', [path.join(kRoot, 'scripts/serve_web.py'), folder, String(port)], {
        stdio: ['ignore', 'pipe', 'inherit'],
    });
    const lines = createInterface({ input: server.stdout });
    const first = await Promise.race([
        once(lines, 'line').then(([line]) => line),
        once(server, 'exit').then(() => ''),
        new Promise((resolve) => setTimeout(() => resolve(''), 15_000)),
    ]);
    const match = /^Serving (http:\/\/\S+)$/.exec(first);
    const stop = () => {
        if (server.exitCode === null) server.kill();
    };
    if (!match) {
        stop();
        throw new Error(`the page's server did not start (${first || 'no answer'})`);
    }
    return { url: match[1], stop };
}

export function launch() {
    return chromium.launch({
        executablePath: process.env.CORVANE_CHROMIUM ?? '/usr/bin/chromium',
        args: kChromiumArgs,
        timeout: 60_000,
    });
}
