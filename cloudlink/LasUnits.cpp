// The length units of a LAS file's coordinates from its GeoTIFF keys or its
// WKT text.

#include "cloudlink/LasUnits.h"

#include "cloudlink/LazCoder.h"

#include "platform/base/NumberField.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace cloudlink {

namespace {

constexpr uint16_t KEY_MODEL_TYPE = 1024;        // 1 projected, 2 geographic, 3 geocentric
constexpr uint16_t KEY_ANGLES_SYSTEM = 2048;     // GeographicType: an EPSG number
constexpr uint16_t KEY_PLAN_SYSTEM = 3072;       // ProjectedCSType: an EPSG number
constexpr uint16_t KEY_HEIGHT_SYSTEM = 4096;     // VerticalCSType: an EPSG number
constexpr uint16_t KEY_HEIGHT_CITATION = 4097;   // VerticalCitation: text
constexpr uint16_t KEY_HEIGHT_DATUM = 4098;      // VerticalDatum: an EPSG number
constexpr uint16_t KEY_PLAN_UNITS = 3076;        // ProjLinearUnits
constexpr uint16_t KEY_PLAN_UNIT_SIZE = 3077;    // metres per unit of a unit of the file's own
constexpr uint16_t KEY_HEIGHT_UNITS = 4099;      // VerticalUnits
constexpr uint16_t TAG_DOUBLE_PARAMS = 34736;
constexpr uint16_t OF_ITS_OWN = 32767;           // a unit or system of the file's own, no EPSG number
constexpr int WKT_DEPTH_MOST = 32;

// The EPSG numbers: ranges of consecutive numbers of one kind and one unit.
enum eEpsgKind : uint8_t { EP, EV, EG, EC };
struct stEpsgRange {
    uint16_t first, last;
    eEpsgKind kind;
    uint8_t unit;
};
// A length unit by its own EPSG number.
struct stEpsgUnit {
    uint16_t code;
    uint8_t unit;
};
#include "cloudlink/EpsgUnits.inc"

constexpr bool RangesInOrder()
{
    for (size_t i = 0; i < std::size(EPSG_RANGES); ++i)
        if (EPSG_RANGES[i].first > EPSG_RANGES[i].last ||
            (i > 0 && EPSG_RANGES[i - 1].last >= EPSG_RANGES[i].first) ||
            EPSG_RANGES[i].unit >= std::size(EPSG_FACTORS))
            return false;
    for (size_t i = 0; i < std::size(EPSG_UNITS); ++i)
        if ((i > 0 && EPSG_UNITS[i - 1].code >= EPSG_UNITS[i].code) || EPSG_UNITS[i].unit >= std::size(EPSG_FACTORS))
            return false;
    return true;
}
static_assert(RangesInOrder(), "the EPSG ranges and units are sorted, apart, and their units in the factor list");

// An EPSG number the key gives: 0 says none, 32767 a system of the file's own.
bool NumberGiven(uint16_t code) { return code != 0 && code != OF_ITS_OWN; }

std::string UnitCodeRefused(uint16_t code)
{
    return "長さの単位 (コード " + std::to_string(code) + ") には対応していません";
}

// Heights without a unit of their own are in the plan unit. Heights in a unit
// other than metres beside a plan whose unit is given neither by a unit nor by a
// system's number are not scaled alone: false with *why, the unit not read.
bool Settle(bool planSet, double plan, bool heightSet, double height, stLasUnits* units, std::string* why)
{
    if (heightSet && !planSet && height != 1.0) {
        *why = "高さの長さの単位だけがあり、平面の長さの単位がありません";
        return false;
    }
    if (planSet) units->plan = plan;
    if (heightSet)
        units->height = height;
    else if (planSet)
        units->height = plan;
    return true;
}

// ---- WKT text ---------------------------------------------------------------------

// KEYWORD[word, "quoted word", CHILD[...], ...]: the words in order (quotes
// taken off) and the child nodes in order.
struct stWktNode {
    std::string keyword;
    std::vector<std::string> words;
    std::vector<stWktNode> nodes;
};

class CWktParser {
public:
    explicit CWktParser(const std::string& text) : m_text(text) {}
    bool Node(stWktNode* out, int depth)
    {
        if (depth > WKT_DEPTH_MOST) return false;
        SkipBlanks();
        out->keyword = Keyword();
        SkipBlanks();
        if (out->keyword.empty() || (!Take('[') && !Take('('))) return false;
        for (;;) {
            SkipBlanks();
            if (At('"')) {
                std::string w;
                if (!Quoted(&w)) return false;
                out->words.push_back(std::move(w));
            } else if (StartsNode()) {
                out->nodes.emplace_back();
                if (!Node(&out->nodes.back(), depth + 1)) return false;
            } else {
                std::string w = Bare();
                if (w.empty()) return false;
                out->words.push_back(std::move(w));
            }
            SkipBlanks();
            if (Take(',')) continue;
            return Take(']') || Take(')');
        }
    }

private:
    bool At(char c) const { return m_at < m_text.size() && m_text[m_at] == c; }
    bool Take(char c)
    {
        if (!At(c)) return false;
        ++m_at;
        return true;
    }
    static bool IsWordChar(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    }
    void SkipBlanks()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\r' ||
                                        m_text[m_at] == '\n'))
            ++m_at;
    }
    std::string Keyword()
    {
        const size_t from = m_at;
        while (m_at < m_text.size() && IsWordChar(m_text[m_at])) ++m_at;
        return m_text.substr(from, m_at - from);
    }
    // A keyword followed by an opening bracket.
    bool StartsNode() const
    {
        size_t i = m_at;
        if (i >= m_text.size() || !std::isalpha(static_cast<unsigned char>(m_text[i]))) return false;
        while (i < m_text.size() && IsWordChar(m_text[i])) ++i;
        while (i < m_text.size() && (m_text[i] == ' ' || m_text[i] == '\t' || m_text[i] == '\r' || m_text[i] == '\n'))
            ++i;
        return i < m_text.size() && (m_text[i] == '[' || m_text[i] == '(');
    }
    // "text", a doubled quote standing for one.
    bool Quoted(std::string* out)
    {
        ++m_at;
        for (; m_at < m_text.size(); ++m_at) {
            if (m_text[m_at] != '"') {
                out->push_back(m_text[m_at]);
            } else if (m_at + 1 < m_text.size() && m_text[m_at + 1] == '"') {
                out->push_back('"');
                ++m_at;
            } else {
                ++m_at;
                return true;
            }
        }
        return false;
    }
    // A number or an enumeration word, up to the next separator.
    std::string Bare()
    {
        const size_t from = m_at;
        while (m_at < m_text.size() && m_text[m_at] != ',' && m_text[m_at] != ']' && m_text[m_at] != ')' &&
               m_text[m_at] != '[' && m_text[m_at] != '(' && m_text[m_at] != '"')
            ++m_at;
        size_t to = m_at;
        while (to > from && (m_text[to - 1] == ' ' || m_text[to - 1] == '\t' || m_text[to - 1] == '\r' ||
                             m_text[to - 1] == '\n'))
            --to;
        return m_text.substr(from, to - from);
    }

    const std::string& m_text;
    size_t m_at = 0;
};

