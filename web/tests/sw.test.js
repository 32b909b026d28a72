// The service worker's answers, run in Node: sw.js as the site has it (its placeholders
// filled in as scripts/build_web.sh fills them), in a context that gives it a `self`, a cache
// holding the site's files and a network that names what it was asked for.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import vm from 'node:vm';

const kSource = await readFile(new URL('../sw.js', import.meta.url), 'utf8');

// The service worker of a site at `folder`; fetch(url, mode) says who answered and with what:
// 'cache <file>', 'network <url>', or 'not answered' (the browser goes to the network itself).
function serviceWorkerAt(folder) {
    const files = ['index.html', 'app.js', 'corvane_calc.wasm'];
    const source = kSource
        .replaceAll('@VERSION@', '9.9.9')
        .replaceAll('@DIGEST@', '0123456789abcdef')
        .replace("'@FILES@'", files.map((file) => `'${file}'`).join(', '));
    const location = new URL('sw.js', folder);
    const cached = new Map(['./', ...files].map((file) => [new URL(file, location).href, `cache ${file}`]));
    const listeners = new Map();
    const cache = {
        async match(request, { ignoreSearch = false } = {}) {
            const url = new URL(typeof request === 'string' ? request : request.url, location);
            if (ignoreSearch) url.search = '';
            return cached.get(url.href);
        },
    };
    const self = { location, addEventListener: (type, listener) => listeners.set(type, listener) };
    const context = {
        self,
        caches: { open: async () => cache },
        fetch: async (request) => `network ${request.url}`,
        URL,
    };
    vm.runInNewContext(source, context);
    return {
        async fetch(url, mode = 'no-cors') {
            let answer = null;
            listeners.get('fetch')({
                request: { url, mode, method: 'GET' },
                respondWith(promise) {
                    answer = promise;
                },
            });
            return answer ? await answer : 'not answered';
        },
    };
}

test("a navigation gets the page only at the page's own addresses; every other one goes to the network", async () => {
    const rows = [
        // site's folder, address navigated to, answer
        ['https://example.org/', 'https://example.org/', 'cache ./'],
        ['https://example.org/', 'https://example.org/index.html', 'cache ./'],
        ['https://example.org/', 'https://example.org/?premium=1', 'cache ./'],
        ['https://example.org/', 'https://example.org/index.html?x=1#premium=5', 'cache ./'],
        ['https://example.org/', 'https://example.org/about.html', 'not answered'],
        ['https://example.org/', 'https://example.org/blog/', 'not answered'],
        ['https://example.org/', 'https://example.org/blog/index.html', 'not answered'],
        ['https://example.org/', 'https://example.org/index.html/', 'not answered'],
        ['https://example.org/', 'https://example.org/app.js', 'not answered'],
        ['https://example.org/tools/calc/', 'https://example.org/tools/calc/', 'cache ./'],
        ['https://example.org/tools/calc/', 'https://example.org/tools/calc/index.html?a', 'cache ./'],
        ['https://example.org/tools/calc/', 'https://example.org/tools/calc/more/', 'not answered'],
        ['https://example.org/tools/calc/', 'https://other.example/tools/calc/', 'not answered'],
    ];
    for (const [folder, address, expected] of rows) {
        assert.equal(
            await serviceWorkerAt(folder).fetch(address, 'navigate'),
            expected,
            `${address} (site at ${folder})`,
        );
    }
});

test("the page's files come from the cache, whatever their query; anything else from the network", async () => {
    const sw = serviceWorkerAt('https://example.org/calc/');
    const rows = [
        ['https://example.org/calc/app.js', 'cache app.js'],
        ['https://example.org/calc/corvane_calc.wasm?v=2', 'cache corvane_calc.wasm'],
        ['https://example.org/calc/missing.js', 'network https://example.org/calc/missing.js'],
        ['https://cdn.example/app.js', 'not answered'],
    ];
    for (const [address, expected] of rows) assert.equal(await sw.fetch(address), expected, address);
});
