// The hundreds form of a chainage in station names.

#include "alignment/ChainageText.h"

#include "app/TextHelpers.h"

#include <cmath>

namespace {

constexpr double ROUND_UP = 0.500000001;             // a half unit and a hair: 320.5 m at 0.1 m gives 3205
constexpr double COUNT_LIMIT = 4503599627370496.0;   // 2^52: the units are still whole doubles

}  // namespace

bool SplitChainage(double x, double scale, int decimals, stChainageHundreds* out)
{
    *out = stChainageHundreds{};
    const double unitsPerMetre = scale * std::pow(10.0, decimals);
    const double units = std::floor(std::fabs(x) * unitsPerMetre + ROUND_UP);
    const double perHundred = 100.0 * unitsPerMetre;
    if (!(units < COUNT_LIMIT) || !(perHundred >= 1.0 && perHundred < COUNT_LIMIT)) return false;
    const auto n = static_cast<long long>(units), h = static_cast<long long>(std::llround(perHundred));
    out->negative = x < 0.0 && n != 0;
    out->hundreds = n / h;
    out->rest = n % h;
    return true;
}

double RestPastInterval(double x, double interval, int decimals, bool* carried)
{
    double rest = RoundAsPrinted(x - std::floor(x / interval) * interval, decimals);
    const bool carry = rest >= RoundAsPrinted(interval, decimals);
    if (carry || rest <= 0.0) rest = 0.0;
    if (carried) *carried = carry;
    return rest;
}
