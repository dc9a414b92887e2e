// Reading Hershey .jhf files and placing their glyphs on the stroke-font grid.
// A record is a 5-character number, a 3-character count of coordinate pairs,
// then the pairs as letters offset from 'R'; the first pair holds the side
// bearings and " R" lifts the pen. Long records may run over several lines.
#include "HersheyGlyphs.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

constexpr int H_BASELINE = 9;
constexpr int H_CAP_TOP = -12;
constexpr int H_DESCENDER = 16;
constexpr int H_ASCENDER = -16;

constexpr double CELL_CENTRE_X = 7.0;  // ink centred here in the 16-unit cell
constexpr double MAX_INK_WIDTH = 14.0;
constexpr double X_SCALE = 0.875;      // narrows the letters to the cell's proportions
constexpr double BASELINE_Y = 3.0;
constexpr double CAP_Y = 28.0;
constexpr double TOP_Y = 31.0;

// Hershey y (downwards) to grid y (upwards): linear between baseline and cap
// height, compressed above and below so brackets and descenders stay on the grid.
double GridY(int hy)
{
    if (hy > H_BASELINE) return BASELINE_Y - (hy - H_BASELINE) * BASELINE_Y / (H_DESCENDER - H_BASELINE);
    if (hy < H_CAP_TOP) return CAP_Y + (H_CAP_TOP - hy) * (TOP_Y - CAP_Y) / (H_CAP_TOP - H_ASCENDER);
    return BASELINE_Y + (H_BASELINE - hy) * (CAP_Y - BASELINE_Y) / (H_BASELINE - H_CAP_TOP);
}

}  // namespace

std::vector<HersheyGlyph> ReadHersheyFont(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    std::vector<HersheyGlyph> glyphs;
    size_t pos = 0;
    const auto skipLineEnds = [&] {
        while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r')) ++pos;
    };
    for (skipLineEnds(); pos + 8 <= text.size(); skipLineEnds()) {
        const int pairs = std::stoi(text.substr(pos + 5, 3));
        pos += 8;
        std::string data;
        while (static_cast<int>(data.size()) < 2 * pairs && pos < text.size()) {
            if (text[pos] != '\n' && text[pos] != '\r') data += text[pos];
            ++pos;
        }
        if (pairs < 1 || static_cast<int>(data.size()) < 2 * pairs)
            throw std::runtime_error("record cut short in " + path);

        HersheyGlyph g{data[0] - 'R', data[1] - 'R', {}};
        std::vector<HersheyPoint> run;
        for (int i = 1; i < pairs; ++i) {
            if (data[2 * i] == ' ' && data[2 * i + 1] == 'R') {
                if (!run.empty()) g.strokes.push_back(std::move(run));
                run.clear();
                continue;
            }
            run.push_back({data[2 * i] - 'R', data[2 * i + 1] - 'R'});
        }
        if (!run.empty()) g.strokes.push_back(std::move(run));
        glyphs.push_back(std::move(g));
    }
    return glyphs;
}

GlyphStrokes HersheyToGrid(const HersheyGlyph& glyph)
{
    int minX = 1 << 20, maxX = -(1 << 20);
    for (const auto& run : glyph.strokes)
        for (const HersheyPoint& p : run) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
    GlyphStrokes out;
    if (minX > maxX) return out;
    const double sx = maxX > minX ? std::min(X_SCALE, MAX_INK_WIDTH / (maxX - minX)) : X_SCALE;
    const double mid = 0.5 * (minX + maxX);
    for (const auto& run : glyph.strokes) {
        std::vector<GridPt> line;
        for (const HersheyPoint& p : run) line.push_back({CELL_CENTRE_X + (p.x - mid) * sx, GridY(p.y)});
        out.push_back(std::move(line));
    }
    return out;
}