bool IsOneOf(const std::string& keyword, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (keyword == n) return true;
    return false;
}

// Metres per unit of a UNIT or LENGTHUNIT node; 0 when its factor is no positive number.
double MetresOfUnitNode(const stWktNode& unit)
{
    if (unit.words.size() < 2) return 0.0;
    const std::string& f = unit.words[1];
    double v = 0;
    if (ReadNumberField(f.data(), f.data() + f.size(), &v) != NUMBER_OK || !std::isfinite(v) || v <= 0) return 0.0;
    return v;
}

// The length unit of a system: its own UNIT (WKT 1) or LENGTHUNIT (WKT 2), else
// that of its first axis that has one. False when it has none or a bad one.
bool LengthUnitOf(const stWktNode& crs, double* metres, std::string* why)
{
    const stWktNode* unit = nullptr;
    for (const stWktNode& n : crs.nodes)
        if (!unit && IsOneOf(n.keyword, {"UNIT", "LENGTHUNIT"})) unit = &n;
    for (const stWktNode& n : crs.nodes)
        if (!unit && n.keyword == "AXIS")
            for (const stWktNode& a : n.nodes)
                if (!unit && IsOneOf(a.keyword, {"UNIT", "LENGTHUNIT"})) unit = &a;
    if (!unit) {
        *why = "座標系の記述に長さの単位がありません";
        return false;
    }
    *metres = MetresOfUnitNode(*unit);
    if (*metres > 0) return true;
    *why = "座標系の記述の長さの単位 \"" + (unit->words.empty() ? std::string() : unit->words[0]) + "\" を読めません";
    return false;
}

enum class eCrsKind { PLAN, HEIGHT, ANGLES, COMPOUND, BOUND, OTHER };

eCrsKind KindOf(const stWktNode& n)
{
    if (IsOneOf(n.keyword, {"PROJCS", "PROJCRS", "PROJECTEDCRS", "LOCAL_CS", "ENGCRS", "ENGINEERINGCRS"}))
        return eCrsKind::PLAN;
    if (IsOneOf(n.keyword, {"VERT_CS", "VERTCS", "VERTCRS", "VERTICALCRS"})) return eCrsKind::HEIGHT;
    if (IsOneOf(n.keyword, {"GEOGCS", "GEOCCS", "GEOGCRS", "GEOGRAPHICCRS", "GEODCRS", "GEODETICCRS"}))
        return eCrsKind::ANGLES;
    if (IsOneOf(n.keyword, {"COMPD_CS", "COMPOUNDCRS"})) return eCrsKind::COMPOUND;
    if (n.keyword == "BOUNDCRS") return eCrsKind::BOUND;
    return eCrsKind::OTHER;
}

