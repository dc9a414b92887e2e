/*
 * Draws small ARGB cursor images in memory: a black crosshair, a coloured badge chosen by the
 * cursor id, and a white border around both. The entry point at the end wraps the caller's pixel
 * vector in a canvas, which clears it, then strokes the crosshair, looks the id up in a table and
 * passes the matching shape and colour to the badge drawing. Ids not in the table get a dot
 * pattern derived from the id itself. The border is made from whatever pixels are already set, so
 * it has to come last.
 */
#include "Cursors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

// The badge layout uses fixed coordinates around 19 to 30, so a size below 32 would clip badges or
// their border instead of scaling them.
constexpr int N = PROGRAM_CURSOR_SIZE;
constexpr int HOT = 15;                         // hot spot, both axes
// Zero means "nothing drawn here" to the canvas, so even black needs its alpha byte set; a plain 0
// would be transparent and Halo would treat it as empty.
constexpr uint32_t OPAQUE = 0xFF000000;
constexpr uint32_t BLACK = OPAQUE;
constexpr uint32_t WHITE = 0xFFFFFFFF;

// Badge colours by tool family.
constexpr uint32_t GREEN = 0xFF20A040, RED = 0xFFD02020, BLUE = 0xFF2060D0, ORANGE = 0xFFE08000;
constexpr uint32_t CYAN = 0xFF00A0B0, PURPLE = 0xFF9030C0, GREY = 0xFF606060, YELLOW = 0xFFC0A000;
constexpr uint32_t MAGENTA = 0xFFD000A0, BROWN = 0xFF905020;

// The switch in DrawBadge has no default, so a value added here without a case there draws no
// badge.
enum class Badge {
    Dots, ArrowRight, ArrowDown, Cross, Plus, Minus, Play, Chain, ChainPlus, ChainMinus, Polygon, Triangle,
    TriangleFlip, Ring, RingCross, Magnifier, FilledSquare, Square, Bars1, Bars2, Bars3, Tent, Target, Zigzag,
    Rectangle, Lasso,
};

struct stCursorPicture {
    UINT id;
    Badge badge;
    uint32_t colour;
};

// Searched from the top for the first equal id, so ids need to be distinct but their order is
// free.
constexpr stCursorPicture kPictures[] = {
    {131, Badge::ArrowRight, GREEN},  // raster tracing: continue
    {132, Badge::Cross, RED},         // raster tracing: cut
    {133, Badge::Plus, GREEN},        // raster tracing: add
    {134, Badge::Play, BLUE},         // raster tracing: start
    {135, Badge::ChainPlus, ORANGE},  // outline change: the new chain
    {136, Badge::Chain, ORANGE},      // outline change: the chain to replace
    {137, Badge::ChainMinus, RED},    // outline partial delete
    {138, Badge::Polygon, ORANGE},    // outline by mouse
    {139, Badge::Triangle, CYAN},     // partial TIN
    {140, Badge::Ring, PURPLE},       // hole registration
    {141, Badge::RingCross, RED},     // hole deletion
    {142, Badge::Magnifier, BLUE},    // zoom by rectangle
    {143, Badge::TriangleFlip, CYAN}, // TIN editing
    {144, Badge::FilledSquare, GREY}, // moving, button down
    {146, Badge::Target, ORANGE},     // image placement: control point
    {153, Badge::Square, GREY},       // moving, button up
    {157, Badge::Bars1, YELLOW},      // station cut positions
    {158, Badge::Bars2, YELLOW},
    {159, Badge::Bars3, YELLOW},
    {160, Badge::Tent, BLUE},         // watershed
    {161, Badge::ArrowDown, BLUE},    // flow paths
    {168, Badge::Target, MAGENTA},    // 3D rotation centre
    {173, Badge::Zigzag, BROWN},      // breaklines
    {1281, Badge::Polygon, PURPLE},   // region by polygon
    {1282, Badge::Rectangle, PURPLE}, // region by rectangle
    {1283, Badge::Lasso, PURPLE},     // region by lasso
};

