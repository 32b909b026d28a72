// The page's section on what the policy returns: its two tables, filled row by row as the
// tables' worker finds them (tables_client.js, tables_worker.js), their status line and their
// CSV files. Wiring only: the rows' texts come from returns_rows.js.

import {
    horizonRowTexts,
    kHorizonCsvHeader,
    kRateCsvHeader,
    rateRowTexts,
    tableCsv,
    typedHorizonMonths,
} from './returns_rows.js';
import { TablesClient } from './tables_client.js';

// After this long without the tables, the status line says they are on their way.
const kSayBusyAfterMs = 400;

export class ReturnsSection {
    #tables;
    #section;
    #parts;
    #horizons = []; // calc.js's rows as they came, with `rises`
    #rates = [];
    #busyTimer = 0;
    #shown = 0; // how many times the tables were asked for

    // `section`: the <section>; its parts are found by id.
    constructor(section, makeWorker) {
        this.#section = section;
        this.#tables = new TablesClient(makeWorker);
        const $ = (id) => section.querySelector(`#${id}`);
        this.#parts = {
            tables: $('returns-tables'),
            horizonTable: $('horizon-table'),
            rateTable: $('rate-table'),
            status: $('returns-status'),
            caveat: $('horizon-caveat'),
            downloads: [...section.querySelectorAll('.download')],
        };
        $('horizon-csv').addEventListener('click', (event) =>
            this.#download(event, 'corvane-calc-horizons.csv', kHorizonCsvHeader, this.#horizons),
        );
        $('rate-csv').addEventListener('click', (event) =>
            this.#download(event, 'corvane-calc-rates.csv', kRateCsvHeader, this.#rates),
        );
    }

    // Fills the tables for the four box texts computed and the section's three texts
    // ({ age, inflation, payoutYears }), in place of what they showed.
    show(texts, options) {
        const { tables, horizonTable, rateTable, status, caveat } = this.#parts;
        this.#tables.stop();
        this.#horizons = [];
        this.#rates = [];
        for (const table of [horizonTable, rateTable]) {
            table.tBodies[0].replaceChildren();
            table.setAttribute('aria-busy', 'true');
        }
        caveat.hidden = true;
        for (const download of this.#parts.downloads) download.hidden = true;
        ++this.#shown;
        delete this.#section.dataset.done;
        performance.mark('corvane-tables-asked'); // for measure.js, as the marks below
        tables.hidden = false;
        status.textContent = '';
        clearTimeout(this.#busyTimer);
        this.#busyTimer = setTimeout(() => (status.textContent = '正在计算回报表…'), kSayBusyAfterMs);

        const request = {
            texts,
            options: {
                horizon: typedHorizonMonths(texts.years, options.payoutYears),
                age: options.age,
                inflation: options.inflation,
            },
        };
        this.#tables.start(request, {
            row: (message) => (message.table === 'rates' ? this.#rateRow(message.row) : this.#horizonRow(message)),
            done: () => this.#finish('回报表已算好。'),
            failed: (failure) => {
                console.error(`Corvane: ${failure.message} (${failure.detail})`);
                this.#finish(`回报表无法计算：${failure.message}，请重新载入页面。`);
            },
        });
    }

    // Stops the tables on their way (a newer calculation makes them stale).
    stop() {
        this.#tables.stop();
        clearTimeout(this.#busyTimer);
    }

    #finish(text) {
        clearTimeout(this.#busyTimer);
        this.#parts.status.textContent = text;
        for (const table of [this.#parts.horizonTable, this.#parts.rateTable]) table.removeAttribute('aria-busy');
        for (const download of this.#parts.downloads) download.hidden = false;
        this.#section.dataset.done = String(this.#shown); // for the tests: which tables are finished
        performance.mark('corvane-tables-done');
    }

    #horizonRow({ index, row, rises }) {
        const body = this.#parts.horizonTable.tBodies[0];
        if (row) {
            this.#horizons[index] = { ...row, rises };
            body.append(document.createElement('tr'));
            if (index === 0) performance.mark('corvane-tables-first-row');
        }
        const kept = this.#horizons[index];
        if (!kept) return;
        kept.rises = rises;
        const texts = horizonRowTexts(kept, rises);
        const line = body.rows[index];
        line.className = kept.typed ? 'typed' : '';
        line.replaceChildren(headerCell(texts.head), cell(texts.rate), cell(texts.irr));
        if (rises === false) this.#parts.caveat.hidden = false;
    }

    #rateRow(row) {
        this.#rates.push(row);
        const texts = rateRowTexts(row);
        const line = document.createElement('tr');
        line.className = row.typed ? 'typed' : '';
        line.append(
            headerCell(texts.head),
            cell({ main: texts.time, details: [], note: texts.timeNote }, 'time'),
            cell({ main: texts.total, details: [], note: '' }, 'number'),
            cell({ main: texts.balance, details: [], note: '' }, 'number'),
        );
        this.#parts.rateTable.tBodies[0].append(line);
    }

    #download(event, name, header, rows) {
        event.preventDefault();
        const url = URL.createObjectURL(new Blob([tableCsv(header, rows)], { type: 'text/csv;charset=utf-8' }));
        const link = document.createElement('a');
        link.href = url;
        link.download = name;
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60_000);
    }
}

// A row's header cell: its first line, then the others in smaller type.
function headerCell([first, ...rest]) {
    const th = document.createElement('th');
    th.scope = 'row';
    th.append(span('main', first), ...rest.map((text) => span('detail', text)));
    return th;
}

function cell({ main, details, note }, className = '') {
    const td = document.createElement('td');
    if (className) td.className = className;
    td.append(span('main', main), ...details.map((text) => span('detail', text)));
    if (note) td.append(span('caveat', note));
    return td;
}

function span(className, text) {
    const element = document.createElement('span');
    element.className = className;
    element.textContent = text;
    return element;
}
