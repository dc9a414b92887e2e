// Every reader of the document files over the crafted bad files of
// tests/app/data/bad (each named after what is wrong with it). Built with the
// readers compiled under AddressSanitizer, so a read or write outside an array
// fails the run. Each file must be refused with one message naming it, and the
// points, TIN and outline held before must stay as they were.

#include "app/DocumentFiles.h"

#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "app/BackupSettings.h"
#include "platform/fs/FileStream.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPoints = 6;
constexpr int32_t kLines = 4;

// The data a refused file must leave alone.
struct Held {
    // Raw bytes of the arrays, so a change in any field or padding of a record shows.
    std::string points, lines, outline;
    int32_t rndCount, triCount, rndValid, triValid, triFlag;
    double contour[4];
    std::string backupPath;

    static Held Now()
    {
        Held h;
        // Records are counted from 1, so count + 2 takes in the unused slot 0 and the one record
        // after the last, where the end record belongs.
        h.points.assign(reinterpret_cast<const char*>(g_RndPoints), sizeof(stRndPoint) * (g_RndCount + 2));
        h.lines.assign(reinterpret_cast<const char*>(g_TriLines), sizeof(stTriLine) * (g_TriLineCount + 2));
        // The whole list is copied whatever its count says, so stray writes behind the used
        // entries show as well.
        h.outline.assign(reinterpret_cast<const char*>(g_BndList), sizeof(int32_t) * BND_LIST_ENTRIES);
        h.rndCount = g_RndCount;
        h.triCount = g_TriLineCount;
        h.rndValid = g_RndValid;
        h.triValid = g_TriValid;
        h.triFlag = g_TriFlag;
        const double c[4] = {g_ContourLow, g_ContourHigh, g_ContourInterval, g_ContourIndexInterval};
        std::copy(c, c + 4, h.contour);
        h.backupPath = g_BackupFilePath;
        return h;
    }
};

// Fills points, TIN lines, outline, flags, contour levels and backup path with known values. The
// arrays must already be allocated with room for the end records.
void MakeHeldData()
{
    for (int32_t i = 1; i <= kPoints; ++i) {
        stRndPoint& p = g_RndPoints[i];
        ClearRndPoint(&p);
        p.X = 10.0 * i;
        p.Y = 5.0 * i;
        p.Z = i;
        std::snprintf(p.name, RND_NAME_BYTES, "H%d", i);
    }
    g_RndCount = kPoints;
    // Each end record is written after its count is set and its records are filled, as the
    // document keeps one behind the last record.
    WriteRndEndRecord(g_RndPoints, kPoints);
    const stTriLine lines[kLines] = {{1, 2, TRI_NO_SIDE, 3, 0}, {2, 3, TRI_NO_SIDE, 1, 0}, {3, 4, 1, 5, 0}, {-4, -5, -6, -1, 0}};
    for (int32_t i = 1; i <= kLines; ++i) g_TriLines[i] = lines[i - 1];
    g_TriLineCount = kLines;
    WriteTriLineEndRecord(g_TriLines, kLines);
    std::memset(g_BndList, 0, sizeof(int32_t) * BND_LIST_ENTRIES);
    const int32_t outline[] = {3, 1, 2, 3, 1};
    std::copy(std::begin(outline), std::end(outline), g_BndList);
    // The points named in the outline list also carry the outline state, so list and points agree.
    for (int i = 1; i <= 3; ++i) g_RndPoints[i].state = RND_STATE_OUTLINE;
    g_RndValid = -1;
    g_TriValid = -1;
    g_TriFlag = 1;
    // Four different values, so that a reader that sets or swaps only one of them is noticed.
    g_ContourLow = 1;
    g_ContourHigh = 2;
    g_ContourInterval = 3;
    g_ContourIndexInterval = 4;
    std::strcpy(g_BackupFilePath, "/held/backup.$BK");
}

std::string Upper(std::string s)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char above 0x7F can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

class BadFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        // The arrays are allocated once for the whole test; their contents are made anew for each
        // file in the loop.
        ResetDocumentArrays(100, 100, 10);
    }
    void TearDown() override { FreeDocumentArrays(); }
    KeepCurrentFolder keepFolder;
};

} // namespace