// Borrows the pixel vector, which must outlive the canvas, and stores it row by row, with pixel
// (x, y) at y * N + x.
class Canvas {
public:
    explicit Canvas(std::vector<uint32_t>* px) : m_Px(px) { px->assign(static_cast<size_t>(N) * N, 0); }
    void Plot(int x, int y, uint32_t c)
    {
        // Clipping happens here, so the shape methods may run past the edge without checks of
        // their own.
        if (x >= 0 && y >= 0 && x < N && y < N) (*m_Px)[static_cast<size_t>(y) * N + x] = c;
    }
    // Bresenham's line in integers, with both end points included. One pass may step in x and y
    // together: (0, 0) to (2, 1) starts with err 1 and plots (0, 0), (1, 1), (2, 1).
    void Line(int x0, int y0, int x1, int y1, uint32_t c)
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            Plot(x0, y0, c);
            // Tested after plotting, so a line whose ends coincide still sets its one pixel.
            if (x0 == x1 && y0 == y1) return;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    void Box(int l, int t, int r, int b, uint32_t c)
    {
        Line(l, t, r, t, c);
        Line(r, t, r, b, c);
        Line(r, b, l, b, c);
        Line(l, b, l, t, c);
    }
    // All four bounds are inclusive; t greater than b draws nothing.
    void Fill(int l, int t, int r, int b, uint32_t c)
    {
        for (int y = t; y <= b; ++y) Line(l, y, r, y, c);
    }
    void Circle(int cx, int cy, double radius, uint32_t c)
    {
        // At radius 5 the 64 samples lie about half a pixel apart, so the outline has no gaps;
        // beyond a radius of about 10 they would be more than a pixel apart.
        for (int a = 0; a < 64; ++a) {
            const double t = a * 2 * 3.141592653589793 / 64;
            Plot(cx + static_cast<int>(std::lround(radius * std::cos(t))),
                 cy + static_cast<int>(std::lround(radius * std::sin(t))), c);
        }
    }
    // A white border round everything drawn, so the cursor shows on any ground.
    void Halo()
    {
        // Neighbours are read from the untouched original and white goes only into the copy;
        // writing in place would let fresh white pixels spawn more white across the image.
        std::vector<uint32_t> out = *m_Px;
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                if (At(x, y)) continue;
                // k walks the 3 x 3 neighbourhood, k % 3 - 1 giving the x offset and k / 3 - 1 the
                // y offset, and stops once the pixel has turned white.
                for (int k = 0; k < 9 && !out[static_cast<size_t>(y) * N + x]; ++k)
                    if (At(x + k % 3 - 1, y + k / 3 - 1)) out[static_cast<size_t>(y) * N + x] = WHITE;
            }
        *m_Px = out;
    }

private:
    uint32_t At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < N && y < N ? (*m_Px)[static_cast<size_t>(y) * N + x] : 0;
    }
    std::vector<uint32_t>* m_Px;
};

