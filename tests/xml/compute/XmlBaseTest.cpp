// The XML reader layer: callback sequence, words, depth limit, encodings,
// broken documents and abort.
#include "xml/XmlBase.h"

#include "app/Report.h"

#include "platform/text/Cp932.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// Records every callback as one line: S/E, depth, name, parent, element count,
// then the attributes (start) or the words (end).
class Recorder : public xmlbase {
public:
    std::vector<std::string> events;
    std::vector<std::string> messages;

    void OnStartElement() override
    {
        std::string e = "S" + std::to_string(depth) + " " + localName + " <" + parentName + "> #"
            + std::to_string(elementCount);
        for (const XmlAttribute& a : attributes)
            e += " " + a.name + "=" + a.value;
        events.push_back(e);
    }
    void OnEndElement() override
    {
        std::string e = "E" + std::to_string(depth) + " " + endName + " <" + parentName + ">";
        // An end line also shows " aN" when attributes are still held. In the cases below a
        // childless element such as P ends with a1, while r, started with x=u, shows none at its
        // end because its child a came between.
        for (const std::string& t : tokens)
            e += " [" + t + "]";
        if (!attributes.empty())
            e += " a" + std::to_string(attributes.size());
        events.push_back(e);
    }

protected:
    // Keeps the messages in the test instead of passing them to the report service, so a failing
    // load can be checked by number and text. The plain reader further down leaves this routine
    // alone to test the service itself.
    void ShowXmlMessage(const std::string& text) override { messages.push_back(text); }
};

// Every line gets its own line end, the last one too, so expected texts must end in \n and a
// reader without events gives "".
std::string Join(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& x : v)
        s += x + "\n";
    return s;
}

struct Case {
    const char* title;
    const char* xml;
    const char* events;
};

}  // namespace

TEST(XmlBase, CallbackSequences)
{
    // The number after # runs through the whole document and does not fall at an end tag: in the
    // fourth case r, a, c, b and the second c get 1 to 5. Depth is 0 for the root and for the
    // declaration.
    const Case cases[] = {
        {"words split at blanks only; attribute looked up ignoring case",
         "<r><P id=\"7\">  12.5   7.25 30  </P></r>",
         "S0 r <> #1\nS1 P <r> #2 id=7\nE1 P <r> [12.5] [7.25] [30] a1\nE0 r <>\n"},
        {"tabs and line ends separate words too: a list wrapped over lines stays a list",
         "<r><a>1\t2</a><b>1 2\n3 4\r\n</b></r>",
         "S0 r <> #1\nS1 a <r> #2\nE1 a <r> [1] [2]\nS1 b <r> #3\nE1 b <r> [1] [2] [3] [4]\nE0 r <>\n"},
        {"an empty element gets both callbacks at its own depth",
         "<r><e k=\"v\"/></r>",
         "S0 r <> #1\nS1 e <r> #2 k=v\nE1 e <r> a1\nE0 r <>\n"},
        {"text before a child is forgotten, text after it kept",
         "<r><a>x<c/></a><b>x<c/>y z</b></r>",
         "S0 r <> #1\nS1 a <r> #2\nS2 c <a> #3\nE2 c <a>\nE1 a <r>\nS1 b <r> #4\nS2 c <b> #5\nE2 c <b>\nE1 b <r> "
         "[y] [z]\nE0 r <>\n"},
        {"the declaration is a pseudo-element counted first",
         "<?xml version=\"1.0\" standalone=\"yes\"?>\n<r/>",
         "S0 xml <> #1 version=1.0 standalone=yes\nS0 r <> #2\nE0 r <>\n"},
        {"prefixes dropped from names; comments, CDATA and instructions passed over",
         "<x:r xmlns:x=\"u\"><!-- c --><?pi d?><x:a x:k=\"1\"><![CDATA[zz]]>w</x:a></x:r>",
         "S0 r <> #1 x=u\nS1 a <r> #2 k=1\nE1 a <r> [w] a1\nE0 r <>\n"},
    };
    for (const Case& c : cases) {
        // A fresh reader for each case, so that events and messages start empty.
        Recorder r;
        EXPECT_TRUE(r.LoadBuffer(c.xml, std::strlen(c.xml))) << c.title;
        EXPECT_EQ(Join(r.events), c.events) << c.title;
        EXPECT_TRUE(r.messages.empty()) << c.title;
        EXPECT_TRUE(r.path[0].empty()) << c.title;   // reset after the load
    }
}

