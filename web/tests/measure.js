// Measurements of the built page for the notes, never assertions:
//   1. the compressed size of everything a first visit loads (gzip -9 and brotli 11, as a
//      static host serves them; the icons as they are), the page alone and with the service
//      worker's copy of every file;
//   2. the time to the first computed figure: a share link opened in a fresh browser, and a
//      press of 开始计算 on a page just loaded;
//   3. every kind of bench/drawdown_bench.cpp through calc.js in Chromium and in Node (the
//      median of 5 runs each), the slowest named; and the longest task on the page's own
//      thread while the slowest kind runs through the page (the worker), and the time from
//      its address to its figures, chart and summary;
//   4. the schedule's CSV at its every-month limit (1,200,000 rows): the time to the download
//      and the longest task on the page's thread meanwhile;
//   5. the tables of what the policy returns: as the tables' worker makes them, in Node
//      (processor time: the kinds of bench/returns_bench.cpp, and inputs under a hundred payment
//      years drawn at random), and through the page: from 开始计算 to the tables, the slowest
//      kind's first row and last, the longest task on the page's thread meanwhile, and a new
//      press while it is at work.
//
//   node web/tests/measure.js [--only 5]   (after scripts/build_web.sh; npm ci in web/)

import { readFile, readdir, stat } from 'node:fs/promises';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

import { kRoot, kSite, launch, serve } from './browser/harness.js';

// The page's longest task from now on (0 where none was over 50 ms), kept by the page.
async function watchLongTasks(page) {
    await page.evaluate(() => {
        window.longest = 0;
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) window.longest = Math.max(window.longest, entry.duration);
        }).observe({ type: 'longtask' });
    });
}
const longestTask = (page) => page.evaluate(() => window.longest);

// The time from the page's latest ask for the tables to its latest mark `name`, in ms.
const sinceTablesAsked = (page, name) =>
    page.evaluate(
        (mark) =>
            performance.getEntriesByName(mark).at(-1).startTime -
            performance.getEntriesByName('corvane-tables-asked').at(-1).startTime,
        name,
    );

// --- 1. Sizes.
async function files(folder, prefix = '') {
    const found = [];
    for (const entry of await readdir(folder, { withFileTypes: true })) {
        const name = path.join(prefix, entry.name);
        if (entry.isDirectory()) found.push(...(await files(path.join(folder, entry.name), name)));
        else found.push(name);
    }
    return found.sort();
}
const sizes = [];
for (const name of await files(kSite)) {
    const bytes = await readFile(path.join(kSite, name));
    const compressible = !name.endsWith('.png');
    sizes.push({
        name,
        raw: bytes.length,
        gzip: compressible ? gzipSync(bytes, { level: 9 }).length : bytes.length,
        brotli: compressible
            ? brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length
            : bytes.length,
    });
}
const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;
console.log('1. Sizes (raw, gzip -9, brotli 11):');
for (const s of sizes)
    console.log(
        `   ${s.name.padEnd(28)} ${kib(s.raw).padStart(10)} ${kib(s.gzip).padStart(10)} ${kib(s.brotli).padStart(10)}`,
    );
// What the page itself asks for; the rest is fetched by the service worker on the first visit.
const pageFiles = new Set([
    'index.html',
    'style.css',
    'support.js',
    'app.js',
    'input_rules.js',
    'share_link.js',
    'box_typing.js',
    'box_rewrites.js',
    'worker_client.js',
    'update.js',
    'chart.js',
    'worker.js',
    'worker_calls.js',
    'calc.js',
    'corvane_calc.wasm',
    'manifest.webmanifest',
    'icons/corvane-calc.svg',
    'sw.js',
]);
const sum = (list, key) => list.reduce((total, s) => total + s[key], 0);
const pageOnly = sizes.filter((s) => pageFiles.has(s.name));
console.log(`   the page's own requests: gzip ${kib(sum(pageOnly, 'gzip'))}, brotli ${kib(sum(pageOnly, 'brotli'))}`);
// What the first results add: the section on what the policy returns and its worker (which
// loads calc.js and the module again, from the browser's cache).
const tablesFiles = new Set([
    'returns_section.js',
    'returns_rows.js',
    'tables_client.js',
    'tables_worker.js',
    'tables_work.js',
]);
const tablesOnly = sizes.filter((s) => tablesFiles.has(s.name));
console.log(
    `   the first results add the tables' files: gzip ${kib(sum(tablesOnly, 'gzip'))}, brotli ${kib(sum(tablesOnly, 'brotli'))}`,
);
console.log(
    `   with the service worker's copy of every file: gzip ${kib(sum(sizes, 'gzip'))}, brotli ${kib(sum(sizes, 'brotli'))}`,
);

