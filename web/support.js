// Whether this browser can run the page: module scripts, WebAssembly, module workers,
// <dialog>, and the newer built-ins the page's modules use. Where one is missing, <html>
// gets data-unsupported: style.css then shows the sentence that says so instead of the
// controls, and app.js starts nothing. A page whose modules did not start at all (a module
// this browser refuses, a file that did not load) says the same once it has loaded.
// A classic script in the oldest syntax, so that every browser runs it.
(function () {
    var root = document.documentElement;

    // A browser that knows module workers reads the `type` of the options; throwing there
    // stops the constructor before any worker is made.
    function moduleWorkers() {
        var known = false;
        try {
            var worker = new Worker('worker.js', {
                get type() {
                    known = true;
                    throw new Error('probe only');
                },
            });
            worker.terminate();
        } catch (error) {
            // the probe's own throw, or no workers at all
        }
        return known;
    }

    var canRun =
        'noModule' in document.createElement('script') &&
        typeof WebAssembly === 'object' &&
        typeof WebAssembly.instantiate === 'function' &&
        typeof HTMLDialogElement === 'function' &&
        typeof HTMLDialogElement.prototype.showModal === 'function' &&
        typeof Object.hasOwn === 'function' &&
        typeof BigInt64Array === 'function' &&
        moduleWorkers();
    if (!canRun) root.setAttribute('data-unsupported', '');

    window.addEventListener('load', function () {
        if (!root.hasAttribute('data-started')) root.setAttribute('data-unsupported', '');
    });
})();
