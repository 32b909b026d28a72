// The page's mutation run read back: Stryker's JSON report against the survivors' reasons of
// scripts/mutation_web.txt. Prints, per module, how many mutants Stryker made, how many the
// tests caught (killed or timed out), how many survived and Stryker's score; then every
// survivor with its reason, or marked NOT EXPLAINED; then every reason that no survivor
// matches (the list has gone stale). Fails when a survivor has no reason or a reason no
// survivor.
//
//   node scripts/mutation_web_report.mjs REPORT.json [LIST]
//
// A reason is a block of `key: value` lines, blocks apart by a blank line ('#' lines are
// comments):
//   file:        the module, as the report names it (box_typing.js)
//   line:        the text of the line where the mutant starts, without its indentation
//   mutator:     Stryker's name of the change (ConditionalExpression, EqualityOperator ...)
//   replacement: what Stryker put in its place, as the report gives it
//   original:    (only where the line's text is not enough) the code the mutant replaces,
//                on one line
//   harmless:    one line on why no behaviour changes
// The line's text, not its number, names the place, so that a reason survives edits
// elsewhere in the file.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import process from 'node:process';

const [reportPath, listPath = path.join(path.dirname(new URL(import.meta.url).pathname), 'mutation_web.txt')] =
    process.argv.slice(2);
if (!reportPath) {
    console.error('usage: node scripts/mutation_web_report.mjs REPORT.json [LIST]');
    process.exit(2);
}

const oneLine = (text) => text.replace(/\s+/g, ' ').trim();
const keyOf = ({ file, line, mutator, replacement }) => [file, oneLine(line), mutator, oneLine(replacement)].join('\u0000');

// 1. The reasons.
const fields = ['file', 'line', 'mutator', 'replacement', 'original', 'harmless'];
const reasons = new Map(); // key -> its reasons, told apart by `original`
let block = {};
const endBlock = () => {
    if (Object.keys(block).length === 0) return;
    for (const key of ['file', 'line', 'mutator', 'replacement', 'harmless']) {
        if (block[key] === undefined) throw new Error(`${listPath}: a reason without ${key}: ${JSON.stringify(block)}`);
    }
    const key = keyOf(block);
    const same = reasons.get(key) ?? [];
    if (same.some((other) => other.original === block.original)) {
        throw new Error(`${listPath}: two reasons for ${block.file}: ${block.line} (${block.mutator})`);
    }
    reasons.set(key, [...same, { ...block, matched: 0 }]);
    block = {};
};
for (const text of readFileSync(listPath, 'utf8').split('\n')) {
    if (text.startsWith('#')) continue;
    if (text.trim() === '') {
        endBlock();
        continue;
    }
    const colon = text.indexOf(':');
    const key = text.slice(0, colon);
    if (colon < 0 || !fields.includes(key)) {
        throw new Error(`${listPath}: unknown line: ${text}`);
    }
    block[key] = text.slice(colon + 1).trim();
}
endBlock();

// The source between two places of the report (lines and columns from 1, the end excluded).
function textAt(lines, { start, end }) {
    if (start.line === end.line) return lines[start.line - 1].slice(start.column - 1, end.column - 1);
    return [lines[start.line - 1].slice(start.column - 1), ...lines.slice(start.line, end.line - 1), lines[end.line - 1].slice(0, end.column - 1)].join('\n');
}

// 2. The mutants, module by module.
const report = JSON.parse(readFileSync(reportPath, 'utf8'));
const caughtStates = new Set(['Killed', 'Timeout']);
const survivedStates = new Set(['Survived', 'NoCoverage']);
const rows = [];
const survivors = [];
let unexplained = 0;
for (const [file, { source, mutants }] of Object.entries(report.files).sort()) {
    const lines = source.split('\n');
    const count = { all: mutants.length, caught: 0, survived: 0, harmless: 0, invalid: 0 };
    for (const mutant of mutants) {
        if (caughtStates.has(mutant.status)) count.caught += 1;
        else if (survivedStates.has(mutant.status)) {
            count.survived += 1;
            const { line, column } = mutant.location.start;
            const at = { file, line: lines[line - 1], mutator: mutant.mutatorName, replacement: mutant.replacement ?? '' };
            const original = oneLine(textAt(lines, mutant.location));
            const reason = (reasons.get(keyOf(at)) ?? []).find((each) => each.original === undefined || oneLine(each.original) === original);
            if (reason) {
                reason.matched += 1;
                count.harmless += 1;
            } else unexplained += 1;
            survivors.push(
                `${file}:${line}:${column} ${mutant.mutatorName} -> ${oneLine(at.replacement)}\n` +
                    `    ${oneLine(at.line)}\n    ${reason ? `harmless: ${reason.harmless}` : 'NOT EXPLAINED'}`,
            );
        } else count.invalid += 1; // did not compile or run: counts neither way
    }
    rows.push({ file, ...count });
}

const score = ({ caught, survived }) => (caught + survived === 0 ? '-' : `${((100 * caught) / (caught + survived)).toFixed(1)} %`);
const total = rows.reduce((sum, row) => {
    for (const key of ['all', 'caught', 'survived', 'harmless', 'invalid']) sum[key] += row[key];
    return sum;
}, { file: 'all', all: 0, caught: 0, survived: 0, harmless: 0, invalid: 0 });
console.log('module               mutants  caught  survived (harmless)  invalid  score');
for (const row of [...rows, total]) {
    console.log(
        `${row.file.padEnd(20)} ${String(row.all).padStart(7)} ${String(row.caught).padStart(7)} ` +
            `${String(row.survived).padStart(9)} ${`(${row.harmless})`.padStart(11)} ${String(row.invalid).padStart(8)}  ${score(row)}`,
    );
}
if (survivors.length > 0) console.log(`\nsurvivors:\n${survivors.join('\n')}`);
const stale = [...reasons.values()].flat().filter((reason) => reason.matched === 0);
for (const reason of stale) console.log(`STALE reason, no survivor matches: ${reason.file}: ${reason.line} (${reason.mutator} -> ${reason.replacement})`);
if (unexplained > 0 || stale.length > 0) {
    console.log(`\n${unexplained} survivor(s) not explained, ${stale.length} reason(s) stale`);
    process.exit(1);
}
