// The break-even calculation on four arbitrary texts.
//
// Input: the four texts (premium, payment years, payout, rate) separated by 0xFF bytes,
// a byte that no UTF-8 text holds; missing texts are empty. An input that starts with 0xFE
// is shaped instead: its next bytes choose the four from the classes where the shortcuts are
// fragile (see shapedTexts), so that random bytes reach them often.
//
// Checked on every input: the time text, the totals and the check equation are made of one
// another (the equation's count is the time's months, its payout and balance are the
// payout read and the balance shown, its total is their sum to within the six-digit
// writing); the notice comes only with a hundred years. Where counting every month takes at
// most kCountedMonths months (the payment years included, whatever their number), everything
// agrees with it. That the call returns promptly is the fuzzer's time cap (-timeout) and the
// replay's test timeout.
#include <calc/calc.h>

#include "fuzz_support.h"
#include "month_by_month.h"
#include "reference.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr std::int64_t kCountedMonths = 12000;

std::string timeText(std::int64_t totalMonths) {
    std::int64_t years = 0, months = totalMonths;
    if (months >= 12) {
        years = months / 12;
        months %= 12;
    }
    std::string text = std::to_string(years) + "年";
    if (months != 0) text += std::to_string(months) + "月";
    return text;
}

// The months of a time text ("62年11月", "19年", "0年-10月"), or false for another shape.
bool monthsOf(const std::string& time, std::int64_t& months) {
    const std::string kYear = "年", kMonth = "月";
    const std::size_t year = time.find(kYear);
    if (year == std::string::npos || year == 0) return false;
    try {
        std::size_t used = 0;
        const long long years = std::stoll(time.substr(0, year), &used);
        if (used != year) return false;
        long long rest = 0;
        const std::string tail = time.substr(year + kYear.size());
        if (!tail.empty()) {
            if (tail.size() <= kMonth.size() ||
                tail.compare(tail.size() - kMonth.size(), kMonth.size(), kMonth) != 0)
                return false;
            const std::string digits = tail.substr(0, tail.size() - kMonth.size());
            rest = std::stoll(digits, &used);
            if (used != digits.size() || rest == 0) return false;
        }
        months = years * 12 + rest;
        return timeText(months) == time;
    } catch (...) {
        return false;
    }
}

double valueOf(const std::string& text) {
    return fuzz::doubleFromBits(reference::readReal(text).doubleBits);
}

bool isSpecial(const std::string& text) { return text.find('#') != std::string::npos; }

// Nine digits give back the Single.
std::string textOf(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(static_cast<float>(value)));
    return text;
}

