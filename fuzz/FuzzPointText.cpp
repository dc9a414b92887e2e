// Point text, line by line: every line through the delimited, custom-column,
// SIMA, token and fixed-column layouts. A point is finite and names a piece of
// its own line; a line that is no point says why; the fields of a line lie
// inside it, in order; a cut name keeps at most 8 bytes of whole characters.
// The first byte of the input picks the column list of the custom layout.

#include "exchange/PointLines.h"
#include "platform/text/Mbcs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t LINE_MAX_BYTES = 512;   // a longer line is cut: the readers see lines of any length alike
constexpr int32_t KINDS[] = {1, 2, 8, 9, 10, 11, 12, 13};

void Check(eLineParse r, const stParsedPoint& p, const char* line, size_t length)
{
    if (r == LINE_BAD && p.fault == LINE_FAULT_NONE) std::abort();
    if (r != LINE_POINT) return;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || (p.hasZ && !std::isfinite(p.z))) std::abort();
    if (p.name && (p.name < line || p.name + p.nameLength > line + length)) std::abort();
    if (p.hasColour && (p.red < 0 || p.green < 0 || p.blue < 0)) std::abort();
    char name[12];
    CutImportName(p.name, p.nameLength, name);
    const size_t kept = strnlen(name, sizeof(name));
    if (kept > 8) std::abort();
    for (size_t i = 0; i < kept; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == ' ' || c == '"') std::abort();
        if (IsSjisLeadByte(c)) {
            if (i + 1 >= kept || !IsSjisTrailByte(static_cast<unsigned char>(name[i + 1]))) std::abort();
            ++i;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The custom column list: ids from the first byte, three bits each.
    std::vector<int32_t> ids;
    for (int k = 0; k < 8; ++k) ids.push_back(((data[0] >> (k % 3)) + k) % 9);
    const char* text = reinterpret_cast<const char*>(data + 1);
    const char* end = text + size - 1;
    std::vector<stFieldSpan> spans;
    std::string line;
    while (text < end) {
        const char* eol = static_cast<const char*>(std::memchr(text, '\n', static_cast<size_t>(end - text)));
        const char* stop = eol ? eol : end;
        line.assign(text, std::min<size_t>(static_cast<size_t>(stop - text), LINE_MAX_BYTES));
        text = eol ? eol + 1 : end;

        stParsedPoint p;
        for (bool swap : {false, true}) {
            std::string copy = line;
            Check(ParseDelimitedLine(copy.data(), copy.size(), swap, &p), p, copy.data(), copy.size());
        }
        for (int32_t kind : KINDS) {
            std::string copy = line;
            Check(ParseTextLine(kind, copy.data(), copy.size(), &p), p, copy.data(), copy.size());
        }
        std::string copy = line;
        Check(ParseSeparatedLine(copy.data(), copy.size(), ids, spans, &p), p, copy.data(), copy.size());

        for (char sep : {',', ' '}) {
            const int n = SplitFields(line.c_str(), spans, sep);
            if (n < 0 || n > SPLIT_FIELDS_MAX || static_cast<size_t>(n) != spans.size()) std::abort();
            const int32_t length = static_cast<int32_t>(std::strlen(line.c_str()));
            int32_t last = 0;
            for (const stFieldSpan& f : spans) {
                if (f.start < 0 || f.length < 0 || f.start + f.length > length) std::abort();
                if (f.length > 0 && f.start < last) std::abort();
                if (f.length > 0) last = f.start + f.length;
            }
        }
    }
    return 0;
}
