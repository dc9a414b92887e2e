// The undo history over the global arrays: edits of points, TIN lines and the
// outline undone back byte for byte, the half-step cursor, the snapshot file
// layout in the private temporary folder, refusals (five steps held, too little
// disk room, failed writes) that keep the data and leave no file behind, damaged
// snapshots that change nothing, and Redo never offered. Real files; full disks
// through the file layer's switches; no window unless a test makes a frame.

#include "app/UndoHistory.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PacketFile.h"
#include "app/PickLists.h"
#include "app/StartValues.h"
#include "frame/MainFrm.h"
#include "platform/fs/DiskSpace.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/fs/TempFiles.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/contour/ContourTestTin.h"
#include "tests/support/Utf8.h"
#include "tin/TinOrder.h"
#include "ui/Progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const OPTION_TEXT = "計算前の状態を保存";
const std::vector<int32_t> ALL_KINDS = {UNDO_KIND_POINTS, UNDO_KIND_TRI_LINES, UNDO_KIND_OUTLINE};

std::string TempFolder()
{
    char folder[MAX_PATH];
    return GetTempPath(MAX_PATH, folder) ? std::string(folder) : std::string();
}

// Snapshot files now in the private temporary folder.
int SnapshotFileCount()
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(TempFolder())) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("tmp") && name.ends_with(".tmp")) ++n;
    }
    return n;
}

// Room for n points and m TIN lines with record 0 and the end record.
void EnsureRoom(int32_t n, int32_t m)
{
    if (g_RndCapacity < n + 2) {
        ASSERT_EQ(ResizeRndArray(n + 2), 0);
        g_RndCapacity = n + 2;
    }
    if (g_TriLineCapacity < m + 2) {
        ASSERT_EQ(ResizeTriLineArray(m + 2), 0);
        g_TriLineCapacity = m + 2;
    }
}

// Points from..n numbered with `salt` in every field, end record after n.
void WritePoints(int32_t from, int32_t n, int salt)
{
    for (int32_t i = from; i <= n; ++i) {
        stRndPoint& p = g_RndPoints[i];
        ClearRndPoint(&p);
        p.X = 1000.0 + i + salt * 0.125;
        p.Y = 2000.0 - i;
        p.Z = 50.0 + salt + i * 0.001;
        p.work[RND_WORK_SCREEN_X] = i * 3;
        p.flag1 = static_cast<int16_t>(i % 2);
        p.flag3 = static_cast<int16_t>((i + salt) % 4);
        p.state = static_cast<uint8_t>((i % 3 == 0) ? RND_STATE_MARKED : 0);
        std::snprintf(p.name, RND_NAME_BYTES, "P%d_%d", i, salt);
    }
    WriteRndEndRecord(g_RndPoints, n);
    g_RndCount = n;
}

void WriteLines(int32_t m, int salt)
{
    for (int32_t j = 1; j <= m; ++j)
        g_TriLines[j] = stTriLine{j, j + 1 + salt, (j % 5 == 0) ? TRI_NO_SIDE : j + 2, -(j + 3), salt};
    WriteTriLineEndRecord(g_TriLines, m);
    g_TriLineCount = m;
}

void WriteOutline(int32_t k, int salt)
{
    g_BndList[0] = k;
    for (int32_t i = 1; i <= k; ++i) g_BndList[i] = i * 2 + salt;
    g_BndList[k + 1] = g_BndList[1];
}

void MakeSite(int32_t n, int32_t m, int32_t k)
{
    EnsureRoom(n, m);
    WritePoints(1, n, 0);
    WriteLines(m, 0);
    WriteOutline(k, 0);
}

// The document's data as bytes: points 0..n + 1, lines 0..m + 1, outline 0..k + 1.
struct SiteBytes {
    std::string points, lines, outline;
};

SiteBytes Capture()
{
    SiteBytes s;
    s.points.assign(reinterpret_cast<const char*>(g_RndPoints), (g_RndCount + 2) * sizeof(stRndPoint));
    s.lines.assign(reinterpret_cast<const char*>(g_TriLines), (g_TriLineCount + 2) * sizeof(stTriLine));
    s.outline.assign(reinterpret_cast<const char*>(g_BndList), (g_BndList[0] + 2) * sizeof(int32_t));
    return s;
}

// "" when equal, else where the first difference lies.
std::string Difference(const SiteBytes& now, const SiteBytes& want)
{
    auto one = [](const char* what, const std::string& a, const std::string& b) -> std::string {
        if (a == b) return "";
        if (a.size() != b.size())
            return std::string(what) + ": " + std::to_string(a.size()) + " bytes, want " + std::to_string(b.size());
        size_t i = 0;
        while (a[i] == b[i]) ++i;
        return std::string(what) + ": byte " + std::to_string(i) + " differs";
    };
    return one("points", now.points, want.points) + one("lines", now.lines, want.lines) +
           one("outline", now.outline, want.outline);
}

