import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { InputMode, applyCommit, filterTypedCharacter, filterTypedText } from '../input_rules.js';

const { integerInput, realInput } = InputMode;

// The rows the window's boxes are held to as well (ui/tests/ui_input_rules_test.cpp).
const typedCharacters = JSON.parse(readFileSync(new URL('typed_characters.json', import.meta.url), 'utf8'));
const modes = typedCharacters.columns.slice(2); // integerInput, realInput, readOnly

test('typed characters: each judged alone, as the window judges them', () => {
    for (const [name, typed, ...keeps] of typedCharacters.rows) {
        modes.forEach((mode, i) => {
            assert.equal(filterTypedText(mode, typed), keeps[i], `${name}, ${mode} box`);
            if ([...typed].length === 1) {
                assert.equal(
                    filterTypedCharacter(mode, typed.codePointAt(0)),
                    keeps[i] === typed,
                    `${name}, ${mode} box, alone`,
                );
            }
        });
    }
});

test('input-method commits: the committed text is filtered, the rest of the box untouched', () => {
    const rows = [
        // name, mode, text before, selection replaced, text after the commit, expected
        ['full-width digits committed after a digit', integerInput, '1', [1, 1], '1１２3', { text: '13', caret: 2 }],
        ['pinyin full stop in a real box', realInput, '24', [2, 2], '24。93', { text: '2493', caret: 4 }],
        ['a word replacing a selection', realInput, '2.8', [0, 1], '三.8', { text: '.8', caret: 0 }],
        ['commit inside the text', integerInput, '1000', [2, 2], '10ab00', { text: '1000', caret: 2 }],
        ['only allowed characters: nothing to do', realInput, '2', [1, 1], '2.5', null],
        ['empty commit', integerInput, '10', [1, 1], '10', null],
        ['the text is not a commit over that range', integerInput, '1234', [2, 2], '99', null],
        ['prefix changed meanwhile', integerInput, '12', [2, 2], 'x2一', null],
    ];
    for (const [name, mode, before, [start, end], after, expected] of rows) {
        assert.deepEqual(applyCommit(mode, before, start, end, after), expected, name);
    }
});
