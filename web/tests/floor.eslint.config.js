// The shipped scripts (build/web/site/*.js) against the oldest browsers the page supports,
// the "browserslist" of web/package.json: eslint-plugin-compat for the browsers' APIs, and
// eslint-plugin-es-x for the language: up to ES2022 (of ES2023, toSorted and its kin came
// in Chrome 110 and Firefox 115; the rest of it stays out too), less what the floor lacks of
// it (class static blocks: Safari 16.4) and of the years before (lookbehind: Safari 16.4).
// Built-in methods are flagged on any object ("aggressive"): the scripts have no types to
// tell an array from another object. Only these rules: the scripts' style is no business of
// this check.
//
// From the top folder (ESLint ignores files above the folder it runs in):
//   web/node_modules/.bin/eslint -c web/tests/floor.eslint.config.js --max-warnings 0 build/web/site/*.js

import { readFileSync } from 'node:fs';

import compat from 'eslint-plugin-compat';
import esX from 'eslint-plugin-es-x';

const { browserslist } = JSON.parse(readFileSync(new URL('../package.json', import.meta.url), 'utf8'));

export default [
    {
        files: ['**/*.js'],
        ...compat.configs['flat/recommended'],
        settings: { browsers: browserslist },
    },
    {
        files: ['**/*.js'],
        ...esX.configs['flat/restrict-to-es2022'],
        languageOptions: { ecmaVersion: 'latest', sourceType: 'module' },
        settings: { 'es-x': { aggressive: true } },
    },
    {
        files: ['**/*.js'],
        plugins: { 'es-x': esX },
        rules: {
            'es-x/no-regexp-lookbehind-assertions': 'error', // Safari 16.4
            'es-x/no-class-static-block': 'error', // Safari 16.4
        },
    },
];