// Writes `bytes` bytes of value at offset into the snapshot file of the kind-th
// kind of a step's before-state.
void PokeSnapshot(CUndoEntry* e, int kindIndex, off_t offset, int64_t value, size_t bytes)
{
    const int fd = open(e->m_before->m_files[kindIndex]->m_path.GetString(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, &value, bytes, offset), static_cast<ssize_t>(bytes));
    close(fd);
}

// Fresh arrays at small capacities and an empty history; no disk simulation and
// no write hook are left behind.
class UndoHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeDocumentArrays();
        g_RndCapacity = 2000;
        g_TriLineCapacity = 100;
        g_RndCount = 0;
        g_TriLineCount = 0;
        g_TriValid = 0;
        InitDocumentData();
        if (!CUndoTempFile(UNDO_KIND_POINTS).HasDiskRoom(1 << 20))
            GTEST_SKIP() << "the temporary folder's disk is more than nine tenths full";
        filesAtStart = SnapshotFileCount();
    }
    void TearDown() override
    {
        Disarm();
        history.Clear();
        FreeDocumentArrays();
    }
    static void Disarm()
    {
        SetPacketWriteHook(nullptr);
        SimulateDiskFull(false);
        FailNextGlobalAllocations(0);
    }
    CUndoEntry* SavedStep(std::vector<int32_t> kinds, const char* name)
    {
        CUndoEntry* e = history.BeginStep(std::move(kinds), name);
        return history.SaveSnapshot(e) ? e : nullptr;
    }
    int NewFiles() { return SnapshotFileCount() - filesAtStart; }
    // A whole TIN step of the three kinds over `command`, pushed and undone.
    void UndoStepOver(const std::function<void()>& command)
    {
        CUndoEntry* entry = BeginUndoStep(history, ALL_KINDS, "全体三角網計算", OPTION_TEXT);
        ASSERT_NE(entry, nullptr);
        command();
        ASSERT_TRUE(history.Push(entry));
        ASSERT_TRUE(history.Undo());
    }

    HeadlessUi ui;
    CUndoHistory history;
    int filesAtStart = 0;
};

} // namespace

TEST_F(UndoHistoryTest, FiveEditsUndoBackByteForByte)
{
    MakeSite(1500, 40, 6);   // 1,502 point records: more than one packet
    struct Edit {
        const char* name;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        {"move, rename and mark points",
         [] {
             for (int32_t i = 1; i <= g_RndCount; ++i) {
                 g_RndPoints[i].X += 1.5;
                 g_RndPoints[i].Z -= 0.25;
                 g_RndPoints[i].state ^= RND_STATE_MARKED;
                 std::snprintf(g_RndPoints[i].name, RND_NAME_BYTES, "M%d", i);
             }
         }},
        {"append points past the capacity",
         [] {
             const int32_t n = g_RndCapacity + 10;
             EnsureRoom(n, 0);
             WritePoints(g_RndCount + 1, n, 1);
         }},
        {"more TIN lines past the capacity",
         [] {
             const int32_t m = g_TriLineCapacity + 5;
             EnsureRoom(0, m);
             WriteLines(m, 2);
             g_TriValid = 1;
         }},
        {"longer outline", [] { WriteOutline(g_BndList[0] + 7, 3); }},
        {"fewer points and lines, shorter outline",
         [] {
             WritePoints(1, g_RndCount / 2, 4);
             WriteLines(g_TriLineCount / 2, 4);
             WriteOutline(3, 4);
         }},
    };
    std::vector<SiteBytes> before;
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        before.push_back(Capture());
        CUndoEntry* entry = BeginUndoStep(history, ALL_KINDS, e.name, OPTION_TEXT);
        ASSERT_NE(entry, nullptr);
        e.apply();
        ASSERT_TRUE(history.Push(entry));
    }
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(history.Cursor(), 9);

    for (int j = 4; j >= 0; --j) {
        SCOPED_TRACE(edits[j].name);
        CString name;
        ASSERT_TRUE(history.GetUndoName(name));
        EXPECT_STREQ(name, edits[j].name);
        EXPECT_FALSE(history.CanRedo());
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(history.Cursor(), 2 * j);
        EXPECT_EQ(Difference(Capture(), before[j]), "");
    }
    CString name = "x";
    EXPECT_FALSE(history.GetUndoName(name));
    EXPECT_STREQ(name, "");
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo());

    // Redo is never offered and changes nothing.
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.Redo());
    EXPECT_EQ(history.Cursor(), 0);
    EXPECT_EQ(Difference(Capture(), before[0]), "");
}