const char* const GEOGRAPHIC_REFUSED = "緯度経度 (地理座標系) や地心座標系の点群には対応していません";

struct stWktFound {
    bool planSet = false, heightSet = false, angles = false;
    double plan = 1.0, height = 1.0;
};

bool TakeSystem(const stWktNode& n, stWktFound* found, std::string* why)
{
    switch (KindOf(n)) {
    case eCrsKind::PLAN:
        found->planSet = true;
        return LengthUnitOf(n, &found->plan, why);
    case eCrsKind::HEIGHT:
        found->heightSet = true;
        return LengthUnitOf(n, &found->height, why);
    case eCrsKind::ANGLES:
        found->angles = true;
        *why = GEOGRAPHIC_REFUSED;
        return false;
    case eCrsKind::COMPOUND:
        for (const stWktNode& part : n.nodes)
            if (KindOf(part) != eCrsKind::OTHER && !TakeSystem(part, found, why)) return false;
        return true;
    case eCrsKind::BOUND:
        // The file's coordinates are in the source system.
        for (const stWktNode& part : n.nodes)
            if (part.keyword == "SOURCECRS" && !part.nodes.empty()) return TakeSystem(part.nodes[0], found, why);
        break;
    case eCrsKind::OTHER: break;
    }
    *why = "座標系の記述 \"" + n.keyword + "\" には対応していません";
    return false;
}

} // namespace

double EpsgUnitMetres(unsigned code)
{
    const stEpsgUnit* at = std::lower_bound(std::begin(EPSG_UNITS), std::end(EPSG_UNITS), code,
                                            [](const stEpsgUnit& u, unsigned c) { return u.code < c; });
    return at != std::end(EPSG_UNITS) && at->code == code ? EPSG_FACTORS[at->unit] : 0.0;
}

// ---- GeoTIFF keys -----------------------------------------------------------------

