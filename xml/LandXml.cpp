// The LandXML reader: which elements it acts on, what it collects while the
// document streams past, and the plan geometry of alignments (Line, Curve and
// Spiral to IP and station records).
#include "xml/LandXml.h"

#include "app/DocFileFormats.h"
#include "app/PlaneGeometry.h"
#include "platform/fs/FileStream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Also the smallest radius or transition length told apart from zero: ReadCurve and ReadSpiral
// turn anything shorter into 0, the value they use for "no arc" or "straight".
constexpr double SAME_TOL = 0.001;   // metres: equal points, equal chainages
constexpr double PI = 3.14159265358979323846;
// Why an alignment with a spiral ReadSpiral does not take is refused.
constexpr const char* SPIRAL_NOT_READ =
    "緩和曲線を読み込めません（読み込むのは回転方向、始点と終点の半径、長さのそろったクロソイドだけです）";

// The values index pointSlots directly, so they must stay contiguous from 0 and agree with the
// name mapping in ReadCoordGeomChild.
enum Slot { SLOT_START = 0, SLOT_PI = 1, SLOT_CENTER = 2, SLOT_END = 3 };

// Room a full pass makes at its start beyond what the scan counted (the fuzz
// build, whose documents are small, makes little).
#ifdef TERRAVA_FUZZ_SMALL_BLOCKS
constexpr int32_t FULL_PASS_POINTS = 16, FULL_PASS_FACES = 16;
#else
constexpr int32_t FULL_PASS_POINTS = 10000, FULL_PASS_FACES = 30000;
#endif

// An infinite radius is written as a word, not a number, so it has to be caught before the text
// reaches ItemLength, which would note it as a fault. The match is exact and case-sensitive.
bool IsInf(const std::string& s) { return s == "INF" || s == "-INF"; }

// A word that is one finite number and nothing else.
bool WholeNumber(const std::string& word, double* v)
{
    return ParseNumberField(word.data(), word.data() + word.size(), v);
}

// The same four names are mapped to slots in ReadCoordGeomChild; a name added in one place needs
// adding in the other, or its coordinates arrive there as zeros.
bool IsPointSlot(const std::string& name) { return name == "Start" || name == "PI" || name == "Center" || name == "End"; }

// A word that is one whole number from 1 to the largest int32.
bool PositiveId(const std::string& word, int32_t* id)
{
    double v = 0;
    // The range is tested before the cast because converting a double beyond int32 is undefined.
    // "7" gives 7; "0", "-3", "2.5" and "3000000000" are refused, and *id then keeps its old
    // value.
    if (!WholeNumber(word, &v) || v < 1 || v > std::numeric_limits<int32_t>::max() || v != std::floor(v))
        return false;
    *id = static_cast<int32_t>(v);
    return true;
}

// The first n words as finite numbers; false when there are fewer or one is none.
bool Coordinates(const std::vector<std::string>& words, size_t n, double* out)
{
    // Words after the n-th are not looked at, so callers that must refuse a surplus word test
    // tokens.size() themselves. On a false return the leading entries of out may already be
    // overwritten.
    if (words.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!WholeNumber(words[i], &out[i]))
            return false;
    return true;
}

// Signed central angle swept from a to b about the centre, in the map's sense
// (east to the right, north up; X is northing), for "cw" or "ccw".
double SweepAngle(const stLandXmlNamedPoint& s, const stLandXmlNamedPoint& e, const stLandXmlNamedPoint& c,
                  bool clockwise)
{
    double ax = s.y - c.y, ay = s.x - c.x;   // (east, north)
    double bx = e.y - c.y, by = e.x - c.x;
    // The cross product gives the sine part and the dot product the cosine part, so the radii need
    // not be equal. Centre (0, 0), start 10 to the north, end 10 to the east: cross -100, dot 0,
    // so a is -pi/2. For "cw" this becomes pi/2, a quarter turn; for "ccw" it is raised below to
    // 3pi/2, the long way round.
    double a = std::atan2(ax * by - ay * bx, ax * bx + ay * by);   // counter-clockwise, (-pi, pi]
    if (clockwise)
        a = -a;
    // Brings the result into (0, 2pi]. A start and end in the same direction from the centre
    // therefore count as a full circle, not as an arc of length zero.
    if (a <= 0)
        a += 2 * PI;
    return a;
}

}  // namespace

// ---- Construction and passes ------------------------------------------------

landxml::landxml()
{
    // Parent and the children acted on. The table gates starts alone: OnStartElement passes an
    // element to BeginKnownElement when the pair stands here, while OnEndElement goes by the
    // open-section flags and the element names. A new element thus needs an entry here for its
    // start and a branch there for its end. knownParent points into this table, so it must not
    // change while a document is being read.
    elementTable = {
        {"LandXML", {"Units", "Alignments", "Surfaces", "CgPoints"}},
        {"Units", {"Metric", "Imperial"}},
        {"Alignments", {"Alignment"}},
        {"PlanFeatures", {"PlanFeature"}},
        {"PlanFeature", {"CoordGeom"}},
        {"Alignment", {"CoordGeom", "CrossSects", "Profile"}},
        {"Profile", {"ProfAlign", "ProfSurf"}},
        {"CoordGeom", {"Line", "Curve", "Spiral"}},
        {"CrossSects", {"CrossSect"}},
        {"CrossSect", {"CrossSectSurf", "DesignCrossSectSurf"}},
        {"CrossSectSurf", {"PntList2D"}},
        {"DesignCrossSectSurf", {"CrossSectPnt"}},
        {"Line", {"Start", "End"}},
        {"Curve", {"Start", "Center", "End", "PI"}},
        {"Spiral", {"Start", "PI", "End"}},
        {"Surfaces", {"Surface"}},
        {"Surface", {"Definition", "SourceData"}},
        {"Definition", {"Pnts", "Faces"}},
        {"Pnts", {"P"}},
        {"Faces", {"F"}},
        {"SourceData", {"Boundaries", "Contours"}},
        {"Contours", {"Contour"}},
        {"Contour", {"PntList2D"}},
        {"Boundaries", {"Boundary"}},
        {"Boundary", {"PntList2D", "PntList3D"}},
        {"CgPoints", {"CgPoint"}},
    };
}