TEST_F(UndoHistoryTest, CursorFollowsPushesAndUndos)
{
    MakeSite(10, 5, 4);
    const std::vector<int32_t> outline = {UNDO_KIND_OUTLINE};
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.Undo());
    EXPECT_EQ(history.Cursor(), 0);

    // An entry whose state was not saved is not offered.
    EXPECT_FALSE(history.Push(history.BeginStep(outline, "unsaved")));
    EXPECT_EQ(history.EntryCount(), 0u);

    CUndoEntry* a = SavedStep(outline, "A");
    ASSERT_TRUE(history.Push(a));
    EXPECT_FALSE(history.Push(a));
    EXPECT_EQ(history.EntryCount(), 1u);
    EXPECT_EQ(history.Cursor(), 1);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(history.Cursor(), 0);
    EXPECT_FALSE(history.Undo());

    history.Clear();
    ASSERT_TRUE(history.Push(SavedStep(outline, "A")));
    WriteOutline(5, 1);
    ASSERT_TRUE(history.Push(SavedStep(outline, "B")));
    WriteOutline(6, 2);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(history.Cursor(), 2);
    // A new step replaces the undone one.
    ASSERT_TRUE(history.Push(SavedStep(outline, "C")));
    EXPECT_EQ(history.EntryCount(), 2u);
    EXPECT_EQ(history.Cursor(), 3);
    EXPECT_EQ(NewFiles(), 2);
    CString name;
    ASSERT_TRUE(history.GetUndoName(name));
    EXPECT_STREQ(name, "C");

    {
        CUndoHistory other;
        ASSERT_TRUE(other.Push([&] {
            CUndoEntry* e = other.BeginStep(outline, "D");
            return other.SaveSnapshot(e) ? e : nullptr;
        }()));
        EXPECT_EQ(NewFiles(), 3);
    }
    EXPECT_EQ(NewFiles(), 2);   // its file went with it
    history.Clear();
    EXPECT_EQ(NewFiles(), 0);
}

// A command pushes its step when it ends; the history may have been emptied
// meanwhile (another data set read, the breakline tool ended) or a newer step
// begun. The step went with that: its push is refused, and nothing that is
// gone is taken into the history.
TEST_F(UndoHistoryTest, AStepDroppedBeforeItsPushIsRefused)
{
    MakeSite(10, 5, 4);
    const std::vector<int32_t> outline = {UNDO_KIND_OUTLINE};
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"history emptied", [&] { history.Clear(); }},
        {"a newer step begun", [&] { history.BeginStep(outline, "newer"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history.Clear();
        CUndoEntry* step = SavedStep(outline, "step");
        ASSERT_NE(step, nullptr);
        c.meanwhile();
        EXPECT_FALSE(history.Push(step));
        EXPECT_EQ(history.EntryCount(), 0u);
        EXPECT_FALSE(history.CanUndo());
    }
    history.Clear();
    EXPECT_EQ(NewFiles(), 0);
}

TEST_F(UndoHistoryTest, SixthStepIsRefusedAndTheHistoryStartsOver)
{
    MakeSite(20, 10, 5);
    for (int i = 0; i < 5; ++i) {
        CUndoEntry* e = BeginUndoStep(history, ALL_KINDS, "ブレークライン", OPTION_TEXT);
        ASSERT_NE(e, nullptr);
        WriteOutline(5 + i, i);
        ASSERT_TRUE(history.Push(e));
    }
    const SiteBytes data = Capture();
    EXPECT_EQ(NewFiles(), 15);

    CUndoEntry* sixth = history.BeginStep(ALL_KINDS, "ブレークライン");
    EXPECT_FALSE(history.SaveSnapshot(sixth));
    EXPECT_EQ(NewFiles(), 15);   // nothing written
    EXPECT_FALSE(history.Push(sixth));
    EXPECT_EQ(history.EntryCount(), 5u);

    // The message names the cause, the five steps held, not the disk.
    EXPECT_EQ(BeginUndoStep(history, ALL_KINDS, "ブレークライン", OPTION_TEXT), nullptr);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text,
              U8(u8"元に戻せるのは 5 回までのため、これまでの履歴を消去し、\"計算前の状態を保存\" を解除しました。"));
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(history.EntryCount(), 0u);
    EXPECT_EQ(NewFiles(), 0);
    EXPECT_EQ(Difference(Capture(), data), "");

    CUndoEntry* again = BeginUndoStep(history, ALL_KINDS, "全体三角網計算", OPTION_TEXT);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(history.Push(again));
    EXPECT_EQ(history.EntryCount(), 1u);
}

