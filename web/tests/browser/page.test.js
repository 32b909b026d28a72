// The page end to end in Debian's headless Chromium, driven as a person drives it: by the
// labels and roles of its controls. Runs against the built site (scripts/build_web.sh).

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { kOut, kSite, launch, serve } from './harness.js';

const kPremium = '年缴费金额（元）';
const kYears = '需缴费年限（年）';
const kPayout = '月返还金额（元）';
const kRate = '存款年利率（%）';
const kTotal = '共领取金额（元）';
const kBalance = '剩余金额（元）';
const kTime = '回本时间';
const kNotice = '100年也不能回本，歇歇吧！';
const kAge = '投保年龄（岁）';
const kInflation = '通胀率（%）';
const kPayoutYears = '领取年限（年）';
const kHorizonTable = '各领取年限的回本利率';
const kRateTable = '各存款年利率的回本时间';

let server;
let browser;
let calc; // the site's calc.js in Node: what the tables must show

before(async () => {
    server = await serve();
    browser = await launch();
    const { loadCalc } = await import(pathToFileURL(path.join(kSite, 'calc.js')).href);
    calc = await loadCalc(pathToFileURL(path.join(kSite, 'corvane_calc.wasm')));
});
after(async () => {
    await browser?.close();
    server?.stop();
});

// A new page in a context of its own; errors on the page fail the test that opened it, but
// those that `allowErrors` matches. `prepare(context)` runs before the page opens (routes,
// scripts that run before the page's own).
async function openPage(t, options = {}, address = server.url, { allowErrors = null, prepare = null } = {}) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 900 }, ...options });
    t.after(() => context.close());
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await prepare?.(context);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
    t.after(() =>
        assert.deepEqual(
            errors.filter((error) => !allowErrors?.test(error)),
            [],
            'no error on the page',
        ),
    );
    await page.goto(address);
    return page;
}

// Waits until `predicate(arg)`, run in the page, is true. (Playwright's waitForFunction
// evaluates a string in the page, which the page's policy refuses: no eval.)
async function until(page, predicate, arg, timeout = 15_000) {
    const end = Date.now() + timeout;
    for (;;) {
        // A navigation (a reload) may end an evaluation: try again in the new page.
        if (await page.evaluate(predicate, arg).catch(() => false)) return;
        if (Date.now() > end) throw new Error(`timed out waiting for ${predicate} (${JSON.stringify(arg)})`);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

// The version the built site says it is.
async function siteVersion() {
    return /kVersion = '([^']+)'/.exec(await readFile(path.join(kSite, 'sw.js'), 'utf8'))[1];
}

const box = (page, label) => page.getByRole('textbox', { name: label, exact: true });
const result = (page, label) => page.getByLabel(label, { exact: true });

async function results(page) {
    return {
        total: await result(page, kTotal).textContent(),
        balance: await result(page, kBalance).textContent(),
        time: await result(page, kTime).textContent(),
    };
}

// Presses 开始计算 and waits until the results of that press are on the page.
async function compute(page) {
    const before = await page.evaluate(() => Number(document.documentElement.dataset.computed ?? 0));
    await page.getByRole('button', { name: '开始计算' }).click();
    await until(page, (n) => Number(document.documentElement.dataset.computed ?? 0) > n, before);
}

// Pastes `text` into the box `target` in place of its text, with Ctrl+V, as a person pastes.
// (Playwright's fill() types: the page's filter sees it.)
async function paste(page, target, text) {
    await page.evaluate((t) => navigator.clipboard.writeText(t), text);
    await target.fill('');
    await target.press('Control+V');
}

// The number of the tables last finished (0 before any), and waiting for a later one.
const tablesDone = (page) => page.evaluate(() => Number(document.querySelector('.returns').dataset.done ?? 0));
async function untilTablesAfter(page, n) {
    await until(page, (k) => Number(document.querySelector('.returns').dataset.done ?? 0) > k, n, 30_000);
}

// A table's rows as text: for each row its cells' lines, joined by " | " and " / ".
async function tableRows(page, name) {
    const table = page.getByRole('table', { name, exact: true });
    return table
        .locator('tbody tr')
        .evaluateAll((rows) =>
            rows.map((row) =>
                [...row.cells]
                    .map((cell) => [...cell.children].map((line) => line.textContent).join(' / '))
                    .join(' | '),
            ),
        );
}

async function fillBoxes(page, [premium, years, payout, rate]) {
    for (const [label, text] of [
        [kPremium, premium],
        [kYears, years],
        [kPayout, payout],
        [kRate, rate],
    ]) {
        await paste(page, box(page, label), text);
    }
}

