// Point text import checked by outside programs: on a generated file with
// deliberate bad lines, awk counts the point lines and the bad lines, and
// Python's float() gives the value of every coordinate text; the reader must
// agree with both to the bit.

#include "tests/exchange/ImportArrays.h"
#include "tests/support/OutsideTools.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Up to 15 significant digits, as survey files hold them.
std::string Number(std::mt19937_64& rng)
{
    char text[40];
    const int decimals = static_cast<int>(rng() % 5);
    const double v = static_cast<double>(static_cast<int64_t>(rng() % 2000000000) - 1000000000) / 1000.0;
    std::snprintf(text, sizeof(text), "%.*f", decimals, v);
    return text;
}

} // namespace

TEST_F(ImportReadTest, CountsAndValuesAgreeWithAwkAndPython)
{
    ASSERT_TRUE(OutsideTools({"awk"}));
    std::mt19937_64 rng(20261213);
    const char* bad[] = {"station,north,east", "12345", "1,2,3.0.1", "  abc def", "7,x,9", "1,2,zz", "1e,2,3"};
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        if (i > 0 && rng() % 10 == 0) {
            text += bad[rng() % (sizeof(bad) / sizeof(bad[0]))];
        } else {
            text += Number(rng) + "," + Number(rng) + "," + Number(rng);
            if (rng() % 4 == 0) text += ",P" + std::to_string(i);
        }
        text += (rng() % 3 == 0) ? "\r\n" : "\n";
        if (rng() % 50 == 0) text += "\n";   // a blank line
    }
    const std::string path = File("outside.txt", text);
    stImportFileReport report;
    ASSERT_EQ(ImportDelimitedPoints(path.c_str(), Options(IMPORT_KIND_TEXT), "", &report), IMPORT_DONE);

    const std::string number = "-?[0-9]+(\\.[0-9]*)?";
    const std::string awk = "awk '{ sub(/\\r$/, \"\") } /^$/ { next } /^" + number + "," + number + "," + number +
                            "(,P[0-9]+)?$/ { p++; next } { b++ } END { print p + 0, b + 0 }' '" + path + "'";
    int points = -1, badLines = -1;
    ASSERT_EQ(std::sscanf(RunCommand(awk).c_str(), "%d %d", &points, &badLines), 2);
    EXPECT_EQ(g_RndCount, points);
    EXPECT_EQ(report.badLines, badLines);

    ASSERT_TRUE(PythonModules({"re", "struct"}));
    const std::string python =
        std::string(SYSTEM_PYTHON) + " -c \"import re,struct,sys\n"
        "for l in open(sys.argv[1], newline=''):\n"
        "  l = l.rstrip('\\r\\n')\n"
        "  if re.fullmatch(r'-?[0-9]+(\\.[0-9]*)?(,-?[0-9]+(\\.[0-9]*)?){2}(,P[0-9]+)?', l):\n"
        "    print(' '.join(struct.pack('<d', float(f)).hex() for f in l.split(',')[:3]))\" '" +
        path + "'";
    const std::string values = RunCommand(python);
    ASSERT_FALSE(values.empty());
    int32_t i = 0;
    size_t at = 0;
    while (at < values.size()) {
        const size_t eol = values.find('\n', at);
        const std::string line = values.substr(at, eol - at);
        at = eol == std::string::npos ? values.size() : eol + 1;
        ++i;
        ASSERT_LE(i, g_RndCount);
        const double ours[3] = {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z};
        std::string hex;
        for (double v : ours) {
            unsigned char b[8];
            std::memcpy(b, &v, 8);
            char h[17];
            for (int k = 0; k < 8; ++k) std::snprintf(h + 2 * k, 3, "%02x", b[k]);
            hex += (hex.empty() ? "" : " ") + std::string(h);
        }
        ASSERT_EQ(hex, line) << "point " << i;
    }
    EXPECT_EQ(i, g_RndCount);
}