// --- The kinds of bench/drawdown_bench.cpp, read from its table.
const benchSource = await readFile(path.join(kRoot, 'bench/drawdown_bench.cpp'), 'utf8');
const kinds = [...benchSource.matchAll(/\{"([^"]+)",\s*"([^"]*)",\s*"([^"]*)",\s*"([^"]*)",\s*"([^"]*)"\}/g)].map(
    ([, name, premium, years, payout, rate]) => ({ name, args: [premium, years, payout, rate] }),
);

const only = process.argv.includes('--only') ? process.argv[process.argv.indexOf('--only') + 1] : null;
const server = await serve();
const browser = await launch();
try {
    if (only !== '5') await pageMeasures();
    await tablesMeasures();
} finally {
    await browser.close();
    server.stop();
}

async function pageMeasures() {
    // --- 2. The first figure.
    const firstFigure = [];
    const afterClick = [];
    for (let i = 0; i < 5; ++i) {
        const context = await browser.newContext();
        const page = await context.newPage();
        await page.goto(`${server.url}#premium=1000&years=10&payout=24.93&rate=2.8`);
        await page.locator('html[data-computed]').waitFor({ state: 'attached' });
        firstFigure.push(await page.evaluate(() => performance.getEntriesByName('corvane-first-figure')[0].startTime));
        await context.close();

        const plain = await browser.newContext();
        const second = await plain.newPage();
        await second.goto(server.url, { waitUntil: 'load' });
        const start = Date.now();
        await second.getByRole('button', { name: '开始计算' }).click();
        await second.locator('html[data-computed]').waitFor({ state: 'attached' });
        afterClick.push(Date.now() - start);
        await plain.close();
    }
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    console.log('2. First computed figure (median of 5, fresh browser context each):');
    console.log(`   share link opened: ${median(firstFigure).toFixed(0)} ms after navigation start`);
    console.log(`   开始计算 pressed on a loaded page: ${median(afterClick).toFixed(0)} ms to the figures`);

    // --- 3. The kinds through calc.js, in Chromium's page thread and in Node.
    const page = await browser.newPage();
    await page.goto(server.url);
    const inChromium = await page.evaluate(async (list) => {
        const { loadCalc } = await import('./calc.js');
        const calc = await loadCalc();
        const times = [];
        for (const { args } of list) {
            calc.runBreakEven(...args);
            const runs = [];
            for (let i = 0; i < 5; ++i) {
                const start = performance.now();
                calc.runBreakEven(...args);
                runs.push(performance.now() - start);
            }
            times.push(runs.sort((a, b) => a - b)[2]);
        }
        return times;
    }, kinds);
    const { loadCalc } = await import(pathToFileURL(path.join(kSite, 'calc.js')).href);
    const calc = await loadCalc();
    const inNode = kinds.map(({ args }) => {
        calc.runBreakEven(...args);
        const runs = [];
        for (let i = 0; i < 5; ++i) {
            const start = performance.now();
            calc.runBreakEven(...args);
            runs.push(performance.now() - start);
        }
        return runs.sort((a, b) => a - b)[2];
    });
    console.log('3. bench/drawdown_bench.cpp kinds through calc.js, median of 5 (Chromium page thread | Node):');
    kinds.forEach((kind, i) =>
        console.log(
            `   ${inChromium[i].toFixed(3).padStart(9)} ms | ${inNode[i].toFixed(3).padStart(9)} ms  ${kind.name}`,
        ),
    );
    const slowest = inChromium.indexOf(Math.max(...inChromium));
    console.log(
        `   slowest in Chromium: "${kinds[slowest].name}", ${inChromium[slowest].toFixed(2)} ms (Node: ${inNode[slowest].toFixed(2)} ms)`,
    );

    // The slowest kind that the boxes can hold (each text as leaving a box leaves it) through
    // the page itself: the longest task on the page's thread meanwhile.
    const reachable = kinds
        .map((kind, i) => ({ ...kind, time: inChromium[i] }))
        .filter(
            ({ args: [p, y, m, r] }) =>
                calc.normalizeIntegerInput(p) === p &&
                calc.normalizeIntegerInput(y) === y &&
                calc.normalizeRealInput(m) === m &&
                calc.normalizeRealInput(r) === r,
        )
        .sort((a, b) => b.time - a.time)[0];
    console.log(`   slowest that the boxes can hold: "${reachable.name}", ${reachable.time.toFixed(2)} ms in Chromium`);
    const [premium, years, payout, rate] = reachable.args;
    const fragment = `#premium=${premium}&years=${years}&payout=${payout}&rate=${rate}`;
    // The page loaded and its worker ready (a first press computed) before the watch begins.
    const slowPage = await browser.newPage();
    await slowPage.goto(server.url);
    await slowPage.getByRole('button', { name: '开始计算' }).click();
    await slowPage.locator('html[data-computed="1"]').waitFor({ state: 'attached' });
    await watchLongTasks(slowPage);
    await slowPage.evaluate((f) => {
        performance.clearMarks();
        performance.mark('corvane-asked');
        location.hash = f;
    }, fragment);
    // The hundred-year notice, if it comes, is dismissed: the figures and the chart follow it.
    await slowPage
        .locator('html[data-computed="2"], dialog[open]')
        .first()
        .waitFor({ state: 'attached', timeout: 60_000 });
    const noticed = await slowPage.evaluate(
        () => performance.now() - performance.getEntriesByName('corvane-asked')[0].startTime,
    );
    if (await slowPage.locator('dialog[open]').count()) await slowPage.getByRole('button', { name: '确定' }).click();
    await slowPage.locator('html[data-computed="2"]').waitFor({ state: 'attached', timeout: 60_000 });
    const [drawn, summarised] = await slowPage.evaluate(() => {
        const at = (name) =>
            performance.getEntriesByName(name)[0].startTime -
            performance.getEntriesByName('corvane-asked')[0].startTime;
        return [
            at('corvane-chart-drawn'),
            performance.now() - performance.getEntriesByName('corvane-asked')[0].startTime,
        ];
    });
    console.log(
        `   that kind through the page, from the address: the figures (or the notice) ${noticed.toFixed(0)} ms, the chart drawn`,
    );
    console.log(
        `   ${drawn.toFixed(0)} ms (after the notice, if any), its summary ${summarised.toFixed(0)} ms; the longest task on the`,
    );
    console.log(`   page's thread ${await longestTask(slowPage)} ms (0: none over 50 ms)`);

    // --- 4. The schedule's CSV at its every-month limit: 1,200,000 rows, made in the worker.
    const csvPage = await browser.newPage();
    await csvPage.goto(`${server.url}#premium=100000&years=100000&payout=0.5&rate=0.05`);
    await csvPage.locator('html[data-computed], dialog[open]').first().waitFor({ state: 'attached', timeout: 60_000 });
    if (await csvPage.locator('dialog[open]').count()) await csvPage.getByRole('button', { name: '确定' }).click();
    await csvPage.locator('html[data-computed]').waitFor({ state: 'attached', timeout: 60_000 });
    await watchLongTasks(csvPage);
    const asked = Date.now();
    const [download] = await Promise.all([
        csvPage.waitForEvent('download', { timeout: 120_000 }),
        csvPage.getByRole('link', { name: '下载逐月明细（CSV）' }).click(),
    ]);
    const csvMs = Date.now() - asked;
    const { size } = await stat(await download.path());
    console.log(
        `4. The CSV of 1200000 rows (100000 years): ${csvMs} ms from the click to the download, ${(size / 2 ** 20).toFixed(1)} MiB;`,
    );
    console.log(`   longest task on the page's thread meanwhile ${await longestTask(csvPage)} ms (0: none over 50 ms)`);
}

