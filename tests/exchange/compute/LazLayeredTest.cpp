// Compressed point formats 6 to 8 (layered chunks), record by record: the
// samples written by other software against their uncompressed twins and two
// outside decoders under node (tests/exchange/node/lazraw.mjs), and files we
// code from records that change every field (returns, scanner channels, GPS
// time jumps, colours, near infrared, extra bytes) back through our reader and
// both outside decoders.

#include "tests/exchange/LasFiles.h"

#include "cloudlink/LasFile.h"
#include "cloudlink/LazCodec.h"
#include "tests/support/OutsideTools.h"

#include <cstdio>
#include <filesystem>

namespace {

using Records = std::vector<unsigned char>;

// Every record of the file through our reader; false with why when refused.
bool OurRecords(const std::string& path, Records* out, std::string* why)
{
    cloudlink::CLasReader reader;
    if (!reader.Open(path)) return *why = reader.Error(), false;
    out->clear();
    Records batch(reader.RecordBytes() * 4096);
    while (const size_t n = reader.NextRecords(batch.data(), 4096))
        out->insert(out->end(), batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(n * reader.RecordBytes()));
    *why = reader.Error();
    return why->empty();
}

// The records of each file as the decoder ("perf" or "rs") gives them; an
// empty optional-like flag per file when it failed.
std::vector<std::pair<bool, Records>> OutsideRecords(const char* decoder, const std::vector<std::string>& paths,
                                                     const std::string& scratch)
{
    std::string command = std::string("node '") + LAS_NODE_DIR + "/lazraw.mjs'";
    for (size_t i = 0; i < paths.size(); ++i)
        command += std::string(" '") + decoder + "=" + paths[i] + "=" + scratch + std::to_string(i) + ".raw'";
    std::vector<std::pair<bool, Records>> out(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) std::filesystem::remove(scratch + std::to_string(i) + ".raw");
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return out;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string raw = scratch + std::to_string(i) + ".raw";
        if (!std::filesystem::exists(raw)) continue;
        const std::string bytes = ReadFileBytes(raw);
        out[i] = {true, Records(bytes.begin(), bytes.end())};
    }
    return out;
}

template <class T>
void Put(unsigned char* p, size_t at, T v)
{
    std::memcpy(p + at, &v, sizeof(T));
}

// Records where each point changes what real scans change: positions walk,
// returns run 1..n (with some outside the rules), the scanner channel switches,
// GPS times repeat within a pulse, step, jump far and back, and colour, near
// infrared and extra bytes change now and then.
Records MakeRecords(int format, size_t extra, size_t n, bool channels)
{
    const size_t rec = RECORD_BYTES[format] + extra;
    Records out(rec * n);
    uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    int32_t x = 100000, y = -50000, z = 2000;
    double time = 4.5e5;
    uint32_t r = 1, returns = 1, channel = 0, cls = 2, source = 7;
    uint16_t rgb[4] = {5000, 6000, 7000, 800};
    for (size_t i = 0; i < n; ++i) {
        unsigned char* p = out.data() + i * rec;
        if (r >= returns) {   // a new pulse
            returns = 1 + next() % 5;
            if (next() % 50 == 0) returns = next() % 16;
            r = returns ? 1 : 0;
            time += next() % 40 == 0 ? 1e6 * (next() % 3 == 0 ? -1 : 1) : 1e-5 * (1 + next() % 3);
            x += static_cast<int32_t>(next() % 200) - 50;
            y += static_cast<int32_t>(next() % 100) - 50;
        } else {
            ++r;
            if (next() % 30 == 0) r = next() % 16;
        }
        if (next() % 90 == 0 && channels) channel = next() % 4;
        if (next() % 20 == 0) cls = next() % 40;
        if (next() % 500 == 0) source = next() % 70000;
        z += static_cast<int32_t>(next() % 61) - 30;
        if (next() % 10 == 0)
            for (uint16_t& c : rgb) c = static_cast<uint16_t>(c + next() % 700);
        Put(p, 0, x);
        Put(p, 4, y + static_cast<int32_t>(r) * 3);
        Put(p, 8, z);
        Put(p, 12, static_cast<uint16_t>(next() % 4096));
        p[14] = static_cast<unsigned char>(r | returns << 4);
        p[15] = static_cast<unsigned char>((next() % 8 == 0 ? next() % 16 : 0) | channel << 4 | (next() % 2) << 6 |
                                           (next() % 100 == 0) << 7);
        p[16] = static_cast<unsigned char>(cls);
        p[17] = static_cast<unsigned char>(next() % 25 == 0 ? next() : 0);
        Put(p, 18, static_cast<int16_t>(static_cast<int32_t>(next() % 2000) - 1000));
        Put(p, 20, static_cast<uint16_t>(source));
        Put(p, 22, time);
        if (format >= 7)
            for (int c = 0; c < (format == 8 ? 4 : 3); ++c) Put(p, 30 + 2 * c, rgb[c]);
        for (size_t e = 0; e < extra; ++e)
            p[RECORD_BYTES[format] + e] = static_cast<unsigned char>(e == 0 ? i : (next() % 5 == 0 ? next() : 9));
    }
    return out;
}