test("the defaults give the window's figures; the check equation under 算式; results announced", async (t) => {
    const page = await openPage(t);
    assert.equal(await page.title(), 'Corvane养老险计算器');
    assert.equal(await page.locator('html').getAttribute('lang'), 'zh-CN');
    assert.deepEqual(
        await Promise.all([kPremium, kYears, kPayout, kRate].map((label) => box(page, label).inputValue())),
        ['1000', '10', '24.93', '2.8'],
    );
    assert.deepEqual(await results(page), { total: '', balance: '', time: '' });
    await compute(page);
    assert.deepEqual(await results(page), { total: '18822.2', balance: '2.99671', time: '62年11月' });
    const equation = page.getByLabel('算式', { exact: true });
    assert.equal(await equation.isVisible(), false, 'the equation is hidden until asked for');
    await page.getByText('算式', { exact: true }).click();
    assert.equal(await equation.textContent(), '755*24.93+2.99671=18825.14710283');
    assert.match(
        await page.getByRole('status').filter({ hasText: '回本时间' }).textContent(),
        /62年11月.*18822\.2.*2\.99671/,
    );
    assert.match(await page.locator('#chart-summary').textContent(), /缴费 120 个月，领取 635 个月/);
    assert.match(await page.getByText(/^版本 /).textContent(), /^版本 \d+\.\d+\.\d+/);
});

test('typing is filtered as in the window, input-method commits included; pasting and dropping are not', async (t) => {
    const page = await openPage(t);
    const premium = box(page, kPremium);
    const rate = box(page, kRate);
    const rows = [
        // box, typed, left in the box
        [premium, '1a2+３。4-.5', '124-5'],
        [rate, '2.8e5,。０', '2.85'],
        [rate, '-.5 ', '-.5'],
    ];
    for (const [target, typed, expected] of rows) {
        await target.fill('');
        await target.pressSequentially(typed);
        assert.equal(await target.inputValue(), expected, `typed ${typed}`);
    }

    // An input method's composition is left alone while it lasts; its commit is filtered.
    const cdp = await page.context().newCDPSession(page);
    await premium.fill('1');
    await premium.press('End');
    await cdp.send('Input.imeSetComposition', { text: '１２', selectionStart: 2, selectionEnd: 2 });
    assert.equal(await premium.inputValue(), '1１２', 'the composition as the input method shows it');
    await cdp.send('Input.insertText', { text: '１２3。' });
    assert.equal(await premium.inputValue(), '13', 'the commit, filtered');
    await cdp.send('Input.insertText', { text: '4５' });
    assert.equal(await premium.inputValue(), '134', 'a commit without composition, filtered');

    // Pasting goes in unchanged, line breaks included; leaving the box then rewrites it.
    await paste(page, premium, '１２ab\r\n00');
    assert.equal(await premium.inputValue(), '１２ab\n00', 'pasted as it is (a textarea keeps LF)');
    await paste(page, rate, '1e5 元');
    assert.equal(await rate.inputValue(), '1e5 元');
    await rate.press('Tab');
    await until(page, () => document.getElementById('编辑框4').value === '100000');
    // Dropping a text on a box is not filtered either.
    await premium.fill('');
    const { x, y, width, height } = await premium.boundingBox();
    const data = { items: [{ mimeType: 'text/plain', data: '１２ab 3' }], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
        await cdp.send('Input.dispatchDragEvent', { type, x: x + width / 2, y: y + height / 2, data });
    }
    assert.equal(await premium.inputValue(), '１２ab 3', 'dropped as it is');
    await paste(page, box(page, kYears), '10\n00');
    await box(page, kYears).blur();
    await until(page, () => document.getElementById('编辑框2').value === '10');
});

test("leaving a box rewrites it, each time, as the window's boxes do", async (t) => {
    const page = await openPage(t);
    const rows = [
        [kPremium, '007', '7'],
        [kPremium, '3000000000', '2147483647'],
        [kPremium, '9223372036854775808', '-2147483648'],
        [kYears, '12.9', '12'],
        [kYears, '--5', ''],
        [kPayout, '24.931234', '24.9312'],
        [kPayout, '1234567', '1.23457e+006'],
        [kRate, '1' + '0'.repeat(39), '1.#INF'],
        [kRate, '1.#INF', '1'], // left again: the rewrite reads its own text anew
        [kRate, '0.0000001', '1e-007'],
    ];
    for (const [label, text, expected] of rows) {
        const target = box(page, label);
        await paste(page, target, text);
        await page.getByRole('heading', { level: 1 }).click(); // the box is left
        await until(page, ([id, want]) => document.getElementById(id).value === want, [
            await target.getAttribute('id'),
            expected,
        ]);
    }
});

