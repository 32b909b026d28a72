// Leaving an input box rewrites its text (normalizeIntegerInput / normalizeRealInput), each
// time, as the window's boxes do; Enter rewrites it as leaving would and keeps the focus.
// The rewrite itself runs elsewhere (in the worker): `normalize(element, text)` resolves to
// the rewritten text.
//
// Every text the calculation reads is one that a rewrite left in its box: settledTexts()
// waits for the rewrites on their way and rewrites every box whose text no rewrite left
// there (typed into while its rewrite was on its way, or put in by the page), so the boxes
// show exactly what is computed.
//
// A box is anything with `value`, `selectionStart` and `setSelectionRange(start, end)`;
// `hasFocus(box)` tells whether it has the keyboard focus. A rewrite puts the caret back only
// in a box that has it (after Enter): older WebKit (as Safari 16.0) moves the focus to a box
// whose selection is set, and would take it from the box the person went on to.

export class BoxRewrites {
    #normalize;
    #hasFocus;
    #pending = new Map(); // box -> its latest rewrite, until it is done
    #settled = new WeakMap(); // box -> the text its last rewrite left in it
    #inPlace = new WeakSet(); // rewritten since focused, and not edited or left since

    constructor(normalize, { hasFocus = () => true } = {}) {
        this.#normalize = normalize;
        this.#hasFocus = hasFocus;
    }

    // Asks for the rewrite of the box's text; resolves once it is in the box (or dropped,
    // when the box was typed into meanwhile), rejects when the rewrite failed.
    rewrite(element) {
        const text = element.value;
        const caret = element.selectionStart;
        const done = this.#normalize(element, text).then((rewritten) => this.#put(element, text, rewritten, caret));
        this.#pending.set(element, done);
        const forget = () => {
            if (this.#pending.get(element) === done) this.#pending.delete(element);
        };
        done.then(forget, forget);
        return done;
    }

    // Enter in the box: rewritten now; leaving it next, without an edit, does not rewrite it again.
    entered(element) {
        this.#rewriteInPlace(element);
    }

    focused(element) {
        this.#inPlace.delete(element);
    }

    edited(element) {
        this.#inPlace.delete(element);
    }

    left(element) {
        if (this.#inPlace.has(element)) this.#inPlace.delete(element);
        else this.#quietly(this.rewrite(element));
    }

    // Puts a text into the box as the page's own (a share link, a kept text): `settled` when
    // a rewrite had left it there, so that it is not rewritten again before it is computed.
    put(element, text, settled = false) {
        element.value = text;
        if (settled) this.#settled.set(element, element.value);
        else this.#settled.delete(element);
    }

    // Whether the box shows the text its last rewrite left there.
    isSettled(element) {
        return this.#settled.has(element) && this.#settled.get(element) === element.value;
    }

    // The boxes' texts for the calculation, each as its rewrite left it in its box. Rejects,
    // once every rewrite on its way is done, when one of them failed.
    async settledTexts(elements) {
        for (;;) {
            const done = await Promise.allSettled(elements.map((element) => this.#pending.get(element)));
            const failed = done.find(({ status }) => status === 'rejected');
            if (failed) throw failed.reason;
            const unsettled = elements.filter((element) => !this.isSettled(element));
            // Read at once, in the same task as the check: nothing can be typed in between.
            if (unsettled.length === 0) return elements.map((element) => element.value);
            for (const element of unsettled) this.#rewriteInPlace(element);
        }
    }

    #rewriteInPlace(element) {
        this.#quietly(this.rewrite(element));
        this.#inPlace.add(element);
    }

    // A rewrite nobody waits for: its failure is said where normalize fails.
    #quietly(rewrite) {
        rewrite.catch(() => {});
    }

    #put(element, text, rewritten, caret) {
        // Typed on meanwhile: the box's new text wins; it is rewritten when left, or when
        // it is computed.
        if (element.value !== text) return;
        if (rewritten !== text) {
            element.value = rewritten;
            const at = Math.min(caret, rewritten.length);
            if (this.#hasFocus(element)) element.setSelectionRange(at, at);
        }
        this.#settled.set(element, element.value); // as the box holds it (a textarea turns CR LF into LF)
    }
}
