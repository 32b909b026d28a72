// The check equation of a run counted month by month, written as the calculation writes its
// own: its total shows the balance to 13 digits.
#pragma once

#include <calc/calc.h>

#include <cstdint>
#include <string>

#include "plain_month.h"

inline std::string equationOf(const plain::Stepped& run, float payout) {
    // The calculation's count: the low 32 bits of the months.
    const auto months = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(run.totalMonths) & 0xFFFFFFFFu));
    const auto received = static_cast<float>(
        static_cast<double>(static_cast<long double>(static_cast<double>(months)) * payout));
    const double total = static_cast<double>(static_cast<long double>(received) + run.balance);
    return calc::integerToText(months) + "*" + calc::singleToText(payout) + "+" +
           calc::singleToText(run.balance) + "=" + calc::doubleToText(total);
}