test('Enter computes, rewrites the box it is pressed in and keeps the focus there', async (t) => {
    const page = await openPage(t);
    const payout = box(page, kPayout);
    await payout.fill('050.0');
    const before = await page.evaluate(() => Number(document.documentElement.dataset.computed ?? 0));
    await payout.press('Enter');
    await until(page, (n) => Number(document.documentElement.dataset.computed ?? 0) > n, before);
    assert.deepEqual(await results(page), { total: '11400', balance: '21.9709', time: '19年' });
    assert.equal(await payout.inputValue(), '50');
    assert.equal(await page.evaluate(() => document.activeElement.id), '编辑框3');
});

test('the hundred-year notice: a modal dialog, the results after it, the focus back', async (t) => {
    const page = await openPage(t);
    await compute(page); // the defaults' results stay while the notice is shown
    await fillBoxes(page, ['1000', '10', '0', '2.8']);
    const button = page.getByRole('button', { name: '开始计算' });
    await button.click();
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    assert.equal((await dialog.textContent()).trim().split(/\s+/)[0], kNotice);
    assert.equal(await dialog.getByRole('button').count(), 1, 'one button');
    assert.deepEqual(await results(page), { total: '18822.2', balance: '2.99671', time: '62年11月' });
    assert.equal(await page.evaluate(() => document.querySelector('dialog').matches(':modal')), true);
    await page.keyboard.press('Enter'); // the dialog's one button has the focus
    await dialog.waitFor({ state: 'hidden' });
    await until(page, () => document.getElementById('编辑框5').value === '100年');
    assert.deepEqual(await results(page), { total: '0', balance: '144994', time: '100年' });
    assert.equal(await page.evaluate(() => document.activeElement.textContent), '开始计算', 'focus back');
});

test('a resize while the notice is open: the chart is drawn for the new width once it closes', async (t) => {
    const page = await openPage(t, { viewport: { width: 1024, height: 900 } });
    await compute(page);
    await fillBoxes(page, ['1000', '10', '0', '2.8']);
    await page.getByRole('button', { name: '开始计算' }).click();
    await page.getByRole('dialog').waitFor();
    await page.setViewportSize({ width: 500, height: 900 });
    await page.waitForTimeout(300); // the resize is seen, and the shown chart drawn again
    await page.keyboard.press('Escape');
    await until(page, () => document.getElementById('编辑框5').value === '100年');
    const plotWidth = () => {
        const canvas = document.getElementById('chart');
        return String(Math.round((canvas.clientWidth - 64 - 12) * (window.devicePixelRatio || 1)));
    };
    await until(
        page,
        (width) => document.getElementById('chart').dataset.columns === width,
        await page.evaluate(plotWidth),
    );
    assert.match(await page.locator('#chart-summary').textContent(), /领取 1080 个月/);
});

test('the address is the share link: replaced, not added, and it reopens the calculation', async (t) => {
    const page = await openPage(t);
    await fillBoxes(page, ['2000', '20', '100', '3.5']);
    const historyLength = await page.evaluate(() => history.length);
    await compute(page);
    const figures = await results(page);
    assert.equal(await page.evaluate(() => history.length), historyLength, 'no history entry added');
    const link = page.url();
    assert.match(link, /#premium=2000&years=20&payout=100&rate=3\.5$/);

    const other = await openPage(t, {}, link);
    await until(other, () => document.documentElement.dataset.computed);
    assert.deepEqual(await results(other), figures);
    assert.equal(await box(other, kPayout).inputValue(), '100');

    // A link's texts are rewritten as a left box's text would be.
    const loose = await openPage(t, {}, `${server.url}#premium=007&years=10.9&payout=24.930001&rate=2.8%25`);
    await until(loose, () => document.documentElement.dataset.computed);
    assert.deepEqual(
        await Promise.all([kPremium, kYears, kPayout, kRate].map((label) => box(loose, label).inputValue())),
        ['7', '10', '24.93', '2.8'],
    );
});

test("the schedule as a CSV file: the command line's --schedule text, UTF-8 with its mark", async (t) => {
    const page = await openPage(t);
    await fillBoxes(page, ['1000', '1', '75', '0']);
    await compute(page);
    const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.getByRole('link', { name: '下载逐月明细（CSV）' }).click(),
    ]);
    const bytes = await readFile(await download.path());
    const months = Array.from({ length: 12 }, (_, i) => `${i + 1},payment,${925 - 75 * i},1\n`).join('');
    assert.equal(bytes.toString('utf8'), `\uFEFFmonth,phase,balance,months\n${months}13,drawdown,25,1\n`);
    assert.match(
        await page.locator('#chart-summary').textContent(),
        /缴费 12 个月，领取 1 个月；余额最高 925 元，在第 1 个月/,
    );
});