landxml::~landxml() = default;

// Numbers count up from NoName_000 within a pass; Parse and OnBeginLoad set the counter back, so
// the numbering starts over with every document.
std::string landxml::DefaultName()
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "NoName_%03u", defaultNameCounter++);
    return buf;
}

// Runs in two modes over the same callbacks. The scan (fullLoad false) counts records and keeps a
// first sample of each kind, and its answer is whether items holds anything; the full pass reads
// everything and answers with the result of LoadFile. A scan made earlier on the same object
// leaves its counts in the max... members, from which the full pass sizes its vectors.
bool landxml::Parse(const char* pathCp932, bool fullLoad)
{
    createdFiles.clear();
    notices.clear();
    defaultNameCounter = 0;
    scanOnly = !fullLoad;
    if (fullLoad) {
        // Reserving is for speed alone: with no scan before, the maxima fall back to the FULL_PASS
        // floors, and a vector that outgrows its reserve still grows by itself.
        surfacePoints.reserve(std::max(maxSurfacePoints, FULL_PASS_POINTS));
        surfaceFaces.reserve(std::max(maxSurfaceFaces, FULL_PASS_FACES));
        linePoints.reserve(std::max(maxLinePoints, FULL_PASS_POINTS));
        cgPoints.reserve(std::max(maxCgPoints, FULL_PASS_POINTS));
    }
    bool result = LoadFile(pathCp932);
    if (fullLoad && result && unspelledCount > 0)
        notices.push_back(fileName + "\nCP932 で表せない文字を含む名前や文字列 " + std::to_string(unspelledCount)
                          + " か所を読み込みませんでした（最初は " + std::to_string(unspelledLine) + " 行目）。\n");
    if (fullLoad)
        return result;
    return !items.empty();
}

// Puts back all per-document state: section flags closed, units at metres and degrees (an empty
// angularUnit), no CgPoints to refer to. The max... counters are left alone on purpose of use:
// Parse reads them in the full pass after a scan has filled them.
void landxml::OnBeginLoad()
{
    defaultNameCounter = 0;
    isLandXml = false;
    surfaceType = 0;
    inLandXml = inCgPoints = inContours = inAlignment = alignmentWritten = false;
    inDefinition = inCoordGeom = inCrossSects = inProfile = inBoundary = false;
    closedCgPoints.clear();
    alignmentDx = alignmentDy = 0;
    lengthScale = heightScale = 1.0;
    angularUnit.clear();
    dataStarted = false;
}

// True when localName is listed under parentName in elementTable. Runs for every element inside
// LandXML, so the parent entry is remembered between calls: a run of P elements under Pnts
// searches the table once and then compares just the children.
bool landxml::IsKnownElement()
{
    if (parentName.empty() || localName.empty())
        return false;
    // Siblings share their parent: the entry found last is tried first.
    if (!knownParent || knownParent->first != parentName) {
        // Cleared before the search so that a parent without an entry leaves null behind, not the
        // entry of some earlier parent.
        knownParent = nullptr;
        for (const auto& entry : elementTable)
            if (entry.first == parentName) {
                knownParent = &entry;
                break;
            }
        if (!knownParent)
            return false;
    }
    for (const std::string& child : knownParent->second)
        if (child == localName)
            return true;
    return false;
}

void landxml::OnStartElement()
{
    if (IsAborted())
        return;
    // Nothing is acted on before a LandXML element opens, whatever its depth; isLandXml stays set
    // after the element closes, while inLandXml falls again at its end.
    if (!inLandXml && localName == "LandXML") {
        inLandXml = true;
        isLandXml = true;
    }
    if (inLandXml && IsKnownElement())
        BeginKnownElement();
}

// Opens a section: sets its flag, empties the lists it will fill and keeps a copy of its
// attributes. The copies are needed because the attributes are used when the section or a child
// ends, and by then the shared attributes member describes another element.
void landxml::BeginKnownElement()
{
    const std::string& n = localName;
    if (n == "Metric" || n == "Imperial") {
        ReadUnits();
        return;
    }
    // From here on numbers may have been converted with the current scales, so ReadUnits refuses a
    // later Units element that would change them. The flag is not lowered until the next document.
    if (n == "Surfaces" || n == "CgPoints" || n == "Alignments")
        dataStarted = true;
    if (n == "Boundary") {
        inBoundary = true;
    } else if (n == "CrossSects") {
        inCrossSects = true;
    } else if (n == "CrossSect") {
        // linePoints is shared by cross sections, contours and ground profiles, so each of these
        // clears it at its own start; leftovers of one would otherwise be taken for points of the
        // next.
        linePoints.clear();
        crossSectAttributes = attributes;
    } else if (n == "Profile") {
        inProfile = true;
        linePointCount = 0;
    } else if (n == "Contours") {
        inContours = true;
        linePoints.clear();
        linePointCount = 0;
        contourFault = stMapNumberFault{};
    } else if (n == "CgPoints") {
        inCgPoints = true;
        // One drops record serves both CgPoints and surface definitions. It is reset where either
        // begins, so that a notice counts the losses of its own list and not those of the list
        // before.
        drops = stLandXmlDrops{};
        cgPoints.clear();
        cgPointCount = 0;
        cgPointsAttributes = attributes;
    } else if (n == "Contour") {
        contourAttributes = attributes;
    } else if (n == "Surface") {
        surfaceAttributes = attributes;
    } else if (n == "Alignment") {
        inAlignment = true;
        alignmentWritten = false;
        alignmentAttributes = attributes;
        stationRecords.clear();
        alignmentDx = alignmentDy = 0;
        alignmentFault = stMapNumberFault{};
    } else if (n == "Spiral") {
        spiralAttributes = attributes;
    } else if (n == "Curve") {
        curveAttributes = attributes;
    } else if (n == "Line") {
        lineAttributes = attributes;
    } else if (n == "ProfSurf") {
        linePoints.clear();
    } else if (n == "Definition") {
        inDefinition = true;
        std::string type = XmlGetAttribute("SurfType", attributes);
        // The comparison is case-sensitive. Any other type gives 0, and ReadSurfaceItem then
        // ignores every point and face of the definition.
        surfaceType = type == "TIN" ? 1 : type == "grid" ? 2 : 0;
        surfacePoints.clear();
        surfaceFaces.clear();
        surfaceFaceLines.clear();
        drops = stLandXmlDrops{};
        surfacePointCount = surfaceFaceCount = 0;
    } else if (n == "CoordGeom") {
        inCoordGeom = true;
        ClearSlots();
        ipRecords.clear();
        alignmentFault = stMapNumberFault{};   // a plan feature's geometry stands alone
    }
}