// The badge in the square (19, 19)-(30, 30).
void DrawBadge(Canvas& c, Badge badge, uint32_t k, UINT id)
{
    constexpr int L = 19, T = 19, R = 30, B = 30, MX = 24, MY = 24;
    switch (badge) {
    case Badge::ArrowRight:
        c.Line(L, MY, R, MY, k);
        c.Line(R, MY, R - 4, MY - 4, k);
        c.Line(R, MY, R - 4, MY + 4, k);
        break;
    case Badge::ArrowDown:
        c.Line(MX, T, MX, B, k);
        c.Line(MX, B, MX - 4, B - 4, k);
        c.Line(MX, B, MX + 4, B - 4, k);
        break;
    case Badge::Cross:
        c.Line(L, T, R, B, k);
        c.Line(L, B, R, T, k);
        break;
    case Badge::Plus:
        c.Fill(MX - 1, T, MX, B, k);
        c.Fill(L, MY - 1, R, MY, k);
        break;
    case Badge::Minus: c.Fill(L, MY - 1, R, MY, k); break;
    case Badge::Play:
        // Each row ends at 26 - |y - 24|, so the tip is at x = 26 on row 24, narrowing to 21 on
        // row 19 and 20 on row 30.
        for (int y = T; y <= B; ++y) c.Line(L, y, L + (MY - std::abs(y - MY)) - T + 2, y, k);
        break;
    case Badge::Chain:
    case Badge::ChainPlus:
    case Badge::ChainMinus:
        c.Line(L, B, L + 4, T + 3, k);
        c.Line(L + 4, T + 3, L + 8, B - 2, k);
        c.Line(L + 8, B - 2, R, T, k);
        // The comma keeps both strokes of the plus under the one condition.
        if (badge == Badge::ChainPlus) c.Line(L, T + 2, L + 4, T + 2, k), c.Line(L + 2, T, L + 2, T + 4, k);
        if (badge == Badge::ChainMinus) c.Line(L, T + 2, L + 4, T + 2, k);
        break;
    case Badge::Polygon:
        c.Line(L, T + 4, MX, T, k);
        c.Line(MX, T, R, T + 5, k);
        c.Line(R, T + 5, R - 2, B, k);
        c.Line(R - 2, B, L + 2, B - 1, k);
        c.Line(L + 2, B - 1, L, T + 4, k);
        break;
    case Badge::Triangle:
    case Badge::TriangleFlip:
        c.Line(L, B, R, B, k);
        c.Line(R, B, MX, T, k);
        c.Line(MX, T, L, B, k);
        if (badge == Badge::TriangleFlip) c.Line(MX, T, MX, B, k);
        break;
    case Badge::Ring:
    case Badge::RingCross:
        c.Circle(MX, MY, 5, k);
        c.Circle(MX, MY, 2, k);
        if (badge == Badge::RingCross) c.Line(L, T, R, B, k);
        break;
    case Badge::Magnifier:
        c.Circle(MX - 1, MY - 1, 4, k);
        c.Line(MX + 2, MY + 2, R, B, k);
        c.Line(MX + 3, MY + 2, R, B - 1, k);
        break;
    case Badge::FilledSquare: c.Fill(L + 1, T + 1, R - 1, B - 1, k); break;
    case Badge::Square: c.Box(L + 1, T + 1, R - 1, B - 1, k); break;
    // Falls through on purpose: three bars draw the right one, then the middle, then the left,
    // while two bars start at the middle.
    case Badge::Bars3: c.Fill(R - 1, T, R, B, k); [[fallthrough]];
    case Badge::Bars2: c.Fill(MX + 1, T, MX + 2, B, k); [[fallthrough]];
    case Badge::Bars1: c.Fill(L, T, L + 1, B, k); break;
    case Badge::Tent:
        c.Line(L, B, MX, T + 2, k);
        c.Line(MX, T + 2, R, B, k);
        break;
    case Badge::Target:
        c.Circle(MX, MY, 5, k);
        c.Fill(MX - 1, MY - 1, MX + 1, MY + 1, k);
        break;
    case Badge::Zigzag:
        // Even strokes rise and odd ones fall, each starting where the last ended: (19, 30) to
        // (22, 19), then on to (25, 30).
        for (int i = 0; i < 4; ++i) c.Line(L + 3 * i, i % 2 ? T : B, L + 3 * (i + 1), i % 2 ? B : T, k);
        break;
    case Badge::Rectangle: c.Box(L, T + 2, R, B - 2, k); break;
    case Badge::Lasso:
        c.Circle(MX, MY - 2, 5, k);
        c.Line(MX - 2, MY + 3, L + 1, B, k);
        break;
    case Badge::Dots:
        // The id's low nine bits as a 3 x 3 pattern of dots.
        for (int bit = 0; bit < 9; ++bit)
            if (id & (1u << bit)) c.Fill(L + 4 * (bit % 3), T + 4 * (bit / 3), L + 4 * (bit % 3) + 2, T + 4 * (bit / 3) + 2, k);
        break;
    }
}

} // namespace

// Replaces the previous contents of argb with N * N pixels; both pointers are written through
// unconditionally, so they must be valid.
void RenderProgramCursor(UINT id, std::vector<uint32_t>* argb, POINT* hotSpot)
{
    Canvas c(argb);
    // The crosshair, open in the middle so the point under it stays visible.
    c.Line(HOT, 1, HOT, HOT - 3, BLACK);
    // The arms stop 3 pixels from the centre; after the border takes one of those, a clear 3 x 3
    // area remains around the hot spot. Their outer ends leave a pixel free for the border too.
    c.Line(HOT, HOT + 3, HOT, N - 2, BLACK);
    c.Line(1, HOT, HOT - 3, HOT, BLACK);
    c.Line(HOT + 3, HOT, N - 2, HOT, BLACK);
    const auto it = std::find_if(std::begin(kPictures), std::end(kPictures),
                                 [id](const stCursorPicture& p) { return p.id == id; });
    if (it != std::end(kPictures))
        DrawBadge(c, it->badge, it->colour, id);
    else
        DrawBadge(c, Badge::Dots, GREY, id);
    c.Halo();
    *hotSpot = {HOT, HOT};
}
