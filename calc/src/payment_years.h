// The payment years of the break-even calculation.
#pragma once

#include <cstdint>
#include <functional>

namespace calc::detail {

// Told about the payment years as they go: the months paid after a step, how many months the
// step took (1, or whole years taken at once), and the balance it left.
using PaymentObserver = std::function<void(std::int64_t months, std::int64_t count, float balance)>;

// The balance after `years` payment years (0 or more) from `balance`: each year the premium
// paid in at its start, then twelve months of interest and payout. Gives exactly what taking
// every year gives, but takes long stretches of years at once (payment_years.cpp);
// `observer`, when set, hears of every step in order.
float runPaymentYears(float balance, std::int64_t years, std::int32_t premium, double factor,
                      float payout, const PaymentObserver& observer = {});

}  // namespace calc::detail