// Does the real work, since an element's text and children are complete only now. The sections are
// separate tests, not a chain, because several may be open at once: inAlignment stays set while
// CoordGeom, CrossSects or Profile closes inside it. Inside an alignment the geometry must end
// first, because profiles and cross sections attach to the stations it produced.
void landxml::OnEndElement()
{
    if (IsAborted() || !inLandXml)
        return;

    if (inCoordGeom) {
        if (endName != "CoordGeom") {
            // A point of the geometry: northing, easting and an elevation that
            // may be left out, unless it refers to a CgPoint.
            double c[3] = {0, 0, 0};
            if (IsPointSlot(endName) && XmlGetAttribute("pntRef", attributes).empty()) {
                if (tokens.size() < 2) alignmentFault.Note(line, scanOnly ? NUMBER_OK : NUMBER_EMPTY);
                for (size_t k = 0; k < tokens.size() && k < 3; ++k)
                    c[k] = k == 2 ? ItemHeight(tokens[k], &alignmentFault) : ItemLength(tokens[k], &alignmentFault);
            }
            ReadCoordGeomChild(endName, c[0], c[1], c[2], tokens.size() > 2);
        } else {
            // createAlg has to run before the IP records and slots are cleared. Its result decides
            // later whether cross sections are collected and whether route files are written at
            // the end of the alignment.
            alignmentWritten = createAlg();
            ipRecords.clear();
            ClearSlots();
            inCoordGeom = false;
            // Neighbouring elements both record their shared point. A 100 m line followed by a 50
            // m line leaves chainages 0, 100, 100, 150, which become 0, 100, 150. The earlier of
            // two equal stations survives with its name and height, and the comparison runs
            // against the last one kept, so a chain of tiny steps does not vanish as a whole.
            if (stationRecords.size() > 1) {
                std::vector<stLandXmlStation> kept;
                kept.reserve(stationRecords.size());
                for (stLandXmlStation& s : stationRecords)
                    if (kept.empty() || std::fabs(s.chainage - kept.back().chainage) >= SAME_TOL)
                        kept.push_back(std::move(s));
                stationRecords = std::move(kept);
            }
        }
    }
    if (inCrossSects) {
        if (endName == "CrossSect") {
            crossSectAttributes.clear();
        } else if (endName == "CrossSectSurf") {
        } else if (endName == "CrossSects") {
            // Every CrossSect start empties the list: nothing to write here.
            linePoints.clear();
            inCrossSects = false;
        } else {
            ReadCrossSection(endName);
        }
    }
    if (inDefinition) {
        if (endName == "Definition") {
            // The surface is converted while surfaceType and both lists are still filled; clearing
            // them first would leave nothing to convert. The maxima are raised from the counters,
            // not from the list sizes, because a scan keeps a single sample.
            ConvertSurface();
            surfaceType = 0;
            surfacePoints.clear();
            surfaceFaces.clear();
            maxSurfacePoints = std::max(maxSurfacePoints, surfacePointCount);
            maxSurfaceFaces = std::max(maxSurfaceFaces, surfaceFaceCount);
            inDefinition = false;
        } else {
            ReadSurfaceItem(localName);
        }
    }
    if (inProfile) {
        if (endName == "ProfSurf") {
            // In linePoints of a profile, y is the chainage and z the height. A profile point at
            // the station replaces even a height the station already had, while interpolation
            // fills in missing heights only.
            if (!scanOnly && !linePoints.empty() && !stationRecords.empty() && inAlignment) {
                // A profile point at the station gives its height; else a station
                // without elevation takes the ground profile's line through it.
                for (stLandXmlStation& s : stationRecords) {
                    bool at = false;
                    for (const stLandXmlLinePoint& p : linePoints)
                        if (std::fabs(p.y - s.chainage) <= SAME_TOL) {
                            s.z = p.z;
                            s.hasZ = at = true;
                            break;
                        }
                    for (size_t k = 0; !at && !s.hasZ && k + 1 < linePoints.size(); ++k) {
                        const stLandXmlLinePoint &a = linePoints[k], &b = linePoints[k + 1];
                        // Equal chainages (a vertical step) are skipped because the slope below
                        // would divide by zero. A station outside the profile gets no height:
                        // nothing is extrapolated.
                        if (a.y == b.y || s.chainage < std::min(a.y, b.y) || s.chainage > std::max(a.y, b.y))
                            continue;
                        // With profile points (0, 10) and (20, 14), a station at chainage 5 gets
                        // 10 + 4 * 5 / 20 = 11. Setting hasZ also ends the search, so the first
                        // segment that contains the station wins.
                        s.z = a.z + (b.z - a.z) * (s.chainage - a.y) / (b.y - a.y);
                        s.hasZ = true;
                    }
                }
            }
        } else if (endName == "Profile") {
            inProfile = false;
            maxLinePoints = std::max(maxLinePoints, linePointCount);
        } else if (parentName == "ProfSurf") {
            ReadProfilePoints(localName);
        }
    }
    if (inAlignment && endName == "Alignment") {
        // A number after the geometry (profile, cross sections) refuses the
        // alignment file written for it.
        if (alignmentWritten && alignmentFault.Any()) {
            // The file was written at the end of CoordGeom, before these later numbers were read.
            // It is removed from the disk and from createdFiles together, so that the list does
            // not name a file that is gone.
            const std::string file = BaseName() + ".alg";
            kremove((workFolder + file).c_str());
            createdFiles.erase(std::remove(createdFiles.begin(), createdFiles.end(), file), createdFiles.end());
            std::string name = XmlGetAttribute("name", alignmentAttributes);
            NoticeRefused("線形 \"" + name + "\"", alignmentFault);
        } else if (alignmentWritten) {
            // Route files wait until here because the heights and sections they may draw on reach
            // the stations after the geometry has closed.
            WriteRouteFiles();
        }
        inAlignment = alignmentWritten = false;
        stationRecords.clear();
    }
    // The flag falls at the end of Boundary; until then each child that ends is offered to
    // ReadBoundaryList, which picks out the point lists by name.
    if (inBoundary) {
        if (endName == "Boundary")
            inBoundary = false;
        else
            ReadBoundaryList(endName);
    }
    if (inCgPoints) {
        if (endName == "CgPoints") {
            // An empty list writes no file and uses up no default name. The name in the notice
            // text stays as the document gave it, even when the file gets a NoName one.
            if (!cgPoints.empty()) {
                std::string name = XmlGetAttribute("name", cgPointsAttributes);
                if (name.empty())
                    name = DefaultName();
                std::vector<stLandXmlLinePoint> pts;
                pts.reserve(cgPoints.size());
                for (const stLandXmlNamedPoint& p : cgPoints)
                    pts.push_back({p.x, p.y, p.z, p.name, p.line, p.hasZ});
                WritePointFile(name + ".rnd", pts, "点群 \"" + XmlGetAttribute("name", cgPointsAttributes) + "\"");
            }
            if (!scanOnly && drops.Any() && RegisterOrSelected(LANDXML_POINTS, std::string(), true)) {
                std::string name = XmlGetAttribute("name", cgPointsAttributes);
                NoticeDrops("点群 \"" + name + "\"");
            }
            // Must come before the clear below: surfaces and alignments that follow find their
            // pntRef targets here. Points dropped by ReadCgPoint are not in the list and so cannot
            // be referred to either.
            if (!scanOnly)
                for (const stLandXmlNamedPoint& p : cgPoints)
                    closedCgPoints.emplace(p.name, p);
            cgPoints.clear();
            inCgPoints = false;
            maxCgPoints = std::max(maxCgPoints, cgPointCount);
        } else if (endName == "CgPoint") {
            ReadCgPoint();
        }
    }
    if (inContours) {
        if (endName == "Contour") {
            contourAttributes.clear();
        } else if (endName == "Contours") {
            // All contours of one Contours element go into a single drawing, named after the
            // enclosing surface and not after a contour.
            if (!linePoints.empty()) {
                std::string name = XmlGetAttribute("name", surfaceAttributes);
                if (name.empty())
                    name = DefaultName();
                WriteContourDxf(name + ".dxf", linePoints);
            }
            linePoints.clear();
            inContours = false;
            maxLinePoints = std::max(maxLinePoints, linePointCount);
        } else {
            ReadContourPoints(endName);
        }
    }
    if (endName == "LandXML")
        inLandXml = false;
}

