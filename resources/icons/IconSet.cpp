// The drawings of the icon set. Style: flat fills from one small palette, a
// dark outline 2 design units wide (1 pixel at 16 x 16), lines drawn as a dark
// band under a coloured one, symbols filling most of the square so that they
// read at the bar's 32 pixels and still at 16.

#include "IconSet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace icons {

namespace {

constexpr double W = 2.0;   // outline width

constexpr Color INK{38, 50, 63};
constexpr Color WHITE{255, 255, 255};
constexpr Color BLUE{47, 128, 237};
constexpr Color BLUE_DARK{28, 88, 170};
constexpr Color BLUE_LIGHT{207, 227, 255};
constexpr Color GREEN{67, 160, 71};
constexpr Color GREEN_LIGHT{200, 230, 201};
constexpr Color YELLOW{246, 195, 67};
constexpr Color ORANGE{242, 153, 74};
constexpr Color RED{229, 57, 53};
constexpr Color GREY{154, 165, 177};
constexpr Color GREY_LIGHT{226, 231, 236};
constexpr Color BROWN{141, 110, 99};
constexpr Color BOARD{214, 182, 140};
constexpr Color FOLDER{246, 206, 92};
constexpr Color FOLDER_DARK{214, 163, 42};

const std::vector<int> BAR_SIZES = {16, 24, 32};
const std::vector<int> PROGRAM_SIZES = {16, 24, 32, 48, 64};
const std::vector<int> PICTURE_SIZES = {64, 96};

// A filled polygon with its outline.
void Outlined(Image& img, const std::vector<Pt>& points, Color fill, double width = W)
{
    img.Fill(Polygon(points), fill);
    img.Fill(Stroke(points, width, true), INK);
}

void OutlinedPath(Image& img, const Path& path, Color fill)
{
    img.Fill(path, fill);
    for (const std::vector<Pt>& c : path) img.Fill(Stroke(c, W, true), INK);
}

// A coloured line on a dark band.
void Line(Image& img, const std::vector<Pt>& points, double width, Color color)
{
    img.Fill(Stroke(points, width + W), INK);
    img.Fill(Stroke(points, width), color);
}

// A coloured line ending in an arrow head that points on from its last segment.
void Arrow(Image& img, std::vector<Pt> points, double width, Color color, double head = 7.0)
{
    const Pt a = points[points.size() - 2], tip = points.back();
    const double angle = std::atan2(tip.y - a.y, tip.x - a.x) * 180.0 / std::numbers::pi;
    const double t = angle * std::numbers::pi / 180.0;
    // The line stops inside the head, which covers its end.
    points.back() = {tip.x - std::cos(t) * head * 0.6, tip.y - std::sin(t) * head * 0.6};
    const Path arrowHead = ArrowHead(tip, angle, head, head * 0.62);
    img.Fill(Stroke(points, width + W), INK);
    for (const std::vector<Pt>& c : arrowHead) img.Fill(Stroke(c, W, true), INK);
    img.Fill(Stroke(points, width), color);
    img.Fill(arrowHead, color);
}

// ---- Program ---------------------------------------------------------------------------------

// A terrain made of triangles under the sun.
void ProgramIcon(Image& img)
{
    img.Fill(Circle(24.5, 7.5, 4.5), YELLOW);
    img.Fill(Ring(24.5, 7.5, 4.5, 1.5), ORANGE);
    const Pt b1{2, 28}, b2{11, 28}, b3{20, 28}, b4{30, 28};
    const Pt p1{8, 14}, p2{13, 19}, p3{19, 7}, p4{26, 18};
    Outlined(img, {b1, p1, p2, p3, p4, b4}, GREEN);
    for (auto [a, b] : {std::pair{p1, b2}, {p2, b2}, {p2, b3}, {p3, b3}, {p4, b3}})
        img.Fill(Stroke({a, b}, 1.4), WHITE);
}

// Shown for an icon id the set does not draw.
void Placeholder(Image& img) { OutlinedPath(img, RoundRect(5, 5, 27, 27, 4), GREY_LIGHT); }

// ---- Files and folders -----------------------------------------------------------------------

void FolderBack(Image& img) { Outlined(img, {{3, 6}, {12, 6}, {14.5, 9}, {27, 9}, {27, 26}, {3, 26}}, FOLDER_DARK); }

void OpenFolder(Image& img)
{
    FolderBack(img);
    Outlined(img, {{8, 14}, {30, 14}, {26, 26}, {3, 26}}, FOLDER);
}

void WorkFolder(Image& img)
{
    FolderBack(img);
    Outlined(img, {{3, 13}, {27, 13}, {27, 26}, {3, 26}}, FOLDER);
    img.Fill(Polygon({{19.2, 13}, {28.8, 13}, {24, 22}}), RED);
    OutlinedPath(img, Circle(24, 10, 5), RED);
    img.Fill(Circle(24, 10, 2), WHITE);
}

void Save(Image& img)
{
    OutlinedPath(img, RoundRect(4, 4, 28, 28, 2.5), BLUE);
    Outlined(img, {{9, 4}, {23, 4}, {23, 12}, {9, 12}}, GREY_LIGHT);
    img.Fill(Rect(18, 6, 21, 10), INK);
    Outlined(img, {{8, 17}, {24, 17}, {24, 28}, {8, 28}}, WHITE);
    img.Fill(Rect(11, 21, 21, 22.5), GREY);
}

// ---- View --------------------------------------------------------------------------------------

void Magnifier(Image& img, double cx, double cy, double r)
{
    Line(img, {{cx + r * 0.75, cy + r * 0.75}, {29, 29}}, 3.5, INK);
    img.Fill(Circle(cx, cy, r), Color{BLUE_LIGHT.r, BLUE_LIGHT.g, BLUE_LIGHT.b, 0.9});
    img.Fill(Ring(cx, cy, r, 2.6), INK);
}

void ZoomArea(Image& img)
{
    // A dashed selection rectangle behind the lens.
    const double x0 = 3, y0 = 3, x1 = 21, y1 = 21, dash = 3.0, gap = 2.0;
    for (double t = x0; t < x1; t += dash + gap) {
        img.Fill(Stroke({{t, y0}, {std::min(t + dash, x1), y0}}, 1.6), INK);
        img.Fill(Stroke({{x0, t}, {x0, std::min(t + dash, y1)}}, 1.6), INK);
    }
    Magnifier(img, 18, 18, 8);
    img.Fill(Stroke({{14, 18}, {22, 18}}, 2.4), BLUE_DARK);
    img.Fill(Stroke({{18, 14}, {18, 22}}, 2.4), BLUE_DARK);
}

// An arrow turning back over the top: the sign of going back.
void BackArrow(Image& img, double cx, double cy, double r, Color color)
{
    std::vector<Pt> arc = Arc(cx, cy, r, 30, -180);
    arc.push_back({cx - r, cy + r * 0.55});
    Arrow(img, arc, 3.0, color, 7.5);
}

void PreviousView(Image& img)
{
    OutlinedPath(img, RoundRect(3, 9, 23, 28, 2), BLUE_LIGHT);
    BackArrow(img, 19, 13, 8, GREEN);
}

void Restore(Image& img) { BackArrow(img, 17, 14, 9, GREEN); }

void WholeView(Image& img)
{
    OutlinedPath(img, RoundRect(9, 9, 23, 23, 1.5), BLUE_LIGHT);
    Outlined(img, {{11.5, 20.5}, {15, 13.5}, {17.5, 17}, {20.5, 20.5}}, GREEN, 1.4);
    Arrow(img, {{9, 9}, {2.5, 2.5}}, 2.0, BLUE, 6.0);
    Arrow(img, {{23, 9}, {29.5, 2.5}}, 2.0, BLUE, 6.0);
    Arrow(img, {{23, 23}, {29.5, 29.5}}, 2.0, BLUE, 6.0);
    Arrow(img, {{9, 23}, {2.5, 29.5}}, 2.0, BLUE, 6.0);
}

void RotationCentre(Image& img)
{
    Arrow(img, Arc(16, 17, 12.5, -160, -25), 2.2, BLUE, 6.5);
    for (auto [a, b] : {std::pair{Pt{16, 9}, Pt{16, 13}}, {Pt{16, 21}, Pt{16, 25}}, {Pt{8, 17}, Pt{12, 17}},
                        {Pt{20, 17}, Pt{24, 17}}})
        img.Fill(Stroke({a, b}, 2.0), INK);
    img.Fill(Ring(16, 17, 5, 2.4), RED);
    img.Fill(Circle(16, 17, 1.8), RED);
}

void Cube(Image& img, double x0, double y0, double s)
{
    const Pt top{x0 + s / 2, y0}, left{x0, y0 + s * 0.27}, right{x0 + s, y0 + s * 0.27};
    const Pt centre{x0 + s / 2, y0 + s * 0.54}, bottom{x0 + s / 2, y0 + s}, leftBottom{x0, y0 + s * 0.73},
        rightBottom{x0 + s, y0 + s * 0.73};
    Outlined(img, {top, right, centre, left}, BLUE_LIGHT, 1.8);
    Outlined(img, {left, centre, bottom, leftBottom}, BLUE, 1.8);
    Outlined(img, {centre, right, rightBottom, bottom}, BLUE_DARK, 1.8);
}

void View3D(Image& img) { Cube(img, 4, 3, 24); }

void SideView(Image& img)
{
    Outlined(img, {{2, 25}, {2, 21}, {8, 16}, {13, 19}, {20, 11}, {26, 17}, {30, 15}, {30, 25}}, GREEN);
    Outlined(img, {{2, 25}, {30, 25}, {30, 29}, {2, 29}}, BROWN);
    Arrow(img, {{2.5, 6}, {15, 6}}, 2.2, BLUE, 6.5);
}

// A ground plane seen at a slant.
void Plane(Image& img, double y)
{
    Outlined(img, {{3, y + 7}, {19, y + 7}, {29, y}, {13, y}}, GREEN_LIGHT);
}

void TiltUp(Image& img)
{
    Plane(img, 19);
    Arrow(img, {{16, 23}, {16, 2.5}}, 3.0, BLUE, 8.0);
}

void TiltDown(Image& img)
{
    Plane(img, 4);
    Arrow(img, {{16, 8}, {16, 29.5}}, 3.0, BLUE, 8.0);
}

void RotateLeft(Image& img)
{
    Outlined(img, {{3, 22}, {16, 28}, {29, 22}, {16, 16}}, GREEN_LIGHT);
    Arrow(img, Arc(16, 14, 11, 15, -185), 2.6, BLUE, 7.0);
}

void RotateRight(Image& img)
{
    Outlined(img, {{3, 22}, {16, 28}, {29, 22}, {16, 16}}, GREEN_LIGHT);
    Arrow(img, Arc(16, 14, 11, 165, 365), 2.6, BLUE, 7.0);
}

void Simulation(Image& img)
{
    Cube(img, 2, 2, 18);
    Outlined(img, {{16, 14}, {30, 22}, {16, 30}}, GREEN);
}

void LinkedView(Image& img)
{
    img.Fill(Ring(11.5, 16, 7, 4.4), INK);
    img.Fill(Ring(11.5, 16, 7, 2.4), BLUE);
    img.Fill(Ring(20.5, 16, 7, 4.4), INK);
    img.Fill(Ring(20.5, 16, 7, 2.4), GREEN);
}

void DrawingInfo(Image& img)
{
    Outlined(img, {{5, 3}, {19, 3}, {24, 8}, {24, 29}, {5, 29}}, WHITE);
    for (double y : {10.0, 14.0, 18.0}) img.Fill(Stroke({{9, y}, {19, y}}, 1.4), GREY);
    OutlinedPath(img, Circle(22.5, 22.5, 7), BLUE);
    img.Fill(Circle(22.5, 18.8, 1.4), WHITE);
    img.Fill(Stroke({{22.5, 21.5}, {22.5, 26}}, 2.4), WHITE);
}

void LightSource(Image& img)
{
    for (int k = 0; k < 8; ++k) {
        const double t = k * std::numbers::pi / 4.0;
        img.Fill(Stroke({{16 + 10 * std::cos(t), 16 + 10 * std::sin(t)}, {16 + 13.5 * std::cos(t), 16 + 13.5 * std::sin(t)}},
                        2.6),
                 ORANGE);
    }
    OutlinedPath(img, Circle(16, 16, 7), YELLOW);
}

void Overview(Image& img)
{
    OutlinedPath(img, RoundRect(3, 5, 29, 27, 2), GREEN_LIGHT);
    img.Fill(Polygon({{5, 25}, {11, 14}, {15, 19}, {20, 11}, {27, 25}}), GREEN);
    img.Fill(Stroke({{14, 9}, {25, 9}, {25, 18}, {14, 18}}, 2.4, true), RED);
}

void Settings(Image& img)
{
    constexpr int TEETH = 8;
    std::vector<Pt> gear;
    for (int k = 0; k < TEETH; ++k) {
        const double c = 2.0 * std::numbers::pi * k / TEETH, half = std::numbers::pi / TEETH;
        for (auto [angle, r] : {std::pair{c - half * 0.95, 10.0}, {c - half * 0.45, 13.5}, {c + half * 0.45, 13.5},
                                {c + half * 0.95, 10.0}})
            gear.push_back({16 + r * std::cos(angle), 16 + r * std::sin(angle)});
    }
    Outlined(img, gear, GREY);
    img.Fill(Circle(16, 16, 4.5), WHITE);
    img.Fill(Ring(16, 16, 4.5, W), INK);
}

// ---- Dialog buttons ----------------------------------------------------------------------------

void Check(Image& img) { Line(img, {{5, 16}, {12.5, 24}, {27, 7}}, 4.5, GREEN); }

void Cross(Image& img)
{
    Line(img, {{7, 7}, {25, 25}}, 4.5, RED);
    Line(img, {{25, 7}, {7, 25}}, 4.5, RED);
    img.Fill(Stroke({{7, 7}, {25, 25}}, 4.5), RED);
}

void Clipboard(Image& img)
{
    OutlinedPath(img, RoundRect(5, 5, 27, 30, 2), BOARD);
    Outlined(img, {{9, 9}, {23, 9}, {23, 27}, {9, 27}}, WHITE);
    for (double y : {14.0, 18.0, 22.0}) img.Fill(Stroke({{12, y}, {20, y}}, 1.4), GREY);
    OutlinedPath(img, RoundRect(11, 2.5, 21, 8, 1.5), GREY);
}

// Display colours: a painter's palette with its thumb hole and four colours.
void Colours(Image& img)
{
    std::vector<Pt> board;
    for (int k = 0; k <= 40; ++k) {
        const double a = 2.0 * std::numbers::pi * k / 40;
        board.push_back({16 + 13.5 * std::cos(a), 16 + 11.0 * std::sin(a)});
    }
    Outlined(img, board, BOARD);
    OutlinedPath(img, Circle(21.5, 20.5, 2.6), WHITE);
    for (auto [c, color] : {std::pair{Pt{8.5, 14.5}, RED}, {Pt{13.5, 9}, YELLOW}, {Pt{20.5, 9}, GREEN},
                            {Pt{25, 14}, BLUE}})
        OutlinedPath(img, Circle(c.x, c.y, 2.8), color);
}

// Sorting the rows of a list: bars that lengthen (ascending) or shorten
// (descending) down the list, beside a downward arrow.
void SortBars(Image& img, bool ascending)
{
    for (int k = 0; k < 3; ++k) {
        const double length = ascending ? 6.0 + 6.0 * k : 18.0 - 6.0 * k;
        const double y = 7.0 + 9.0 * k;
        img.Fill(Stroke({{3, y}, {3 + length, y}}, 3.5), GREY);
    }
    Arrow(img, {{26, 4}, {26, 29}}, 2.6, BLUE, 7.0);
}

void SortAscending(Image& img) { SortBars(img, true); }
void SortDescending(Image& img) { SortBars(img, false); }

// ---- Pictures of the duplicate-point dialog ----------------------------------------------------

// Ground extraction: a ground line with points on it and the points above it
// (vegetation) struck out.
void GroundExtraction(Image& img)
{
    Line(img, {{2, 24}, {9, 21}, {16, 23}, {23, 19}, {30, 21}}, 2.0, BROWN);
    for (Pt p : {Pt{5, 22.6}, Pt{12, 21.9}, Pt{19.5, 21.2}, Pt{26.5, 19.9}}) OutlinedPath(img, Circle(p.x, p.y, 2.0), GREEN);
    for (Pt p : {Pt{8, 9}, Pt{16, 6}, Pt{24, 10}}) {
        OutlinedPath(img, Circle(p.x, p.y, 2.0), GREEN_LIGHT);
        img.Fill(Stroke({{p.x - 3, p.y - 3}, {p.x + 3, p.y + 3}}, 1.6), RED);
        img.Fill(Stroke({{p.x + 3, p.y - 3}, {p.x - 3, p.y + 3}}, 1.6), RED);
    }
}

// Duplicate check: pairs of points on top of each other, one of each pair kept.
void DuplicateCheck(Image& img)
{
    for (Pt p : {Pt{9, 10}, Pt{22, 13}, Pt{13, 24}}) {
        OutlinedPath(img, Circle(p.x + 3, p.y - 2, 3.0), GREY_LIGHT);
        OutlinedPath(img, Circle(p.x, p.y, 3.0), BLUE);
    }
}

// ---- Region selection ----------------------------------------------------------------------

// Scattered points: those inside a selection blue, the rest grey.
void ScatteredPoints(Image& img, bool (*inside)(Pt))
{
    for (Pt p : {Pt{9, 11}, Pt{15, 16}, Pt{21, 12}, Pt{12, 21}, Pt{20, 22}, Pt{4, 27}, Pt{28, 5}, Pt{28, 27}})
        OutlinedPath(img, Circle(p.x, p.y, 2.2), inside(p) ? BLUE : GREY_LIGHT);
}

// A dashed line through points (closed back to the first).
void DashedLoop(Image& img, const std::vector<Pt>& points, double dash = 3.0, double gap = 2.0)
{
    for (size_t k = 0; k < points.size(); ++k) {
        const Pt a = points[k], b = points[(k + 1) % points.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        for (double t = 0; t < length; t += dash + gap) {
            const double e = std::min(t + dash, length);
            img.Fill(Stroke({{a.x + (b.x - a.x) * t / length, a.y + (b.y - a.y) * t / length},
                             {a.x + (b.x - a.x) * e / length, a.y + (b.y - a.y) * e / length}},
                            1.8),
                     INK);
        }
    }
}

// Rectangle selection: a dashed box round the blue points.
void RectSelect(Image& img)
{
    DashedLoop(img, {{5, 6}, {25, 6}, {25, 26}, {5, 26}});
    ScatteredPoints(img, [](Pt p) { return p.x > 5 && p.x < 25 && p.y > 6 && p.y < 26; });
}

// Free (lasso) selection: a dashed free loop round the blue points.
void LassoSelect(Image& img)
{
    std::vector<Pt> loop;
    for (int k = 0; k < 16; ++k) {
        const double a = k * std::numbers::pi / 8;
        const double r = 10.5 + 2.2 * std::sin(3 * a);
        loop.push_back({15.5 + r * std::cos(a), 16 + r * std::sin(a) * 0.9});
    }
    DashedLoop(img, loop, 2.6, 1.8);
    ScatteredPoints(img, [](Pt p) { return std::hypot(p.x - 15.5, p.y - 16) < 10; });
}

// Polygon selection: a polygon with its corners marked.
void PolygonSelect(Image& img)
{
    const std::vector<Pt> corners = {{6, 7}, {24, 5}, {26, 20}, {15, 27}, {4, 20}};
    img.Fill(Stroke(corners, 1.8, true), INK);
    ScatteredPoints(img, [](Pt p) { return p.x > 6 && p.x < 25 && p.y > 7 && p.y < 25; });
    for (Pt c : corners) OutlinedPath(img, Rect(c.x - 2.2, c.y - 2.2, c.x + 2.2, c.y + 2.2), ORANGE);
}

// Invert the selection: a filled and an empty square, swapped by a two-way arrow.
void InvertSelection(Image& img)
{
    OutlinedPath(img, Rect(3, 4, 14, 15), BLUE);
    OutlinedPath(img, Rect(18, 4, 29, 15), WHITE);
    Arrow(img, {{16, 23}, {28, 23}}, 2.2, GREEN, 6.0);
    Arrow(img, {{16, 23}, {4, 23}}, 2.2, GREEN, 6.0);
}

// The centre taken from a point: a target over a point.
void CentreFromPoint(Image& img)
{
    OutlinedPath(img, Circle(16, 16, 3.2), BLUE);
    img.Fill(Ring(16, 16, 10, 2.2), RED);
    for (auto [a, b] : {std::pair{Pt{16, 2}, Pt{16, 9}}, {Pt{16, 23}, Pt{16, 30}}, {Pt{2, 16}, Pt{9, 16}},
                        {Pt{23, 16}, Pt{30, 16}}})
        img.Fill(Stroke({a, b}, 2.2), RED);
}

} // namespace

const std::vector<IconDrawing>& IconDrawings()
{
    static const std::vector<IconDrawing> drawings = {
        {0, 0, Placeholder, BAR_SIZES},
        {128, 0, ProgramIcon, PROGRAM_SIZES},
        // The top bar: normal and disabled look of each button, in button order.
        {180, 181, OpenFolder, BAR_SIZES},
        {182, 183, Save, BAR_SIZES},
        {184, 185, ZoomArea, BAR_SIZES},
        {186, 187, PreviousView, BAR_SIZES},
        {188, 189, WholeView, BAR_SIZES},
        {190, 191, RotationCentre, BAR_SIZES},
        {192, 193, View3D, BAR_SIZES},
        {194, 195, SideView, BAR_SIZES},
        {196, 197, TiltUp, BAR_SIZES},
        {198, 199, TiltDown, BAR_SIZES},
        {200, 201, RotateLeft, BAR_SIZES},
        {202, 203, RotateRight, BAR_SIZES},
        {204, 205, Simulation, BAR_SIZES},
        {206, 207, LinkedView, BAR_SIZES},
        {208, 209, DrawingInfo, BAR_SIZES},
        {210, 211, LightSource, BAR_SIZES},
        {212, 213, Overview, BAR_SIZES},
        {214, 215, Settings, BAR_SIZES},
        {216, 217, WorkFolder, BAR_SIZES},
        // Region selection: free, rectangle, polygon, invert; the centre taken from a point.
        {320, 0, LassoSelect, BAR_SIZES},
        {321, 0, RectSelect, BAR_SIZES},
        {322, 0, PolygonSelect, BAR_SIZES},
        {323, 0, InvertSelection, BAR_SIZES},
        {376, 0, CentreFromPoint, BAR_SIZES},
        // Dialog buttons: run or OK, cancel or close, copy, restore, display colours.
        {372, 0, Check, BAR_SIZES},
        {373, 0, Cross, BAR_SIZES},
        {377, 0, Clipboard, BAR_SIZES},
        {385, 0, Restore, BAR_SIZES},
        {390, 0, Colours, BAR_SIZES},
        // Sorting a list: ascending, descending.
        {393, 0, SortAscending, BAR_SIZES},
        {394, 0, SortDescending, BAR_SIZES},
        // Pictures of the duplicate-point dialog: ground extraction, duplicate check.
        {424, 0, GroundExtraction, PICTURE_SIZES},
        {425, 0, DuplicateCheck, PICTURE_SIZES},
    };
    return drawings;
}

} // namespace icons
