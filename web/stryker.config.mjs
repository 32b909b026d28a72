// Stryker over the page's modules that hold rules (scripts/mutation_web.sh runs it): each
// mutant is one change to one of them, and the modules' node --test files must notice it.
// app.js (the wiring), worker.js and calc.js (the calculation's own module, checked against
// the native program) stay out, and so does chart.js's drawing: only its scale's arithmetic
// (niceStep, axisText, balanceAxis) is mutated. Of the returns section, the rows' texts and the
// reading of the box texts (returns_rows.js) and the tables' worker client (tables_client.js)
// are mutated; the section's wiring (returns_section.js) and the tables' work in the worker
// (tables_work.js, tables_worker.js) stay out.

const tests = [
    'input_rules',
    'share_link',
    'chart',
    'worker_client',
    'box_rewrites',
    'box_typing',
    'update',
    'returns_rows',
    'tables_client',
];

export default {
    testRunner: 'command',
    commandRunner: { command: `node --test ${tests.map((name) => `tests/${name}.test.js`).join(' ')}` },
    mutate: [
        'input_rules.js',
        'share_link.js',
        'chart.js:11-44',
        'worker_client.js',
        'box_rewrites.js',
        'box_typing.js',
        'update.js',
        'returns_rows.js',
        'tables_client.js',
    ],
    // Two cores, shared: one test run at a time per core. A run that takes 20 s longer than
    // without mutants hangs (a loop that no longer ends); on a busy machine a shorter wait
    // takes slow runs for hangs.
    concurrency: 2,
    timeoutMS: 20000,
    reporters: ['clear-text', 'progress', 'json', 'html'],
    jsonReporter: { fileName: '../build/mutation/web/mutation.json' },
    htmlReporter: { fileName: '../build/mutation/web/mutation.html' },
    tempDirName: '.stryker-tmp',
    cleanTempDir: 'always',
    // The scores are read from the report; a low one does not fail the run.
    thresholds: { high: 100, low: 90, break: null },
};