TEST_F(UndoHistoryTest, DiskRoomNeedsMoreThanATenthOfTheDiskLeft)
{
    CUndoTempFile file(UNDO_KIND_POINTS);
    ULARGE_INTEGER total{};
    ASSERT_TRUE(GetDiskFreeSpaceEx(TempFolder().c_str(), nullptr, &total, nullptr));
    const uint64_t tenth = ((total.QuadPart >> 20) / 10) << 20;   // whole MiB
    const uint64_t need = 5 << 20;
    struct Case {
        const char* name;
        uint64_t room;
        bool ok;
    };
    const Case cases[] = {
        {"a tenth and a MiB more", tenth + need + (1 << 20), true},
        {"a tenth in whole MiB", tenth + need, false},
        {"need beyond the free bytes", need - 1, false},
        {"full", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulateDiskFullAfterBytes(c.room);
        EXPECT_EQ(file.HasDiskRoom(need), c.ok);
    }
}

TEST_F(UndoHistoryTest, RefusedStepKeepsTheDataAndLeavesNoFile)
{
    ULARGE_INTEGER total{};
    ASSERT_TRUE(GetDiskFreeSpaceEx(TempFolder().c_str(), nullptr, &total, nullptr));
    struct Case {
        const char* name;
        int32_t points;
        std::function<void()> arm;
    };
    // The write hook sees the first packet write of the points file.
    auto onFirstWrite = [](std::function<void(DWORD)> act) {
        auto seen = std::make_shared<bool>(false);
        SetPacketWriteHook([seen, act](DWORD bytes) {
            if (!*seen) act(bytes);
            *seen = true;
        });
    };
    const Case cases[] = {
        {"disk full", 100, [] { SimulateDiskFull(true); }},
        {"a tenth of the disk left after the points",
         100, [&] { SimulateDiskFullAfterBytes((((total.QuadPart >> 20) / 10) << 20) + 64 * 102); }},
        {"a full packet cannot be written", 2000, [&] { onFirstWrite([](DWORD) { SimulateDiskFull(true); }); }},
        {"the closing flush cannot be written", 100, [&] { onFirstWrite([](DWORD) { SimulateDiskFull(true); }); }},
        {"the record count cannot be written", 100,
         [&] { onFirstWrite([](DWORD bytes) { SimulateDiskFullAfterBytes(bytes); }); }},
    };
    // Points only: a later kind refused for want of room must not hide the fault.
    const std::vector<int32_t> points = {UNDO_KIND_POINTS};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSite(c.points, 30, 8);
        const SiteBytes data = Capture();
        ui.ClearMessageBoxes();

        c.arm();
        CUndoEntry* entry = history.BeginStep(points, "ブレークライン");
        EXPECT_FALSE(history.SaveSnapshot(entry));
        EXPECT_FALSE(history.Push(entry));
        EXPECT_FALSE(history.CanUndo());
        Disarm();
        EXPECT_EQ(NewFiles(), 0);

        c.arm();
        EXPECT_EQ(BeginUndoStep(history, points, "ブレークライン", OPTION_TEXT), nullptr);
        Disarm();
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text,
                  U8(u8"\"計算前の状態を保存\" を有効にするには, ディスクの空き容量を増やしてください。"));
        EXPECT_EQ(NewFiles(), 0);
        EXPECT_EQ(Difference(Capture(), data), "");
    }
}

TEST_F(UndoHistoryTest, SnapshotFilesArePrivateAndFollowTheLayout)
{
    MakeSite(7, 5, 4);   // points 3 and 6 carry the mark
    CUndoEntry* entry = SavedStep({1, 2, 3, 4, 5}, "layout");
    ASSERT_NE(entry, nullptr);
    struct Case {
        int32_t kind;
        uint64_t records;
        uint64_t size;     // the full size it was made with, or more when the records need it
        int32_t header;    // first four bytes after the count
    };
    const Case cases[] = {
        {1, 9, 8 + 64 * 9, 7},
        {2, 7, 8 + 20 * 7, 5},
        {3, 6, 8 + 4 * 6, 4},
        {4, 3, 72 * 9, 7},
        {5, 2, 32 * 9, 3},   // index of the first marked point
    };
    const std::string folder = TempFolder();
    ASSERT_EQ(entry->m_before->m_files.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        const std::string path = entry->m_before->m_files[i]->m_path.GetString();
        EXPECT_EQ(path.substr(0, folder.size()), folder);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(static_cast<uint64_t>(st.st_size), c.size);
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        uint64_t records = 0;
        int32_t header = 0;
        EXPECT_EQ(pread(fd, &records, 8, 0), 8);
        EXPECT_EQ(pread(fd, &header, 4, 8), 4);
        close(fd);
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(header, c.header);
    }
}

