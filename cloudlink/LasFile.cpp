// LAS reading and writing. A LAS file is a public header block (227 bytes in
// 1.0-1.2, 235 in 1.3, 375 in 1.4), variable-length records (skipped), then
// fixed-size point records of integer X, Y, Z scaled and offset by the header.
// Extended variable-length records after the points are skipped too.

#include "cloudlink/LasFile.h"
#include "cloudlink/LazCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <unistd.h>

namespace cloudlink {

namespace {

constexpr char SIGNATURE[] = "LASF";
constexpr size_t HEADER_BYTES_MIN = 227;
constexpr size_t HEADER_BYTES_13 = 235;
constexpr size_t HEADER_BYTES_14 = 375;
constexpr int FORMAT_MAX = 10;
// The least record size of each point format, and the byte of red (-1: none).
constexpr size_t FORMAT_BYTES[FORMAT_MAX + 1] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
constexpr int FORMAT_RED_AT[FORMAT_MAX + 1] = {-1, -1, 20, 28, -1, 28, -1, 30, 30, -1, 30};
constexpr uint8_t COMPRESSED_BIT = 0x80;
constexpr uint8_t FORMAT_MASK = 0x3F;
// Records read at once from a plain file, and the most points of one compressed
// chunk (it is decoded whole). The fuzz build makes both small, so that a short
// input crosses their boundaries and asks for little work.
#ifdef TERRAVA_FUZZ_SMALL_BLOCKS
constexpr size_t CHUNK_RECORDS = 3;
constexpr uint64_t CHUNK_POINTS_MAX = 4096;
#else
constexpr size_t CHUNK_RECORDS = 65536;
constexpr uint64_t CHUNK_POINTS_MAX = 1u << 23;
#endif
constexpr size_t WRITE_BUFFER_BYTES = 1 << 20;
constexpr size_t VLR_HEADER_BYTES = 54;
constexpr size_t EVLR_HEADER_BYTES = 60;
constexpr uint16_t GLOBAL_ENCODING_WKT = 0x10;
constexpr uint16_t GLOBAL_ENCODING_WAVEFORM_INSIDE = 0x02;
constexpr char PROJECTION_USER[] = "LASF_Projection";
constexpr uint16_t PROJECTION_GEOKEYS = 34735, PROJECTION_DOUBLES = 34736, PROJECTION_WKT = 2112;
constexpr uint64_t PROJECTION_BYTES_MOST = uint64_t{1} << 20;   // a longer record is no coordinate system
constexpr double WRITE_SCALE = 0.001;
constexpr double RECORD_INT_FARTHEST = 2147483648.0;   // the farthest a record's 32-bit integer lies from 0
constexpr double OFFSET_STEP = 1000.0;   // offsets are whole kilometres

// Header fields.
constexpr size_t AT_MAJOR = 24, AT_MINOR = 25, AT_DAY = 90, AT_YEAR = 92, AT_HEADER_SIZE = 94,
                 AT_POINT_OFFSET = 96, AT_VLR_COUNT = 100, AT_FORMAT = 104, AT_RECORD_BYTES = 105, AT_LEGACY_COUNT = 107,
                 AT_LEGACY_BY_RETURN = 111, AT_SCALE = 131, AT_OFFSET = 155, AT_MAX_X = 179,
                 AT_COUNT_14 = 247, AT_EVLR_START = 235, AT_EVLR_COUNT = 243, AT_BY_RETURN_14 = 255, AT_GLOBAL_ENCODING = 6, AT_SOFTWARE = 58, AT_WAVEFORM_START = 227;

// Why the values records can hold do not come out as the file says (empty when
// they do): the farthest one must be finite (a huge scale would make it
// infinite), and neighbouring records must stay apart (beside a huge offset
// the doubles lie farther apart than the scale, and records would be rounded
// together to values the file does not hold).
std::string ScaleFault(double scale, double offset)
{
    const double farthest = RECORD_INT_FARTHEST * std::fabs(scale) + std::fabs(offset);
    if (!std::isfinite(scale) || scale == 0 || !std::isfinite(offset) || !std::isfinite(farthest))
        return "スケールまたはオフセットが壊れています";
    if (std::nextafter(farthest, HUGE_VAL) - farthest > std::fabs(scale))
        return "オフセットが大きすぎて、点の座標をスケールの細かさで表せません";
    return {};
}

template <class T>
T Get(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <class T>
void Put(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

// Walks count variable-length records (extended: those of version 1.4 after the
// points) from at, each lying whole before end, calling visit(header, length)
// with the file just past the record's header, until visit returns false. False
// when a header cannot be read or a record runs past end (the records before
// were visited); true when the chain is whole up to where visit stopped.
template <class Visit>
bool WalkRecords(FILE* fp, uint64_t at, uint32_t count, bool extended, uint64_t end, Visit visit)
{
    const size_t headerBytes = extended ? EVLR_HEADER_BYTES : VLR_HEADER_BYTES;
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char v[EVLR_HEADER_BYTES];
        if (at > end || end - at < headerBytes || std::fseek(fp, static_cast<long>(at), SEEK_SET) != 0 ||
            std::fread(v, 1, headerBytes, fp) != headerBytes)
            return false;
        const uint64_t length = extended ? Get<uint64_t>(v + 20) : Get<uint16_t>(v + 20);
        if (length > end - at - headerBytes) return false;
        if (!visit(v, at + headerBytes, length)) return true;
        at += headerBytes + length;
    }
    return true;
}

} // namespace

// The library links nothing of the program, so the variable is read here: only
// digits, their value in range ("4x", " 4", "+4" and "1e1" ask for nothing).
size_t LazDecodeThreads(const char* asked)
{
    constexpr size_t DEFAULT_MAX = 4;
    size_t n = 0;
    const char* p = asked;
    for (; p && *p >= '0' && *p <= '9' && n <= LAZ_DECODE_THREADS_MAX; ++p) n = n * 10 + static_cast<size_t>(*p - '0');
    if (p && p != asked && *p == '\0' && n >= 1 && n <= LAZ_DECODE_THREADS_MAX) return n;
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, DEFAULT_MAX);
}

bool IsLazName(const std::string& path)
{
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".laz";
}

// ---- Reading ---------------------------------------------------------------------

bool CLasReader::Fail(const std::string& why)
{
    m_error = why;
    return false;
}

void CLasReader::Close()
{
    if (m_fp) std::fclose(m_fp);
    m_fp = nullptr;
    m_laz.reset();
    m_left = 0;
    m_chunkRecords = m_chunkAt = 0;
}

// Whether the extended variable-length records after the points lie whole in
// the file (a file cut short there is a damaged file).
bool CLasReader::ExtendedRecordsFit(uint64_t at, uint32_t count, uint64_t pointOffset, uint64_t size)
{
    if (count == 0) return true;
    if (at < pointOffset) return false;
    return WalkRecords(m_fp, at, count, true, size, [](const unsigned char*, uint64_t, uint64_t) { return true; });
}

bool CLasReader::Open(const std::string& path)
{
    Close();
    m_error.clear();
    m_unitNotRead.clear();
    m_heightUnitOnly = false;
    m_judged = m_eightBit = m_lazBeyondCount = false;
    m_fp = std::fopen(path.c_str(), "rb");
    if (!m_fp) return Fail("ファイルを開けません");
    unsigned char h[HEADER_BYTES_14] = {};
    const size_t got = std::fread(h, 1, sizeof(h), m_fp);
    if (got < HEADER_BYTES_MIN || std::memcmp(h, SIGNATURE, 4) != 0) return Fail("LASファイルではありません");
    const uint8_t major = h[AT_MAJOR], minor = h[AT_MINOR];
    if (major != 1 || minor > 4) return Fail("このLASのバージョンには対応していません");
    const size_t headerBytes = Get<uint16_t>(h + AT_HEADER_SIZE);
    const uint64_t pointOffset = Get<uint32_t>(h + AT_POINT_OFFSET);
    const uint8_t formatByte = h[AT_FORMAT];
    m_format = formatByte & FORMAT_MASK;
    if (m_format > FORMAT_MAX) return Fail("この点レコード形式には対応していません");
    m_recordBytes = Get<uint16_t>(h + AT_RECORD_BYTES);
    if (headerBytes < HEADER_BYTES_MIN || (headerBytes > got && got < sizeof(h)) || pointOffset < headerBytes)
        return Fail("ヘッダーが壊れています");
    if (m_recordBytes < FORMAT_BYTES[m_format]) return Fail("点レコードが形式の長さに足りません");
    // Version 1.4 holds the count twice: one left at 0 leaves the other to say
    // it; two that disagree leave the number of points unknown.
    uint64_t count = Get<uint32_t>(h + AT_LEGACY_COUNT);
    if (minor >= 4 && headerBytes >= HEADER_BYTES_14) {
        const uint64_t wide = Get<uint64_t>(h + AT_COUNT_14);
        if (wide != 0 && count != 0 && wide != count) return Fail("ヘッダーの二つの点数が合いません");
        if (wide != 0) count = wide;
    }
    for (int a = 0; a < 3; ++a) {
        m_scale[a] = Get<double>(h + AT_SCALE + 8 * a);
        m_offset[a] = Get<double>(h + AT_OFFSET + 8 * a);
        const std::string fault = ScaleFault(m_scale[a], m_offset[a]);
        if (!fault.empty()) return Fail(fault);
    }
    if (std::fseek(m_fp, 0, SEEK_END) != 0) return Fail("ファイルを読み込めません");
    const long size = std::ftell(m_fp);
    // A hole of a sparse file (never written) reads as zeros: points the file does
    // not hold, and a count of millions would be read from nothing.
    const off_t hole = lseek(fileno(m_fp), 0, SEEK_HOLE);
    if (size >= 0 && hole >= 0 && hole < size) return Fail("ファイルに書き込まれていない部分があります");
    // Plain points end where the extended records begin.
    uint64_t pointsEnd = size >= 0 ? static_cast<uint64_t>(size) : 0;
    if (minor >= 4 && headerBytes >= HEADER_BYTES_14 && size >= 0) {
        const uint64_t evlrStart = Get<uint64_t>(h + AT_EVLR_START);
        const uint32_t evlrCount = Get<uint32_t>(h + AT_EVLR_COUNT);
        if (!ExtendedRecordsFit(evlrStart, evlrCount, pointOffset, static_cast<uint64_t>(size)))
            return Fail("拡張可変長レコードの前でファイルが終わっています");
        if (evlrCount > 0) pointsEnd = evlrStart;
    }
    stLasUnits units;
    if (!ReadUnits(h, headerBytes, pointOffset, static_cast<uint64_t>(std::max<long>(size, 0)), &units)) return false;
    // Points in metres: the unit's factor goes into each axis's scale
    // and offset, which must hold every record in metres too.
    for (int a = 0; a < 3; ++a) {
        const double f = a == 2 ? units.height : units.plan;
        m_scale[a] *= f;
        m_offset[a] *= f;
        const std::string fault = ScaleFault(m_scale[a], m_offset[a]);
        if (!fault.empty()) return Fail(fault);
    }
    if (formatByte & COMPRESSED_BIT) {
        if (size < 0 || !OpenLaz(h, headerBytes, pointOffset, static_cast<uint64_t>(size), count)) return false;
    } else if (size < 0 || pointsEnd < pointOffset || count > (pointsEnd - pointOffset) / m_recordBytes) {
        return Fail("ファイルの点数がヘッダーの点数より少なくなっています");
    }
    if (std::fseek(m_fp, static_cast<long>(pointOffset), SEEK_SET) != 0) return Fail("ファイルを読み込めません");
    // Whole records after the counted ones are points the header does not
    // count: the count is kept and the caller is told. Waveform data stored
    // after the points (version 1.3 and later) are no records.
    bool beyondCount = m_lazBeyondCount;
    if (!(formatByte & COMPRESSED_BIT)) {
        uint64_t recordsEnd = pointsEnd;
        const uint64_t countedEnd = pointOffset + count * m_recordBytes;
        if (minor >= 3 && headerBytes >= HEADER_BYTES_13 &&
            (Get<uint16_t>(h + AT_GLOBAL_ENCODING) & GLOBAL_ENCODING_WAVEFORM_INSIDE)) {
            const uint64_t waveforms = Get<uint64_t>(h + AT_WAVEFORM_START);
            if (waveforms >= countedEnd && waveforms < recordsEnd) recordsEnd = waveforms;
        }
        beyondCount = (recordsEnd - pointOffset) / m_recordBytes > count;
    }

    m_colourAt = FORMAT_RED_AT[m_format];
    m_left = count;
    m_info = {};
    m_info.major = major;
    m_info.minor = minor;
    m_info.year = Get<uint16_t>(h + AT_YEAR);
    m_info.day = Get<uint16_t>(h + AT_DAY);
    // Max and min of X, Y, Z in pairs; the program's X is the file's Y.
    const double maxX = Get<double>(h + AT_MAX_X), minX = Get<double>(h + AT_MAX_X + 8);
    const double maxY = Get<double>(h + AT_MAX_X + 16), minY = Get<double>(h + AT_MAX_X + 24);
    m_info.minX = minY;
    m_info.maxX = maxY;
    m_info.minY = minX;
    m_info.maxY = maxX;
    m_info.maxZ = Get<double>(h + AT_MAX_X + 32);
    m_info.minZ = Get<double>(h + AT_MAX_X + 40);
    m_info.minX *= units.plan;
    m_info.maxX *= units.plan;
    m_info.minY *= units.plan;
    m_info.maxY *= units.plan;
    m_info.minZ *= units.height;
    m_info.maxZ *= units.height;
    m_info.count = count;
    m_info.beyondCount = beyondCount ? 1 : 0;
    m_info.unitNotRead = m_unitNotRead.empty() ? 0 : m_heightUnitOnly ? LAS_HEIGHT_UNIT_NOT_READ : LAS_UNIT_NOT_READ;
    return true;
}

// The units of the coordinates from the coordinate system records (variable-
// length records, and the extended ones of version 1.4): the WKT text where the
// header says the file gives one, else the GeoTIFF keys, else a WKT text found
// anyway. Without any the coordinates stand as metres. A record chain that runs
// out of its room ends the search: such files were always read.
bool CLasReader::ReadUnits(const unsigned char* h, size_t headerBytes, uint64_t pointOffset, uint64_t size,
                           stLasUnits* units)
{
    std::vector<unsigned char> keys, doubles;
    std::string wkt;
    bool hasKeys = false, hasWkt = false;
    // A record too long or that cannot be read leaves the unit not read (told).
    auto take = [&](const unsigned char* head, uint64_t at, uint64_t length) {
        if (std::strncmp(reinterpret_cast<const char*>(head + 2), PROJECTION_USER, 16) != 0) return true;
        const uint16_t id = Get<uint16_t>(head + 18);
        if (id != PROJECTION_GEOKEYS && id != PROJECTION_DOUBLES && id != PROJECTION_WKT) return true;
        if (length > PROJECTION_BYTES_MOST) {
            if (m_unitNotRead.empty()) m_unitNotRead = "座標系のレコードが長すぎます";
            return true;
        }
        std::vector<unsigned char> bytes(static_cast<size_t>(length));
        if (std::fseek(m_fp, static_cast<long>(at), SEEK_SET) != 0 ||
            std::fread(bytes.data(), 1, bytes.size(), m_fp) != bytes.size()) {
            if (m_unitNotRead.empty()) m_unitNotRead = "座標系のレコードを読み込めません";
            return true;
        }
        if (id == PROJECTION_GEOKEYS) {
            keys = std::move(bytes);
            hasKeys = true;
        } else if (id == PROJECTION_DOUBLES) {
            doubles = std::move(bytes);
        } else {
            wkt.assign(bytes.begin(), bytes.end());
            hasWkt = true;
        }
        return true;
    };
    WalkRecords(m_fp, headerBytes, Get<uint32_t>(h + AT_VLR_COUNT), false, pointOffset, take);
    if (h[AT_MINOR] >= 4 && headerBytes >= HEADER_BYTES_14)
        WalkRecords(m_fp, Get<uint64_t>(h + AT_EVLR_START), Get<uint32_t>(h + AT_EVLR_COUNT), true, size, take);
    std::string why;
    const bool wktFirst = hasWkt && (!hasKeys || (Get<uint16_t>(h + AT_GLOBAL_ENCODING) & GLOBAL_ENCODING_WKT));
    const bool read = wktFirst ? UnitsFromWkt(wkt, units, &why)
                               : !hasKeys || UnitsFromGeoKeys(keys.data(), keys.size(), doubles.data(), doubles.size(),
                                                              units, &why);
    if (units->angles) return Fail(why);
    // A record passed over may have said another unit: the numbers stand as they are.
    if (read && m_unitNotRead.empty()) {
        // Heights whose unit is not known are in the plan unit, and the importer tells so.
        if (units->heightsUnknown) m_unitNotRead = why;
        m_heightUnitOnly = units->heightsUnknown;
        return true;
    }
    if (read) why = m_unitNotRead;
    // A unit code or text the reader does not know (writers put a system's
    // number in the unit key, or write a unit of their own): the numbers are read
    // as they stand, and the reason stays for the importer to tell.
    *units = {};
    m_unitNotRead = why;
    return true;
}

// The compression record among the variable-length records, and the chunk
// table, checked against the file before any point is given.
bool CLasReader::OpenLaz(const unsigned char* h, size_t headerBytes, uint64_t pointOffset, uint64_t size,
                         uint64_t count)
{
    auto laz = std::make_unique<stLazState>();
    bool found = false, failed = false;
    std::string why;
    const bool whole = WalkRecords(m_fp, headerBytes, Get<uint32_t>(h + AT_VLR_COUNT), false, pointOffset,
                                   [&](const unsigned char* v, uint64_t, uint64_t length) {
        if (std::strncmp(reinterpret_cast<const char*>(v + 2), LAZ_VLR_USER, 16) != 0 ||
            Get<uint16_t>(v + 18) != LAZ_VLR_RECORD)
            return true;
        std::vector<unsigned char> payload(static_cast<size_t>(length));
        if (std::fread(payload.data(), 1, payload.size(), m_fp) != payload.size()) {
            why = "圧縮情報のレコードが壊れています";
            failed = true;
        } else {
            failed = !ParseLazLayout(payload.data(), payload.size(), &laz->layout, &why);
        }
        found = !failed;
        return false;
    });
    if (failed) return Fail(why);
    if (!whole) return Fail("可変長レコードが壊れています");
    if (!found) return Fail("圧縮情報のレコードがない圧縮点データです");
    // The items must give this format's record, in its order, extra bytes last.
    static const std::vector<uint16_t> ITEMS[] = {{LAZ_ITEM_POINT10},
                                                  {LAZ_ITEM_POINT10, LAZ_ITEM_GPSTIME11},
                                                  {LAZ_ITEM_POINT10, LAZ_ITEM_RGB12},
                                                  {LAZ_ITEM_POINT10, LAZ_ITEM_GPSTIME11, LAZ_ITEM_RGB12},
                                                  {},
                                                  {},
                                                  {LAZ_ITEM_POINT14},
                                                  {LAZ_ITEM_POINT14, LAZ_ITEM_RGB14},
                                                  {LAZ_ITEM_POINT14, LAZ_ITEM_RGBNIR14}};
    if (m_format == 4 || m_format == 5 || m_format > 8) return Fail("このLAZの点レコード形式には対応していません");
    const std::vector<uint16_t>& want = ITEMS[m_format];
    const uint16_t extra = m_format >= 6 ? LAZ_ITEM_BYTE14 : LAZ_ITEM_BYTE;
    const std::vector<stLazItem>& items = laz->layout.items;
    for (size_t i = 0; i < items.size(); ++i)
        if (i < want.size() ? items[i].type != want[i] : items[i].type != extra)
            return Fail("LAZの項目が点レコード形式と合いません");
    if (items.size() < want.size() || laz->layout.recordBytes != m_recordBytes)
        return Fail("LAZの項目が点レコード形式と合いません");

    // The chunk table's place stands before the first chunk (or, when written
    // as a stream, in the last eight bytes of the file).
    unsigned char at8[8];
    if (pointOffset + 8 > size || std::fseek(m_fp, static_cast<long>(pointOffset), SEEK_SET) != 0 ||
        std::fread(at8, 1, 8, m_fp) != 8)
        return Fail("点データの前でファイルが終わっています");
    int64_t tableAt = Get<int64_t>(at8);
    if (tableAt == -1) {
        if (size < 8 || std::fseek(m_fp, static_cast<long>(size - 8), SEEK_SET) != 0 || std::fread(at8, 1, 8, m_fp) != 8)
            return Fail("チャンク表が壊れています");
        tableAt = Get<int64_t>(at8);
    }
    if (tableAt < static_cast<int64_t>(pointOffset + 8) || static_cast<uint64_t>(tableAt) >= size)
        return Fail("チャンク表が壊れています");
    constexpr uint64_t TABLE_MAX = 64u << 20;
    std::vector<unsigned char> table(static_cast<size_t>(std::min(size - static_cast<uint64_t>(tableAt), TABLE_MAX)));
    if (std::fseek(m_fp, static_cast<long>(tableAt), SEEK_SET) != 0 ||
        std::fread(table.data(), 1, table.size(), m_fp) != table.size())
        return Fail("チャンク表が壊れています");
    // Every chunk holds a point, but for one written empty at the end.
    const uint64_t maxChunks = std::max(count, count + 1);
    if (!ParseLazChunkTable(table.data(), table.size(), laz->layout.chunkPoints, maxChunks, &laz->chunks, &why))
        return Fail(why);
    // Chunks lie between the table's place and the table; their points cover the count.
    uint64_t start = pointOffset + 8, points = 0;
    // A chunk is decoded whole: one beyond CHUNK_POINTS_MAX is not taken.
    for (stLazChunk& c : laz->chunks) {
        if (c.bytes > static_cast<uint64_t>(tableAt) - start) return Fail("チャンク表が壊れています");
        if (c.points > CHUNK_POINTS_MAX) return Fail("LAZのチャンクが大きすぎます");
        start += c.bytes;
        // A whole chunk after the count holds points the header does not count:
        // they are not read, and the caller is told. A table of one chunk size
        // does not say what the last chunk holds (it may be one written empty).
        const uint64_t counted = std::min(c.points, count - points);
        const bool known = laz->layout.chunkPoints == LAZ_VARIABLE_CHUNKS || &c != &laz->chunks.back();
        if (counted == 0 && c.points > 0 && known) m_lazBeyondCount = true;
        c.points = counted;
        points += c.points;
    }
    if (points < count) return Fail("ファイルの点数がヘッダーの点数より少なくなっています");
    laz->next = pointOffset + 8;
    laz->threads = LazDecodeThreads(std::getenv("CLOUDLINK_DECODE_THREADS"));
    m_laz = std::move(laz);
    return true;
}

// Up to the decoding threads' number of chunks are read, then decoded side by
// side (each chunk stands alone, so the records do not depend on the threads).
void CLasReader::DecodeAhead()
{
    stLazState& laz = *m_laz;
    std::vector<std::vector<unsigned char>> coded;
    while (laz.ready.size() < laz.threads && laz.chunk < laz.chunks.size()) {
        const stLazChunk& c = laz.chunks[laz.chunk++];
        const uint64_t at = laz.next;
        laz.next += c.bytes;
        if (c.points == 0) continue;
        stDecodedChunk d;
        d.points = static_cast<size_t>(c.points);
        coded.emplace_back(static_cast<size_t>(c.bytes));
        if (std::fseek(m_fp, static_cast<long>(at), SEEK_SET) != 0 ||
            std::fread(coded.back().data(), 1, coded.back().size(), m_fp) != coded.back().size()) {
            d.why = "最後の点の前でファイルが終わっています";
            laz.chunk = laz.chunks.size();
        }
        laz.ready.push_back(std::move(d));
    }
    const size_t first = laz.ready.size() - coded.size();
    const auto decode = [&](size_t i) {
        stDecodedChunk& d = laz.ready[first + i];
        if (!d.why.empty()) return;
        d.records.resize(d.points * m_recordBytes);
        DecodeLazChunk(laz.layout, coded[i].data(), coded[i].size(), d.points, d.records.data(), &d.why);
    };
    std::vector<std::thread> workers;
    for (size_t i = 1; i < coded.size(); ++i) workers.emplace_back(decode, i);
    if (!coded.empty()) decode(0);
    for (std::thread& t : workers) t.join();
}

bool CLasReader::RefillLaz()
{
    stLazState& laz = *m_laz;
    if (m_left == 0) return false;
    if (laz.ready.empty()) DecodeAhead();
    if (laz.ready.empty()) return false;
    stDecodedChunk d = std::move(laz.ready.front());
    laz.ready.pop_front();
    if (!d.why.empty()) {
        m_error = d.why;
        m_left = 0;
        m_chunkRecords = m_chunkAt = 0;
        laz.ready.clear();
        return false;
    }
    m_chunk.swap(d.records);
    m_left -= d.points;
    m_chunkRecords = d.points;
    m_chunkAt = 0;
    return true;
}

bool CLasReader::Refill()
{
    if (m_laz) {
        if (!RefillLaz()) return false;
        JudgeColours(m_chunkRecords);
        return true;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(m_left, CHUNK_RECORDS));
    if (n == 0) return false;
    m_chunk.resize(n * m_recordBytes);
    const size_t got = std::fread(m_chunk.data(), m_recordBytes, n, m_fp);
    if (got < n) {
        m_error = "最後の点の前でファイルが終わっています";
        m_left = 0;
    } else {
        m_left -= n;
    }
    m_chunkRecords = got;
    m_chunkAt = 0;
    JudgeColours(got);
    return got > 0;
}

// 16-bit colour channels give their high byte, unless the first chunk shows
// colours that never pass 255 (files that store 8-bit values).
void CLasReader::JudgeColours(size_t records)
{
    if (!m_judged && m_colourAt >= 0) {
        uint16_t most = 0;
        for (size_t i = 0; i < records; ++i) {
            const unsigned char* r = m_chunk.data() + i * m_recordBytes + m_colourAt;
            most = std::max({most, Get<uint16_t>(r), Get<uint16_t>(r + 2), Get<uint16_t>(r + 4)});
        }
        m_eightBit = most <= 255;
    }
    m_judged = true;
}

size_t CLasReader::Next(stLasPointRecord* out, size_t max)
{
    if (!m_fp) return 0;
    size_t n = 0;
    while (n < max) {
        if (m_chunkAt == m_chunkRecords && !Refill()) break;
        const int shift = m_eightBit ? 0 : 8;
        const size_t take = std::min(max - n, m_chunkRecords - m_chunkAt);
        const unsigned char* r = m_chunk.data() + m_chunkAt * m_recordBytes;
        for (size_t i = 0; i < take; ++i, r += m_recordBytes) {
            stLasPointRecord& p = out[n + i];
            p.Y = Get<int32_t>(r) * m_scale[0] + m_offset[0];
            p.X = Get<int32_t>(r + 4) * m_scale[1] + m_offset[1];
            p.Z = Get<int32_t>(r + 8) * m_scale[2] + m_offset[2];
            p.intensity = Get<uint16_t>(r + 12);
            if (m_colourAt >= 0) {
                const unsigned char* c = r + m_colourAt;
                const uint32_t red = (Get<uint16_t>(c) >> shift) & 0xFF;
                const uint32_t green = (Get<uint16_t>(c + 2) >> shift) & 0xFF;
                const uint32_t blue = (Get<uint16_t>(c + 4) >> shift) & 0xFF;
                p.colour = red | green << 8 | blue << 16;
                p.flags = LAS_RECORD_HAS_COLOUR;
            } else {
                p.colour = 0;
                p.flags = 0;
            }
        }
        m_chunkAt += take;
        n += take;
    }
    return n;
}

size_t CLasReader::NextRecords(unsigned char* out, size_t max)
{
    if (!m_fp) return 0;
    size_t n = 0;
    while (n < max) {
        if (m_chunkAt == m_chunkRecords && !Refill()) break;
        const size_t take = std::min(max - n, m_chunkRecords - m_chunkAt);
        std::memcpy(out + n * m_recordBytes, m_chunk.data() + m_chunkAt * m_recordBytes, take * m_recordBytes);
        m_chunkAt += take;
        n += take;
    }
    return n;
}

// ---- Writing ---------------------------------------------------------------------

CLasWriter::~CLasWriter()
{
    if (m_fp) {
        m_failed = true;
        Close();
    }
}

bool CLasWriter::Fail(const std::string& why)
{
    if (m_error.empty()) m_error = why;
    m_failed = true;
    return false;
}

bool CLasWriter::Open(const std::string& path, bool compressed)
{
    if (m_fp) {
        m_failed = true;
        Close();
    }
    m_error.clear();
    m_failed = m_headerDone = false;
    m_count = 0;
    m_lazOut = compressed;
    m_chunks.clear();
    m_vlrBytes = 0;
    m_fp = std::fopen(path.c_str(), "wb");
    if (!m_fp) {
        m_error = "ファイルを作成できません";
        return false;
    }
    m_path = path;
    m_buffer.clear();
    m_buffer.reserve(WRITE_BUFFER_BYTES);
    return true;
}

bool CLasWriter::Header(const stLasHeaderInfo& h)
{
    if (!m_fp || m_headerDone) return Fail("ヘッダーを書き込むファイルが開かれていません");
    if (h.major != 1 || h.minor < 1 || h.minor > 4) return Fail("このLASのバージョンには対応していません");
    m_minor = h.minor;
    m_format = m_minor == 1 ? 1 : (m_minor == 4 ? 7 : 3);
    m_recordBytes = FORMAT_BYTES[m_format];
    m_headerBytes = m_minor == 4 ? HEADER_BYTES_14 : (m_minor == 3 ? HEADER_BYTES_13 : HEADER_BYTES_MIN);
    m_year = h.year;
    m_day = h.day;
    // File axes: X easting (the program's Y), Y northing, Z.
    const double lo[3] = {h.minY, h.minX, h.minZ}, hi[3] = {h.maxY, h.maxX, h.maxZ};
    for (int a = 0; a < 3; ++a) {
        // The offset in the middle of the extent puts both halves of the 32-bit
        // integers to use: millimetres hold over 4,000 km, so a stray point at 0
        // beside data at a northing of 4,000 km still leaves every point in mm.
        const bool known = std::isfinite(lo[a]) && std::isfinite(hi[a]) && lo[a] <= hi[a];
        const double middle = known ? lo[a] / 2 + hi[a] / 2 : 0;
        m_offset[a] = std::isfinite(middle) ? std::round(middle / OFFSET_STEP) * OFFSET_STEP : 0;
        const double reach = known ? std::max(hi[a] - m_offset[a], m_offset[a] - lo[a]) : 0;
        // Beyond that reach a step of 1 mm cannot hold the axis: its scale grows
        // by tens until the integers hold it; the other axes keep theirs.
        m_scale[a] = WRITE_SCALE;
        while (reach / m_scale[a] > std::numeric_limits<int32_t>::max() - 1.0 && m_scale[a] < 1e6) m_scale[a] *= 10;
    }
    for (int a = 0; a < 3; ++a) {
        m_min[a] = std::numeric_limits<int32_t>::max();
        m_max[a] = std::numeric_limits<int32_t>::min();
    }
    if (m_lazOut) {
        m_layout = LazLayoutForFormat(m_format);
        m_vlrBytes = VLR_HEADER_BYTES + LazLayoutPayload(m_layout).size();
    }
    m_headerDone = true;
    if (!WriteHeaderBlock()) return Fail("ヘッダーを書き込めません");
    // A compressed file's points start with the place of the chunk table,
    // known at the close.
    const int64_t unknown = -1;
    return !m_lazOut || std::fwrite(&unknown, 8, 1, m_fp) == 1 || Fail("ヘッダーを書き込めません");
}

bool CLasWriter::WriteHeaderBlock()
{
    unsigned char b[HEADER_BYTES_14] = {};
    std::memcpy(b, SIGNATURE, 4);
    if (m_format >= 6) Put<uint16_t>(b + AT_GLOBAL_ENCODING, GLOBAL_ENCODING_WKT);
    b[AT_MAJOR] = 1;
    b[AT_MINOR] = static_cast<uint8_t>(m_minor);
    std::memcpy(b + AT_SOFTWARE, "Terrava", 7);
    Put<uint16_t>(b + AT_DAY, m_day);
    Put<uint16_t>(b + AT_YEAR, m_year);
    Put<uint16_t>(b + AT_HEADER_SIZE, static_cast<uint16_t>(m_headerBytes));
    Put<uint32_t>(b + AT_POINT_OFFSET, static_cast<uint32_t>(m_headerBytes + m_vlrBytes));
    b[AT_FORMAT] = static_cast<uint8_t>(m_format | (m_lazOut ? COMPRESSED_BIT : 0));
    if (m_lazOut) Put<uint32_t>(b + AT_VLR_COUNT, 1);
    Put<uint16_t>(b + AT_RECORD_BYTES, static_cast<uint16_t>(m_recordBytes));
    // Every point is written as the first of one return.
    const bool legacy = m_format < 6 && m_count <= std::numeric_limits<uint32_t>::max();
    if (legacy) {
        Put<uint32_t>(b + AT_LEGACY_COUNT, static_cast<uint32_t>(m_count));
        Put<uint32_t>(b + AT_LEGACY_BY_RETURN, static_cast<uint32_t>(m_count));
    }
    for (int a = 0; a < 3; ++a) {
        Put<double>(b + AT_SCALE + 8 * a, m_scale[a]);
        Put<double>(b + AT_OFFSET + 8 * a, m_offset[a]);
        const bool any = m_count > 0;
        Put<double>(b + AT_MAX_X + 16 * a, any ? m_max[a] * m_scale[a] + m_offset[a] : 0);
        Put<double>(b + AT_MAX_X + 16 * a + 8, any ? m_min[a] * m_scale[a] + m_offset[a] : 0);
    }
    if (m_minor >= 4) {
        Put<uint64_t>(b + AT_COUNT_14, m_count);
        Put<uint64_t>(b + AT_BY_RETURN_14, m_count);
    }
    if (std::fseek(m_fp, 0, SEEK_SET) != 0 || std::fwrite(b, 1, m_headerBytes, m_fp) != m_headerBytes) return false;
    if (!m_lazOut) return true;
    // The compression record.
    std::vector<unsigned char> vlr(VLR_HEADER_BYTES, 0);
    std::memcpy(&vlr[2], LAZ_VLR_USER, sizeof(LAZ_VLR_USER) - 1);
    Put<uint16_t>(&vlr[18], LAZ_VLR_RECORD);
    const std::vector<unsigned char> payload = LazLayoutPayload(m_layout);
    Put<uint16_t>(&vlr[20], static_cast<uint16_t>(payload.size()));
    std::memcpy(&vlr[22], "compressed points", 17);
    vlr.insert(vlr.end(), payload.begin(), payload.end());
    return std::fwrite(vlr.data(), 1, vlr.size(), m_fp) == vlr.size();
}

bool CLasWriter::Flush()
{
    if (m_buffer.empty()) return true;
    if (m_lazOut) {
        const size_t points = m_buffer.size() / m_recordBytes;
        std::vector<unsigned char> coded;
        EncodeLazChunk(m_layout, m_buffer.data(), points, &coded);
        m_buffer.clear();
        m_chunks.push_back({points, coded.size()});
        return std::fwrite(coded.data(), 1, coded.size(), m_fp) == coded.size() ||
               Fail("ファイルに書き込めません（ディスクの空き容量を確認してください）");
    }
    const bool ok = std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_fp) == m_buffer.size();
    m_buffer.clear();
    return ok || Fail("ファイルに書き込めません（ディスクの空き容量を確認してください）");
}

