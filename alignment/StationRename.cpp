// Station names by a numbering rule.
#include "alignment/StationRename.h"

#include "alignment/ChainageText.h"
#include "app/TextHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int PAST_OFFSET_DECIMALS = 9;   // a nanometre: far below the 1 mm tests, far above the double's error

void StoreName(stRsnStation& s, const std::string& text)
{
    char name[RSN_NAME_BYTES] = {};
    std::snprintf(name, sizeof name, "%s", text.c_str());
    TruncateSjisString(name, 14);
    std::memcpy(s.name, name, sizeof name);
}

std::string Printf(const char* format, const std::string& prefix, long long n, double v)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, format, prefix.c_str(), n, v);
    return buf;
}

// The chainage form of a plus station: hundreds of metres and the rest, the
// rest in units of 1 / scale metre with three decimals ("3+205.500").
std::string HundredsName(double x, double scale)
{
    stChainageHundreds c;
    if (!SplitChainage(x, scale, 3, &c)) return "*";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%lld+%lld.%03lld", c.negative ? "-" : "", c.hundreds, c.rest / 1000,
                  c.rest % 1000);
    return buf;
}

// The chainage past the offset, freed of the subtraction's last-bit error: a
// station 64.1 m along with the offset at 4.1 m lies 60 m past it, where the
// difference of the doubles is 59.99999999999999 and would count as no whole metre.
double PastOffset(double chainage, double offset)
{
    return RoundAsPrinted(chainage - offset, PAST_OFFSET_DECIMALS);
}

}  // namespace

void ApplyStationRename(const stRenameSettings& settings, double pitch, const double* plus, int32_t plusCount,
                        stRsnStation* stations, int32_t count)
{
    if (count < 1 || !(settings.interval > 0)) return;
    const double p = std::fabs(pitch);
    const double scale = p >= 1 ? 1 : p >= 0.1 ? 10 : p >= 0.01 ? 100 : 1000;
    const double interval = settings.interval, offset = settings.offset;
    long long d = settings.startNumber, e = d - 1;
    for (int32_t i = 2; i <= count - 1; ++i) {
        stRsnStation& s = stations[i];
        const double x = s.chainage, f = PastOffset(x, offset);
        if (std::fabs(f - std::trunc(f)) < 0.001) {
            double o = std::fmod(f, interval);
            if (std::fabs(o) < 0.001) {
                if (settings.numberStations) StoreName(s, Printf("%s%lld", settings.prefix, d, 0));
                ++d;
                ++e;
            } else {
                if (f < 0) o += interval;
                if (settings.numberStations) StoreName(s, Printf("%s%lld+%.1f", settings.prefix, e, o));
            }
        }
        if (settings.plusChange == RENAME_PLUS_NONE) continue;
        bool isPlus = false;
        for (int32_t k = 1; k <= plusCount && !isPlus; ++k) isPlus = std::fabs(plus[k] - x) <= 0.001;
        if (!isPlus) continue;
        if (settings.plusChange == RENAME_PLUS_NUMBER) {
            // A distance whose three decimals read the whole interval is the next number.
            bool carried = false;
            const double o = RestPastInterval(PastOffset(x, offset), interval, 3, &carried);
            const long long number = carried ? e + 1 : e;
            StoreName(s, std::fabs(o) < 0.001 ? Printf("%s%lld", settings.prefix, number, 0)
                                              : Printf("%s%lld+%.3f", settings.prefix, number, o));
        } else {
            StoreName(s, HundredsName(x, scale));
        }
    }
}
