// The shipped scripts (build/web/site/*.js, from scripts/build_web.sh) against the oldest
// browsers the page supports (web/package.json's "browserslist"), with ESLint and the rules
// of tests/floor.eslint.config.js; and a check that those rules do see what the floor lacks,
// so that a broken setup cannot pass by looking at nothing.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import path from 'node:path';

import { ESLint } from 'eslint';

import { kRoot, kSite } from './browser/harness.js';

process.env.BROWSERSLIST_IGNORE_OLD_DATA = '1'; // the data is pinned on purpose

const eslint = new ESLint({ cwd: kRoot, overrideConfigFile: path.join(kRoot, 'web/tests/floor.eslint.config.js') });

// Every message, as "file:line:column rule message"; a file ESLint ignored gives one too.
function problems(results) {
    return results.flatMap(({ filePath, messages }) =>
        messages.map((m) => `${path.relative(kRoot, filePath)}:${m.line}:${m.column} ${m.ruleId ?? '-'} ${m.message}`),
    );
}

test('the shipped scripts use nothing the oldest supported browsers lack', async () => {
    const files = (await readdir(kSite)).filter((name) => name.endsWith('.js'));
    assert.ok(files.includes('app.js') && files.includes('sw.js'), `the built site's scripts: ${files}`);
    const results = await eslint.lintFiles(files.map((name) => path.join(kSite, name)));
    assert.equal(results.length, files.length);
    assert.deepEqual(problems(results), []);
});

test('the check flags the language and the APIs the oldest supported browsers lack', async () => {
    const rows = [
        // what, code, the rule that must flag it
        [
            'a lookbehind (Safari 16.4)',
            "text.replace(/(?<![\\uD800-\\uDBFF])[\\uDC00-\\uDFFF]/g, '\\uFFFD');",
            'es-x/no-regexp-lookbehind-assertions',
        ],
        ['a class static block (Safari 16.4)', 'class A { static { A.x = 1; } }', 'es-x/no-class-static-block'],
        ['an ES2023 method (Chrome 110, Firefox 115)', 'rows.toSorted();', 'es-x/no-array-prototype-tosorted'],
        ['an ES2024 built-in', 'Promise.withResolvers();', 'es-x/no-promise-withresolvers'],
        ['an API newer than the floor (Safari 16.4)', "new CompressionStream('gzip');", 'compat/compat'],
    ];
    for (const [what, code, rule] of rows) {
        const results = await eslint.lintText(code, { filePath: path.join(kSite, 'fixture.js') });
        const rules = results.flatMap(({ messages }) => messages.map((m) => m.ruleId));
        assert.ok(rules.includes(rule), `${what}: ${rule} in ${problems(results).join('; ') || 'nothing'}`);
    }
    const fixed =
        "text.replace(/[\\uD800-\\uDBFF][\\uDC00-\\uDFFF]|[\\uD800-\\uDFFF]/g, (u) => (u.length === 2 ? u : '\\uFFFD'));";
    assert.deepEqual(problems(await eslint.lintText(fixed, { filePath: path.join(kSite, 'fixture.js') })), []);
});