// The shaped input: bytes after the 0xFE choose, in turn, a premium (0, small, or next to
// 2^24 .. 2^30, where paying in ties), payment years (horizons of one to a hundred years, or
// up to 900 years, all within the counted months), a payout (+-2^-k, a small multiple of it,
// n + 1/2 times a power of two, subnormal) and a rate (1200 x 2^-k %: a factor of 1 +- 2^-k;
// -2400 +- 1200 x 2^-k %: -1 +- 2^-k; whole multiples of 50 %, far from 1). Missing bytes
// count as 0.
std::array<std::string, 4> shapedTexts(const std::uint8_t* data, std::size_t size) {
    std::size_t next = 1;
    auto byte = [&]() -> int { return next < size ? data[next++] : 0; };
    auto sign = [](int b) { return (b & 0x80) != 0 ? -1.0 : 1.0; };
    std::array<std::string, 4> texts;
    int b = byte();
    switch (b % 3) {
    case 0: texts[0] = "0"; break;
    case 1: texts[0] = std::to_string(static_cast<int>(sign(b)) * (byte() * 37)); break;
    default: {
        const long long power = 1LL << (24 + byte() % 7);
        const long long offsets[] = {1, -1, 3, 0};
        const long long premium = power + offsets[byte() % 4];
        texts[0] = std::to_string(sign(b) < 0 ? -premium : premium);
        break;
    }
    }
    b = byte();
    texts[1] = std::to_string(b % 2 == 0 ? 99 - b / 2 % 100 : -(b / 2 % 128) * 7);
    b = byte();
    const int k = byte() % 180 - 30;
    switch (b % 4) {
    case 0: texts[2] = textOf(sign(b) * std::ldexp(1.0, -k)); break;
    case 1: texts[2] = textOf(sign(b) * (1 + byte() % 7) * std::ldexp(1.0, -k)); break;
    case 2: texts[2] = textOf(sign(b) * (byte() % 9 + 0.5) * std::ldexp(1.0, -(k % 50))); break;
    default: texts[2] = textOf(sign(b) * (1 + byte() % 64) * std::ldexp(1.0, -149)); break;
    }
    b = byte();
    const int j = byte() % 61;
    switch (b % 4) {
    case 0: texts[3] = textOf(sign(b) * std::ldexp(1200.0, -j)); break;
    case 1: texts[3] = textOf(-2400.0 + sign(b) * std::ldexp(1200.0, -(j % 17))); break;
    case 2: texts[3] = textOf(sign(b) * (1 + 2 * (byte() % 4)) * std::ldexp(1200.0, -j)); break;
    default: texts[3] = textOf(sign(b) * 50.0 * (1 + byte() % 30)); break;
    }
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    std::array<std::string_view, 4> texts{};
    std::array<std::string, 4> shaped;
    if (size > 0 && data[0] == 0xFE) {
        shaped = shapedTexts(data, size);
        for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = shaped[i];
    } else {
        std::size_t field = 0, start = 0;
        for (std::size_t i = 0; i <= size && field < texts.size(); ++i) {
            if (i == size || data[i] == 0xFF) {
                texts[field++] = input.substr(start, i - start);
                start = i + 1;
            }
        }
    }

    const calc::BreakEvenResult r = calc::runBreakEven(texts[0], texts[1], texts[2], texts[3]);
    auto fail = [&](const std::string& what) {
        fuzz::fail(what + "; got {" + fuzz::quoted(r.totalReceived) + ", " +
                       fuzz::quoted(r.balance) + ", " + fuzz::quoted(r.breakEvenTime) + ", " +
                       fuzz::quoted(r.checkEquation) + (r.noticeDue ? ", notice}" : "}"),
                   input);
    };

    // 1. The results are made of one another.
    std::int64_t months = 0;
    if (!monthsOf(r.breakEvenTime, months)) fail("a time text of another shape");
    const auto months32 = static_cast<std::int32_t>(months);
    if (months32 != months) fail("a month count beyond the Integer range");
    const float payout = calc::textToSingle(texts[2]);
    const std::string left =
        calc::integerToText(months32) + "*" + calc::singleToText(payout) + "+" + r.balance + "=";
    if (r.checkEquation.compare(0, left.size(), left) != 0)
        fail("the equation does not start with " + fuzz::quoted(left));
    const std::string total = r.checkEquation.substr(left.size());
    if (r.totalReceived != calc::singleToText(fuzz::receivedIn(months32, payout)))
        fail("the total received is not the months times the payout");
    if (r.noticeDue && months != 1200) fail("a notice before a hundred years");
    if (isSpecial(r.totalReceived) || isSpecial(r.balance)) {
        if (!isSpecial(total)) fail("a finite total of an infinite or undefined sum");
    } else {
        // Six digits, or for subnormals a last digit in the place of 1e-44 or 1e-43.
        const double a = valueOf(r.totalReceived), b = valueOf(r.balance), t = valueOf(total);
        const double allowance = 1e-5 * (std::fabs(a) + std::fabs(b)) + 2e-43;
        if (isSpecial(total) || !(std::fabs(t - (a + b)) <= allowance))
            fail("the equation's total " + fuzz::quoted(total) + " is not the sum of its parts");
    }

    // 2. Counting every month, where that is short enough.
    const std::int32_t premium = calc::textToInteger(texts[0]);
    const std::int32_t years = calc::textToInteger(texts[1]);
    const float rate = calc::textToSingle(texts[3]);
    const fuzz::CountedRun counted =
        fuzz::countEveryMonth(premium, years, payout, rate, kCountedMonths);
    if (!counted.finished) return 0;
    const auto countedMonths = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(counted.totalMonths) & 0xFFFFFFFFu));
    const std::string equation =
        calc::integerToText(countedMonths) + "*" + calc::singleToText(payout) + "+" +
        calc::singleToText(counted.balance) + "=" + calc::doubleToText(counted.checkTotal);
    if (r.checkEquation != equation || r.noticeDue != counted.notice ||
        r.totalReceived != calc::singleToText(counted.totalReceived) ||
        r.breakEvenTime != timeText(countedMonths))
        fail("counting every month gives {" +
             fuzz::quoted(calc::singleToText(counted.totalReceived)) + ", balance " +
             fuzz::hex(fuzz::bitsOf(counted.balance), 8) + ", " +
             fuzz::quoted(timeText(countedMonths)) + ", " + fuzz::quoted(equation) +
             (counted.notice ? ", notice}" : "}"));
    return 0;
}