test('long schedules are drawn and summarised: growth to infinity, the slowest input known', async (t) => {
    const rows = [
        // name, the four texts, the results, the summary's beginning
        [
            'defaults over 2147483647 years',
            ['1000', '2147483647', '24.93', '2.8'],
            /^缴费 25769803764 个月，领取 2 个月；余额最高 1\.#INF 元，在第 1201 至 25769803764 个月间；100年也不能回本/,
        ],
        ['slow growth over 100000 years', ['100000', '100000', '0.5', '0.05'], /^缴费 1200000 个月/],
        [
            'a drawdown that never ends before the horizon',
            ['1000', '10', '0', '2.8'],
            /^缴费 120 个月，领取 1080 个月；.*100年也不能回本，剩余 144994 元。$/,
        ],
    ];
    for (const [name, texts, summary] of rows) {
        const [premium, years, payout, rate] = texts;
        const page = await openPage(
            t,
            { viewport: { width: 800, height: 900 } },
            `${server.url}#premium=${premium}&years=${years}&payout=${payout}&rate=${rate}`,
        );
        await until(page, () => document.documentElement.dataset.computed || document.querySelector('dialog').open);
        if (await page.getByRole('dialog').isVisible()) await page.getByRole('button', { name: '确定' }).click();
        await until(page, () => document.documentElement.dataset.computed);
        console.log(name, await page.locator('#chart-summary').textContent());
        assert.match(await page.locator('#chart-summary').textContent(), summary, name);
        await page.waitForTimeout(200);
        await page.locator('#chart').screenshot({ path: path.join(kOut, `chart-${name.replaceAll(' ', '-')}.png`) });
    }
});

test('what the policy returns: two tables with headers under the results, announced, each rate as the window shows it', async (t) => {
    const page = await openPage(t);
    await compute(page);
    await untilTablesAfter(page, 0);
    assert.equal(await page.getByRole('status').filter({ hasText: '回报表' }).textContent(), '回报表已算好。');

    const horizons = page.getByRole('table', { name: kHorizonTable, exact: true });
    assert.deepEqual(await horizons.getByRole('columnheader').allTextContents(), [
        '领取年限',
        '回本利率',
        '内部收益率',
    ]);
    assert.deepEqual(await horizons.getByRole('rowheader').allTextContents(), [
        '5年',
        '10年',
        '15年',
        '20年',
        '25年',
        '30年',
        '35年',
        '40年',
        '45年',
        '50年',
        '55年',
        '60年',
    ]);
    const rows = await tableRows(page, kHorizonTable);
    assert.equal(rows[5], '30年 | 1.23% / 精确值 1.2264206 / 年化 1.23% | 1.21% / 年化 1.22%');
    assert.equal(
        rows[0],
        '5年 | -19.53% / 精确值 -19.53356 / 年化 -17.88% | -19.88% / 年化 -18.17%',
        'balances above 0: no note',
    );
    assert.equal(await horizons.getAttribute('aria-busy'), null);
    assert.match(await page.locator(`#${await horizons.getAttribute('aria-describedby')}`).textContent(), /IRR.*略高/);

    const rates = page.getByRole('table', { name: kRateTable, exact: true });
    assert.deepEqual(await rates.getByRole('columnheader').allTextContents(), [
        '存款年利率',
        '回本时间',
        '共领取金额（元）',
        '剩余金额（元）',
    ]);
    const expected = calc.rateTable('1000', '10', '24.93', '2.8').map(({ rate, typed }) => {
        const { breakEvenTime, totalReceived, balance, noticeDue } = calc.runBreakEven('1000', '10', '24.93', rate);
        return [
            `${rate}%${typed ? ' / 所填' : ''}`,
            breakEvenTime + (noticeDue ? ' / 仍未回本' : ''),
            totalReceived,
            balance,
        ].join(' | ');
    });
    assert.equal(expected.length, 14);
    assert.deepEqual(await tableRows(page, kRateTable), expected);
    assert.equal(expected[8], '2.8% / 所填 | 62年11月 | 18822.2 | 2.99671', 'the typed rate: the figures above');
});