bool CLasWriter::Point(const stLasPointRecord& p)
{
    if (!m_fp || !m_headerDone || m_failed) return Fail("点を書き込むファイルが開かれていません");
    const double v[3] = {p.Y, p.X, p.Z};
    int32_t q[3];
    for (int a = 0; a < 3; ++a) {
        const double s = std::nearbyint((v[a] - m_offset[a]) / m_scale[a]);
        if (!(s >= std::numeric_limits<int32_t>::min() && s <= std::numeric_limits<int32_t>::max()))
            return Fail("ヘッダーの範囲の外に点があります");
        q[a] = static_cast<int32_t>(s);
    }
    const size_t limit = m_lazOut ? LAZ_CHUNK_POINTS * m_recordBytes : WRITE_BUFFER_BYTES;
    if (m_buffer.size() + m_recordBytes > limit && !Flush()) return false;
    const size_t at = m_buffer.size();
    m_buffer.resize(at + m_recordBytes);
    unsigned char* r = m_buffer.data() + at;
    for (int a = 0; a < 3; ++a) {
        Put<int32_t>(r + 4 * a, q[a]);
        m_min[a] = std::min(m_min[a], q[a]);
        m_max[a] = std::max(m_max[a], q[a]);
    }
    Put<uint16_t>(r + 12, p.intensity);
    const uint16_t rgb[3] = {static_cast<uint16_t>((p.colour & 0xFF) * 257),
                             static_cast<uint16_t>((p.colour >> 8 & 0xFF) * 257),
                             static_cast<uint16_t>((p.colour >> 16 & 0xFF) * 257)};
    if (m_format == 7) {
        r[14] = 0x11;   // return 1 of 1
        for (int c = 0; c < 3; ++c) Put<uint16_t>(r + 30 + 2 * c, rgb[c]);
    } else {
        r[14] = 0x09;   // return 1 of 1
        if (m_format == 3)
            for (int c = 0; c < 3; ++c) Put<uint16_t>(r + 28 + 2 * c, rgb[c]);
    }
    ++m_count;
    return true;
}

