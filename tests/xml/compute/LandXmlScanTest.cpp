// The scan on its worker thread and the content tree's rules.
#include "xml/LandXmlScan.h"

#include "platform/text/Cp932.h"
#include "tests/xml/LandXmlGen.h"
#include "tests/xml/LandXmlTestReader.h"

#include <gtest/gtest.h>

namespace {

// A filter, not an order: a kind missing here gets no root, so the outline items of kind 4 never
// show, while the roots keep a sequence of their own (3, 5, 1, 2 in the first test).
const std::vector<int32_t> IMPORT_KINDS = {1, 5, 3, 2};

// Member order matters: path is built from dir and scan from reader, and destruction runs
// backwards, so the scan goes before the reader it works on.
struct Scanned {
    TestTempDir dir;
    std::string path = dir.File("scan.xml");
    CDeferredLandXml reader;
    CLandXmlScan scan{reader};
    bool result = false;

    explicit Scanned(const std::string& text)
    {
        WriteFileBytes(path, text);
        EXPECT_TRUE(scan.Start(path));
        // Kept rather than expected here, because EmptyResults also passes in a broken document; a
        // test that needs a good scan asserts it itself.
        result = scan.Finish();
    }
};

}  // namespace

TEST(LandXmlScan, TreeGroupsTheItemsByKind)
{
    TestTempDir dir;
    const std::string path = dir.File("site.xml");
    ASSERT_TRUE(WriteLandXmlFixture(path, LandXmlGenOptions{}, nullptr));
    CDeferredLandXml reader;
    CLandXmlScan scan(reader);
    ASSERT_TRUE(scan.Start(path));
    // Comes before Finish, so the refusal must hold even if the worker has already run through
    // this small document.
    EXPECT_FALSE(scan.Start(path));   // one scan at a time
    ASSERT_TRUE(scan.Finish());
    EXPECT_TRUE(scan.IsDone());

    std::vector<LandXmlTreeRoot> tree = BuildLandXmlTree(reader.items, IMPORT_KINDS);
    std::string shown;
    for (const LandXmlTreeRoot& root : tree) {
        shown += root.text + ":";
        for (const std::string& name : root.names)
            shown += " " + name;
        shown += "\n";
    }
    // The names appear without the file extensions that the items carry.
    EXPECT_EQ(shown, "面データ: 地表面\n点データ: 基準点\n路線データ: 本線\n等高線データ   (ベクトルデータ): 地表面\n");

    // The route reader offers alignments only.
    ASSERT_EQ(BuildLandXmlTree(reader.items, {1}).size(), 1u);
}

TEST(LandXmlScan, ChoosingAChildMarksItsItemAlone)
{
    // The alignment sits between the two point groups so that a child's place under its root
    // differs from its place in the items.
    Scanned s(Doc("<CgPoints name=\"a\"><CgPoint>1 2 3</CgPoint></CgPoints><Alignments><Alignment><CoordGeom>"
                  "<Line><Start>0 0</Start><End>0 5</End></Line></CoordGeom></Alignment></Alignments>"
                  "<CgPoints name=\"b\"><CgPoint>1 2 3</CgPoint></CgPoints>"));
    ASSERT_TRUE(s.result);
    std::vector<LandXmlTreeRoot> tree = BuildLandXmlTree(s.reader.items, IMPORT_KINDS);
    ASSERT_EQ(tree.size(), 2u);
    ASSERT_EQ(tree[0].text, "点データ");
    // Root 0 lists a and b, so child 1 is b, which is item 2 of the reader; the result is the
    // number of items marked.
    EXPECT_EQ(ApplyLandXmlSelection(s.reader.items, tree, 0, 1), 1);
    std::string marks;
    for (const LandXmlImportItem& it : s.reader.items)
        marks += it.selected ? "1" : "0";
    EXPECT_EQ(marks, "001");   // the second points item, after the alignment
    // A category root stands for no item.
    EXPECT_EQ(ApplyLandXmlSelection(s.reader.items, tree, 1, -1), 0);
    // The mark set by the first choice must be gone too, not merely left unrepeated.
    for (const LandXmlImportItem& it : s.reader.items)
        EXPECT_FALSE(it.selected);
}

TEST(LandXmlScan, EmptyResults)
{
    struct Case {
        const char* title;
        std::string text;
        std::vector<int32_t> offered;
        // Null means that no message is due; EXPECT_STREQ matches null only with null.
        const char* message;
    } cases[] = {
        {"outlines only", Doc("<Surfaces><Surface><SourceData><Boundaries><Boundary><PntList2D>1 2 3 4</PntList2D>"
                              "</Boundary></Boundaries></SourceData></Surface></Surfaces>"),
         IMPORT_KINDS, LANDXML_NO_TARGET},
        {"another root", "<?xml version=\"1.0\"?><Root><a/></Root>", IMPORT_KINDS, LANDXML_NOT_LANDXML},
        {"no alignment for the route reader",
         Doc("<CgPoints><CgPoint>1 2 3</CgPoint></CgPoints>"), {1}, LANDXML_NO_TARGET},
        {"broken before the root: the reader's own message only", "<?xml version=\"1.0\"?><Root><a></Root>",
         IMPORT_KINDS, nullptr},
    };
    for (const Case& c : cases) {
        Scanned s(c.text);
        bool empty = BuildLandXmlTree(s.reader.items, c.offered).empty();
        // The tree is empty in each case, so the other arguments decide: a foreign root outranks
        // the missing target, and a reader error silences both.
        const char* msg = LandXmlEmptyResultMessage(empty, s.reader.isLandXml, s.scan.WasCancelled(),
                                                    s.reader.errorFlag);
        EXPECT_STREQ(msg, c.message) << c.title;
        // Messages of the worker wait for the window's thread.
        EXPECT_EQ(s.reader.deferredMessages.size(), s.reader.errorFlag ? 1u : 0u) << c.title;
    }
}

TEST(LandXmlScan, CancelJoinsTheWorkerAndLeavesNoItems)
{
    TestTempDir dir;
    const std::string path = dir.File("big.xml");
    LandXmlGenOptions opt;
    // Gives 40,000 grid points instead of the default 120, so that the worker has real work when
    // Cancel arrives.
    opt.nx = opt.ny = 200;
    ASSERT_TRUE(WriteLandXmlFixture(path, opt, nullptr));
    CDeferredLandXml reader;
    {
        CLandXmlScan scan(reader);
        ASSERT_TRUE(scan.Start(path));
        EXPECT_TRUE(scan.Cancel());
        EXPECT_TRUE(scan.WasCancelled());
        EXPECT_TRUE(reader.items.empty());
        EXPECT_FALSE(reader.IsBusy());
        EXPECT_TRUE(reader.deferredMessages.empty());
        // How far the worker got decides isLandXml, yet a cancelled scan must stay silent either
        // way.
        EXPECT_EQ(LandXmlEmptyResultMessage(true, reader.isLandXml, true, reader.errorFlag), nullptr);
        EXPECT_FALSE(scan.Cancel());   // nothing runs any more
    }
    // The same reader scans again afresh.
    CLandXmlScan again(reader);
    ASSERT_TRUE(again.Start(path));
    EXPECT_TRUE(again.Finish());
    // A larger grid adds points, not items; leftovers of the cancelled pass would push the count
    // above five.
    EXPECT_EQ(reader.items.size(), 5u);
}
