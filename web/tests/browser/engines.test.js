// The page end to end in every browser engine this machine drives: Chromium, Firefox,
// WebKitGTK and WPE WebKit 2.38 (the oldest WebKit here, as on the oldest iPhones the page
// supports). The checks are written once, over one small adapter per engine
// (engines/index.js); they go through the page as a person does: controls found by role and
// label, keys typed one by one, the figures read as shown. What needs Chromium's own protocol
// (input methods, dropping, the clipboard, axe) is in page.test.js. Runs against the built
// site (scripts/build_web.sh); the phone screenshots go to build/web/engine-*-phone.png, those
// of the tables of what the policy returns to build/web/engine-*-{horizons,rates}.png.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import { kEngines } from './engines/index.js';
import { kOut, serve } from './harness.js';

const kPremium = '年缴费金额（元）';
const kYears = '需缴费年限（年）';
const kPayout = '月返还金额（元）';
const kRate = '存款年利率（%）';
const kBoxes = [kPremium, kYears, kPayout, kRate];
const kCompute = '开始计算';
const kNotice = '100年也不能回本，歇歇吧！';

// The figures of a few inputs, as the window gives them.
const kDefaults = { time: '62年11月', total: '18822.2', balance: '2.99671' }; // 1000, 10, 24.93, 2.8
const kPayout50 = { time: '19年', total: '11400', balance: '21.9709' }; //      1000, 10, 50, 2.8
const kNoPayout = { time: '100年', total: '0', balance: '144994' }; //          1000, 10, 0, 2.8

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const kLimit = { timeout: 90_000 }; // a browser that hangs fails its check, never the run

// Waits until `predicate(...args)`, run in the page, is true; says what it saw last if not.
async function until(page, what, predicate, ...args) {
    const end = Date.now() + 15_000;
    for (;;) {
        // A reload may end an evaluation: try again in the new page.
        if (await page.evaluate(predicate, ...args).catch(() => false)) return;
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await sleep(50);
    }
}

const textOf = (page, control) => page.evaluate((e) => e.value ?? e.textContent, control);

async function figures(page) {
    const [time, total, balance] = await Promise.all(
        ['回本时间', '共领取金额（元）', '剩余金额（元）'].map(async (label) =>
            textOf(page, await page.find('status', label)),
        ),
    );
    return { time, total, balance };
}

async function untilFigures(page, expected) {
    const end = Date.now() + 15_000;
    while (Date.now() < end) {
        if (JSON.stringify(await figures(page).catch(() => null)) === JSON.stringify(expected)) return;
        await sleep(50);
    }
    assert.deepEqual(await figures(page), expected, 'the figures shown');
}

async function boxTexts(page) {
    return Promise.all(kBoxes.map(async (label) => textOf(page, await page.find('textbox', label))));
}

// Puts `text` in the box in place of its text, as pasting does (unfiltered), the box focused.
async function paste(page, label, text) {
    const box = await page.find('textbox', label);
    await page.evaluate(
        (e, t) => {
            e.focus();
            e.value = t;
            e.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste' }));
        },
        box,
        text,
    );
    return box;
}

const clickButton = async (page, name) => page.click(await page.find('button', name));