// ---- Element readers ----------------------------------------------------------

void landxml::ReadSurfaceItem(const std::string& name)
{
    // Types other than TIN and grid are passed over without counting their points or faces.
    if (surfaceType != 1 && surfaceType != 2)
        return;
    if (parentName == "Pnts" && name == "P") {
        ++surfacePointCount;
        // The scan counts every point but parses them only until one has been accepted; that one
        // stands for the surface. ReadSurfaceItem treats faces the same way.
        if (!scanOnly || surfacePoints.empty()) {
            std::string idText = XmlGetAttribute("id", attributes);
            int32_t id = 0;
            if (!PositiveId(idText, &id)) {
                drops.Note(LANDXML_DROP_ID, line);
                return;
            }
            double c[3] = {0, 0, 0};
            std::string ref = XmlGetAttribute("pntRef", attributes);
            if (!ref.empty()) {
                stLandXmlNamedPoint p;
                if (!FindCgPoint(ref, p)) {
                    drops.Note(LANDXML_DROP_REF, line);
                    return;
                }
                // A CgPoint without elevation gives the surface no height.
                if (!p.hasZ) {
                    drops.Note(LANDXML_DROP_REF_FLAT, line);
                    return;
                }
                c[0] = p.x;
                c[1] = p.y;
                c[2] = p.z;
            } else if (tokens.size() > 3 || !Coordinates(tokens, 3, c)) {
                // A surface point needs its elevation: none is made up. A fourth
                // number says the three are not what they seem (a split number).
                drops.Note(LANDXML_DROP_COORDS, line);
                return;
            } else {
                // Converted in this branch alone: a point found through pntRef was already turned
                // into metres by ReadCgPoint, and a second conversion would scale it twice.
                c[0] = ToMetres(c[0]);
                c[1] = ToMetres(c[1]);
                c[2] = HeightToMetres(c[2]);
            }
            surfacePoints.push_back({c[0], c[1], c[2], XmlGetAttribute("name", attributes), idText, id, 0, line});
        }
    } else if (parentName == "Faces" && name == "F") {
        ++surfaceFaceCount;
        if (!scanOnly || surfaceFaces.empty()) {
            // The mere presence of a non-empty "i" attribute marks the face as one to skip; its
            // value is not examined. Such a face has still been counted above.
            if (skipInvisibleFaces && !XmlGetAttribute("i", attributes).empty())
                return;
            int32_t v[4] = {0, 0, 0, 0};
            // A fourth corner is read for grids alone; for a TIN any words after the third are
            // ignored. A grid face with three words remains a single triangle.
            const size_t corners = surfaceType == 2 && tokens.size() > 3 ? 4 : 3;
            for (size_t k = 0; k < corners; ++k)
                if (k >= tokens.size() || !PositiveId(tokens[k], &v[k])) {
                    drops.Note(LANDXML_DROP_FACE, line);
                    return;
                }
            surfaceFaces.push_back({v[0], v[1], v[2]});
            // surfaceFaceLines runs parallel to surfaceFaces, one source line per triangle, so a
            // face with four corners enters its line twice. Anything that adds or removes a face
            // must do the same to both.
            surfaceFaceLines.push_back(line);
            if (corners == 4) {
                surfaceFaces.push_back({v[1], v[3], v[0]});
                surfaceFaceLines.push_back(line);
            }
        }
    }
}