TEST(XmlBase, EncodingsGiveTheSameCallbacks)
{
    // ① and ～ exist only in the Windows code page, not in plain Shift_JIS.
    const std::string body = "<r n=\"①～\"><p>点 ①</p></r>";   // CP932 bytes
    TestTempDir dir;
    const std::string sjis = dir.File("sjis.xml"), utf8 = dir.File("utf8.xml"), utf16 = dir.File("utf16.xml");
    ASSERT_TRUE(WriteFileBytes(sjis, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + body));
    ASSERT_TRUE(WriteFileBytes(utf8, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Cp932ToUtf8(body)));
    std::u16string wide = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + Cp932ToUtf16(body);
    // The UTF-16 file is written by hand in little-endian order: the mark FF FE first, then the
    // low byte of each unit before the high byte.
    std::string bytes = "\xFF\xFE";
    for (char16_t ch : wide) {
        bytes.push_back(static_cast<char>(ch & 0xFF));
        bytes.push_back(static_cast<char>(ch >> 8));
    }
    ASSERT_TRUE(WriteFileBytes(utf16, bytes));

    std::vector<std::string> expected;
    for (const std::string& path : {sjis, utf8, utf16}) {
        Recorder r;
        ASSERT_TRUE(r.LoadFile(path.c_str())) << path << Join(r.messages);
        ASSERT_GE(r.events.size(), 2u);
        // The declaration's own line carries the encoding name and so differs from file to file.
        // Only its beginning is checked, and it is left out of the comparison.
        EXPECT_EQ(r.events[0].substr(0, 8), "S0 xml <") << path;
        std::vector<std::string> rest(r.events.begin() + 1, r.events.end());
        // The first file sets the expected lines and the later two are held against them. The
        // literal checks after the loop then pin down what all three agreed on.
        if (expected.empty())
            expected = rest;
        EXPECT_EQ(rest, expected) << path;
    }
    // r is number 2 since the declaration was counted first. The literals are in the same code
    // page as body, so the reader hands out CP932 text even for the UTF-8 and UTF-16 files.
    EXPECT_EQ(expected.front(), "S0 r <> #2 n=①～");
    EXPECT_EQ(expected[2], "E1 p <r> [点] [①]");
}

TEST(XmlBase, DepthLimit)
{
    // Builds elements e0 to e<deepest>, each inside the one before, with the text "1 2" in the
    // innermost. That is deepest + 1 elements, since the root has depth 0.
    auto nested = [](int deepest) {
        std::string s;
        for (int i = 0; i <= deepest; ++i)
            s += "<e" + std::to_string(i) + ">";
        s += "1 2";
        for (int i = deepest; i >= 0; --i)
            s += "</e" + std::to_string(i) + ">";
        return s;
    };
    Recorder ok;
    std::string doc49 = nested(49);
    EXPECT_TRUE(ok.LoadBuffer(doc49.data(), doc49.size()));
    // The 50 start callbacks take events 0 to 49, so event 50 is the first end callback, that of
    // the innermost element.
    EXPECT_EQ(ok.events[50], "E49 e49 <e48> [1] [2]");   // its text lies at depth 50

    // One level deeper stops the load, naming the file and the line.
    TestTempDir dir;
    const std::string path = dir.File("deep.xml");
    std::string doc50 = nested(50);
    doc50.insert(doc50.find("<e50>"), "\n\n");
    ASSERT_TRUE(WriteFileBytes(path, doc50));
    Recorder deep;
    EXPECT_FALSE(deep.LoadFile(path.c_str()));
    ASSERT_EQ(deep.messages.size(), 1u);
    // rfind with position 0 tests only the beginning of the message, so further text may follow
    // the file and line.
    EXPECT_EQ(deep.messages[0].rfind("xml 階層エラー\n" + path + " (3 行目)\n", 0), 0u) << deep.messages[0];
    EXPECT_TRUE(deep.errorFlag);
}

TEST(XmlBase, BrokenDocumentFailsNamingFileAndLine)
{
    TestTempDir dir;
    struct Bad {
        const char* title;
        std::string text;
        int line;
    };
    const Bad bad[] = {
        {"cut off", "<r>\n<a>1</a>\n<b>2 3", 3},
        {"mismatched end", "<r>\n<a>1</b>\n</r>", 2},
        {"not xml at all", "hello", 1},
    };
    for (const Bad& b : bad) {
        std::string path = dir.File("bad.xml");
        ASSERT_TRUE(WriteFileBytes(path, b.text));
        Recorder r;
        EXPECT_FALSE(r.LoadFile(path.c_str())) << b.title;
        EXPECT_TRUE(r.errorFlag) << b.title;
        ASSERT_EQ(r.messages.size(), 1u) << b.title;
        EXPECT_NE(r.messages[0].find(path), std::string::npos) << b.title << r.messages[0];
        EXPECT_NE(r.messages[0].find("(" + std::to_string(b.line) + " 行目)"), std::string::npos)
            << b.title << r.messages[0];
    }
    // For a file that does not exist the message names neither path nor line, and it is the only
    // one.
    Recorder missing;
    EXPECT_FALSE(missing.LoadFile(dir.File("none.xml").c_str()));
    EXPECT_EQ(missing.messages, std::vector<std::string>{"xml 解析に失敗しました (2)"});
}

