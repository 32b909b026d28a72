// corvane_normalize_lines: the boxes' rewrites of every field of tab-separated lines, for
// the differential test of the WebAssembly build (web/tests/differential.mjs), which
// compares calc.js's normalizeIntegerInput and normalizeRealInput with these, byte for
// byte. Each line of standard input is split as corvane-calc-cli splits it; each of its
// four fields gives two texts, normalizeIntegerInput and normalizeRealInput, so a line of
// eight tab-separated texts comes out. A line without four fields gives an empty line.
#include <calc/calc.h>

#include "cli.h"

#include <iostream>
#include <string>

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    std::string answer;
    corvane::cli::Fields fields;
    for (bool first = true; std::getline(std::cin, line); first = false) {
        // A byte-order mark that starts the input is dropped, as the program drops it.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        answer.clear();
        if (corvane::cli::splitLine(line, fields) == fields.size()) {
            for (const std::string_view field : fields) {
                if (!answer.empty()) answer += '\t';
                answer += calc::normalizeIntegerInput(field);
                answer += '\t';
                answer += calc::normalizeRealInput(field);
            }
        }
        answer += '\n';
        std::cout << answer;
    }
    return 0;
}