void landxml::ReadCgPoint()
{
    // Counted before any check, so the count includes points dropped further down; it serves to
    // size cgPoints, not to tell how many were kept.
    ++cgPointCount;
    if (scanOnly) {
        // The first point stands for its list (the scan notes no fault: the full pass tells).
        double c[3] = {0, 0, 0};
        stMapNumberFault none;
        for (size_t k = 0; k < tokens.size() && k < 3; ++k)
            c[k] = k == 2 ? ItemHeight(tokens[k], &none) : ItemLength(tokens[k], &none);
        if (cgPoints.empty())
            cgPoints.push_back({false, XmlGetAttribute("name", attributes), c[0], c[1], c[2]});
        return;
    }
    // Northing and easting at least, elevation at most; a point without elevation
    // keeps its place with no height (the point file's first flag), and is told.
    double c[3] = {0, 0, 0};
    if (tokens.size() > 3 || !Coordinates(tokens, 2, c) || (tokens.size() > 2 && !WholeNumber(tokens[2], &c[2]))) {
        drops.Note(LANDXML_DROP_COORDS, line);
        return;
    }
    if (tokens.size() == 2)
        drops.Note(LANDXML_DROP_FLAT, line);
    c[0] = ToMetres(c[0]);
    c[1] = ToMetres(c[1]);
    c[2] = HeightToMetres(c[2]);
    // Tested after conversion, since the limit concerns the metres that would be written. A point
    // beyond it is left out here, and a pntRef to it will then find nothing.
    if (!rndout.Fits(c[0], c[1], c[2])) {
        drops.Note(LANDXML_DROP_RANGE, line);
        return;
    }
    cgPoints.push_back({false, XmlGetAttribute("name", attributes), c[0], c[1], c[2], line, tokens.size() > 2});
}

// The CgPoint of that name: first in the open CgPoints element, then in those
// already closed (surfaces and alignments are their siblings in a document).
bool landxml::FindCgPoint(const std::string& name, stLandXmlNamedPoint& point) const
{
    if (name.empty())
        return false;
    // If names repeat within the open list, the first point in document order is taken. Names are
    // compared exactly, and an empty one matches nothing, so unnamed points cannot be referred to.
    for (const stLandXmlNamedPoint& p : cgPoints)
        if (p.name == name) {
            point = p;
            return true;
        }
    auto it = closedCgPoints.find(name);
    if (it == closedCgPoints.end())
        return false;
    point = it->second;
    return true;
}

namespace {

// Pairs of a point list in metres handed to make: two plan lengths, or a length
// and a height when heights; a word that is no number, or a last word without its
// partner, is noted in *fault.
template <class Make>
void ReadPairs(landxml& x, const std::vector<std::string>& words, stMapNumberFault* fault, bool heights, Make make)
{
    // The odd word is noted but not handed on: five words give two pairs and a fault. During a
    // scan NUMBER_OK is passed instead, because faults are told by the full pass.
    if (words.size() % 2 != 0) fault->Note(x.line, x.scanOnly ? NUMBER_OK : NUMBER_EMPTY);
    for (size_t i = 0; i + 1 < words.size(); i += 2)
        make(x.ItemLength(words[i], fault),
             heights ? x.ItemHeight(words[i + 1], fault) : x.ItemLength(words[i + 1], fault));
}

}  // namespace

void landxml::ReadProfilePoints(const std::string& name)
{
    if (name != "PntList2D")
        return;
    size_t n = tokens.size();
    linePointCount += static_cast<int32_t>(n / 3);
    // Chainage goes to y and height to z, with x unused; OnEndElement relies on this layout when
    // it matches points to stations. Bad numbers count against the alignment, since the heights
    // end up in its stations.
    if (!scanOnly || linePoints.empty())
        ReadPairs(*this, tokens, &alignmentFault, true,
                  [&](double a, double b) { linePoints.push_back({0, a, b, std::string()}); });
}

void landxml::ReadContourPoints(const std::string& name)
{
    if (name != "PntList2D")
        return;
    std::string elevText = XmlGetAttribute("elev", contourAttributes);
    size_t n = tokens.size();
    if (elevText.empty() || n < 2)
        return;
    double elev = ItemHeight(elevText, &contourFault);
    linePointCount += static_cast<int32_t>(n / 3 + 1);
    if (!scanOnly || linePoints.empty()) {
        ReadPairs(*this, tokens, &contourFault, false,
                  [&](double a, double b) { linePoints.push_back({a, b, elev, std::string()}); });
        const double inf = std::numeric_limits<double>::infinity();
        // Ends the contour with a record of infinities, a value no point read from finite numbers
        // can have. Without it, consecutive contours in linePoints would run together, as their
        // elevation alone does not separate two lines at the same height.
        linePoints.push_back({inf, inf, inf, std::string()});
    }
}

// Takes a plan list (2 numbers a point) or a spatial one (3). Both ways through finish noting
// faults in boundaryFault before WriteBoundaryFile is called, and that order must be kept.
void landxml::ReadBoundaryList(const std::string& name)
{
    if (tokens.size() < 2)
        return;
    const int dimension = name == "PntList2D" ? 2 : name == "PntList3D" ? 3 : 0;
    if (dimension == 0)
        return;
    // Every word a number, whole points only: the outline file takes the words as they stand.
    boundaryFault = stMapNumberFault{};
    if (tokens.size() % size_t(dimension) != 0)
        boundaryFault.Note(line, scanOnly ? NUMBER_OK : NUMBER_EMPTY);
    // In metres the original words go out unchanged, which keeps their digits exactly as written;
    // ItemNumber is called just to note faults and its value is discarded. The height scale
    // matters for three numbers a point only.
    if (lengthScale == 1.0 && (heightScale == 1.0 || dimension == 2)) {
        for (const std::string& w : tokens)
            ItemNumber(w, &boundaryFault);
        WriteBoundaryFile(tokens, dimension);
        return;
    }
    // In another unit the words are written again as metres.
    std::vector<std::string> metres;
    metres.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& w = tokens[i];
        char buf[64];
        // In a 3D list words 2, 5, 8, ... are heights. For a 2D list the remainder is 0 or 1, so
        // every word takes the plan scale.
        const double v = i % size_t(dimension) == 2 ? ItemHeight(w, &boundaryFault) : ItemLength(w, &boundaryFault);
        // to_chars without a precision writes the shortest text that reads back as the same
        // double, so the change of unit adds no rounding of its own, and it does not depend on the
        // locale.
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        metres.emplace_back(buf, r.ec == std::errc() ? r.ptr : buf);
    }
    WriteBoundaryFile(metres, dimension);
}

