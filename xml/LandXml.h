#pragma once
// The LandXML reader: surfaces, CgPoints, surface outlines and contours, and
// alignments (plan geometry, profile heights, cross sections). A scan pass only
// counts and registers one import item per convertible element; a full pass
// writes the chosen items as the program's own exchange files into a work
// folder (.rnd/.tri, .bn2, .dxf, .alg/.rsn/.odn), which the caller then loads.
// Coordinates are X northing, Y easting, Z elevation, as LandXML lists them.

#include "app/DocFileFormats.h"
#include "xml/LandXmlTin.h"
#include "xml/MapStore.h"
#include "xml/XmlBase.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

struct stLandXmlPoint {
    double x = 0, y = 0, z = 0;
    std::string name;
    std::string idText;
    int32_t id = 0;
    int32_t number = 0;
    int32_t line = 0;          // line of the document it ends on
};

struct stLandXmlFace {
    int32_t a = 0, b = 0, c = 0;
};

struct stLandXmlNamedPoint {
    bool flag = false;
    std::string name;
    double x = 0, y = 0, z = 0;
    int32_t line = 0;   // line of the document it ends on (CgPoints)
    bool hasZ = true;   // false: northing and easting alone, z holds no height
};

struct stLandXmlIp {
    double x = 0, y = 0;
    std::string name;
    double radius = 0;
    double curve2 = 0;        // always 0
    double entryLength = 0;   // transition lengths
    double exitLength = 0;
};

struct stLandXmlSectionPoint {
    double offset = 0, elevation = 0;
};

constexpr int32_t LANDXML_STATION_FIRST = 1;     // first named station
constexpr int32_t LANDXML_STATION_NAMED = 11;    // later named stations
constexpr int32_t LANDXML_STATION_PLUS = 40;     // stations without a name

struct stLandXmlStation {
    int32_t kind = 0;
    double x = 0, y = 0, z = 0;
    bool hasZ = false;        // false: z holds no height (no elevation, no profile through it)
    std::string name;
    double chainage = 0;
    double skew = 0;          // degrees
    std::vector<stLandXmlSectionPoint> section;
};

// Kinds of import items and what the full pass writes for them.
enum LandXmlKind : int32_t {
    LANDXML_ALIGNMENT = 1,   // <base>.alg, <base>.rsn, <base>.odn
    LANDXML_CONTOURS = 2,    // <base>.dxf
    LANDXML_SURFACE = 3,     // <base>.tri and <base>.rnd
    LANDXML_OUTLINE = 4,     // <base>.bn2
    LANDXML_POINTS = 5,      // <CgPoints name>.rnd
};

struct LandXmlImportItem {
    int32_t kind = 0;
    bool selected = false;
    std::string name;
    int32_t elementId = 0;   // element count when the element ended: equal in both passes
};

constexpr int LANDXML_MAX_IPS = 499;

// What the full pass leaves out of a surface or a point list, and why; the
// caller shows it as a notice naming the document and the lines.
enum LandXmlDrop : int32_t {
    LANDXML_DROP_ID,       // a surface point whose id is no whole number of 1 or more
    LANDXML_DROP_COORDS,   // fewer or more coordinates than the element holds, or one that is no number
    LANDXML_DROP_REF,      // a point that refers to a CgPoint the document does not hold
    LANDXML_DROP_FACE,     // a face naming no point of the surface (or no number at all)
    LANDXML_DROP_RANGE,    // a point whose numbers do not fit the columns of the point file
    LANDXML_DROP_FLAT,     // a CgPoint without elevation, kept with the first flag (told, not left out)
    LANDXML_DROP_REF_FLAT, // a surface point that refers to a CgPoint without elevation
    LANDXML_DROP_KINDS
};
constexpr int LANDXML_DROP_LINES = 5;   // line numbers kept for each reason

struct stLandXmlDrops {
    int64_t count[LANDXML_DROP_KINDS] = {};
    int32_t lines[LANDXML_DROP_KINDS][LANDXML_DROP_LINES] = {};
    void Note(LandXmlDrop why, int32_t line)
    {
        if (count[why] < LANDXML_DROP_LINES) lines[why][count[why]] = line;
        ++count[why];
    }
    bool Any() const
    {
        for (int64_t n : count)
            if (n) return true;
        return false;
    }
};