TEST_F(BadFiles, EachIsRefusedAndTheHeldDataStay)
{
    const std::filesystem::path folder = std::filesystem::path(TestDataPath("app", "bad"));
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    // The directory comes in no fixed order; sorting makes every run take the files in the same
    // one.
    std::sort(files.begin(), files.end());
    // Without a lower bound, an empty folder would pass with nothing read.
    ASSERT_GE(files.size(), 30u);

    for (const auto& file : files) {
        const std::string name = file.filename().string();
        const std::string kind = Upper(file.extension().string());
        SCOPED_TRACE(name);
        // A new recorder for each file, so the count of messages below belongs to this file alone.
        ReportRecorder ui;
        TestTempDir dir;
        const std::string copy = dir.File(name);
        // The readers get a copy in a temporary folder, since the .CT2 case has to put another
        // file beside it.
        ASSERT_TRUE(WriteFileBytes(copy, ReadFileBytes(file.string())));
        MakeHeldData();
        // Taken after the data are made and before the reader runs, so a file that did damage
        // cannot affect the check of the next.
        const Held before = Held::Now();
        bool outlineEmptied = false;

        if (kind == ".TRI") {
            // ReadTriFile and ReadBndFile take an open stream and leave closing it to the caller;
            // the path goes along as well.
            FILE* fp = kfopen(copy.c_str(), "rb");
            EXPECT_EQ(ReadTriFile(fp, copy.c_str()), -1);
            std::fclose(fp);
        } else if (kind == ".VEW") {
            EXPECT_EQ(ReadVewFile(copy.c_str()), -1);
        } else if (kind == ".BND") {
            FILE* fp = kfopen(copy.c_str(), "rt");
            EXPECT_EQ(ReadBndFile(fp, copy.c_str()), -1);
            std::fclose(fp);
            outlineEmptied = true;   // as for a missing outline file
        } else if (kind == ".RND") {
            std::snprintf(g_DataFilePath, MAX_PATH, "%s", copy.c_str());
            // The document loader finds its file through g_DataFilePath and reports refusal as 0,
            // where the single readers return -1.
            EXPECT_EQ(LoadRndDocument(), 0);
        } else if (kind == ".CT2") {
            // The level index beside a data file of its name, with a contour stream.
            const std::string stem = copy.substr(0, copy.size() - kind.size());
            // The index is found by the name of the data file: for "a.CT2" the path is set to
            // "a.RND", which need not exist for this.
            std::snprintf(g_DataFilePath, MAX_PATH, "%s.RND", stem.c_str());
            std::snprintf(g_ContourTempPath1, MAX_PATH, "%s", dir.File("work1").c_str());
            std::snprintf(g_ContourTempPath2, MAX_PATH, "%s", dir.File("work2").c_str());
            ASSERT_TRUE(WriteFileBytes(stem + ".ct1", "stream"));
            // No result is checked here; the refusal shows in the one message and in the unchanged
            // data.
            LoadContFiles();
        } else if (kind == ".PARA") {
            // A line that does not fit is not taken, and the file and line are told.
            std::snprintf(g_ParamFilePath, MAX_PATH, "%s", copy.c_str());
            EXPECT_EQ(ReadBackupSettings(), -1);
        } else {
            ADD_FAILURE() << "no reader for " << kind;
            continue;
        }

        // This has to stop the test when there is no message, because the first one is read next.
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        // The name is searched without its extension, so a message that names the data file beside
        // an index counts too.
        EXPECT_NE(ui.MessageBoxes()[0].text.find(name.substr(0, name.size() - kind.size())), std::string::npos)
            << ui.MessageBoxes()[0].text;
        const Held after = Held::Now();
        EXPECT_EQ(after.rndCount, before.rndCount);
        // Compared inside EXPECT_TRUE so that a failure prints a short text and not the raw record
        // bytes.
        EXPECT_TRUE(after.points == before.points) << "points changed";
        EXPECT_EQ(after.triCount, before.triCount);
        EXPECT_TRUE(after.lines == before.lines) << "TIN lines changed";
        EXPECT_EQ(after.rndValid, before.rndValid);
        EXPECT_EQ(after.triValid, before.triValid);
        EXPECT_EQ(after.triFlag, before.triFlag);
        EXPECT_TRUE(std::equal(after.contour, after.contour + 4, before.contour));
        EXPECT_EQ(after.backupPath, before.backupPath);
        // A refused outline file leaves the list all zero over its full length, while the other
        // readers must not touch it.
        if (outlineEmptied)
            EXPECT_EQ(after.outline, std::string(before.outline.size(), '\0'));
        else
            EXPECT_TRUE(after.outline == before.outline) << "outline changed";
    }
}
