#!/usr/bin/env python3
"""Makes the rows of kSpreadsheetIrr in calc/tests/horizon_rate_test.cpp: the internal rate of
return of a policy's cash flows as LibreOffice Calc's IRR gives it, run headless (Debian:
libreoffice-calc-nogui; SPREADSHEET_PACKAGES in scripts/packages.sh). For each case a column
of cash flows, month 0 to T: the premium paid at the start of each payment year (months 0,
12, ...), the payout (the Single the program reads from the text, written with all its
digits) received at the end of every month from 1 to T; then =IRR over the column, with a
first guess, written in 17 digits (Calc's last two are zeros). Prints one C++ row per case.

    python3 calc/tests/make_irr_table.py
"""
import csv
import os
import struct
import subprocess
import tempfile

# premium, payment years, payout text, months T, a first guess for the spreadsheet's IRR
CASES = [
    (1000, 10, "24.93", 480, 0.001),
    (1000, 10, "24.93", 600, 0.002),
    (1000, 10, "24.93", 720, 0.002),
    (1000, 10, "10", 480, -0.001),
    (5000, 20, "300", 540, 0.005),
    (12000, 5, "200", 300, 0.0),
    (1000, 1, "100", 12, 0.02),
    (3000, 15, "150", 540, 0.003),
    (100000, 3, "800", 600, 0.003),
    (2000, 30, "50", 1000, -0.001),
]


def single(text):
    """The Single nearest the decimal, as a Double."""
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def column(premium, years, payout, months):
    flows = []
    for month in range(months + 1):
        value = 0.0
        if month % 12 == 0 and month // 12 < years:
            value -= premium
        if month >= 1:
            value += payout
        flows.append(value)
    return flows


def main():
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "flows.csv")
        longest = max(case[3] for case in CASES) + 1
        grid = [[""] * len(CASES) for _ in range(longest + 1)]
        for c, (premium, years, payout, months, guess) in enumerate(CASES):
            flows = column(premium, years, single(payout), months)
            for row, value in enumerate(flows):
                grid[row][c] = repr(value)
            letter = chr(ord("A") + c)
            grid[longest][c] = '=TEXT(IRR(%s1:%s%d;%r);"0.0000000000000000E+00")' % (
                letter, letter, len(flows), guess)
        with open(source, "w", newline="") as out:
            csv.writer(out).writerows(grid)
        subprocess.run(["soffice", "--headless", "--convert-to",
                        "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir",
                        os.path.join(folder, "out"), source],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(folder, "out", "flows.csv"), newline="") as result:
            answers = list(csv.reader(result))[longest]
    for (premium, years, payout, months, _), answer in zip(CASES, answers):
        print('    {"%d", "%d", "%s", %d, %s},' % (premium, years, payout, months, answer))


if __name__ == "__main__":
    main()