void landxml::ReadCrossSection(const std::string& name)
{
    // Sections need the stations of a written alignment, so those that come before CoordGeom has
    // closed are ignored, as are all of them in a scan.
    if (parentName != "CrossSectSurf" || name != "PntList2D" || scanOnly || !alignmentWritten)
        return;
    std::string sta = XmlGetAttribute("sta", crossSectAttributes);
    std::string skew = XmlGetAttribute("angleSkew", crossSectAttributes);
    if (sta.empty() || skew.empty() || stationRecords.empty())
        return;
    double c = ItemLength(sta, &alignmentFault), s = ItemAngle(skew, &alignmentFault);
    // The section goes to the first station within 1 mm of "sta" that has none yet, and that
    // station takes over the chainage as given there. A section without a matching station, or a
    // second one for a station already served, is left out.
    for (stLandXmlStation& r : stationRecords) {
        if (std::fabs(r.chainage - c) > SAME_TOL || !r.section.empty())
            continue;
        r.chainage = c;
        r.skew = s;
        ReadPairs(*this, tokens, &alignmentFault, true, [&](double a, double b) { r.section.push_back({a, b}); });
        break;
    }
}

// A bad word yields 0 and a note, not a stop, so the caller can read on; whoever uses the values
// has to consult the fault before relying on them. A scan returns the same 0 but notes nothing.
double landxml::ItemNumber(const std::string& word, stMapNumberFault* fault)
{
    double v = 0;
    const eNumberFault f = ReadNumberField(word.data(), word.data() + word.size(), &v);
    if (f != NUMBER_OK && !scanOnly) fault->Note(line, f);
    return f == NUMBER_OK ? v : 0.0;
}

// Returns degrees whatever the document's unit: 100 grads give 90. An empty angularUnit means
// decimal degrees and passes the number through.
double landxml::ItemAngle(const std::string& word, stMapNumberFault* fault)
{
    const double v = ItemNumber(word, fault);
    if (angularUnit == "radians")
        return v * 180.0 / PI;
    if (angularUnit == "grads")
        return v * 0.9;
    if (angularUnit == "decimal dd.mm.ss") {
        // 60 minutes or seconds is no angle of this unit: refused, not carried over.
        if (!scanOnly && !IsDmsAngle(v)) {
            fault->Note(line, NUMBER_OUT_OF_RANGE);
            return 0.0;
        }
        // dd.mmss: degrees, then two digits of minutes and the seconds (fractions kept).
        const double a = std::fabs(v) * 10000.0;
        const double d = std::floor(a / 10000.0 + 1e-9);
        const double m = std::floor((a - d * 10000.0) / 100.0 + 1e-9);
        const double sec = a - d * 10000.0 - m * 100.0;
        // The sign comes from v itself, so an angle between 0 and -1 degree, whose whole degrees
        // are 0, stays negative.
        return std::copysign(d + m / 60.0 + sec / 3600.0, v);
    }
    return v;
}

// Checks length, height and angle units in turn and stores them together at the end, so a refused
// element leaves the former scales untouched. Unknown units refuse the whole document, because
// reading on would place everything at a wrong scale.
void landxml::ReadUnits()
{
    struct Unit {
        const char* name;
        double metres;
    };
    static constexpr Unit LENGTHS[] = {
        {"meter", 1.0},       {"millimeter", 0.001},          {"centimeter", 0.01}, {"kilometer", 1000.0},
        {"foot", 0.3048},     {"USSurveyFoot", 1200.0 / 3937.0},
    };
    static constexpr const char* ANGLES[] = {"decimal degrees", "radians", "grads", "decimal dd.mm.ss"};
    // Heights may be given apart. A foot of heights is the foot of the plan: a
    // document in metres does not say which foot its heights are in.
    static constexpr Unit HEIGHTS[] = {
        {"meter", 1.0}, {"millimeter", 0.001}, {"centimeter", 0.01}, {"kilometer", 1000.0},
        {"USSurveyFoot", 1200.0 / 3937.0},
    };

    std::string linear = XmlGetAttribute("linearUnit", attributes);
    // Metric without a linearUnit means metres. Imperial gets no such default, as it would not say
    // which foot is meant, and is refused below with the element's name in the message.
    if (linear.empty() && localName == "Metric")
        linear = "meter";
    const Unit* unit = nullptr;
    for (const Unit& u : LENGTHS)
        if (linear == u.name)
            unit = &u;
    const std::string heightName = XmlGetAttribute("elevationUnit", attributes);
    // 0 stands for "height unit not known". Without an elevationUnit the heights follow the plan
    // unit.
    double heightMetres = unit ? unit->metres : 0.0;
    if (!heightName.empty()) {
        const bool planInFeet = unit && (linear == "foot" || linear == "USSurveyFoot");
        // Plan in "foot" with heights in "feet" gives 0.3048 for both; plan in "USSurveyFoot" with
        // heights in "foot" gives 1200/3937. Plan in "meter" with heights in "feet" gives 0 and is
        // refused.
        heightMetres = (heightName == "foot" || heightName == "feet") && planInFeet ? unit->metres : 0.0;
        for (const Unit& u : HEIGHTS)
            if (heightName == u.name)
                heightMetres = u.metres;
    }
    std::string angular = XmlGetAttribute("angularUnit", attributes);
    bool angleKnown = angular.empty();
    for (const char* a : ANGLES)
        angleKnown = angleKnown || angular == a;

    const std::string head = fileName + "\nは読み込みませんでした。\n" + std::to_string(line) + " 行目: ";
    if (!unit) {
        RefuseDocument(head + "長さの単位 \"" + (linear.empty() ? localName : linear) + "\" には対応していません。");
        return;
    }
    if (heightMetres == 0.0) {
        RefuseDocument(head + "高さの単位 \"" + heightName + "\" には対応していません。");
        return;
    }
    if (!angleKnown) {
        RefuseDocument(head + "角度の単位 \"" + angular + "\" には対応していません。");
        return;
    }
    // Default and spelled-out degrees are made the same, so a second Units element that names them
    // is not mistaken for a change of unit.
    if (angular == ANGLES[0])
        angular.clear();
    // Numbers read before the units stand as metres already: they cannot be made over.
    if (dataStarted && (unit->metres != lengthScale || heightMetres != heightScale || angular != angularUnit)) {
        RefuseDocument(head + "単位 (" + linear + (angular.empty() ? "" : ", " + angular) + ") がデータの後にあります。");
        return;
    }
    lengthScale = unit->metres;
    heightScale = heightMetres;
    angularUnit = angular;
}