test("the section's boxes remake the tables alone: ages, real rates, a horizon of one's own, in the link", async (t) => {
    const page = await openPage(t);
    await compute(page);
    await untilTablesAfter(page, 0);
    const computed = await page.evaluate(() => document.documentElement.dataset.computed);
    await box(page, kAge).pressSequentially('3a0.');
    await paste(page, box(page, kInflation), '2.50');
    const payoutYears = box(page, kPayoutYears);
    await payoutYears.pressSequentially('41');
    const done = await tablesDone(page);
    await payoutYears.press('Enter');
    await untilTablesAfter(page, done);
    assert.equal(
        await page.evaluate(() => document.documentElement.dataset.computed),
        computed,
        'the figures are not computed again',
    );
    assert.deepEqual(
        await Promise.all([kAge, kInflation, kPayoutYears].map((label) => box(page, label).inputValue())),
        ['30', '2.5', '41'],
    );
    assert.equal(await page.evaluate(() => document.activeElement.id), 'option-payoutYears', 'the focus stays');

    const rows = await tableRows(page, kHorizonTable);
    assert.equal(rows.length, 13);
    assert.equal(
        rows[5],
        '30年 / 领取至70岁 | 1.23% / 精确值 1.2264206 / 年化 1.23% / 实际 -1.24% | 1.21% / 年化 1.22% / 实际 -1.25%',
    );
    assert.equal(
        rows[8],
        '41年 / 领取至81岁 / 所填 | 2.26% / 精确值 2.264803 / 年化 2.29% / 实际 -0.21% | 2.26% / 年化 2.28% / 实际 -0.21%',
    );
    assert.equal(await page.locator('.returns tbody tr.typed').count(), 2, 'the typed horizon and the typed rate');
    const link = page.url();
    assert.match(link, /#premium=1000&years=10&payout=24\.93&rate=2\.8&age=30&inflation=2\.5&payoutYears=41$/);

    // 更新回报表 does the same; the link reopens all of it.
    await paste(page, box(page, kAge), '45');
    await page.getByRole('button', { name: '更新回报表' }).click();
    await untilTablesAfter(page, done + 1);
    assert.match((await tableRows(page, kHorizonTable))[5], /^30年 \/ 领取至85岁 \|/);
    const other = await openPage(t, {}, page.url());
    await untilTablesAfter(other, 0);
    assert.deepEqual(
        await Promise.all([kAge, kInflation, kPayoutYears].map((label) => box(other, label).inputValue())),
        ['45', '2.5', '41'],
    );
    assert.deepEqual(await tableRows(other, kHorizonTable), await tableRows(page, kHorizonTable));
});

test("the tables as CSV files: the command line's lines under a header", async (t) => {
    const page = await openPage(
        t,
        {},
        `${server.url}#premium=1000&years=10&payout=24.93&rate=2.8&age=30&payoutYears=41`,
    );
    await untilTablesAfter(page, 0);
    const rows = [
        // link, header, calc.js's rows
        [
            '下载回本利率表（CSV）',
            'months,payout_years,age,typed,rate,',
            calc.horizonTable('1000', '10', '24.93', { horizon: 612, age: '30' }),
        ],
        ['下载利率对照表（CSV）', 'rate,typed,total_received,', calc.rateTable('1000', '10', '24.93', '2.8')],
    ];
    for (const [name, header, expected] of rows) {
        const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('link', { name }).click()]);
        const [first, ...lines] = (await readFile(await download.path(), 'utf8')).split('\n');
        assert.ok(first.startsWith(`\uFEFF${header}`), name);
        assert.deepEqual(lines, [...expected.map(({ line }) => line.replaceAll('\t', ',')), ''], name);
    }
});

test('negative premiums and payouts: every row says the rate may not be the only one', async (t) => {
    const page = await openPage(t, {}, `${server.url}#premium=-1000&years=10&payout=-24.93&rate=2.8`);
    await untilTablesAfter(page, 0);
    const rows = await tableRows(page, kHorizonTable);
    assert.equal(rows.length, 12);
    for (const row of rows) assert.match(row, /^\S+ \| 任何利率 \/ 存款都在此前用完 \/ 未必每个利率都如此 \|/);
    assert.equal(await page.locator('#horizon-caveat').isVisible(), true);
});

