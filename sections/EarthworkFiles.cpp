// The earthwork list's section files read whole, checked, and only then put
// into its stores.

#include "sections/EarthworkFiles.h"

#include "alignment/RouteFiles.h"
#include "alignment/RouteText.h"
#include "alignment/SectionText.h"
#include "platform/fs/FileStream.h"
#include "sections/EarthworkAreas.h"
#include "sections/EarthworkStore.h"
#include "sections/SectionRecords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>


namespace {

constexpr int32_t HEADER_LINES = 5;
constexpr double SAME_CHAINAGE = 0.001;
constexpr double SAME_POINT = 0.001;
constexpr int NAME_BYTES = 12;
constexpr int POINT_NAME_BYTES = 31;
constexpr int32_t GROUND_SPARE = 300;
constexpr int32_t DESIGN_SPARE = 200;

stDoryoReadFault s_Fault;   // what the last failed read found

void ClearFault() { s_Fault = {}; }
int Damaged(const std::string& path, const stFileCheck& why)
{
    s_Fault.path = path;
    s_Fault.check = why;
    s_Fault.memory = false;
    return DORYO_READ_DAMAGED;
}
int NoMemory()
{
    s_Fault.path.clear();
    s_Fault.memory = true;
    return DORYO_READ_NO_MEMORY;
}

constexpr char ODN_SIDE_LIMIT_TEXT[] = "断面の片側の点が 100,000 点を超えています。";
constexpr char ODN_CHAINAGE_BACK_TEXT[] = "追加距離が前の測点より小さくなっています。";
constexpr char ODN_CHAINAGE_TWICE_TEXT[] = "前の測点と同じ追加距離の測点があります。";
static_assert(DORYO_SIDE_LIMIT == 100000);

bool Refuse(stFileCheck* why, int32_t damage, int64_t line, const char* detail)
{
    if (why) *why = {damage, line, detail};
    return false;
}

std::string TrimmedName(std::string_view line, int first, int last, int maxBytes)
{
    std::string s = ColumnText(line, first, last, maxBytes);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The lines of a text one after the other, as SplitTextLines gives them,
// without a list of them all.
class CTextLines {
public:
    explicit CTextLines(std::string_view text) : m_text(text)
    {
        if (!m_text.empty() && m_text.back() == '\x1a') m_text.remove_suffix(1);
    }
    // False at the end, or at a line too long (TooLong).
    bool Next(std::string_view* line)
    {
        if (!NextTextLine(m_text, &m_at, line)) return false;
        ++m_line;
        m_tooLong = line->size() > ODN_LINE_MAX_BYTES;
        return !m_tooLong;
    }
    stFileCheck Fault() const { return m_tooLong ? stFileCheck{FILE_LINE_TOO_LONG, m_line, LINE_TOO_LONG_TEXT} : stFileCheck{}; }

private:
    std::string_view m_text;
    size_t m_at = 0;
    int64_t m_line = 0;
    bool m_tooLong = false;
};

// The whole file, its size taken first so the text is read in one go. One
// longer than maxBytes, the most the file's own reader takes, is not read:
// false with *tooLong set.
bool ReadText(const std::string& path, int64_t maxBytes, std::string* text, bool* tooLong)
{
    *tooLong = false;
    FILE* fp = kfopen(path.c_str(), "rb");
    if (!fp) return false;
    bool ok = std::fseek(fp, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(fp) : -1;
    if (size > maxBytes) {
        std::fclose(fp);
        *tooLong = true;
        return false;
    }
    ok = size >= 0 && std::fseek(fp, 0, SEEK_SET) == 0;
    if (ok) {
        text->resize(static_cast<size_t>(size));
        ok = std::fread(text->data(), 1, text->size(), fp) == text->size();
    }
    std::fclose(fp);
    return ok || ReadWholeFile(path.c_str(), text);
}

// Extra records a station takes for its fuller side: the ground one more as
// soon as count + 2, the plan as soon as count + 10, reaches 256 (extra + 1).
int32_t GroundExtra(size_t points) { return static_cast<int32_t>((points + 2) / ODN_ROWS_PER_RECORD); }
int32_t DesignExtra(size_t points) { return static_cast<int32_t>((points + 10) / ODN_ROWS_PER_RECORD); }

// ---- Parsed files ready to go into the stores -----------------------------------

struct stGroundFiles {
    std::vector<stRsnStation> route;
    std::vector<stDoryoSectionIn> ground;
};

int LoadRsn(const std::string& sectionPath, std::vector<stRsnStation>* out)
{
    const std::string path = RouteCompanion(sectionPath.c_str(), ".RSN");
    std::string text;
    bool tooLong = false;
    if (!ReadText(path, RSN_FILE_MAX_BYTES, &text, &tooLong))
        return tooLong ? Damaged(path, {FILE_BAD_SIZE, 0, TOO_LONG_TEXT}) : DORYO_READ_NO_FILE;
    stFileCheck why;
    if (!ParseDoryoRsnText(text, out, &why)) return Damaged(path, why);
    return DORYO_READ_OK;
}

// The stations of a ".ODN" from a source of lines (Next(std::string_view*)).
// The chainage, the heights and the point fields must each be one number; a
// blank or missing kind is 0. Refusals name the line.
template <class Lines>
bool ParseOdnLines(Lines& lines, bool withNames, std::vector<stDoryoSectionIn>* out, stFileCheck* why)
{
    out->clear();
    int64_t at = 0;   // 1-based number of the line read last
    std::string_view head;
    for (int i = 0; i < HEADER_LINES; ++i, ++at)
        if (!lines.Next(&head)) return Refuse(why, FILE_TRUNCATED, at, at == 0 ? EMPTY_FILE_TEXT : ODN_HEADER_CUT_TEXT);
    stNumberFaultAt fault;
    while (lines.Next(&head)) {
        ++at;
        if (IsBlankLine(head.data(), head.size())) continue;
        stDoryoSectionIn& s = out->emplace_back();
        s.line = at;
        // The centre flag's column holds the plan line's kind.
        ReadOdnStationLine(head, at, &s.chainage, &s.groundHeight, &s.planHeight, &s.kind, &fault);
        if (!fault.Sound(why)) return false;
        s.name = TrimmedName(head, 4, 15, NAME_BYTES);
        // Stations of one file mostly have as many points as the one before.
        if (out->size() > 1) {
            const stDoryoSectionIn& before = (*out)[out->size() - 2];
            s.left.reserve(before.left.size());
            s.right.reserve(before.right.size());
        }
        bool closed = false;
        std::string_view line;
        while (lines.Next(&line)) {
            ++at;
            if (!line.empty() && line[0] == 'E') {
                closed = true;
                break;
            }
            stDoryoPointIn p;
            ReadOdnPointLine(line, at, &p.offset, &p.height, &fault);
            if (!fault.Sound(why)) return false;
            if (withNames && line.size() > 21) {
                std::string name = ColumnText(line, 22, 0, POINT_NAME_BYTES);
                if (!name.empty()) {
                    s.names.push_back(std::move(name));
                    p.name = static_cast<int32_t>(s.names.size());
                }
            }
            std::vector<stDoryoPointIn>& side = OdnPointIsLeft(line, p.offset) ? s.left : s.right;
            if (static_cast<int32_t>(side.size()) >= DORYO_SIDE_LIMIT)
                return Refuse(why, FILE_BAD_COUNT, at, ODN_SIDE_LIMIT_TEXT);
            side.push_back(p);
        }
        if (!closed) return Refuse(why, FILE_TRUNCATED, at, ODN_CUT_TEXT);
    }
    return true;
}

// Lines of a stream read in blocks; a read error or an overlong line ends
// them and is kept.
class CStreamLines {
public:
    explicit CStreamLines(FILE* fp) : m_reader(fp, ODN_LINE_MAX_BYTES) {}
    bool Next(std::string_view* line)
    {
        const char* p = nullptr;
        size_t n = 0;
        if (!m_reader.Next(&p, &n)) return false;
        if (std::memchr(p, '\0', n)) {
            m_nul = true;
            return false;
        }
        *line = std::string_view(p, n);
        return true;
    }
    // What ended the lines early, at the line where it did (sound at the end of the file).
    stFileCheck Fault() const
    {
        const int64_t line = m_reader.LineNumber();
        if (m_nul) return {FILE_NOT_TEXT, line};
        if (m_reader.TooLong()) return {FILE_LINE_TOO_LONG, line, LINE_TOO_LONG_TEXT};
        if (m_reader.Failed()) return {FILE_READ_ERROR, 0};
        return {};
    }

private:
    CLineReader m_reader;
    bool m_nul = false;
};

int LoadOdn(const std::string& path, bool withNames, std::vector<stDoryoSectionIn>* out)
{
    FILE* fp = kfopen(path.c_str(), "rb");
    if (!fp) return DORYO_READ_NO_FILE;
    CStreamLines lines(fp);
    stFileCheck why;
    const bool parsed = ParseOdnLines(lines, withNames, out, &why);
    const stFileCheck fault = lines.Fault();
    std::fclose(fp);
    if (!fault.Sound()) return Damaged(path, fault);
    if (!parsed) return Damaged(path, why);
    return DORYO_READ_OK;
}

// The ground sections, which must run in chainage order: a station's volume
// spans the distance from the station before, and a chainage that falls back
// would take that volume off the totals. A chainage repeated (within the
// pairing's tolerance) is refused too: a plan section pairs with the first copy
// only, so the second would have area 0 and halve the next mean area over the
// whole distance. Refused at the station's line.
int LoadGroundOdn(const std::string& path, std::vector<stDoryoSectionIn>* out)
{
    const int rc = LoadOdn(path, true, out);
    if (rc != DORYO_READ_OK) return rc;
    for (size_t k = 1; k < out->size(); ++k) {
        const stDoryoSectionIn& s = (*out)[k];
        const double before = (*out)[k - 1].chainage;
        const char* detail = nullptr;
        if (s.chainage < before) detail = ODN_CHAINAGE_BACK_TEXT;
        else if (s.chainage - before < SAME_CHAINAGE) detail = ODN_CHAINAGE_TWICE_TEXT;
        if (detail) {
            stFileCheck why;
            Refuse(&why, FILE_BAD_VALUE, s.line, detail);
            return Damaged(path, why);
        }
    }
    return DORYO_READ_OK;
}

int CommitRoute(const std::vector<stRsnStation>& route)
{
    const int32_t count = static_cast<int32_t>(route.size()) - 1;
    const int32_t capacity = count + 100;
    if (g_DoryoStations.Resize(RSN_STATION_BYTES, static_cast<uint64_t>(capacity)) != 1) return NoMemory();
    auto* s = g_DoryoStations.Records<stRsnStation>();
    std::memset(static_cast<void*>(s), 0, RSN_STATION_BYTES * static_cast<size_t>(capacity));
    std::copy(route.begin() + 1, route.end(), s + 1);
    g_DoryoStationCount = count;
    g_DoryoStationCapacity = capacity;
    return DORYO_READ_OK;
}

int CommitGround(const std::vector<stDoryoSectionIn>& ground)
{
    int64_t records = 1;
    for (const stDoryoSectionIn& s : ground) records += 1 + GroundExtra(std::max(s.left.size(), s.right.size()));
    const int64_t capacity = std::max<int64_t>(DORYO_START_CAPACITY, records + GROUND_SPARE);
    // A fresh block (all zero) filled aside and put in place whole.
    CMemVector store(ODN_RECORD_BYTES);
    store.UseSmallPages();   // a station's rows past its points are never written
    if (capacity > INT32_MAX || store.Resize(ODN_RECORD_BYTES, static_cast<uint64_t>(capacity)) != 1)
        return NoMemory();
    auto* base = static_cast<uint8_t*>(store.Block());
    int64_t record = 1;
    int32_t extraTotal = 0;
    double previous = 0.0;
    for (size_t k = 0; k < ground.size(); ++k) {
        const stDoryoSectionIn& in = ground[k];
        auto* g = reinterpret_cast<stOdnStation*>(base + ODN_RECORD_BYTES * static_cast<size_t>(record));
        g->number = static_cast<int32_t>(k + 1);
        g->centreFlag = in.kind;
        g->leftCount = static_cast<int32_t>(in.left.size());
        g->rightCount = static_cast<int32_t>(in.right.size());
        g->extraRecords = GroundExtra(std::max(in.left.size(), in.right.size()));
        g->chainage = in.chainage;
        g->distance = k == 0 ? 0.0 : in.chainage - previous;
        g->groundHeight = in.groundHeight;
        g->planHeight = in.planHeight;
        CopyName(g->name, ODN_NAME_BYTES, in.name);
        for (size_t r = 0; r < in.left.size(); ++r) {
            stOdnPoint* p = OdnRow(g, static_cast<int32_t>(r + 1));
            p->leftOffset = in.left[r].offset;
            p->leftHeight = in.left[r].height;
            if (in.left[r].name == 0) continue;   // the fresh record is blank already
            p->leftNamed = 1;
            CopyName(p->leftName, ODN_NAME_BYTES, in.Name(in.left[r]));
        }
        for (size_t r = 0; r < in.right.size(); ++r) {
            stOdnPoint* p = OdnRow(g, static_cast<int32_t>(r + 1));
            p->rightOffset = in.right[r].offset;
            p->rightHeight = in.right[r].height;
            if (in.right[r].name == 0) continue;   // the fresh record is blank already
            p->rightNamed = 1;
            CopyName(p->rightName, ODN_NAME_BYTES, in.Name(in.right[r]));
        }
        previous = in.chainage;
        extraTotal += g->extraRecords;
        record += 1 + g->extraRecords;
    }
    g_DoryoGroundStore.Swap(store);
    g_DoryoGroundCapacity = static_cast<int32_t>(capacity);
    g_DoryoSectionCount = static_cast<int32_t>(ground.size());
    g_DoryoGroundExtra = extraTotal;
    CalcDoryoHeightRange();
    return DORYO_READ_OK;
}

// What closing adds to one side's plan line: a point before its first (kind 1
// only) and one after its last, each where the vertical probe there crosses the
// ground 0.001 or more away. A line of fewer than two points gets none.
struct stPlanEnds {
    bool front = false, back = false;
    stOffsetHeight frontPoint{}, backPoint{};
};
stPlanEnds PlanEnds(int side, int32_t kind, const stOdnStation* g, double range, const stOffsetHeight& first,
                    const stOffsetHeight& last, size_t points)
{
    stPlanEnds e;
    if (!g || points < 2) return e;
    double centre = 0.0;
    DoryoCentreGroundHeight(g, &centre);
    auto probe = [&](const stOffsetHeight& at, stOffsetHeight* hit) {
        if (!IntersectOdnSideLine(side, at.offset, centre - range, at.offset, centre + range, g, &hit->offset,
                                  &hit->height))
            return false;
        hit->offset = at.offset;   // the probe is vertical: no rounding noise across the line
        return std::hypot(hit->offset - at.offset, hit->height - at.height) >= SAME_POINT;
    };
    e.front = kind == 1 && probe(first, &e.frontPoint);
    e.back = probe(last, &e.backPoint);
    return e;
}

// One side of a plan section as the store holds it: its points (kind 0: the
// centre first) between what closing adds.
struct stPlanSide {
    const stDoryoSectionIn* in = nullptr;
    const std::vector<stDoryoPointIn>* points = nullptr;
    stPlanEnds ends;
    size_t Base() const { return (in->kind == 0 ? 1 : 0) + points->size(); }
    size_t Count() const { return Base() + (ends.front ? 1 : 0) + (ends.back ? 1 : 0); }
    stOffsetHeight First() const
    {
        return in->kind == 0 || points->empty() ? stOffsetHeight{0.0, in->groundHeight}
                                                : stOffsetHeight{points->front().offset, points->front().height};
    }
    stOffsetHeight Last() const
    {
        return points->empty() ? First() : stOffsetHeight{points->back().offset, points->back().height};
    }
    template <class Put> void ForEach(Put put) const
    {
        if (ends.front) put(ends.frontPoint);
        if (in->kind == 0) put(stOffsetHeight{0.0, in->groundHeight});
        for (const stDoryoPointIn& p : *points) put(stOffsetHeight{p.offset, p.height});
        if (ends.back) put(ends.backPoint);
    }
};

int CommitDesign(const std::vector<stDoryoSectionIn>& plan, stDoryoPairing* pairing)
{
    // Ground stations as committed: their chainages and records.
    const int32_t stations = g_DoryoSectionCount;
    std::vector<const stOdnStation*> ground(static_cast<size_t>(stations) + 1, nullptr);
    std::vector<double> chainage(static_cast<size_t>(stations));
    {
        const auto* base = static_cast<const uint8_t*>(g_DoryoGroundStore.Block());
        int64_t record = 1;
        for (int32_t j = 1; j <= stations; ++j) {
            const auto* g = reinterpret_cast<const stOdnStation*>(base + ODN_RECORD_BYTES * static_cast<size_t>(record));
            ground[static_cast<size_t>(j)] = g;
            chainage[static_cast<size_t>(j - 1)] = g->chainage;
            record += 1 + g->extraRecords;
        }
    }
    std::vector<double> planChainage(plan.size());
    for (size_t k = 0; k < plan.size(); ++k) planChainage[k] = plan[k].chainage;
    const std::vector<int32_t> pair = PairDoryoStations(chainage, planChainage);

    // The plan section of each ground station: the last one that pairs with it.
    std::vector<int32_t> planOf(static_cast<size_t>(stations) + 1, -1);
    stDoryoPairing counts;
    for (size_t k = 0; k < plan.size(); ++k) {
        if (pair[k] <= 0) {
            ++counts.unpairedPlans;
            continue;
        }
        int32_t& of = planOf[static_cast<size_t>(pair[k])];
        if (of >= 0 && counts.replacedPlans++ == 0) counts.firstReplaced = plan[static_cast<size_t>(of)].chainage;
        of = static_cast<int32_t>(k);
    }
    for (int32_t j = 1; j <= stations; ++j) counts.stationsWithoutPlan += planOf[static_cast<size_t>(j)] < 0;

    // Closing first (only its added points are kept), so that the store is
    // sized before any line is written into it.
    std::vector<std::array<stPlanSide, 2>> sides(static_cast<size_t>(stations) + 1);
    int64_t records = 1;
    for (int32_t j = 1; j <= stations; ++j) {
        const int32_t k = planOf[static_cast<size_t>(j)];
        if (k >= 0) {
            const stDoryoSectionIn& in = plan[static_cast<size_t>(k)];
            std::array<stPlanSide, 2>& s = sides[static_cast<size_t>(j)];
            for (int side = 0; side < 2; ++side) {
                stPlanSide& ps = s[static_cast<size_t>(side)];
                ps.in = &in;
                ps.points = side == 0 ? &in.left : &in.right;
                ps.ends = PlanEnds(side, in.kind, ground[static_cast<size_t>(j)], g_DoryoHeightRange, ps.First(),
                                   ps.Last(), ps.Base());
            }
            records += DesignExtra(std::max(s[0].Count(), s[1].Count()));
        }
        records += 1;
    }
    const int64_t capacity = std::max<int64_t>(DORYO_START_CAPACITY, records + DESIGN_SPARE);
    CMemVector store(ODN_SFT_RECORD_BYTES);
    store.UseSmallPages();
    if (capacity > INT32_MAX || store.Resize(ODN_SFT_RECORD_BYTES, static_cast<uint64_t>(capacity)) != 1)
        return NoMemory();
    auto* base = static_cast<uint8_t*>(store.Block());
    int64_t record = 1;
    int32_t extraTotal = 0;
    for (int32_t j = 1; j <= stations; ++j) {
        auto* p = reinterpret_cast<stOdnSftStation*>(base + ODN_SFT_RECORD_BYTES * static_cast<size_t>(record));
        const int32_t k = planOf[static_cast<size_t>(j)];
        if (k >= 0) {
            const stDoryoSectionIn& in = plan[static_cast<size_t>(k)];
            const std::array<stPlanSide, 2>& s = sides[static_cast<size_t>(j)];
            p->stationFlag = in.kind;
            p->centreHeight = in.groundHeight;
            p->leftCount = static_cast<int32_t>(s[0].Count());
            p->rightCount = static_cast<int32_t>(s[1].Count());
            p->extraRecords = DesignExtra(std::max(s[0].Count(), s[1].Count()));
            int32_t r = 0;
            s[0].ForEach([&](const stOffsetHeight& q) {
                stOdnSftPoint* row = OdnSftRow(p, ++r);
                row->leftOffset = q.offset;
                row->leftHeight = q.height;
            });
            r = 0;
            s[1].ForEach([&](const stOffsetHeight& q) {
                stOdnSftPoint* row = OdnSftRow(p, ++r);
                row->rightOffset = q.offset;
                row->rightHeight = q.height;
            });
        }
        extraTotal += p->extraRecords;
        record += 1 + p->extraRecords;
    }
    g_DoryoDesignStore.Swap(store);
    g_DoryoDesignCapacity = static_cast<int32_t>(capacity);
    g_DoryoDesignExtra = extraTotal;
    if (pairing) *pairing = counts;
    return DORYO_READ_OK;
}

// Back to the state after 横断 1 without a route: no stations, no ground.
void ForgetRouteAndGround()
{
    g_DoryoStations.Resize(RSN_STATION_BYTES, 0);
    g_DoryoStationCount = g_DoryoStationCapacity = 0;
    g_DoryoSectionCount = g_DoryoGroundExtra = 0;
    g_DoryoHeightRange = DORYO_DEFAULT_RANGE;
}

}   // namespace

// ---- Texts -----------------------------------------------------------------------------

bool ParseDoryoOdnText(std::string_view text, bool withNames, std::vector<stDoryoSectionIn>* out, stFileCheck* why)
{
    out->clear();
    if (HasNulByte(text)) return Refuse(why, FILE_NOT_TEXT, 0, nullptr);
    CTextLines lines(text);
    const bool parsed = ParseOdnLines(lines, withNames, out, why);
    const stFileCheck fault = lines.Fault();
    if (!fault.Sound()) return Refuse(why, fault.damage, fault.record, fault.detail);
    return parsed;
}

bool ParseDoryoRsnText(std::string_view text, std::vector<stRsnStation>* out, stFileCheck* why)
{
    if (!ParseRsnText(text, out, why)) return false;
    out->insert(out->begin(), stRsnStation{});
    return true;
}

std::vector<int32_t> PairDoryoStations(const std::vector<double>& groundChainage,
                                       const std::vector<double>& planChainage)
{
    // Ground stations by chainage, ties in ground order.
    std::vector<int32_t> order(groundChainage.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return groundChainage[a] < groundChainage[b]; });
    std::vector<int32_t> pair(planChainage.size(), 0);
    for (size_t k = 0; k < planChainage.size(); ++k) {
        const double c = planChainage[k];
        auto it = std::lower_bound(order.begin(), order.end(), c - SAME_CHAINAGE,
                                   [&](int32_t i, double v) { return groundChainage[i] <= v; });
        int32_t best = -1;
        for (; it != order.end() && groundChainage[*it] < c + SAME_CHAINAGE; ++it)
            if (std::fabs(groundChainage[*it] - c) < SAME_CHAINAGE && (best < 0 || *it < best)) best = *it;
        pair[k] = best + 1;
    }
    return pair;
}

// ---- Reading into the stores ---------------------------------------------------------------

int ReadDoryoRsnFile()
{
    ClearFault();
    std::vector<stRsnStation> route;
    const int rc = LoadRsn(g_DoryoRouteFromSection2 ? g_DoryoDesignPath : g_DoryoGroundPath, &route);
    return rc != DORYO_READ_OK ? rc : CommitRoute(route);
}

int ReadDoryoGroundOdn()
{
    ClearFault();
    std::vector<stDoryoSectionIn> ground;
    const int rc = LoadGroundOdn(RouteCompanion(g_DoryoGroundPath.c_str(), ".ODN"), &ground);
    return rc != DORYO_READ_OK ? rc : CommitGround(ground);
}

int ReadDoryoDesignOdn(int32_t* unpaired)
{
    ClearFault();
    if (g_DoryoStationCount < 1) return DORYO_READ_NO_FILE;
    std::vector<stDoryoSectionIn> plan;
    const int rc = LoadOdn(g_DoryoDesignPath, false, &plan);
    if (rc != DORYO_READ_OK) return rc;
    stDoryoPairing pairing;
    const int committed = CommitDesign(plan, &pairing);
    if (unpaired) *unpaired = pairing.unpairedPlans;
    return committed;
}

int CompareDoryoRoutes()
{
    if (g_DoryoRouteFromSection2) return DORYO_ROUTE_NO_RSN;
    std::vector<stRsnStation> other;
    std::string text;
    bool tooLong = false;
    if (!ReadText(RouteCompanion(g_DoryoDesignPath.c_str(), ".RSN"), RSN_FILE_MAX_BYTES, &text, &tooLong) ||
        !ParseDoryoRsnText(text, &other, nullptr))
        return DORYO_ROUTE_NO_RSN;
    const int32_t count = static_cast<int32_t>(other.size()) - 1;
    if (count != g_DoryoStationCount) return DORYO_ROUTE_COUNT;
    const auto* mine = g_DoryoStations.Records<stRsnStation>();
    for (int32_t k = 1; k <= count; ++k) {
        if (std::fabs(other[k].chainage - mine[k].chainage) > SAME_CHAINAGE) return DORYO_ROUTE_CHAINAGE;
        if (std::fabs(other[k].x - mine[k].x) > SAME_CHAINAGE || std::fabs(other[k].y - mine[k].y) > SAME_CHAINAGE)
            return DORYO_ROUTE_CENTRE;
    }
    return DORYO_ROUTE_SAME;
}

// ---- The dialog's two file choices ------------------------------------------------------------

int LoadDoryoGroundFile(const char* path)
{
    ClearFault();
    stGroundFiles files;
    int rc = LoadRsn(path, &files.route);
    const bool routeHere = rc == DORYO_READ_OK;
    if (rc != DORYO_READ_OK && rc != DORYO_READ_NO_FILE) return rc;
    if (routeHere) {
        rc = LoadGroundOdn(RouteCompanion(path, ".ODN"), &files.ground);
        if (rc != DORYO_READ_OK) return rc;
    }
    if (!ResetDoryoSectionData()) return NoMemory();
    g_DoryoGroundPath = path;
    if (!routeHere) {
        g_DoryoRouteFromSection2 = 1;
        return DORYO_READ_OK;
    }
    rc = CommitRoute(files.route);
    if (rc == DORYO_READ_OK) rc = CommitGround(files.ground);
    if (rc != DORYO_READ_OK) {
        ResetDoryoSectionData();
        return rc;
    }
    return DORYO_READ_OK;
}

int LoadDoryoDesignFile(const char* path, int* routeCheck, int* failedFile, stDoryoPairing* pairing)
{
    ClearFault();
    *routeCheck = DORYO_ROUTE_NO_RSN;
    int failed = 0;
    if (!failedFile) failedFile = &failed;
    *failedFile = 1;
    if (g_DoryoGroundPath.empty()) return DORYO_READ_NO_FILE;
    stGroundFiles files;
    std::vector<stDoryoSectionIn> plan;
    if (g_DoryoRouteFromSection2) {
        *failedFile = 2;
        int rc = LoadRsn(path, &files.route);
        if (rc == DORYO_READ_NO_FILE) return DORYO_READ_NO_ROUTE;
        if (rc != DORYO_READ_OK) return rc;
        *failedFile = 1;
        rc = LoadGroundOdn(RouteCompanion(g_DoryoGroundPath.c_str(), ".ODN"), &files.ground);
        if (rc != DORYO_READ_OK) return rc;
    } else if (g_DoryoStationCount < 1) {
        return DORYO_READ_NO_FILE;
    }
    *failedFile = 2;
    if (const int rc = LoadOdn(path, false, &plan); rc != DORYO_READ_OK) return rc;

    if (g_DoryoRouteFromSection2) {
        // The route and the ground go in together; a failure empties both again.
        int rc = CommitRoute(files.route);
        if (rc == DORYO_READ_OK) rc = CommitGround(files.ground);
        if (rc != DORYO_READ_OK) {
            ForgetRouteAndGround();
            return rc;
        }
    } else {
        const std::string kept = g_DoryoDesignPath;
        g_DoryoDesignPath = path;
        *routeCheck = CompareDoryoRoutes();
        g_DoryoDesignPath = kept;
    }
    if (const int rc = CommitDesign(plan, pairing); rc != DORYO_READ_OK) {
        if (g_DoryoRouteFromSection2) ForgetRouteAndGround();
        return rc;
    }
    g_DoryoDesignPath = path;
    g_DoryoComputed = DORYO_NOT_COMPUTED;
    *failedFile = 0;
    return DORYO_READ_OK;
}

const stDoryoReadFault& DoryoReadFault() { return s_Fault; }