// --- 5. The tables of what the policy returns.
async function tablesMeasures() {
    const { loadCalc } = await import(pathToFileURL(path.join(kSite, 'calc.js')).href);
    const { tablesFor } = await import(pathToFileURL(path.join(kSite, 'tables_work.js')).href);
    const calc = await loadCalc();
    const cpuMs = () => {
        const { user, system } = process.cpuUsage();
        return (user + system) / 1000;
    };
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    // Both tables as the worker makes them, with a typed horizon (a person's 20.5 years) and an
    // inflation: processor ms (the median of `repetitions` after a first call), and the wall
    // ms to the first horizon row of the last call.
    function time([premium, years, payout], repetitions) {
        const request = {
            texts: { premium, years, payout, rate: '2.8' },
            options: { horizon: 12 * Math.max(Number(years), 0) + 246, age: '30', inflation: '2' },
        };
        tablesFor(calc, request, () => {});
        const times = [];
        let firstRow = 0;
        for (let r = 0; r < repetitions; ++r) {
            const start = cpuMs();
            const wall = performance.now();
            firstRow = 0;
            tablesFor(calc, request, (message) => {
                if (!firstRow && message.table === 'horizons') firstRow = performance.now() - wall;
            });
            times.push(cpuMs() - start);
        }
        return { ms: median(times), firstRow };
    }
    console.log(
        "5. The tables of what the policy returns, as the tables' worker makes them in Node (processor ms; first row, wall ms):",
    );
    const source = await readFile(path.join(kRoot, 'bench/returns_bench.cpp'), 'utf8');
    const kinds = [...source.matchAll(/\{"([^"]+)",\s*"([^"]*)",\s*"([^"]*)",\s*"([^"]*)"\}/g)].map(
        ([, name, ...args]) => ({ name, args }),
    );
    for (const { name, args } of kinds) {
        const { ms, firstRow } = time(args, Number(args[1]) < 10000 ? 5 : 1);
        console.log(`   ${ms.toFixed(1).padStart(8)} ms, first row ${firstRow.toFixed(0).padStart(5)} ms  ${name}`);
    }
    // Inputs under a hundred payment years, as bench/returns_js_bench.mjs draws them.
    let state = 12345;
    const random = () => (state = (state * 1103515245 + 12345) % 2147483648) / 2147483648;
    const pick = (low, high) => Math.floor(low + random() * (high - low + 1));
    const drawn = [];
    for (let i = 0; i < 300; ++i) {
        const premium = i % 3 === 2 ? String(pick(-5000, 5000)) : String(pick(100, 200000));
        const years = String(pick(i % 5 === 0 ? -3 : 1, 99));
        const payout =
            i % 4 === 3 ? `${pick(1, 9)}e${pick(-45, 6)}` : (Number(premium) * (0.002 + 0.1 * random())).toPrecision(6);
        drawn.push({ args: [premium, years, payout], ms: time([premium, years, payout], 3).ms });
    }
    drawn.sort((a, b) => a.ms - b.ms);
    console.log(
        `   300 inputs under 100 payment years: median ${drawn[150].ms.toFixed(1)} ms, slowest ${drawn[299].ms.toFixed(1)} ms (${drawn[299].args.join(' ')})`,
    );

    // Through the page: from 开始计算 to both tables, for the defaults (median of 5 presses).
    const page = await browser.newPage();
    await page.goto(server.url);
    const pressed = [];
    const asked = [];
    for (let i = 1; i <= 6; ++i) {
        const start = await page.evaluate(() => performance.now());
        await page.getByRole('button', { name: '开始计算' }).click();
        await page.locator(`.returns[data-done="${i}"]`).waitFor({ state: 'attached', timeout: 30_000 });
        if (i === 1) continue; // the tables' worker loaded at the first
        pressed.push(
            await page.evaluate((s) => performance.getEntriesByName('corvane-tables-done').at(-1).startTime - s, start),
        );
        asked.push(await sinceTablesAsked(page, 'corvane-tables-done'));
    }
    console.log(
        `   the defaults through the page: tables done ${median(pressed).toFixed(0)} ms after 开始计算, ${median(asked).toFixed(0)} ms after they were asked for (median of 5)`,
    );

    // The slowest kind through the page, then a new press while its tables are at work.
    const slow = kinds.find(({ name }) => name.includes('slowest'));
    const [premium, years, payout] = slow.args;
    const slowPage = await browser.newPage();
    await slowPage.goto(server.url);
    await slowPage.getByRole('button', { name: '开始计算' }).click();
    await slowPage.locator('.returns[data-done="1"]').waitFor({ state: 'attached' });
    await watchLongTasks(slowPage);
    await slowPage.evaluate((f) => (location.hash = f), `#premium=${premium}&years=${years}&payout=${payout}&rate=2.8`);
    await slowPage.locator('dialog[open]').waitFor({ state: 'attached', timeout: 60_000 });
    await slowPage.getByRole('button', { name: '确定' }).click();
    await slowPage.locator('.returns[data-done="2"]').waitFor({ state: 'attached', timeout: 60_000 });
    console.log(
        `   "${slow.name}" through the page: first row ${(await sinceTablesAsked(slowPage, 'corvane-tables-first-row')).toFixed(0)} ms, ` +
            `both tables ${(await sinceTablesAsked(slowPage, 'corvane-tables-done')).toFixed(0)} ms after they were asked for; the longest task on the page's thread ` +
            `${await longestTask(slowPage)} ms (0: none over 50 ms)`,
    );
    // Again, and 300 ms into its tables a press for the defaults.
    await slowPage.evaluate((f) => (location.hash = f), `#premium=${premium}&years=${years}&payout=${payout}&rate=2.9`);
    await slowPage.locator('dialog[open]').waitFor({ state: 'attached', timeout: 60_000 });
    await slowPage.getByRole('button', { name: '确定' }).click();
    await slowPage.waitForTimeout(300);
    const busy = await slowPage.evaluate(() => !document.querySelector('.returns').dataset.done);
    for (const [label, text] of [
        ['年缴费金额（元）', '1000'],
        ['需缴费年限（年）', '10'],
        ['月返还金额（元）', '24.93'],
    ]) {
        await slowPage.getByRole('textbox', { name: label, exact: true }).fill(text);
    }
    const start = await slowPage.evaluate(() => performance.now());
    await slowPage.getByRole('button', { name: '开始计算' }).click();
    await slowPage.locator('.returns[data-done="4"]').waitFor({ state: 'attached', timeout: 60_000 });
    const [figures, tables] = await slowPage.evaluate(
        (s) => [
            performance.getEntriesByName('corvane-chart-drawn').at(-1).startTime - s,
            performance.getEntriesByName('corvane-tables-done').at(-1).startTime - s,
        ],
        start,
    );
    console.log(
        `   a press for the defaults 300 ms into those tables (${busy ? 'still at work' : 'already done'}): the figures and the chart ` +
            `${figures.toFixed(0)} ms, both tables ${tables.toFixed(0)} ms after it (a new tables' worker loaded)`,
    );
}