for (const engine of kEngines) {
    describe(engine.name, () => {
        let server;
        let browser;
        before(async () => {
            server = await serve();
            browser = await engine.launch();
        }, kLimit);
        after(async () => {
            await browser?.close();
            server?.stop();
        });

        // A page of its own for one check, closed after it; errors on the page fail the check
        // (where the engine's driver reports them).
        async function open(t, address = server.url, options = {}) {
            const page = await browser.open(address, options);
            t.after(async () => {
                await page.close();
                assert.deepEqual(page.errors, [], 'no error on the page');
            });
            return page;
        }

        test('typing goes through the typed-character filter, key by key', kLimit, async (t) => {
            const page = await open(t);
            const rows = [
                // box, typed, left in the box
                [kPremium, '1a2+３。4-.5', '124-5'],
                [kRate, '2.8e5,。０', '2.85'],
                [kPayout, '-.5 元', '-.5'],
            ];
            for (const [label, typed, expected] of rows) {
                const box = await paste(page, label, '');
                await page.type(box, typed);
                assert.equal(await textOf(page, box), expected, `${label}: typed ${typed}`);
            }
        });

        test('leaving a box rewrites its text, each time it is left', kLimit, async (t) => {
            const page = await open(t);
            const heading = await page.find('heading', 'Corvane养老险计算器');
            const rows = [
                // box, text put in, how the box is left, the text then
                [kPremium, '007', 'click', '7'],
                [kYears, '12.9', 'Tab', '12'],
                [kPayout, '24.931234', 'click', '24.9312'],
                [kRate, '1' + '0'.repeat(39), 'click', '1.#INF'],
                [kRate, null, 'click', '1'], // left again: the rewrite reads its own text anew
            ];
            for (const [label, text, how, expected] of rows) {
                const box = text === null ? await page.find('textbox', label) : await paste(page, label, text);
                if (text === null) await page.click(box);
                if (how === 'Tab') await page.press('Tab');
                else await page.click(heading);
                await until(page, `${label} rewritten to ${expected}`, (e, want) => e.value === want, box, expected);
                // The rewrite lands after the box was left: the focus stays where it went.
                assert.equal(
                    await page.evaluate((e) => document.activeElement === e, box),
                    false,
                    `${label}: focus not taken back`,
                );
            }
        });

        test('Enter computes, rewrites the box it is pressed in and keeps the focus there', kLimit, async (t) => {
            const page = await open(t);
            const payout = await paste(page, kPayout, '050.0');
            await page.press('Enter');
            await untilFigures(page, kPayout50);
            assert.equal(await textOf(page, payout), '50');
            assert.equal(await page.evaluate((e) => document.activeElement === e, payout), true, 'the focus stays');
        });

        test('the hundred-year notice: a modal dialog that Escape closes, then the results', kLimit, async (t) => {
            const page = await open(t);
            await paste(page, kPayout, '0');
            await clickButton(page, kCompute);
            const dialog = await until(page, 'the notice', () => document.querySelector('dialog')?.open).then(() =>
                page.find('dialog', kNotice),
            );
            assert.equal(await page.evaluate((d) => d.matches(':modal'), dialog), true, 'modal');
            // The page under the notice is out of reach (so out of the accessibility tree too).
            assert.deepEqual(
                await page.evaluate(() => [...document.querySelectorAll('output')].map((o) => o.value).join('')),
                '',
                'no figure shown until the notice is closed',
            );
            await page.press('Escape');
            await untilFigures(page, kNoPayout);
            assert.equal(await page.evaluate((d) => d.open, dialog), false, 'closed');
        });

        test(
            'the share link: the address holds the texts; opening it fills the boxes and computes',
            kLimit,
            async (t) => {
                const page = await open(t, `${server.url}#premium=1000&years=10.9&payout=050.0&rate=2.8%25`);
                await untilFigures(page, kPayout50);
                assert.deepEqual(await boxTexts(page), ['1000', '10', '50', '2.8'], 'rewritten as left boxes are');

                await paste(page, kPayout, '24.93');
                await clickButton(page, kCompute);
                await untilFigures(page, kDefaults);
                const link = await page.url();
                assert.equal(link, `${server.url}#premium=1000&years=10&payout=24.93&rate=2.8`);
                await page.goto('about:blank');
                await page.goto(link);
                await untilFigures(page, kDefaults);
            },
        );

        test('after one visit the page loads and computes with its server stopped', kLimit, async (t) => {
            const own = await serve(); // an origin of its own, so the others keep theirs
            t.after(own.stop);
            const page = await open(t, own.url);
            await until(page, 'the offline copy', () => document.body.textContent.includes('已可离线使用'));
            own.stop();
            await page.reload();
            await paste(page, kPayout, '50');
            await clickButton(page, kCompute);
            await untilFigures(page, kPayout50);
        });

        test(
            `what the policy returns at a phone's size: both tables filled for the defaults, every figure within its cell; screenshots`,
            kLimit,
            async (t) => {
                const page = await open(t, server.url, { phone: true });
                await clickButton(page, kCompute);
                await untilFigures(page, kDefaults);
                await until(page, 'the tables', () => document.querySelector('.returns').dataset.done);
                const horizons = await page.find('table', '各领取年限的回本利率');
                const rates = await page.find('table', '各存款年利率的回本时间');
                // Each row's cells, their lines joined by " / ".
                const rows = (table) =>
                    page.evaluate(
                        (e) =>
                            [...e.tBodies[0].rows].map((row) =>
                                [...row.cells].map((cell) =>
                                    [...cell.children].map((line) => line.textContent).join(' / '),
                                ),
                            ),
                        table,
                    );
                const horizonRows = await rows(horizons);
                assert.equal(horizonRows.length, 12);
                assert.deepEqual(horizonRows[5], [
                    '30年',
                    '1.23% / 精确值 1.2264206 / 年化 1.23%',
                    '1.21% / 年化 1.22%',
                ]);
                const rateRows = await rows(rates);
                assert.equal(rateRows.length, 14);
                assert.deepEqual(rateRows[8], ['2.8% / 所填', kDefaults.time, kDefaults.total, kDefaults.balance]);

                const overflow = await page.evaluate(
                    () => document.documentElement.scrollWidth - document.documentElement.clientWidth,
                );
                assert.equal(overflow, 0, 'no horizontal scroll');
                for (const [name, table] of [
                    ['horizons', horizons],
                    ['rates', rates],
                ]) {
                    const spilled = await page.evaluate((e) => {
                        const out = [...e.querySelectorAll('th, td')].filter(
                            (cell) => cell.scrollWidth > cell.clientWidth,
                        );
                        return [
                            e.getBoundingClientRect().right > document.documentElement.clientWidth,
                            out.map((cell) => cell.textContent),
                        ];
                    }, table);
                    assert.deepEqual(spilled, [false, []], `${name}: within the page, every figure within its cell`);
                    await page.evaluate((e) => e.scrollIntoView(), table);
                    await sleep(100);
                    await page.screenshot(path.join(kOut, `engine-${engine.id}-${name}.png`));
                }
            },
        );

        test(`a phone's size (${engine.phone}): no sideways scrolling; a screenshot`, kLimit, async (t) => {
            const page = await open(t, server.url, { phone: true });
            assert.deepEqual(await page.size(), { width: 360, height: 640 });
            await clickButton(page, kCompute);
            await untilFigures(page, kDefaults);
            await sleep(300); // the chart's drawing after its first layout
            const overflow = await page.evaluate(
                () => document.documentElement.scrollWidth - document.documentElement.clientWidth,
            );
            assert.equal(overflow, 0, 'no horizontal scroll');
            await page.screenshot(path.join(kOut, `engine-${engine.id}-phone.png`));
        });
    });
}