// A LAS 1.4 file of the records, compressed in chunks of chunkPoints.
std::string LazBytes(int format, size_t extra, const Records& records, uint32_t chunkPoints)
{
    cloudlink::stLazLayout layout = cloudlink::LazLayoutForFormat(format, chunkPoints);
    if (extra) {
        layout.items.push_back({cloudlink::LAZ_ITEM_BYTE14, static_cast<uint16_t>(extra), 3});
        layout.recordBytes += extra;
    }
    const size_t rec = layout.recordBytes, n = records.size() / rec;
    const std::vector<unsigned char> payload = cloudlink::LazLayoutPayload(layout);
    std::string s(375 + 54, '\0');
    std::memcpy(&s[0], "LASF", 4);
    s[24] = 1;
    s[25] = 4;
    PutAt<uint16_t>(s, 94, 375);
    PutAt<uint32_t>(s, 96, static_cast<uint32_t>(s.size() + payload.size()));
    PutAt<uint32_t>(s, 100, 1);
    s[104] = static_cast<char>(format | 0x80);
    PutAt<uint16_t>(s, 105, static_cast<uint16_t>(rec));
    PutAt<uint64_t>(s, 247, n);
    for (int a = 0; a < 3; ++a) PutAt<double>(s, 131 + 8 * a, 0.01);
    std::memcpy(&s[375 + 2], cloudlink::LAZ_VLR_USER, 14);
    PutAt<uint16_t>(s, 375 + 18, cloudlink::LAZ_VLR_RECORD);
    PutAt<uint16_t>(s, 375 + 20, static_cast<uint16_t>(payload.size()));
    s.append(payload.begin(), payload.end());
    const size_t tableAtAt = s.size();
    s.append(8, '\0');
    std::vector<cloudlink::stLazChunk> chunks;
    for (size_t first = 0; first < n; first += chunkPoints) {
        const size_t points = std::min<size_t>(chunkPoints, n - first);
        std::vector<unsigned char> coded;
        cloudlink::EncodeLazChunk(layout, records.data() + first * rec, points, &coded);
        chunks.push_back({points, coded.size()});
        s.append(coded.begin(), coded.end());
    }
    PutAt<int64_t>(s, tableAtAt, static_cast<int64_t>(s.size()));
    const std::vector<unsigned char> table = cloudlink::EncodeLazChunkTable(chunks, chunkPoints);
    s.append(table.begin(), table.end());
    return s;
}

void ExpectSameRecords(const Records& got, const Records& want, size_t rec)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i += rec)
        ASSERT_TRUE(std::equal(got.begin() + i, got.begin() + i + rec, want.begin() + i)) << "record " << i / rec;
}

} // namespace

// The decoding threads a setting asks for: the whole value a number in range, or
// the default.
TEST(LazDecodeThreads, TheWholeValueInRangeOrTheDefault)
{
    const size_t fallback = cloudlink::LazDecodeThreads(nullptr);
    EXPECT_GE(fallback, 1u);
    EXPECT_LE(fallback, 4u);
    EXPECT_EQ(cloudlink::LazDecodeThreads("1"), 1u);
    EXPECT_EQ(cloudlink::LazDecodeThreads("64"), 64u);
    for (const char* asked : {"", "0", "65", "4x", " 4", "+4", "1e1", "-1", "99999999999999999999"})
        EXPECT_EQ(cloudlink::LazDecodeThreads(asked), fallback) << asked;
}

TEST_F(LasTest, LayeredSampleGivesTheRecordsOfItsTwin)
{
    const std::filesystem::path samples = LAS_SAMPLE_DIR;
    ASSERT_TRUE(FixtureFolder(samples.string(), "TERRAVA_LAS_SAMPLES (cmake -D)"));
    for (const char* twin : {"1_4_w_evlr", "simple"}) {
        SCOPED_TRACE(twin);
        Records packed, plain;
        std::string why;
        ASSERT_TRUE(OurRecords((samples / (std::string(twin) + ".laz")).string(), &packed, &why)) << why;
        ASSERT_TRUE(OurRecords((samples / (std::string(twin) + ".las")).string(), &plain, &why)) << why;
        ASSERT_FALSE(plain.empty());
        EXPECT_TRUE(packed == plain);
    }
}