test('slow tables hold up nothing: rows come as they are found, rewrites go on, a new press ends them', async (t) => {
    // Counts the tables' workers ended by the page.
    const prepare = (context) =>
        context.addInitScript(() => {
            window.tablesEnded = 0;
            const terminate = Worker.prototype.terminate;
            Worker.prototype.terminate = function () {
                window.tablesEnded += 1;
                return terminate.call(this);
            };
        });
    // Thousands of payment years where the balance creeps: the slowest table of horizons known.
    const page = await openPage(t, {}, `${server.url}#premium=8699175&years=76104&payout=724922&rate=2.8`, { prepare });
    await page.getByRole('dialog').waitFor();
    await page.keyboard.press('Escape');
    await until(page, () => document.querySelector('#horizon-table tbody').rows.length > 0);
    assert.equal(await tablesDone(page), 0, 'the first row shown while the others are searched');
    const premium = box(page, kPremium);
    await paste(page, premium, '01000');
    await page.getByRole('heading', { level: 1 }).click();
    await until(page, () => document.getElementById('编辑框1').value === '1000');
    assert.equal(await tablesDone(page), 0, 'a box rewritten while the tables are at work');

    await fillBoxes(page, ['1000', '10', '24.93', '2.8']);
    await compute(page);
    await untilTablesAfter(page, 0);
    assert.deepEqual(await results(page), { total: '18822.2', balance: '2.99671', time: '62年11月' });
    assert.equal((await tableRows(page, kHorizonTable))[5].split(' | ')[1].split(' / ')[0], '1.23%');
    assert.equal(await page.evaluate(() => window.tablesEnded), 1, "the stale tables' worker ended");
});

test('a hostile address is only text: never run, never shown as markup', async (t) => {
    const hostile =
        '#premium=%3Cimg%20src=x%20onerror=window.pwned=1%3E' +
        '&years=<script>window.pwned=2</script>%E0%A4%A' +
        `&payout=${'9'.repeat(200_000)}` +
        '&rate=%%%22%3E%3Csvg%20onload=window.pwned=3%3E';
    const page = await openPage(t, {}, `${server.url}${hostile}`);
    let dialogs = 0;
    page.on('dialog', (dialog) => {
        dialogs += 1;
        dialog.dismiss();
    });
    await until(page, () => document.documentElement.dataset.computed);
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.equal(await page.locator('img, svg, script:not([src])').count(), 0);
    assert.equal(dialogs, 0);
    assert.deepEqual(
        await Promise.all([kPremium, kYears, kPayout, kRate].map((label) => box(page, label).inputValue())),
        ['', '', '1.#INF', ''],
    );
    assert.deepEqual(await results(page), { total: '0', balance: '0', time: '0年' });
});

test("after one visit the page loads and computes with the network off; the site's other addresses stay its own", async (t) => {
    const page = await openPage(t, {}, server.url, { allowErrors: /status of 404/ });
    await until(page, () => document.documentElement.dataset.offlineReady && navigator.serviceWorker.controller);
    // The test's site is at the top of its server: another address there is not the page.
    const elsewhere = await page.goto(`${server.url}elsewhere/`);
    assert.equal(elsewhere.status(), 404);
    assert.equal(await page.getByRole('button', { name: '开始计算' }).count(), 0);
    await page.context().setOffline(true);
    await page.goto(`${server.url}index.html?from=home`);
    await box(page, kPayout).fill('50');
    await compute(page);
    assert.deepEqual(await results(page), { total: '11400', balance: '21.9709', time: '19年' });
    assert.match(await page.getByText(/^版本 /).textContent(), /已可离线使用/);
});

// A copy of the site as its next version (the version with "-next"), removed after test `t`.
async function nextVersion(t) {
    const next = await mkdtemp(path.join(tmpdir(), 'corvane-site-'));
    t.after(() => rm(next, { recursive: true, force: true }));
    await cp(kSite, next, { recursive: true });
    const version = /kVersion = '([^']+)'/.exec(await readFile(path.join(next, 'sw.js'), 'utf8'))[1];
    for (const file of ['index.html', 'sw.js']) {
        const text = await readFile(path.join(next, file), 'utf8');
        await writeFile(path.join(next, file), text.replaceAll(version, `${version}-next`));
    }
    return next;
}

// Serves `site` at the same origin (port) as the site, until the end of test `t`.
async function serveInstead(t, site) {
    const port = new URL(server.url).port;
    server.stop();
    server = await serve(site, port);
    t.after(async () => {
        server.stop();
        server = await serve(kSite, port);
    });
}

