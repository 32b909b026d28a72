import { test } from 'node:test';
import assert from 'node:assert/strict';

import { InputMode, applyCommit, filterTypedCharacter, filterTypedText } from '../input_rules.js';

const { integerInput, realInput } = InputMode;

test('typed characters: each judged alone, as the window judges them', () => {
    const rows = [
        // name, typed, integer box keeps, real box keeps
        ['digits and minus anywhere', '12-3--', '12-3--', '12-3--'],
        ['full stop only in real boxes', '2.8.', '28', '2.8.'],
        ['letters, plus, comma, space, exponent', 'a+e, E1', '1', '1'],
        ['full-width digits and minus (pinyin keyboards)', '１２－．', '', ''],
        ['ideographic full stop and comma', '3。5，', '35', '35'],
        ['other decimal digits', '٣३', '', ''],
        ['characters beyond the BMP are one character', '1😀2\u{1D7CE}', '12', '12'],
        ['control characters pass', '1\t\r\n\u0008', '1\t\r\n\u0008', '1\t\r\n\u0008'],
        ['delete and no-break space do not', '\u007f\u00a01', '1', '1'],
        ['a lone surrogate is dropped', '1\uD800', '1', '1'],
        ['empty', '', '', ''],
    ];
    for (const [name, typed, integerKept, realKept] of rows) {
        assert.equal(filterTypedText(integerInput, typed), integerKept, `${name}, integer box`);
        assert.equal(filterTypedText(realInput, typed), realKept, `${name}, real box`);
    }
    assert.equal(filterTypedCharacter('readOnly', 0x31), false, 'a result box takes nothing');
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