bool CLasWriter::Close()
{
    if (!m_fp) return false;
    bool ok = !m_failed && m_headerDone;
    if (ok && !Flush()) ok = false;
    if (ok && m_lazOut) {
        // The chunk table after the last chunk, and its place before the first.
        const long tableAt = std::ftell(m_fp);
        const std::vector<unsigned char> table = EncodeLazChunkTable(m_chunks, LAZ_CHUNK_POINTS);
        const int64_t at = tableAt;
        if (tableAt < 0 || std::fwrite(table.data(), 1, table.size(), m_fp) != table.size() ||
            std::fseek(m_fp, static_cast<long>(m_headerBytes + m_vlrBytes), SEEK_SET) != 0 ||
            std::fwrite(&at, 8, 1, m_fp) != 1)
            ok = Fail("ファイルを完成できません（ディスクの空き容量を確認してください）");
    }
    if (ok && !WriteHeaderBlock()) ok = Fail("ヘッダーを完成できません");
    if (std::fclose(m_fp) != 0 && ok) ok = Fail("ファイルを完成できません（ディスクの空き容量を確認してください）");
    m_fp = nullptr;
    if (!ok) {
        if (m_error.empty()) m_error = "ファイルは完成しませんでした";
        std::remove(m_path.c_str());
    }
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    return ok;
}

} // namespace cloudlink