TEST_F(LasTest, LayeredSamplesGiveTheRecordsOfBothOutsideDecoders)
{
    const std::filesystem::path samples = LAS_SAMPLE_DIR;
    ASSERT_TRUE(FixtureFolder(samples.string(), "TERRAVA_LAS_SAMPLES (cmake -D)"));
    ASSERT_TRUE(NodePackages(LAS_NODE_DIR, {"laz-perf", "@loaders.gl/las"}));
    std::vector<std::string> paths;
    for (const char* name : {"1_4_w_evlr.laz", "simple.laz", "plane.laz", "autzen_trim.laz", "extra.laz"})
        paths.push_back((samples / name).string());
    for (const char* decoder : {"perf", "rs"}) {
        const auto outside = OutsideRecords(decoder, paths, dir.File(decoder));
        for (size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(std::string(decoder) + " " + paths[i]);
            Records ours;
            std::string why;
            ASSERT_TRUE(OurRecords(paths[i], &ours, &why)) << why;
            ASSERT_TRUE(outside[i].first) << "the outside decoder failed";
            EXPECT_TRUE(ours == outside[i].second);
        }
    }
}

TEST_F(LasTest, LayeredFilesWeCodeDecodeToTheirRecordsHereAndOutside)
{
    struct Case {
        int format;
        size_t extra;
        size_t points;
        uint32_t chunk;
        bool channels = true;   // the scanner channel changes
    } cases[] = {
        {6, 0, 2501, 1000},   // two full chunks and a partial last one
        {7, 0, 3000, 50000},
        {8, 0, 2000, 700},
        {6, 3, 1500, 1000},   // extra bytes, each in its own layer
        {7, 3, 1500, 1000, false},
        {7, 0, 1, 1000},      // one point: the chunk holds its layers all the same
        {8, 0, 0, 1000},
    };
    std::vector<std::string> paths;
    std::vector<Records> written;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.points));
        written.push_back(MakeRecords(c.format, c.extra, c.points, c.channels));
        paths.push_back(dir.File("f" + std::to_string(paths.size()) + ".laz"));
        ASSERT_TRUE(WriteFileBytes(paths.back(), LazBytes(c.format, c.extra, written.back(), c.chunk)));
        Records ours;
        std::string why;
        ASSERT_TRUE(OurRecords(paths.back(), &ours, &why)) << why;
        ExpectSameRecords(ours, written.back(), RECORD_BYTES[c.format] + c.extra);
    }
    ASSERT_TRUE(NodePackages(LAS_NODE_DIR, {"laz-perf", "@loaders.gl/las"}));
    for (const char* decoder : {"perf", "rs"}) {
        const auto outside = OutsideRecords(decoder, paths, dir.File(decoder));
        for (size_t i = 0; i < paths.size(); ++i) {
            // The laz-rs decoder refuses extra bytes once the scanner channel changes.
            if (decoder == std::string("rs") && cases[i].extra && cases[i].channels) continue;
            SCOPED_TRACE(std::string(decoder) + " format " + std::to_string(cases[i].format) + " points " +
                         std::to_string(cases[i].points));
            ASSERT_TRUE(outside[i].first) << "the outside decoder failed";
            ExpectSameRecords(outside[i].second, written[i], RECORD_BYTES[cases[i].format] + cases[i].extra);
        }
    }
}

// Whole chunks after the header's count hold points the header does not
// count: they are marked for the caller, who tells them; the count is what
// is read. (A chunk the count ends inside is refused as damaged; the last
// chunk of a table of one chunk size may be one written empty.)
TEST_F(LasTest, CompressedChunksBeyondTheHeaderCountAreMarked)
{
    const Records records = MakeRecords(6, 0, 60, true);
    for (const uint64_t claimed : {uint64_t{60}, uint64_t{20}}) {
        SCOPED_TRACE(claimed);
        std::string bytes = LazBytes(6, 0, records, 20);
        PutAt<uint64_t>(bytes, 247, claimed);
        const std::string path = dir.File("v.laz");
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        cloudlink::CLasReader reader;
        ASSERT_TRUE(reader.Open(path)) << reader.Error();
        stLasHeaderInfo header{};
        reader.Header(&header);
        EXPECT_EQ(header.count, claimed);
        EXPECT_EQ(header.beyondCount, claimed < 60 ? 1 : 0);
        std::vector<stLasPointRecord> got(64);
        EXPECT_EQ(reader.Next(got.data(), got.size()), claimed) << reader.Error();
    }
}