// Fixed-width lines of the random-point and alignment files.
class Rndout {
public:
    virtual ~Rndout() = default;
    // Name field of 10 bytes (the name up to its first control character,
    // shortened to 8 bytes as ShortNameKeepingNumber shortens it), X and Y
    // "%14.4f", Z "%10.3f": 52 characters.
    std::string FormatPoint(const char* name, double x, double y, double z);
    // Whether a point's numbers are finite and fit those columns.
    bool Fits(double x, double y, double z);
};

class Algout {
public:
    virtual ~Algout() = default;
    std::string FormatHeader();
    // Name cut to 5 bytes on a character boundary.
    std::string FormatIp(const char* name, double x, double y, double radius, double entry, double exit,
                         double curve2);
    std::string FormatEndMarks(double a, double b);
    // Whether an IP's numbers are finite and fit their columns.
    bool Fits(double x, double y, double radius, double entry, double exit, double curve2);
    double header[5] = {20.0, 0, 0, 0, 0};
    int32_t headerInts[3] = {0, 0, 0};
};

class landxml : public xmlbase {
public:
    landxml();
    ~landxml() override;

    // Scan pass (fullLoad false): true when items were registered. Full pass:
    // true when the document was read to its end; then createdFiles name what
    // was written into workFolder. After a false full pass the caller loads
    // nothing from the work folder.
    bool Parse(const char* pathCp932, bool fullLoad);
    std::string DefaultName();

    void OnBeginLoad() override;
    void OnStartElement() override;
    void OnEndElement() override;

    bool skipInvisibleFaces = true;
    int32_t maxSurfacePoints = 0, surfacePointCount = 0;
    int32_t maxSurfaceFaces = 0, surfaceFaceCount = 0;
    int32_t maxLinePoints = 0, linePointCount = 0;
    int32_t maxCgPoints = 0, cgPointCount = 0;

    std::vector<stLandXmlPoint> surfacePoints;
    std::vector<LandXmlImportItem> items;
    std::vector<std::string> createdFiles;
    Rndout rndout;
    Algout algout;
    std::vector<stLandXmlIp> ipRecords;
    std::vector<stLandXmlStation> stationRecords;
    std::vector<XmlAttribute> spiralAttributes, curveAttributes, lineAttributes;
    std::vector<XmlAttribute> alignmentAttributes, surfaceAttributes, cgPointsAttributes;
    std::vector<XmlAttribute> crossSectAttributes, contourAttributes;
    std::vector<stLandXmlFace> surfaceFaces;
    std::vector<stLandXmlLinePoint> linePoints;
    std::vector<stLandXmlNamedPoint> cgPoints;
    std::array<stLandXmlNamedPoint, 4> pointSlots;   // Start, PI, Center, End

    bool isLandXml = false;
    std::string workFolder;   // ends in '/'
    int surfaceType = 0;      // 1 TIN, 2 grid
    bool inLandXml = false, inCgPoints = false, inContours = false, inAlignment = false;
    bool alignmentWritten = false, inDefinition = false, inCoordGeom = false, inCrossSects = false;
    bool inProfile = false, inBoundary = false;
    uint32_t defaultNameCounter = 0;
    bool scanOnly = false;
    convert_rnd_tri converter;

    // Messages of the full pass besides the layer's own (IPs beyond the
    // alignment file's limit, what was left out of the chosen surface or
    // points and why); the caller shows them.
    std::vector<std::string> notices;
    // What the files of the alignment being written cut of its names to fit
    // their columns, one line a file; told in one notice when the alignment ends.
    std::string routeNamesCut;
    // Names the points of the data set hold already (NoteHeldName), set by the
    // caller when the points read are added to them: a point name changed to fit
    // the point file that meets one of them is told.
    stShortenedNames heldNames;
    stLandXmlDrops drops;                   // of the surface or point list being read
    std::vector<int32_t> surfaceFaceLines;  // line of each face of surfaceFaces
    // The first number of the alignment, the contours or the outline being
    // read that is no number of its kind: the full pass does not write that
    // item, and a notice names the line and why. The scan pass notes none.
    stMapNumberFault alignmentFault, contourFault, boundaryFault;
    // A word (an attribute value, a word of a text) as one number, its fault
    // noted in *fault at the line at hand; 0 when it is none.
    double ItemNumber(const std::string& word, stMapNumberFault* fault);
    // The notice of an item left out for fault.
    void NoticeRefused(const std::string& what, const stMapNumberFault& fault);

