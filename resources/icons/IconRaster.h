#pragma once
// A small anti-aliased vector rasteriser for the icon generator: closed paths
// filled by the non-zero rule, strokes turned into paths, all in a 32 x 32
// design square (x to the right, y down) scaled to the image size. Colours are
// painted over the image in turn; pixels are premultiplied 0xAARRGGBB.

#include <cstdint>
#include <vector>

namespace icons {

struct Pt {
    double x, y;
};
// Closed contours; a point inside counts when the contours wind round it a
// non-zero number of times (a contour drawn the other way round cuts a hole).
using Path = std::vector<std::vector<Pt>>;

struct Color {
    uint8_t r, g, b;
    double alpha = 1.0;
};

// ---- Shapes in design units -------------------------------------------------------------
Path Polygon(std::vector<Pt> points);
Path Rect(double x0, double y0, double x1, double y1);
Path RoundRect(double x0, double y0, double x1, double y1, double radius);
Path Circle(double cx, double cy, double r);
// The band between radii r - width / 2 and r + width / 2.
Path Ring(double cx, double cy, double r, double width);
// A line of the given width through points, with round ends and joins.
Path Stroke(const std::vector<Pt>& points, double width, bool closed = false);
// Points along a circular arc from angle a0 to a1 (degrees, clockwise on the
// screen since y grows downwards).
std::vector<Pt> Arc(double cx, double cy, double r, double a0, double a1);
// A filled arrow head with its tip at tip, pointing along the angle (degrees).
Path ArrowHead(Pt tip, double angle, double length, double halfWidth);
// Every contour of b appended to a.
Path operator+(Path a, const Path& b);

// ---- The image --------------------------------------------------------------------------
class Image {
public:
    explicit Image(int size);
    int Size() const { return m_size; }
    // Paints the path in colour over what is there.
    void Fill(const Path& path, Color color);
    // Premultiplied 0xAARRGGBB, top row first.
    std::vector<uint32_t> Pixels() const;

private:
    int m_size;
    std::vector<double> m_rgba;   // premultiplied, 0..1, four per pixel
};

// The disabled look of an icon: grey from its brightness, lighter and a
// little transparent, so that it reads as out of use on any button face.
std::vector<uint32_t> DisabledLook(const std::vector<uint32_t>& pixels);

} // namespace icons
