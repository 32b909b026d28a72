import { test } from 'node:test';
import assert from 'node:assert/strict';

import { BoxTyping } from '../box_typing.js';
import { InputMode } from '../input_rules.js';

function box(value = '', caret = value.length) {
    return {
        value,
        selectionStart: caret,
        selectionEnd: caret,
        setSelectionRange(start, end) {
            this.selectionStart = start;
            this.selectionEnd = end;
        },
    };
}

function event(fields) {
    return {
        defaultPrevented: false,
        preventDefault() {
            this.defaultPrevented = true;
        },
        ...fields,
    };
}

// A box's typing with what it did recorded: the texts inserted, the Enters, the callbacks
// left for later (run by the test).
function typing(element, mode = InputMode.integerInput) {
    const done = { inserted: [], enters: 0, later: [] };
    const handler = new BoxTyping(element, {
        mode,
        onEnter: () => done.enters++,
        insert: (target, text) => {
            assert.equal(target, element);
            done.inserted.push(text);
        },
        later: (callback) => done.later.push(callback),
    });
    return { handler, done };
}

test('typed text goes through the filter; pasted, dropped and composing text does not', () => {
    const rows = [
        // name, the beforeinput event, prevented, inserted instead
        ['allowed typing', { inputType: 'insertText', data: '12' }, false, []],
        ['a letter', { inputType: 'insertText', data: 'a' }, true, []],
        ['mixed: what the box takes is typed', { inputType: 'insertText', data: '1a２3' }, true, ['13']],
        [
            'a replacement from the dataTransfer',
            {
                inputType: 'insertReplacementText',
                data: null,
                dataTransfer: { getData: (type) => (type === 'text/plain' ? '4x' : '') },
            },
            true,
            ['4'],
        ],
        [
            'a replacement with neither data nor a dataTransfer',
            { inputType: 'insertReplacementText', data: null, dataTransfer: null },
            false,
            [],
        ],
        ['pasted', { inputType: 'insertFromPaste', data: '１２ab' }, false, []],
        ['dropped', { inputType: 'insertFromDrop', data: '１２ab' }, false, []],
        ['deleting', { inputType: 'deleteContentBackward', data: null }, false, []],
        ['while composing', { inputType: 'insertCompositionText', data: '１', isComposing: true }, false, []],
    ];
    for (const [name, fields, prevented, inserted] of rows) {
        const { handler, done } = typing(box('5'));
        const beforeInput = event(fields);
        handler.beforeInput(beforeInput);
        assert.equal(beforeInput.defaultPrevented, prevented, name);
        assert.deepEqual(done.inserted, inserted, name);
        assert.equal(done.enters, 0, name);
    }
});

test("Enter and a phone keyboard's Go key compute; with a modifier or an input method they do not", () => {
    const rows = [
        // name, handler, event, computes
        ['Enter', 'keyDown', { key: 'Enter' }, true],
        ['Shift+Enter', 'keyDown', { key: 'Enter', shiftKey: true }, false],
        ['Ctrl+Enter', 'keyDown', { key: 'Enter', ctrlKey: true }, false],
        ['Enter ending a composition', 'keyDown', { key: 'Enter', isComposing: true }, false],
        ['Enter for an input method (key code 229)', 'keyDown', { key: 'Enter', keyCode: 229 }, false],
        ['another key', 'keyDown', { key: 'a' }, false],
        ['the Go key, as a line break', 'beforeInput', { inputType: 'insertLineBreak' }, true],
        ['a paragraph break', 'beforeInput', { inputType: 'insertParagraph' }, true],
        ['a line break while composing', 'beforeInput', { inputType: 'insertLineBreak', isComposing: true }, false],
    ];
    for (const [name, method, fields, computes] of rows) {
        const { handler, done } = typing(box('5'));
        const sent = event(fields);
        handler[method](sent);
        assert.equal(done.enters, computes ? 1 : 0, name);
        assert.equal(sent.defaultPrevented, computes, `${name}: nothing else done with it`);
    }
});

test("an input method's commit is filtered when the composition ends, also when it comes in late", () => {
    const rows = [
        // name, box before, selection replaced, what the input method leaves, when, the box after, caret
        ['commit in place at the end', '1', [1, 1], '1１２3。', 'at the end', '13', 2],
        ['commit over a selection', '1992', [1, 3], '1二０2', 'at the end', '12', 1],
        ['commit put in after compositionend', '1', [1, 1], '1４5', 'later', '15', 2],
        ['commit as an input event', '7', [0, 0], '-a7', 'input', '-7', 1],
        ['allowed commit: left alone', '1', [1, 1], '123', 'at the end', '123', 3],
    ];
    for (const [name, before, [start, end], after, when, expected, caret] of rows) {
        const element = box(before);
        element.setSelectionRange(start, end);
        const { handler, done } = typing(element);
        handler.compositionStarted();
        element.value = after; // the composition, as the input method shows it, untouched
        element.setSelectionRange(after.length, after.length);
        if (when === 'input') {
            handler.input(event({ inputType: 'insertFromComposition', isComposing: false }));
        } else if (when === 'later') {
            element.value = before;
            handler.compositionEnded();
            element.value = after;
            for (const callback of done.later) callback();
        } else {
            handler.compositionEnded();
        }
        assert.equal(element.value, expected, name);
        if (expected !== after) assert.equal(element.selectionStart, caret, `${name}: caret`);
    }
});

test('once a composition is over, later edits of the box are not taken for its commit', () => {
    const element = box('1');
    const { handler, done } = typing(element);
    handler.compositionStarted();
    element.value = '12';
    handler.compositionEnded();
    for (const callback of done.later) callback();
    element.value = '12ab'; // pasted afterwards
    element.setSelectionRange(4, 4);
    handler.input(event({ inputType: 'insertFromComposition', isComposing: false }));
    assert.equal(element.value, '12ab');

    // A composition begun before the late check runs is the new one's to finish.
    handler.compositionStarted();
    handler.compositionEnded();
    const [late] = done.later.splice(1);
    handler.compositionStarted();
    element.value = '12ab５';
    late();
    assert.equal(element.value, '12ab５', 'the new composition is left alone');
});

test('while a composition lasts, its input events leave the box alone', () => {
    for (const inputType of ['insertCompositionText', 'insertFromComposition']) {
        const element = box('1');
        const { handler } = typing(element);
        handler.compositionStarted();
        element.value = '1１';
        handler.input(event({ inputType, isComposing: true }));
        assert.equal(element.value, '1１', inputType);
    }
    // A composition that ended in a box where it did not begin has nothing to commit.
    const element = box('1２');
    typing(element).handler.compositionEnded();
    assert.equal(element.value, '1２');
});

test('without a scheduler of its own, the late check runs once the current event is done', async () => {
    const element = box('1');
    const handler = new BoxTyping(element, { mode: InputMode.integerInput, onEnter: () => {}, insert: () => {} });
    handler.compositionStarted();
    handler.compositionEnded();
    element.value = '1４5'; // put in after compositionend
    await new Promise((resolve) => setTimeout(resolve, 0));
    assert.equal(element.value, '15');
});
