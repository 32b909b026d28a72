// The page's offline copy and its updates. The service worker (sw.js) keeps every file of
// the page; a new version's worker takes over at the next visit, or while the page is open,
// and the page then reloads, so that no stale copy gives its figures. What was typed
// survives the reload: the page's state goes into sessionStorage for the reloaded page,
// which puts it back and says it was updated. Where the state cannot be kept (storage
// blocked or full), the page does not reload but says that a new version is ready.
//
// Storage and service workers may be blocked (private modes, settings): every access to them
// may throw, and none of that stops the page.

export const kNoteKey = 'corvane-updated';

// The state the page keeps across the reload, as a text for sessionStorage.
//   page: { boxes: [{ text, settled }], focus: index of the focused box or -1,
//           selection: [start, end] in it, computed: whether the boxes hold what was last computed }
function noteText(version, page) {
    return JSON.stringify({ version, page });
}

// The note a page left before its reload, from its text: { version, page } with `page` null
// when the text holds no usable state (an older version's note, anything else). Any text
// is read without failing. `boxCounts`: how many boxes the page has had, this version's and
// older ones' (each version's boxes begin with the older ones', in their order), so that the
// boxes an older page kept come back into the same boxes of a newer one.
//   readNote('1.0.0', [4]) -> { version: '1.0.0', page: null }
export function readNote(text, boxCounts) {
    let note;
    try {
        note = JSON.parse(text);
    } catch {
        return { version: String(text), page: null };
    }
    const version = typeof note?.version === 'string' ? note.version : '';
    return { version, page: validPage(note?.page, boxCounts) ? note.page : null };
}

function validPage(page, boxCounts) {
    if (typeof page !== 'object' || page === null) return false;
    const { boxes, focus, selection, computed } = page;
    if (!Array.isArray(boxes) || !boxCounts.includes(boxes.length)) return false;
    if (!boxes.every((box) => typeof box?.text === 'string' && typeof box.settled === 'boolean')) return false;
    if (!Number.isInteger(focus) || focus < -1 || focus >= boxes.length) return false;
    if (
        !Array.isArray(selection) ||
        selection.length !== 2 ||
        !selection.every((at) => Number.isInteger(at) && at >= 0)
    )
        return false;
    return typeof computed === 'boolean';
}

// Starts the offline copy and the handshake of its updates.
//   serviceWorker(): navigator.serviceWorker (may throw or be undefined);
//   storage(): sessionStorage (may throw);
//   version: this page's version; boxCounts: how many input boxes it has had (readNote);
//   snapshot(): the page's state to keep (see noteText); restore(page): puts it back;
//   reload(): reloads the page; say(text): the line beside the version;
//   offlineReady(): the service worker keeps the page.
// Returns the state a reload kept, once it has been put back (null when none): the page
// then does not open its share link, which holds only what was last computed.
export function startUpdates({
    serviceWorker,
    storage,
    version,
    boxCounts,
    snapshot,
    restore,
    reload,
    say,
    offlineReady,
}) {
    let said = false;
    const tell = (text) => {
        said = true;
        say(text);
    };

    const note = takeNote(storage, boxCounts);
    if (note) {
        if (note.page) restore(note.page);
        tell(`· 已更新到新版本 ${version}`);
    }

    const container = attempt(serviceWorker);
    if (!container) return note?.page ?? null;
    const hadController = Boolean(container.controller);
    container.addEventListener('controllerchange', () => {
        if (!hadController) return; // the first visit's worker taking over: nothing was stale
        if (leaveNote(storage, noteText(version, snapshot()))) reload();
        else tell('· 新版本已就绪：重新载入页面即可使用');
    });
    attempt(() => container.register('sw.js', { updateViaCache: 'none' }))?.catch?.(() => {});
    attempt(() => container.ready)?.then?.(() => {
        if (!said) say('· 已可离线使用');
        offlineReady();
    });
    return note?.page ?? null;
}

function takeNote(storage, boxCounts) {
    const text = attempt(() => storage().getItem(kNoteKey));
    if (text === null || text === undefined) return null;
    attempt(() => storage().removeItem(kNoteKey));
    return readNote(text, boxCounts);
}

function leaveNote(storage, text) {
    return (
        attempt(() => {
            storage().setItem(kNoteKey, text);
            return true;
        }) ?? false
    );
}

// What `work()` gives, or undefined when it throws.
function attempt(work) {
    try {
        return work();
    } catch {
        return undefined;
    }
}
