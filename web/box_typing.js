// Typing in an input box, as the window's boxes take it: typed text goes through the box's
// filter (input_rules.js), pasting and dropping do not; an input method's composition is
// never touched while it lasts, and its commit is filtered when it ends; Enter, and a phone
// keyboard's Go key, compute (the web's convention, see docs/web.md).
//
// The box is anything with `value`, `selectionStart`, `selectionEnd` and
// `setSelectionRange(start, end)`; the events are the browser's, or objects with the same
// fields.

import { applyCommit, filterTypedText } from './input_rules.js';

export class BoxTyping {
    #element;
    #mode;
    #onEnter;
    #insert;
    #later;
    #composition = null; // the box's text and selection when a composition began

    // `mode`: the box's InputMode; `onEnter()`: Enter was pressed in the box;
    // `insert(element, text)`: puts typed text at the selection as typing would;
    // `later(callback)`: runs callback once the browser is done with the current event.
    constructor(element, { mode, onEnter, insert, later = (callback) => setTimeout(callback, 0) }) {
        this.#element = element;
        this.#mode = mode;
        this.#onEnter = onEnter;
        this.#insert = insert;
        this.#later = later;
    }

    beforeInput(event) {
        if (event.isComposing) return;
        const type = event.inputType;
        if (type === 'insertLineBreak' || type === 'insertParagraph') {
            // A phone keyboard's Go key (and Enter where keydown does not tell it).
            event.preventDefault();
            this.#onEnter();
            return;
        }
        if (type !== 'insertText' && type !== 'insertReplacementText') return;
        const typed = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
        const kept = filterTypedText(this.#mode, typed);
        if (kept === typed) return;
        event.preventDefault();
        if (kept) this.#insert(this.#element, kept);
    }

    keyDown(event) {
        if (event.key !== 'Enter' || event.isComposing || event.keyCode === 229) return;
        if (event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
        event.preventDefault(); // Enter computes, it puts no line break in
        this.#onEnter();
    }

    compositionStarted() {
        const element = this.#element;
        this.#composition = { text: element.value, start: element.selectionStart, end: element.selectionEnd };
    }

    compositionEnded() {
        this.#commit();
        // Some browsers put the committed text in only after compositionend: once more then.
        const ended = this.#composition;
        this.#later(() => {
            if (this.#composition !== ended) return; // a new composition began meanwhile
            this.#commit();
            this.#composition = null;
        });
    }

    input(event) {
        if (!event.isComposing && this.#composition && event.inputType === 'insertFromComposition') this.#commit();
    }

    #commit() {
        const composition = this.#composition;
        if (!composition) return;
        const element = this.#element;
        const fixed = applyCommit(this.#mode, composition.text, composition.start, composition.end, element.value);
        if (!fixed) return;
        element.value = fixed.text;
        element.setSelectionRange(fixed.caret, fixed.caret);
    }
}