TEST_F(UndoHistoryTest, MarkedPointsComeBackWithTheirValues)
{
    MakeSite(30, 5, 4);
    const SiteBytes before = Capture();
    CUndoEntry* entry = SavedStep({UNDO_KIND_MARKED_POINTS, UNDO_KIND_POINT_VALUES}, "marked");
    ASSERT_NE(entry, nullptr);
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        g_RndPoints[i].Z += 10.0;
        g_RndPoints[i].flag1 = 9;
        std::strcpy(g_RndPoints[i].name, "E");
    }
    WritePoints(31, 35, 5);
    ASSERT_TRUE(history.Push(entry));
    ASSERT_TRUE(history.Undo());

    EXPECT_EQ(g_RndCount, 30);
    EXPECT_EQ(g_RndPoints[31].clipCode, RND_END_MARK);
    const auto* was = reinterpret_cast<const stRndPoint*>(before.points.data());
    for (int32_t i = 1; i <= 30; ++i) {
        SCOPED_TRACE(i);
        if (was[i].state & RND_STATE_MARKED) {
            EXPECT_EQ(std::memcmp(&g_RndPoints[i], &was[i], sizeof(stRndPoint)), 0);
        } else {   // not saved: the edit stays
            EXPECT_EQ(g_RndPoints[i].Z, was[i].Z + 10.0);
            EXPECT_STREQ(g_RndPoints[i].name, "E");
        }
    }
}

// A breakline adds points; the next chain is picked on them; an undo takes them
// away. The chain and picks held name points by number, so they go with the
// points put back, marks included: none names a point that is gone or another one.
TEST_F(UndoHistoryTest, UndoOfPointsDropsThePicksThatNameThem)
{
    MakeSite(10, 5, 4);
    const std::vector<int32_t> chainBefore = {4, 5};
    auto pick = [](const std::vector<int32_t>& chain) {
        g_PickList2[0] = static_cast<int32_t>(chain.size());
        for (size_t i = 0; i < chain.size(); ++i) {
            g_PickList2[i + 1] = chain[i];
            g_RndPoints[chain[i]].state |= RND_STATE_PICK2;
        }
        g_PickList[0] = 1;
        g_PickList[1] = chain.back();
        g_RndPoints[chain.back()].state |= RND_STATE_PICK1;
        g_PickPointA = chain.front();
        g_PickPointB = chain.back();
    };
    struct Case {
        const char* name;
        std::vector<int32_t> kinds;
    };
    for (const Case& c : {Case{"whole points", ALL_KINDS},
                          Case{"marked points", {UNDO_KIND_MARKED_POINTS, UNDO_KIND_POINT_VALUES}}}) {
        SCOPED_TRACE(c.name);
        history.Clear();
        MakeSite(10, 5, 4);
        pick(chainBefore);   // the chain the step is made on, saved with the points
        CUndoEntry* entry = BeginUndoStep(history, c.kinds, "ブレークライン", OPTION_TEXT);
        ASSERT_NE(entry, nullptr);
        ResetSelection();
        EnsureRoom(14, 5);
        WritePoints(11, 14, 1);
        ASSERT_TRUE(history.Push(entry));
        pick({3, 12, 14});   // the next chain, on points the step made

        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(g_RndCount, 10);
        EXPECT_EQ(g_PickList2[0], 0);
        EXPECT_EQ(g_PickList[0], 0);
        EXPECT_EQ(g_PickPointA, 0);
        EXPECT_EQ(g_PickPointB, 0);
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(g_RndPoints[i].state & (RND_STATE_PICK1 | RND_STATE_PICK2), 0);
        }
    }
}

