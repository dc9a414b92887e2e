// LandXML fixture writer.
#include "LandXmlGen.h"

#include "platform/fs/FileStream.h"
#include "platform/text/Cp932.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Appends v to out in fixed notation with exactly the given number of decimals. std::to_chars
// ignores the locale, so the decimal separator is a point on every machine.
void Num(std::string& out, double v, int decimals)
{
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, r.ptr);
}

// Rounds to whole millimetres: 50.12345 gives 50.123. An elevation rounded here before it is
// stored equals what a reader parses from the three decimals PointText writes.
double Mm(double v) { return std::round(v * 1000.0) / 1000.0; }

void PointText(std::string& out, double x, double y, double z)
{
    Num(out, x, 3);
    out += ' ';
    Num(out, y, 3);
    out += ' ';
    Num(out, z, 3);
}

}  // namespace

// A plane rising 2 % along x and falling 1 % along y, with a wave of at most 2 m on top. At the
// grid origin u and v are 0, the sine vanishes and the height is exactly 50.
double LandXmlGenTerrain(double x, double y)
{
    double u = x - GEN_GRID_X0, v = y - GEN_GRID_Y0;
    return 50.0 + 0.02 * u - 0.01 * v + 2.0 * std::sin(u / 40.0) * std::cos(v / 30.0);
}