namespace {

// Filled by RecordReport while it is installed; the test clears it before the first load.
std::vector<std::pair<std::string, UINT>> g_reported;

// Answers IDOK, as a user closing the box would, and shows nothing.
int RecordReport(const char* text, UINT type)
{
    g_reported.emplace_back(text, type);
    return IDOK;
}

}  // namespace

// A reader that keeps no messages itself: a load that breaks off tells the
// user through the report service (an OK box), without any window.
TEST(XmlBase, PlainReaderReportsThroughTheReportService)
{
    // The former handlers go back before the first ASSERT below: a failing ASSERT leaves the
    // function at once and would otherwise leave RecordReport installed for later tests.
    const ReportHandlers before = InstalledReportHandlers();
    ReportHandlers record;
    record.message = RecordReport;
    InstallReportHandlers(record);
    g_reported.clear();
    xmlbase plain;
    const std::string doc = "<r>\n<a>1</b>\n</r>";
    EXPECT_FALSE(plain.LoadBuffer(doc.data(), doc.size()));
    EXPECT_TRUE(plain.errorFlag);
    // The same reader loads again after the failure. The single report expected below covers both
    // loads, so a good load must report nothing.
    EXPECT_TRUE(plain.LoadBuffer("<r/>", 4));
    InstallReportHandlers(before);
    ASSERT_EQ(g_reported.size(), 1u);
    EXPECT_EQ(g_reported[0].second, UINT(MB_OK));
    EXPECT_NE(g_reported[0].first.find("(2 行目)"), std::string::npos) << g_reported[0].first;
}

TEST(XmlBase, ExternalEntitiesAreNotFetched)
{
    TestTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("secret.txt"), "SECRET"));
    std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY s SYSTEM \"" + dir.File("secret.txt")
        + "\">]><r>&s;</r>";
    Recorder r;
    // The result is not checked: refusing the document and passing over the entity are both
    // accepted, as long as the file's content reaches no callback.
    r.LoadBuffer(doc.data(), doc.size());
    EXPECT_EQ(Join(r.events).find("SECRET"), std::string::npos);
}

namespace {

// Aborts itself from another thread once the load has begun.
class SlowReader : public Recorder {
public:
    std::atomic<int> seen{0};
    void OnStartElement() override
    {
        // The root counts as the first, so the tenth start is the ninth p. The counter is not
        // reset, so the later load counts 11 and does not abort again.
        if (++seen == 10) {
            // join makes sure the abort has been made before the callback goes on, so the count
            // below does not depend on thread timing.
            std::thread([this] { Abort(); }).join();
            // A second load while this one runs is refused and does not undo the abort.
            EXPECT_FALSE(LoadBuffer("<r/>", 4));
        }
    }
};

}  // namespace

TEST(XmlBase, AbortFromAnotherThread)
{
    std::string doc = "<r>";
    for (int i = 0; i < 1000; ++i)
        doc += "<p>1</p>";
    doc += "</r>";
    SlowReader r;
    EXPECT_FALSE(r.LoadBuffer(doc.data(), doc.size()));
    // No start callback follows the one that aborted. An abort makes the load return false but is
    // not an error: no flag is set and no message shown.
    EXPECT_EQ(r.seen.load(), 10);
    EXPECT_FALSE(r.errorFlag);
    EXPECT_TRUE(r.messages.empty());
    // The next load starts afresh.
    EXPECT_TRUE(r.LoadBuffer("<r/>", 4));
}

TEST(XmlBase, TextRoutines)
{
    // "idx" and "i" stand around "Id" to show that the whole name must match, not a part of it,
    // while case is ignored.
    std::vector<XmlAttribute> attrs = {{"idx", "1"}, {"Id", "7"}, {"i", "2"}};
    EXPECT_EQ(XmlGetAttribute("ID", attrs), "7");
    EXPECT_EQ(XmlGetAttribute("nope", attrs), "");

    // SplitTokens appends to the list, so "keep" must survive all three calls, and it returns only
    // the number of words it added. Separators in a row give no empty words.
    std::vector<std::string> out{"keep"};
    EXPECT_EQ(SplitTokens("", out, " "), 0u);
    EXPECT_EQ(SplitTokens(" ,, ", out, " ,"), 0u);
    EXPECT_EQ(SplitTokens("a,,b c", out, " ,"), 3u);
    EXPECT_EQ(out, (std::vector<std::string>{"keep", "a", "b", "c"}));

    // Trim takes blanks off the front only, and the trailing ones stay; a text of blanks alone
    // becomes empty. TrimRight with no characters to strip leaves the text as it is.
    EXPECT_EQ(Trim("\n \t a b \t\n"), "a b \t\n");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(TrimRight("abc", ""), "abc");

}