test('a new version replaces the cached one at the next visit, and says so', async (t) => {
    const next = await nextVersion(t);
    const page = await openPage(t);
    await until(page, () => document.documentElement.dataset.offlineReady && navigator.serviceWorker.controller);
    await compute(page);
    await serveInstead(t, next);
    await page.reload();
    await until(page, () => document.getElementById('update').textContent.includes('已更新到新版本'), null, 20_000);
    assert.match(await page.getByText(/^版本 /).textContent(), /-next.*已更新到新版本 \S+-next/);
    // The boxes held what was computed: the new version computes them again.
    await until(page, () => document.getElementById('编辑框5').value);
    assert.deepEqual(await results(page), { total: '18822.2', balance: '2.99671', time: '62年11月' });
});

test('a new version taking over while the page is in use keeps what was typed', async (t) => {
    const next = await nextVersion(t);
    const page = await openPage(t);
    await until(page, () => document.documentElement.dataset.offlineReady && navigator.serviceWorker.controller);
    await page.reload(); // a visit of a page the service worker already keeps
    await compute(page);
    // Typed after the last calculation: one box left (so rewritten), one still being typed in.
    await paste(page, box(page, kRate), '3.50');
    const premium = box(page, kPremium);
    await premium.click();
    await premium.press('End');
    await premium.pressSequentially('7');
    await serveInstead(t, next);
    // The browser looks for a new version now, as it does at a visit.
    await page
        .evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => registration.update()))
        .catch(() => {});
    await until(page, () => document.getElementById('update').textContent.includes('已更新到新版本'), null, 20_000);
    assert.match(await page.getByText(/^版本 /).textContent(), /-next/);
    assert.deepEqual(
        await Promise.all([kPremium, kYears, kPayout, kRate].map((label) => box(page, label).inputValue())),
        ['10007', '10', '24.93', '3.5'],
    );
    assert.equal(await page.evaluate(() => document.activeElement.id), '编辑框1', 'the focus where it was');
});

test('a calculation module that cannot work says so in Chinese, and every call then fails instead of waiting', async (t) => {
    const version = await siteVersion();
    const rows = [
        // name, file, what is served instead, the status line after 开始计算
        [
            'the worker does not load',
            'worker.js',
            () => ({ status: 404 }),
            /^无法计算：计算模块未能载入，请重新载入页面。$/,
        ],
        [
            'the WebAssembly module does not load',
            'corvane_calc.wasm',
            () => ({ status: 404 }),
            /^无法计算：计算模块未能载入，请重新载入页面。$/,
        ],
        [
            'calc.js of another version than the module',
            'calc.js',
            (text) => ({ body: text.replaceAll(`'${version}'`, "'0.0.1-stale'") }),
            /^无法计算：计算模块的文件版本不一致，请重新载入页面。$/,
        ],
    ];
    for (const [name, file, serve, expected] of rows) {
        const prepare = (context) =>
            context.route(`**/${file}`, async (route) => {
                const served = serve(await (await route.fetch()).text());
                await route.fulfill({ contentType: 'text/javascript', ...served });
            });
        const page = await openPage(t, { serviceWorkers: 'block' }, server.url, { prepare, allowErrors: /./ });
        const status = page.locator('#status');
        await page.getByRole('button', { name: '开始计算' }).click();
        await until(
            page,
            (pattern) => new RegExp(pattern).test(document.getElementById('status').textContent),
            expected.source,
        );
        assert.doesNotMatch(await status.textContent(), /[A-Za-z]/, `${name}: no technical detail in the status line`);
        assert.deepEqual(await results(page), { total: '', balance: '', time: '' }, name);
    }
});

test('tables that cannot be made say so in Chinese; the figures above them stand', async (t) => {
    for (const file of ['tables_worker.js', 'returns_section.js']) {
        const prepare = (context) => context.route(`**/${file}`, (route) => route.fulfill({ status: 404 }));
        const page = await openPage(t, { serviceWorkers: 'block' }, server.url, { prepare, allowErrors: /./ });
        await compute(page);
        assert.deepEqual(await results(page), { total: '18822.2', balance: '2.99671', time: '62年11月' }, file);
        await until(page, () =>
            /^回报表无法计算：计算模块未能载入，请重新载入页面。$/.test(
                document.getElementById('returns-status').textContent,
            ),
        );
    }
});