// Builds the file text in out and writes it in pieces, each optional section governed by its flag
// in o. result may be null; otherwise points and faces are appended to what it already holds,
// while bytes is overwritten. Returns false when the file cannot be opened or fclose reports an
// error.
bool WriteLandXmlFixture(const std::string& path, const LandXmlGenOptions& o, LandXmlGenResult* result)
{
    FILE* fp = kfopen(path.c_str(), "wb");
    if (!fp)
        return false;
    std::string out;
    int64_t written = 0;
    // Called after each point and each cell, so out stays near 1 MiB however large the grid is.
    // written adds up the pieces, as out is emptied each time.
    auto flush = [&](bool force) {
        if (force || out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), fp);
            written += static_cast<int64_t>(out.size());
            out.clear();
        }
    };
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\" date=\"2026-12-14\" "
           "time=\"03:00:00\">\n"
           " <Units><Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\" "
           "angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/></Units>\n";
    if (o.cgPoints) {
        // The header declares UTF-8, so CP932 names are converted before they go into the text.
        out += " <CgPoints name=\"" + Cp932ToUtf8("基準点") + "\">\n";
        const double pts[3][2] = {{1050, 2050}, {1060, 2070}, {1080, 2030}};
        for (int i = 0; i < 3; ++i) {
            out += "  <CgPoint name=\"K" + std::to_string(i + 1) + "\">";
            PointText(out, pts[i][0], pts[i][1], Mm(LandXmlGenTerrain(pts[i][0], pts[i][1])));
            out += "</CgPoint>\n";
        }
        out += " </CgPoints>\n";
    }
    if (o.surface) {
        const std::string name = Cp932ToUtf8(o.surfaceName);
        out += " <Surfaces>\n  <Surface name=\"" + name + "\">\n   <SourceData>\n";
        // n points span n - 1 spacings: 11 points 10 m apart end 100 m from the origin.
        const double x1 = GEN_GRID_X0 + (o.nx - 1) * o.spacing, y1 = GEN_GRID_Y0 + (o.ny - 1) * o.spacing;
        if (o.boundary) {
            out += "    <Boundaries><Boundary bndType=\"outer\" name=\"outer\"><PntList2D>";
            // The fifth point repeats the first to close the ring.
            const double ring[5][2] = {{GEN_GRID_X0, GEN_GRID_Y0}, {x1, GEN_GRID_Y0}, {x1, y1}, {GEN_GRID_X0, y1},
                                       {GEN_GRID_X0, GEN_GRID_Y0}};
            for (int i = 0; i < 5; ++i) {
                out += i ? " " : "";
                Num(out, ring[i][0], 3);
                out += ' ';
                Num(out, ring[i][1], 3);
            }
            out += "</PntList2D></Boundary></Boundaries>\n";
        }
        if (o.contours) {
            // Two runs at 52 m and one at 54 m: short polylines inside the grid.
            out += "    <Contours>\n";
            const double elevs[3] = {52, 52, 54};
            for (int c = 0; c < 3; ++c) {
                out += "     <Contour elev=\"";
                Num(out, elevs[c], 3);
                out += "\"><PntList2D>";
                for (int k = 0; k < 4; ++k) {
                    out += k ? " " : "";
                    // Offsets are fixed metres, not multiples of the spacing. The last run reaches
                    // 34.5 m along x and 38 m along y, so a smaller grid would not contain it.
                    Num(out, GEN_GRID_X0 + 10 + 7 * c + k * 3.5, 3);
                    out += ' ';
                    Num(out, GEN_GRID_Y0 + 5 + 11 * k, 3);
                }
                out += "</PntList2D></Contour>\n";
            }
            out += "    </Contours>\n";
        }
        out += "   </SourceData>\n   <Definition surfType=\"TIN\">\n    <Pnts>\n";
        if (result)
            result->points.reserve(static_cast<size_t>(o.nx) * o.ny);
        for (int i = 0; i < o.nx; ++i)
            for (int j = 0; j < o.ny; ++j) {
                double x = GEN_GRID_X0 + i * o.spacing, y = GEN_GRID_Y0 + j * o.spacing;
                double z = Mm(LandXmlGenTerrain(x, y));
                out += "     <P id=\"";
                // Ids start at 1 and run fastest along y: with ny = 4, i = 2 and j = 1 give 10.
                // The faces below compute their corners by the same formula, so both must change
                // together.
                out += std::to_string(i * o.ny + j + 1);
                out += "\">";
                PointText(out, x, y, z);
                out += "</P>\n";
                if (result)
                    result->points.push_back({x, y, z});
                flush(false);
            }
        out += "    </Pnts>\n    <Faces>\n";
        int64_t cells = 0;
        for (int i = 0; i + 1 < o.nx; ++i)
            for (int j = 0; j + 1 < o.ny; ++j) {
                // A negative faceCells writes every cell and 0 writes none. The break leaves only
                // the inner loop, but cells no longer grows, so each later row stops at once.
                if (o.faceCells >= 0 && cells >= o.faceCells)
                    break;
                ++cells;
                // With ny = 4 the first cell has a = 1, b = 5, c = 6, d = 2, giving triangles 1 5
                // 6 and 1 6 2. They share the diagonal a-c and turn the same way.
                int32_t a = i * o.ny + j + 1, b = a + o.ny, c = b + 1, d = a + 1;
                const int32_t tri[2][3] = {{a, b, c}, {a, c, d}};
                for (const auto& t : tri) {
                    out += "     <F>";
                    out += std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]);
                    out += "</F>\n";
                    if (result)
                        result->faces.insert(result->faces.end(), {t[0], t[1], t[2]});
                }
                flush(false);
            }
        out += "    </Faces>\n   </Definition>\n  </Surface>\n </Surfaces>\n";
    }
    if (o.alignment) {
        // A quarter circle. For a radius of 100, as the Curve's radius attribute states, arc is
        // 157.0796, so the curve ends at station 257.0796 and the alignment at 357.0796.
        const double arc = GEN_ALIGN_RADIUS * std::numbers::pi / 2;
        std::string s1, s2, s3;
        Num(s1, 100.0, 4);
        Num(s2, 100.0 + arc, 4);
        Num(s3, 200.0 + arc, 4);
        std::string arcText;
        Num(arcText, arc, 4);
        // A null name leaves the attribute out, as for the PI point.
        auto pt = [&](const char* tag, const char* name, double x, double y) {
            out += "      <";
            out += tag;
            if (name) {
                out += " name=\"";
                out += name;
                out += "\"";
            }
            out += ">";
            Num(out, x, 4);
            out += ' ';
            Num(out, y, 4);
            out += "</";
            out += tag;
            out += ">\n";
        };
        out += " <Alignments>\n  <Alignment name=\"" + Cp932ToUtf8("本線") + "\" staStart=\"0\" length=\"" + s3
            + "\">\n   <CoordGeom>\n";
        out += "    <Line staStart=\"0\" length=\"100\">\n";
        pt("Start", "BP", GEN_BP_X, GEN_BP_Y);
        pt("End", "BC", GEN_BC_X, GEN_BC_Y);
        out += "    </Line>\n    <Curve rot=\"ccw\" radius=\"100\" staStart=\"" + s1 + "\" length=\"" + arcText
            + "\">\n";
        pt("Start", "BC", GEN_BC_X, GEN_BC_Y);
        pt("Center", "IP1", GEN_BC_X + GEN_ALIGN_RADIUS, GEN_BC_Y);
        pt("End", "EC", GEN_EC_X, GEN_EC_Y);
        pt("PI", nullptr, GEN_PI_X, GEN_PI_Y);
        out += "    </Curve>\n    <Line staStart=\"" + s2 + "\" length=\"100\">\n";
        pt("Start", "EC", GEN_EC_X, GEN_EC_Y);
        pt("End", "EP", GEN_EP_X, GEN_EP_Y);
        out += "    </Line>\n   </CoordGeom>\n";
        // Pairs of station and elevation; s2 and s3 keep the last two on the curve's end and the
        // alignment's end.
        out += "   <Profile><ProfSurf name=\"ground\"><PntList2D>0 55 100 56 " + s2 + " 57 " + s3
            + " 58</PntList2D></ProfSurf></Profile>\n";
        // Pairs of offset and elevation, not sorted by offset. The centre height 56 agrees with
        // the profile at station 100.
        out += "   <CrossSects><CrossSect sta=\"100\" angleSkew=\"0\"><CrossSectSurf name=\"ground\">"
               "<PntList2D>10 56.5 -10 55.5 0 56</PntList2D></CrossSectSurf></CrossSect></CrossSects>\n";
        out += "  </Alignment>\n </Alignments>\n";
    }
    out += "</LandXML>\n";
    // Whatever is still below the 1 MiB threshold goes out here, before the file is closed and
    // written is reported.
    flush(true);
    bool ok = std::fclose(fp) == 0;
    if (result)
        result->bytes = written;
    return ok;
}