void landxml::NoticeRefused(const std::string& what, const stMapNumberFault& fault)
{
    notices.push_back(fileName + "\n" + what + " を読み込みませんでした。\n" + std::to_string(fault.line) + " 行目: "
                      + (fault.detail ? fault.detail : NumberFaultText(fault.fault)) + "\n");
}

// ---- Plan geometry of alignments ----------------------------------------------

void landxml::ClearSlots()
{
    for (stLandXmlNamedPoint& s : pointSlots)
        s = stLandXmlNamedPoint();
}

// Points end before the Line, Curve or Spiral that holds them, so they are parked in pointSlots
// here and the element's own end then uses them. The coordinates passed in are already in metres;
// for a point with a pntRef they are zeros and are replaced by those of the CgPoint, including
// whether it has a height.
void landxml::ReadCoordGeomChild(const std::string& name, double x, double y, double z, bool hasZ)
{
    std::string pointName = XmlGetAttribute("name", attributes);
    std::string ref = XmlGetAttribute("pntRef", attributes);
    if (name == "Spiral") {
        // Left out, it would bend the alignment where the road does not bend: the alignment is refused.
        if (!ReadSpiral() && !scanOnly)
            alignmentFault.Refuse(line, SPIRAL_NOT_READ);
        return;
    }
    if (name == "Curve") {
        ReadCurve();
        return;
    }
    if (name == "Line") {
        ReadLine();
        return;
    }
    int slot = name == "Start" ? SLOT_START : name == "PI" ? SLOT_PI : name == "Center" ? SLOT_CENTER
             : name == "End"   ? SLOT_END
                               : -1;
    if (slot < 0)
        return;
    if (!ref.empty()) {
        stLandXmlNamedPoint p;
        if (!FindCgPoint(ref, p))
            return;
        x = p.x;
        y = p.y;
        z = p.z;
        hasZ = p.hasZ;
    }
    pointSlots[slot] = {true, pointName, x, y, z, 0, hasZ};
}

// Compared with the last IP alone, axis by axis, so an alignment may return to an earlier point
// and still get a new record there.
bool landxml::IsNewIpPoint(const stLandXmlNamedPoint& slot) const
{
    if (ipRecords.empty())
        return true;
    const stLandXmlIp& last = ipRecords.back();
    return !(std::fabs(last.x - slot.x) <= SAME_TOL && std::fabs(last.y - slot.y) <= SAME_TOL);
}

void landxml::AppendIp(const stLandXmlNamedPoint& slot, double radius, double entry, double exit)
{
    // The newer record replaces a last one at the same place. Two lines (0, 0) to (100, 0) and
    // (100, 0) to (100, 50) thus give three IPs, not four, and the joint carries the name and
    // curve values given last.
    if (!IsNewIpPoint(slot))
        ipRecords.pop_back();
    ipRecords.push_back({slot.x, slot.y, slot.name, radius, 0, entry, exit});
}

void landxml::AddStation(const stLandXmlNamedPoint& slot, double chainage)
{
    stLandXmlStation s;
    // A point without a name is a plus station even at the very start; the first kind is given to
    // a named point that opens the list.
    s.kind = slot.name.empty() ? LANDXML_STATION_PLUS
           : stationRecords.empty() ? LANDXML_STATION_FIRST
                                    : LANDXML_STATION_NAMED;
    s.x = slot.x;
    s.y = slot.y;
    s.z = slot.z;
    s.hasZ = slot.hasZ;
    s.name = slot.name;
    s.chainage = chainage;
    stationRecords.push_back(std::move(s));
}

// The start point of a Line, Curve or Spiral as an IP and a station; its end
// likewise, after which the slots are free for the next element.
void landxml::AddElementStart(const stLandXmlNamedPoint& start, double chainage)
{
    AppendIp(start, 0, 0, 0);
    AddStation(start, chainage);
}

void landxml::AddElementEnd(const stLandXmlNamedPoint& end, double chainage)
{
    AppendIp(end, 0, 0, 0);
    AddStation(end, chainage);
    // Has to come last: end refers to an entry of pointSlots when called from the element readers,
    // and clearing earlier would record an empty point.
    ClearSlots();
}

// "staStart", raised to the last station's chainage: chainages never go back.
double landxml::StartChainage(const std::vector<XmlAttribute>& attrs)
{
    std::string text = XmlGetAttribute("staStart", attrs);
    double s0 = text.empty() ? 0.0 : ItemLength(text, &alignmentFault);
    // With the last station at 100, a staStart of 80 or none at all gives 100, while 120 is taken
    // as it stands and leaves a gap. For the first element a missing staStart means 0.
    if (!stationRecords.empty() && stationRecords.back().chainage > s0)
        s0 = stationRecords.back().chainage;
    return s0;
}

bool landxml::ReadLine()
{
    const stLandXmlNamedPoint& s = pointSlots[SLOT_START];
    const stLandXmlNamedPoint& e = pointSlots[SLOT_END];
    if (!s.flag || !e.flag)
        return false;
    double s0 = StartChainage(lineAttributes);
    std::string lengthText = XmlGetAttribute("length", lineAttributes);
    // A stated length wins over the distance between the points, so chainages follow the document
    // even where the two differ.
    double length = !lengthText.empty() ? ItemLength(lengthText, &alignmentFault) : std::hypot(e.x - s.x, e.y - s.y);
    AddElementStart(s, s0);
    AddElementEnd(e, s0 + length);
    return true;
}