bool UnitsFromGeoKeys(const unsigned char* keys, size_t keyBytes, const unsigned char* doubles, size_t doubleBytes,
                      stLasUnits* units, std::string* why)
{
    if (keyBytes < 8) {
        *why = "座標系のキーのレコードが壊れています";
        return false;
    }
    const size_t count = lazcoder::Get<uint16_t>(keys + 6);
    if ((keyBytes - 8) / 8 < count) {
        *why = "座標系のキーのレコードが壊れています";
        return false;
    }
    bool planSet = false, heightSet = false;
    double plan = 1.0, height = 1.0;
    uint16_t planCode = 0;
    uint16_t anglesSystem = 0, planSystem = 0, heightSystem = 0;
    bool modelProjected = false, heightNamed = false;
    double ownSize = 0;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* k = keys + 8 + 8 * i;
        using lazcoder::Get;
        const uint16_t id = Get<uint16_t>(k), location = Get<uint16_t>(k + 2), value = Get<uint16_t>(k + 6);
        if (id == KEY_MODEL_TYPE && location == 0 && (value == 2 || value == 3)) {
            units->angles = true;
            *why = GEOGRAPHIC_REFUSED;
            return false;
        }
        if (location == 0) {
            if (id == KEY_MODEL_TYPE) modelProjected = value == 1;
            if (id == KEY_ANGLES_SYSTEM) anglesSystem = value;
            if (id == KEY_PLAN_SYSTEM) planSystem = value;
            if (id == KEY_HEIGHT_SYSTEM) heightSystem = value;
        }
        // The heights' system named in any way (a citation is text elsewhere).
        if ((id == KEY_HEIGHT_SYSTEM || id == KEY_HEIGHT_DATUM) && (location != 0 || value != 0)) heightNamed = true;
        if (id == KEY_HEIGHT_CITATION) heightNamed = true;
        if (id == KEY_PLAN_UNIT_SIZE && location == TAG_DOUBLE_PARAMS) {
            if (size_t(value) < doubleBytes / 8) std::memcpy(&ownSize, doubles + 8 * size_t(value), 8);
            continue;
        }
        // A unit code of 0 says the unit is not defined: as if the key were not there.
        if ((id != KEY_PLAN_UNITS && id != KEY_HEIGHT_UNITS) || (location == 0 && value == 0)) continue;
        if (location != 0) {
            *why = "座標系のキーの長さの単位を読めません";
            return false;
        }
        if (id == KEY_PLAN_UNITS) {
            planSet = true;
            planCode = value;
        } else {
            heightSet = true;
            height = EpsgUnitMetres(value);
            if (height == 0) {
                *why = UnitCodeRefused(value);
                return false;
            }
        }
    }
    if (planSet) {
        plan = planCode == OF_ITS_OWN ? ownSize : EpsgUnitMetres(planCode);
        if (!std::isfinite(plan) || plan <= 0) {
            *why = UnitCodeRefused(planCode);
            return false;
        }
    }
    // Systems named by number alone. A geographic or geocentric one, with
    // nothing that says the points are a plan (a projected system of the file's
    // own, 32767, says so), refuses the file as the model
    // type does. A projected or vertical one gives the unit no key gives; a
    // projected number not known leaves the plan unit unknown. A projected
    // system of the file's own without a unit key leaves the plan unit unknown.
    // Heights whose system is named but whose unit neither a key nor the
    // system's number gives take the plan unit, and *why says so.
    double metres = 0;
    if (!modelProjected && !planSet && planSystem == 0 && NumberGiven(anglesSystem)) {
        const eEpsgSystem kind = EpsgSystemOf(anglesSystem, &metres);
        if (kind == eEpsgSystem::GEOGRAPHIC || kind == eEpsgSystem::GEOCENTRIC) {
            units->angles = true;
            *why = GEOGRAPHIC_REFUSED;
            return false;
        }
    }
    // A projected system of the file's own says nothing of its unit without a unit key.
    if (!planSet && planSystem == OF_ITS_OWN) {
        *why = "平面の座標系はファイル独自のもので、平面の長さの単位がありません";
        return false;
    }
    if (!planSet && NumberGiven(planSystem)) {
        if (EpsgSystemOf(planSystem, &metres) != eEpsgSystem::PROJECTED) {
            *why = "座標系の番号 " + std::to_string(planSystem) + " の長さの単位がわかりません";
            return false;
        }
        planSet = true;
        plan = metres;
    }
    std::string heightsUnknown;
    if (!heightSet && NumberGiven(heightSystem) && EpsgSystemOf(heightSystem, &metres) == eEpsgSystem::VERTICAL) {
        heightSet = true;
        height = metres;
    } else if (!heightSet && NumberGiven(heightSystem)) {
        heightsUnknown = "高さの座標系の番号 " + std::to_string(heightSystem) + " の長さの単位がわかりません";
    } else if (!heightSet && heightNamed) {
        heightsUnknown = heightSystem == OF_ITS_OWN ? "高さの座標系はファイル独自のもので、高さの長さの単位がありません"
                                                   : "高さの座標系の記述に高さの長さの単位がありません";
    }
    if (!Settle(planSet, plan, heightSet, height, units, why)) return false;
    if (!heightsUnknown.empty()) {
        units->heightsUnknown = true;
        *why = heightsUnknown;
    }
    return true;
}

// ---- EPSG numbers -----------------------------------------------------------------

const char* EpsgTableVersion() { return EPSG_TABLE_VERSION; }

eEpsgSystem EpsgSystemOf(unsigned code, double* metres)
{
    const stEpsgRange* after = std::upper_bound(std::begin(EPSG_RANGES), std::end(EPSG_RANGES), code,
                                                [](unsigned c, const stEpsgRange& r) { return c < r.first; });
    if (after == std::begin(EPSG_RANGES) || code > after[-1].last) return eEpsgSystem::UNKNOWN;
    const stEpsgRange& r = after[-1];
    switch (r.kind) {
    case EP: *metres = EPSG_FACTORS[r.unit]; return eEpsgSystem::PROJECTED;
    case EV: *metres = EPSG_FACTORS[r.unit]; return eEpsgSystem::VERTICAL;
    case EG: return eEpsgSystem::GEOGRAPHIC;
    case EC: return eEpsgSystem::GEOCENTRIC;
    }
    return eEpsgSystem::UNKNOWN;
}

// ---- WKT --------------------------------------------------------------------------

bool UnitsFromWkt(const std::string& wkt, stLasUnits* units, std::string* why)
{
    size_t end = wkt.size();
    while (end > 0 && (wkt[end - 1] == '\0' || wkt[end - 1] == ' ' || wkt[end - 1] == '\r' || wkt[end - 1] == '\n' ||
                       wkt[end - 1] == '\t'))
        --end;
    if (end == 0) return true;
    const std::string text = wkt.substr(0, end);
    stWktNode root;
    CWktParser parser(text);
    if (!parser.Node(&root, 0)) {
        *why = "座標系の記述 (WKT) を読めません";
        return false;
    }
    stWktFound found;
    if (!TakeSystem(root, &found, why)) {
        units->angles = found.angles;
        return false;
    }
    return Settle(found.planSet, found.plan, found.heightSet, found.height, units, why);
}

} // namespace cloudlink