// A step puts back whole arrays. When another command changed the data after the
// step (a data set opened over them, a height typed, a line flipped), the undo
// of the frame and of the breakline window would put the older data over that
// work: it is refused, the history emptied and the user told. What the drawing
// and the picks change (work fields, state bits, depth pass) is no change.
TEST_F(UndoHistoryTest, UndoAfterTheDataChangedElsewhereIsRefused)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        bool refused;
    };
    const Case cases[] = {
        {"another data set read over them",
         [] {
             WritePoints(1, 12, 7);
             WriteLines(8, 7);
             WriteOutline(5, 7);
         },
         true},
        {"a height typed", [] { g_RndPoints[4].Z += 0.001; }, true},
        {"a point renamed", [] { std::strcpy(g_RndPoints[2].name, "NEW"); }, true},
        {"a point kept out of the TIN", [] { g_RndPoints[3].flag1 = g_RndPoints[3].flag1 ? 0 : 1; }, true},
        {"a TIN line flipped", [] { std::swap(g_TriLines[2].left, g_TriLines[2].right); }, true},
        {"an outline point moved", [] { g_BndList[2] += 1; }, true},
        {"picks, marks and drawing only",
         [] {
             for (int32_t i = 1; i <= g_RndCount; ++i) {
                 g_RndPoints[i].state ^= RND_STATE_PICK2 | RND_STATE_MARKED;
                 g_RndPoints[i].work[RND_WORK_SCREEN_X] += 5;
                 g_RndPoints[i].clipCode = 1;
             }
             g_TriLines[1].flag ^= 1;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history.Clear();
        ui.ClearMessageBoxes();
        MakeSite(20, 10, 6);
        const SiteBytes before = Capture();
        CUndoEntry* entry = BeginUndoStep(history, ALL_KINDS, "ブレークライン", OPTION_TEXT);
        ASSERT_NE(entry, nullptr);
        WritePoints(1, 21, 1);   // the step's own work
        WriteLines(11, 1);
        ASSERT_TRUE(history.Push(entry));
        c.change();
        const SiteBytes changed = Capture();

        EXPECT_EQ(UndoDocumentStep(history), !c.refused);
        if (c.refused) {
            EXPECT_EQ(Difference(Capture(), changed), "");
            EXPECT_EQ(history.EntryCount(), 0u);
            EXPECT_EQ(NewFiles(), 0);
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            EXPECT_EQ(ui.MessageBoxes()[0].text,
                      U8(u8"\"ブレークライン\" の後でデータが変更されたため、元に戻せません。"));
        } else {
            EXPECT_EQ(Difference(Capture(), before), "");
            EXPECT_TRUE(ui.MessageBoxes().empty());
        }
    }
}

// Steps undone one after the other: each undo leaves the data as the step before
// left them, so the next one is not taken for a change made elsewhere.
TEST_F(UndoHistoryTest, StepsUndoneInTurnAreNotTakenForChanges)
{
    MakeSite(20, 10, 6);
    std::vector<SiteBytes> before;
    for (int i = 0; i < 3; ++i) {
        before.push_back(Capture());
        CUndoEntry* entry = BeginUndoStep(history, ALL_KINDS, "ブレークライン", OPTION_TEXT);
        ASSERT_NE(entry, nullptr);
        WritePoints(1, 20 + i, i + 1);
        ASSERT_TRUE(history.Push(entry));
    }
    for (int i = 2; i >= 0; --i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(UndoDocumentStep(history));
        EXPECT_EQ(Difference(Capture(), before[static_cast<size_t>(i)]), "");
    }
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(UndoHistoryTest, TinLinesGetTheirEndRecordAndTheTinFlagBack)
{
    struct Case {
        const char* name;
        int32_t lines;
        int32_t triValid;
    };
    for (const Case c : {Case{"two lines, no TIN", 2, 0}, Case{"three lines, a TIN", 3, 1},
                         Case{"many lines", 60, -1}}) {
        SCOPED_TRACE(c.name);
        history.Clear();
        MakeSite(10, c.lines, 4);
        g_TriValid = c.triValid;
        const SiteBytes before = Capture();
        CUndoEntry* entry = SavedStep({UNDO_KIND_TRI_LINES}, "lines");
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(history.Push(entry));
        // The TIN is dropped and its array shrunk to the smallest.
        ASSERT_EQ(ResizeTriLineArray(1), 0);
        g_TriLineCapacity = 1;
        g_TriLineCount = 0;
        g_TriValid = 0;

        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(g_TriValid, c.triValid);
        EXPECT_EQ(g_TriLineCapacity, c.lines + 2);
        EXPECT_EQ(g_TriLines[c.lines + 1].start, TRI_END_MARK);
        EXPECT_EQ(Difference(Capture(), before), "");
    }
}

// An outline comes back open or closed as it was: the TIN command offers to
// close an open one, and the outline tools open a closed ring again; an undo
// that closed every outline it put back would give a ring the user never had.
TEST_F(UndoHistoryTest, TheOutlineComesBackOpenOrClosedAsItWas)
{
    struct Case {
        const char* name;
        bool closedBefore;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"an open outline closed by the TIN command", false, [] { g_BndList[g_BndList[0] + 1] = g_BndList[1]; }},
        {"an open outline made longer and closed", false, [] { WriteOutline(g_BndList[0] + 3, 2); }},
        {"a closed ring opened again", true, [] { g_BndList[g_BndList[0] + 1] = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history.Clear();
        MakeSite(10, 12, 5);
        if (!c.closedBefore) g_BndList[6] = 0;
        const SiteBytes before = Capture();
        ASSERT_NO_FATAL_FAILURE(UndoStepOver(c.command));
        EXPECT_EQ(g_BndList[6], c.closedBefore ? g_BndList[1] : 0);
        EXPECT_EQ(Difference(Capture(), before), "");
    }
}

// Whether a TIN is held goes back with the lines as it was: a TIN made where
// there was none, or over one that stopped part way, and then undone is not
// left standing as a TIN that would be saved and offered to the TIN commands.
TEST_F(UndoHistoryTest, TheTinIsHeldAfterUndoExactlyWhenItWasBefore)
{
    struct Case {
        const char* name;
        int32_t linesBefore, validBefore, linesAfter, validAfter;
    };
    for (const Case c : {Case{"no TIN, then a whole TIN", 0, 0, 20, -1},
                         Case{"a TIN that stopped part way, then a whole TIN", 12, 0, 20, -1},
                         Case{"a complete TIN, then a TIN that stopped", 12, -1, 5, 0}}) {
        SCOPED_TRACE(c.name);
        history.Clear();
        MakeSite(10, c.linesBefore, 4);
        g_TriValid = c.validBefore;
        const SiteBytes before = Capture();
        ASSERT_NO_FATAL_FAILURE(UndoStepOver([&] {
            EnsureRoom(0, c.linesAfter);
            WriteLines(c.linesAfter, 5);
            g_TriValid = c.validAfter;
        }));
        EXPECT_EQ(g_TriValid, c.validBefore);
        EXPECT_EQ(Difference(Capture(), before), "");
    }
    g_TriValid = 0;
}

// The hole flag says how the signs of the lines read (0 holes as marked, 1
// inverted). A whole TIN calculation sets it to 0 and the hole inversion flips
// it; an undo that puts back the lines puts back the flag they were saved with,
// or the holes it shows and saves would be the others.
TEST_F(UndoHistoryTest, TheHoleFlagComesBackWithTheLines)
{
    struct Case {
        const char* name;
        int32_t saved, after;
    };
    for (const Case c : {Case{"inverted holes, TIN made again", 1, 0}, Case{"holes inverted after the step", 0, 1}}) {
        SCOPED_TRACE(c.name);
        history.Clear();
        MakeSite(10, 12, 4);
        g_TriFlag = c.saved;
        const SiteBytes before = Capture();
        ASSERT_NO_FATAL_FAILURE(UndoStepOver([&] {
            WriteLines(9, 3);
            g_TriFlag = c.after;
        }));
        EXPECT_EQ(g_TriFlag, c.saved);
        EXPECT_EQ(Difference(Capture(), before), "");
    }
    g_TriFlag = 0;
}

// Putting back the lines of a TIN whose numbering scatters neighbours leaves its
// memory order following them: the order's ends are the lines' as they are
// again, not those of the edit undone.
TEST_F(UndoHistoryTest, PuttingBackAScatteredTinRenewsItsMemoryOrder)
{
    const GridTin g = MakeGridTin(150, 150, 0, 0, 1, 1, [](double x, double y) { return x - 0.3 * y; });
    LoadTin(g.points, g.triangles);
    ShuffleDocumentTin(9, false);
    MakeDocumentTinOrder();
    ASSERT_TRUE(DocumentOrderFollowsTheLines());
    CUndoEntry* entry = SavedStep({UNDO_KIND_TRI_LINES}, "lines");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(history.Push(entry));
    // An edit of the TIN that keeps its number of lines, and renews the order.
    std::reverse(g_TriLines + 1, g_TriLines + g_TriLineCount + 1);
    RenewDocumentTinOrder();
    ASSERT_TRUE(DocumentOrderFollowsTheLines());

    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(DocumentOrderFollowsTheLines());
    ForgetDocumentTinOrder();
}

TEST_F(UndoHistoryTest, SnapshotThatCannotComeBackChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void(CUndoEntry*)> damage;
        bool repairable;
    };
    const Case cases[] = {
        {"point count beyond the file", [](CUndoEntry* e) { PokeSnapshot(e, 0, 0, 1000000000, 8); }, false},
        {"point header against the count", [](CUndoEntry* e) { PokeSnapshot(e, 0, 8, 45, 4); }, false},
        {"outline count against the records", [](CUndoEntry* e) { PokeSnapshot(e, 2, 8, 7, 4); }, false},
        {"lines file cut short",
         [](CUndoEntry* e) { ASSERT_EQ(truncate(e->m_before->m_files[1]->m_path.GetString(), 8 + 20 * 3), 0); },
         false},
        {"the point array cannot grow", [](CUndoEntry*) { FailNextGlobalAllocations(1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history.Clear();
        MakeSite(40, 12, 6);
        const SiteBytes before = Capture();
        CUndoEntry* entry = BeginUndoStep(history, ALL_KINDS, "damaged", OPTION_TEXT);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(history.Push(entry));
        // Most points go and the array shrinks, so the undo must grow it again.
        ASSERT_EQ(ResizeRndArray(7), 0);
        g_RndCapacity = 7;
        WritePoints(1, 5, 6);
        WriteLines(4, 6);
        WriteOutline(3, 6);
        const SiteBytes edited = Capture();

        c.damage(entry);
        EXPECT_FALSE(history.Undo());
        FailNextGlobalAllocations(0);
        EXPECT_EQ(Difference(Capture(), edited), "");
        EXPECT_EQ(history.Cursor(), 1);
        EXPECT_TRUE(history.CanUndo());
        if (c.repairable) {
            ASSERT_TRUE(history.Undo());
            EXPECT_EQ(Difference(Capture(), before), "");
        }
    }
}

// An undo of the frame or the breakline window that fails is said: whether the
// data stayed as they were (the step is still offered) or were put back only in
// part before the snapshot broke off.
TEST_F(UndoHistoryTest, FailedUndoIsSaid)
{
    struct Case {
        const char* name;
        std::vector<int32_t> kinds;
        std::function<void(CUndoEntry*)> damage;
        const char8_t* text;
        bool offeredAgain;
    };
    const Case cases[] = {
        {"point count beyond the file", ALL_KINDS, [](CUndoEntry* e) { PokeSnapshot(e, 0, 0, 1000000000, 8); },
         u8"\"ブレークライン\" を元に戻せませんでした。データは変わっていません。", true},
        {"the point array cannot grow", ALL_KINDS, [](CUndoEntry*) { FailNextGlobalAllocations(1); },
         u8"\"ブレークライン\" を元に戻せませんでした。データは変わっていません。", true},
        // Marked points 3, 6 and 9: the second one's index names no point.
        {"a marked point beyond the count", {UNDO_KIND_MARKED_POINTS},
         [](CUndoEntry* e) { PokeSnapshot(e, 0, 8 + 72 * 2, 999, 4); },
         u8"\"ブレークライン\" を元に戻せませんでした。データは一部だけ戻されています。", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history.Clear();
        ui.ClearMessageBoxes();
        MakeSite(10, 5, 4);
        CUndoEntry* entry = BeginUndoStep(history, c.kinds, "ブレークライン", OPTION_TEXT);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(ResizeRndArray(7), 0);   // the undo must grow the array again
        g_RndCapacity = 7;
        WritePoints(1, 5, 6);
        ASSERT_TRUE(history.Push(entry));

        c.damage(entry);
        EXPECT_FALSE(UndoDocumentStep(history));
        FailNextGlobalAllocations(0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(c.text));
        EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONMASK, MB_ICONERROR);
        EXPECT_EQ(history.CanUndo(), c.offeredAgain);
    }
}

TEST_F(UndoHistoryTest, BusyStateEndsWhetherTheSaveWorkedOrNot)
{
    RegisterTerravaResources();
    CWinApp app("Terrava");
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 600, nullptr,
                                nullptr));
    app.m_pMainWnd = frame;
    ui.Pump();
    MakeSite(100, 10, 4);
    struct Case {
        const char* name;
        bool failWrite;
    };
    for (const Case c : {Case{"saved", false}, Case{"write failed", true}}) {
        SCOPED_TRACE(c.name);
        history.Clear();
        bool barShown = false, frameEnabled = true;
        std::string pane;
        SetPacketWriteHook([&](DWORD) {
            barShown = g_ActiveProgressBar != nullptr && g_ActiveProgressBar->m_hWnd != nullptr;
            frameEnabled = frame->IsWindowEnabled() != FALSE;
            pane = Cp932ToUtf8(frame->m_wndStatusBar.GetPaneText(0).GetString());
            if (c.failWrite) SimulateDiskFull(true);
        });
        EXPECT_EQ(SavedStep({UNDO_KIND_POINTS}, "busy") != nullptr, !c.failWrite);
        Disarm();
        EXPECT_TRUE(barShown);
        EXPECT_FALSE(frameEnabled);
        EXPECT_EQ(pane, U8(u8"履歴を保存中... "));
        EXPECT_EQ(g_ActiveProgressBar, nullptr);
        EXPECT_TRUE(frame->IsWindowEnabled());
    }
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
}