    // Units of the document (its Units element; none: metres and decimal
    // degrees). Every length the reader takes passes through ToMetres, every
    // angle through ItemAngle, so that what it writes is in metres and degrees.
    // Heights (elevations) may have a unit of their own; without one they are
    // in the unit of length.
    double lengthScale = 1.0;        // metres per unit of length
    double heightScale = 1.0;        // metres per unit of height
    std::string angularUnit;         // "" as "decimal degrees"
    double ToMetres(double v) const { return v * lengthScale; }
    double HeightToMetres(double v) const { return v * heightScale; }
    // A word as a length in metres, its fault noted as by ItemNumber.
    double ItemLength(const std::string& word, stMapNumberFault* fault) { return ToMetres(ItemNumber(word, fault)); }
    // A word as a height in metres.
    double ItemHeight(const std::string& word, stMapNumberFault* fault)
    {
        return HeightToMetres(ItemNumber(word, fault));
    }
    // A word as an angle in decimal degrees.
    double ItemAngle(const std::string& word, stMapNumberFault* fault);

    // ---- element readers (called from OnEndElement) ----
    bool FindCgPoint(const std::string& name, stLandXmlNamedPoint& point) const;
    void ReadCoordGeomChild(const std::string& name, double x, double y, double z, bool hasZ);
    bool ReadLine();
    bool ReadCurve();
    bool ReadSpiral();
    bool IsNewIpPoint(const stLandXmlNamedPoint& slot) const;
    void AddStation(const stLandXmlNamedPoint& slot, double chainage);

    // ---- converters ----
    bool createAlg();
    bool WriteRouteFiles();
    // Each name fitted to the point file (FitRndName, up to its first control
    // character); names changed so are told in a notice on the item called what,
    // with those that now meet another name of the list or of heldNames.
    bool WritePointFile(const std::string& fileName, const std::vector<stLandXmlLinePoint>& points,
                        const std::string& what);
    // words: the numbers of the list, checked by the caller (boundaryFault).
    bool WriteBoundaryFile(const std::vector<std::string>& words, int dimension);
    bool ConvertSurface();
    bool WriteContourDxf(const std::string& displayName, const std::vector<stLandXmlLinePoint>& points);
    bool WriteStationFile(const std::string& path);
    bool WriteCrossSectionFile(const std::string& path);

private:
    bool IsKnownElement();
    void BeginKnownElement();
    // Metric or Imperial: the units the document's numbers are in; a unit the
    // reader cannot convert, or a non-metric one declared after data, refuses the document.
    void ReadUnits();
    void ReadSurfaceItem(const std::string& name);
    void ReadCgPoint();
    void ReadProfilePoints(const std::string& name);
    void ReadContourPoints(const std::string& name);
    void ReadBoundaryList(const std::string& name);
    void ReadCrossSection(const std::string& name);
    double StartChainage(const std::vector<XmlAttribute>& attrs);
    void AppendIp(const stLandXmlNamedPoint& slot, double radius, double entry, double exit);
    void ClearSlots();
    void AddElementStart(const stLandXmlNamedPoint& start, double chainage);
    void AddElementEnd(const stLandXmlNamedPoint& end, double chainage);

    // Registration and the selection rule shared by the converters: false when
    // the file is not to be written (scan pass, or the item not chosen).
    bool RegisterOrSelected(int32_t kind, const std::string& displayName, bool alsoSurface = false);
    // The notice of what drops holds for the item called what ("面 "地表面"").
    void NoticeDrops(const std::string& what);
    std::string BaseName() const;

    std::vector<std::pair<std::string, std::vector<std::string>>> elementTable;
    const std::pair<std::string, std::vector<std::string>>* knownParent = nullptr;
    // CgPoints of the elements already closed in this load, first of a name wins.
    std::unordered_map<std::string, stLandXmlNamedPoint> closedCgPoints;
    // Plan direction of the current alignment (first to last IP), for stations
    // whose neighbours give none.
    double alignmentDx = 0, alignmentDy = 0;
    bool dataStarted = false;   // a surface, point list or alignment has been read
};

// PI of an arc from its start, end and centre; false for a half circle or a
// degenerate arc.
bool PiFromCenter(const stLandXmlNamedPoint& s, const stLandXmlNamedPoint& e, const stLandXmlNamedPoint& c,
                  stLandXmlNamedPoint& out);