bool landxml::ReadCurve()
{
    const stLandXmlNamedPoint& s = pointSlots[SLOT_START];
    const stLandXmlNamedPoint& c = pointSlots[SLOT_CENTER];
    const stLandXmlNamedPoint& e = pointSlots[SLOT_END];
    std::string rot = XmlGetAttribute("rot", curveAttributes);
    if (!s.flag || !c.flag || !e.flag || (rot != "cw" && rot != "ccw"))
        return false;
    stLandXmlNamedPoint corner;
    // A PI given in the document is preferred. Otherwise it is built from the centre, which fails
    // for a half circle, whose end tangents are parallel.
    if (pointSlots[SLOT_PI].flag)
        corner = pointSlots[SLOT_PI];
    else if (!PiFromCenter(s, e, c, corner))
        return false;

    std::string radiusText = XmlGetAttribute("radius", curveAttributes);
    double radius;
    if (!radiusText.empty() && !IsInf(radiusText))
        radius = ItemLength(radiusText, &alignmentFault);
    else
        // A radius lies in the plan: the points' elevations (one may have none) play no part.
        radius = std::min(std::hypot(c.x - s.x, c.y - s.y), std::hypot(c.x - e.x, c.y - e.y));
    if (std::fabs(radius) < SAME_TOL)
        radius = 0;

    double s0 = StartChainage(curveAttributes);
    std::string lengthText = XmlGetAttribute("length", curveAttributes);
    double length;
    if (!lengthText.empty()) {
        length = ItemLength(lengthText, &alignmentFault);
    } else {
        // The arc's own length: radius times the angle swept in the given sense.
        double r = std::fabs(radius) > 0 ? std::fabs(radius) : std::hypot(c.x - s.x, c.y - s.y);
        length = r * SweepAngle(s, e, c, rot == "cw");
    }

    AddElementStart(s, s0);
    if (!IsNewIpPoint(c))
        ipRecords.pop_back();
    ipRecords.push_back({corner.x, corner.y, c.name, radius, 0, 0, 0});
    // s, c and e are references into pointSlots, which this call clears, so nothing may use them
    // afterwards.
    AddElementEnd(e, s0 + length);
    return true;
}

bool landxml::ReadSpiral()
{
    const stLandXmlNamedPoint& s = pointSlots[SLOT_START];
    const stLandXmlNamedPoint& pi = pointSlots[SLOT_PI];
    const stLandXmlNamedPoint& e = pointSlots[SLOT_END];
    std::string rsText = XmlGetAttribute("radiusStart", spiralAttributes);
    std::string reText = XmlGetAttribute("radiusEnd", spiralAttributes);
    std::string lText = XmlGetAttribute("length", spiralAttributes);
    // All three points, both radii, the length and a rotation must be present, and the type must
    // be a clothoid. A false return here makes ReadCoordGeomChild refuse the alignment in a full
    // pass.
    if (!s.flag || !pi.flag || !e.flag || XmlGetAttribute("spiType", spiralAttributes) != "clothoid"
        || rsText.empty() || reText.empty() || lText.empty() || XmlGetAttribute("rot", spiralAttributes).empty())
        return false;
    auto radiusOf = [&](const std::string& t) {
        // 0 stands for the straight end of the spiral, whether it was written as INF or as a
        // radius under 1 mm; the sign of a radius is dropped.
        double v = IsInf(t) ? 0.0 : std::fabs(ItemLength(t, &alignmentFault));
        return v < SAME_TOL ? 0.0 : v;
    };
    double rs = radiusOf(rsText), re = radiusOf(reText);
    double length = ItemLength(lText, &alignmentFault);
    if (std::fabs(length) < SAME_TOL)
        length = 0;

    double radius = 0, entry = 0, exit = 0;
    // From straight into a curve: "INF" to 100 over a length of 40 gives radius 100, entry 40,
    // exit 0. The mirrored case below puts the length into exit.
    if (rs == 0 && re > 0) {
        radius = re;
        entry = length;
    } else if (rs > 0 && re == 0) {
        radius = rs;
        exit = length;
    } else if (rs > re && re > 0) {
        radius = rs - re;
        entry = length;
    } else if (re > rs && rs > 0) {
        radius = re - rs;
        exit = length;
    } else if (rs == re && rs > 0) {
        radius = rs;
    }
    if (std::fabs(radius) < SAME_TOL)
        radius = 0;

    double s0 = StartChainage(spiralAttributes);
    AddElementStart(s, s0);
    // The PI must lie between start and end in ipRecords. Through AppendIp it also replaces the
    // start if both coincide, and then the record with the radius is the one that stays.
    AppendIp(pi, radius, entry, exit);
    AddElementEnd(e, s0 + length);
    return true;
}

bool PiFromCenter(const stLandXmlNamedPoint& s, const stLandXmlNamedPoint& e, const stLandXmlNamedPoint& c,
                  stLandXmlNamedPoint& out)
{
    // The tangents meet on the ray from the centre through the middle of the chord, so just the
    // distance along that ray has to be found.
    double mx = (s.x + e.x) / 2, my = (s.y + e.y) / 2;
    double dx = mx - c.x, dy = my - c.y;
    double d = std::sqrt(dx * dx + dy * dy);
    // The chord runs through the centre: a half circle has no corner, and d is a divisor below.
    // out is left as it was.
    if (std::fabs(d) < SAME_TOL)
        return false;
    // Half the chord squared plus d squared is the radius squared, so f is radius squared over d,
    // the distance from centre to corner. Centre (0, 0), points (10, 0) and (0, 10): middle (5,
    // 5), d = 7.071, f = 50 / 7.071 + 7.071 = 14.142, corner (10, 10).
    double f = ((s.x - mx) * (s.x - mx) + (s.y - my) * (s.y - my)) / d + d;
    out.flag = true;
    out.x = c.x + dx * f / d;
    out.y = c.y + dy * f / d;
    out.z = 0;
    return true;
}