test('blocked storage and service workers (private modes) leave the page computing', async (t) => {
    const rows = [
        [
            'sessionStorage and navigator.serviceWorker throw',
            () => {
                const refuse = () => {
                    throw new DOMException('The operation is insecure.', 'SecurityError');
                };
                Object.defineProperty(window, 'sessionStorage', { get: refuse });
                Object.defineProperty(Navigator.prototype, 'serviceWorker', { get: refuse });
            },
        ],
        [
            'storage calls and the registration throw',
            () => {
                const refuse = () => {
                    throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
                };
                Storage.prototype.getItem = refuse;
                Storage.prototype.setItem = refuse;
                ServiceWorkerContainer.prototype.register = refuse;
            },
        ],
    ];
    for (const [name, script] of rows) {
        const page = await openPage(t, {}, server.url, { prepare: (context) => context.addInitScript(script) });
        await compute(page);
        assert.deepEqual(await results(page), { total: '18822.2', balance: '2.99671', time: '62年11月' }, name);
    }
});

test('a browser that cannot run the page says so instead of showing dead controls', async (t) => {
    const rows = [
        // name, how the browser is made to lack it
        ['no WebAssembly', { script: () => delete globalThis.WebAssembly }],
        ['no <dialog>', { script: () => delete globalThis.HTMLDialogElement }],
        [
            'no module workers',
            {
                script: () => {
                    const Native = globalThis.Worker;
                    globalThis.Worker = function Worker(url) {
                        return new Native(url); // a worker of the old kind: its options are never read
                    };
                },
            },
        ],
        ['a module of the page refused (older syntax only)', { route: 'share_link.js' }],
    ];
    for (const [name, { script, route }] of rows) {
        const prepare = async (context) => {
            if (script) await context.addInitScript(script);
            if (route)
                await context.route(`**/${route}`, (request) =>
                    request.fulfill({ contentType: 'text/javascript', body: 'export const = ;' }),
                );
        };
        const page = await openPage(t, { serviceWorkers: 'block' }, server.url, { prepare, allowErrors: /./ });
        const sentence = page.getByRole('alert').filter({ hasText: '此浏览器无法运行本计算器' });
        await sentence.waitFor({ timeout: 5_000 }).catch(() => assert.fail(`${name}: the sentence is not shown`));
        assert.equal(
            await page.getByRole('button', { name: '开始计算' }).isVisible(),
            false,
            `${name}: no dead button`,
        );
        assert.equal(
            await page.getByRole('textbox', { name: kPremium, exact: true }).isVisible(),
            false,
            `${name}: no dead box`,
        );
    }
});

test('phone and desktop, light and dark: no sideways scrolling, screenshots, no axe violation', async (t) => {
    const require = createRequire(import.meta.url);
    const axeSource = await readFile(require.resolve('axe-core/axe.min.js'), 'utf8');
    const sizes = [
        ['phone', { width: 360, height: 640 }, 2],
        ['desktop', { width: 1280, height: 900 }, 1],
    ];
    for (const [name, viewport, deviceScaleFactor] of sizes) {
        for (const colorScheme of ['light', 'dark']) {
            // bypassCSP: axe is put into the page as an inline script, which the page's own
            // policy rightly refuses.
            const page = await openPage(t, {
                viewport,
                deviceScaleFactor,
                colorScheme,
                bypassCSP: true,
                isMobile: name === 'phone',
                hasTouch: name === 'phone',
            });
            await compute(page);
            await untilTablesAfter(page, 0);
            await page.getByText('算式', { exact: true }).click();
            await page.waitForTimeout(200); // the chart's second drawing after its first layout
            const overflow = await page.evaluate(
                () => document.documentElement.scrollWidth - document.documentElement.clientWidth,
            );
            assert.equal(overflow, 0, `${name}: no horizontal scroll`);
            const shot = path.join(kOut, `page-${name}-${colorScheme}.png`);
            await page.screenshot({ path: shot, fullPage: name === 'phone' });
            await page.addScriptTag({ content: axeSource });
            const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
            assert.deepEqual(
                violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`),
                [],
                `${name}, ${colorScheme}: axe violations`,
            );
        }
    }
    // The notice, open, in both schemes.
    for (const colorScheme of ['light', 'dark']) {
        const page = await openPage(t, { colorScheme, bypassCSP: true });
        await fillBoxes(page, ['1000', '10', '0', '2.8']);
        await page.getByRole('button', { name: '开始计算' }).click();
        await page.getByRole('dialog').waitFor();
        await page.screenshot({ path: path.join(kOut, `page-notice-${colorScheme}.png`) });
        await page.addScriptTag({ content: axeSource });
        const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
        assert.deepEqual(
            violations.map((v) => v.id),
            [],
            `notice, ${colorScheme}: axe violations`,
        );
    }
});
