// Proof sheet of the built-in stroke font as a PNG, for looking at the glyphs:
// enlarged cells of a sample, then lines of text at label sizes drawn with one
// pixel wide lines as the view draws them. Usage: strokefont_proof <output .png>
#include "render/StrokeFont.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// White 8-bit grey canvas, one byte per pixel, rows stored top to bottom without padding. Y grows
// downwards here, while glyph units grow upwards.
class Sheet {
public:
    Sheet(int w, int h) : m_w(w), m_h(h), m_px(static_cast<size_t>(w) * h, 255) {}

    // Samples the line at n + 1 evenly spaced points, ends included. Since n exceeds the longer
    // extent, steps stay under one pixel and leave no gaps: from (0,0) to (10,4), n is 11 and x
    // advances by 10/11. The + 1 also keeps n from being zero when both ends coincide.
    void Line(double x1, double y1, double x2, double y2, uint8_t grey)
    {
        const int n = static_cast<int>(std::max(std::abs(x2 - x1), std::abs(y2 - y1))) + 1;
        for (int i = 0; i <= n; ++i) {
            const int x = static_cast<int>(std::lround(x1 + (x2 - x1) * i / n));
            const int y = static_cast<int>(std::lround(y1 + (y2 - y1) * i / n));
            // Pixels off the sheet are dropped silently, so callers may draw past the edge.
            if (x >= 0 && y >= 0 && x < m_w && y < m_h) m_px[static_cast<size_t>(y) * m_w + x] = grey;
        }
    }

    // Draws Shift-JIS text with its baseline cell's bottom-left at (x, y), k
    // pixels per unit; returns the x after the text.
    double Text(const char* text, double x, double y, double k)
    {
        // Sized to the same limit that EncodeGlyph enforces on a glyph's segment count.
        stStrokeSeg segs[STROKE_MAX_GLYPH_SEGMENTS];
        stStrokeCursor cur{text, 0, 0};
        for (int r; (r = DecodeStrokeGlyph(&cur, segs)) != STROKE_TEXT_END;) {
            if (r == STROKE_GLYPH_DECODED)
                for (int i = 0; i < cur.segCount; ++i)
                    Line(x + segs[i].x1 * k, y - segs[i].y1 * k, x + segs[i].x2 * k, y - segs[i].y2 * k, 0);
            // Runs for results other than a decoded glyph too, so such a character still takes up
            // its advance.
            x += cur.advance * k;
        }
        return x;
    }

    bool Save(const char* path)
    {
        // Zeroed first because libpng's simplified API expects the fields not set here, such as
        // its opaque pointer, to be null.
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        img.width = m_w;
        img.height = m_h;
        img.format = PNG_FORMAT_GRAY;
        return png_image_write_to_file(&img, path, 0, m_px.data(), m_w, nullptr) != 0;
    }

private:
    int m_w, m_h;
    std::vector<uint8_t> m_px;
};

// These literals must reach the program as Shift-JIS bytes, since main splits them by lead byte
// and Text decodes them.
const char* const kCellRows[] = {
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
    "｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ",
    "、。，．・：；？！゛゜ー（）「」【】＋－×÷＝＜＞￥％＃＆＊＠§☆★○●◎◇◆□■△▲▽▼※〒→←↑↓",
    "ぁあぃいぅうぇえぉおかがきぎくぐけげこごさざしじすずせぜそぞただちぢっつづてでとどなにぬねのはばぱひびぴふぶぷへべぺほぼぽまみむめもゃやゅゆょよらりるれろゎわゐゑをん",
    "ァアィイゥウェエォオカガキギクグケゲコゴサザシジスズセゼソゾタダチヂッツヅテデトドナニヌネノハバパヒビピフブプヘベペホボポマミムメモャヤュユョヨラリルレロヮワヰヱヲンヴヵヶ",
    "０１２３４５６７８９ＡＢＣＤＥＦＧＨＩＪＫａｂｃｄｅｆｇΑΒΓΔαβγδАБВГабвг─│┌┐┘└├┬┤┴┼",
    "測点名表示断面図線形縦横距離標高座標地盤計画高鬱蠢纏議護響驚鑑曜難様機総調整",
    "亜唖娃阿哀愛挨姶逢葵茜穐悪握渥旭葦芦鯵梓圧斡扱宛姐虻飴絢綾鮎或粟袷安庵按暗案闇鞍杏以伊位依偉囲夷委威尉惟意慰易椅為畏異移維緯胃萎衣謂違遺医井亥域育郁磯一壱溢逸稲茨芋鰯允印咽員因姻引飲淫胤蔭",
};

const char* const kTextLines[] = {
    "No.12+5.50 GH=123.456m ABCxyz",
    "測点名 表示 断面 No.3 ｿｸﾃﾝ ﾀﾞﾝﾒﾝ",
    "縦断図 横断面 計画高 地盤高 勾配 2.5%",
    "あいうえお アイウエオ 東京都千代田区",
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output .png>\n", argv[0]);
        return 2;
    }
    constexpr double CELL_SCALE = 2.0;  // pixels per unit in the enlarged cells
    constexpr int PER_ROW = 30;
    constexpr int MARGIN = 10;
    constexpr int TEXT_SIZES[] = {12, 14, 16, 20, 24, 30};  // pixels per 32 units
    const int cell = static_cast<int>(32 * CELL_SCALE);

    // Each sample row cut into its characters, one cell each.
    std::vector<std::vector<std::string>> rows;
    // The height must be known before the sheet is allocated, so these sums have to match the
    // steps of y in the drawing loops below.
    int height = 2 * MARGIN;
    for (const char* text : kCellRows) {
        std::vector<std::string> chars;
        for (const char* p = text; *p;) {
            // A lead byte right before the terminator counts as one byte; taking two would carry p
            // past the end of the string.
            const int bytes = g_SjisLeadRow[static_cast<unsigned char>(*p)] && p[1] ? 2 : 1;
            chars.emplace_back(p, bytes);
            p += bytes;
        }
        // Rounds up to whole lines of cells: 31 characters give (31 + 29) / 30 = 2 lines, hence 2
        // * 64 + 6 = 134 pixels.
        height += static_cast<int>((chars.size() + PER_ROW - 1) / PER_ROW) * cell + 6;
        rows.push_back(std::move(chars));
    }
    for (int size : TEXT_SIZES) height += static_cast<int>(std::size(kTextLines)) * (size + 8);

    Sheet sheet(PER_ROW * cell + 2 * MARGIN, height);
    double y = MARGIN;
    for (const auto& chars : rows) {
        for (size_t i = 0; i < chars.size(); ++i) {
            if (i > 0 && i % PER_ROW == 0) y += cell;
            const double x = MARGIN + static_cast<double>(i % PER_ROW) * cell;
            sheet.Line(x, y, x + cell - 2, y, 200);
            sheet.Line(x, y + cell - 2, x + cell - 2, y + cell - 2, 200);
            sheet.Text(chars[i].c_str(), x, y + cell - 2, CELL_SCALE);
        }
        y += cell + 6;
    }
    for (int size : TEXT_SIZES)
        for (const char* line : kTextLines) {
            // Text takes the bottom of the line, hence y + size. The divisor is floating point
            // because integer division would make the scale zero; size 12 gives 0.375.
            sheet.Text(line, MARGIN, y + size, size / 32.0);
            y += size + 8;
        }
    if (!sheet.Save(argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
