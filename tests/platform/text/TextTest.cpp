// CP932 conversion and the double-byte helpers: exact round trips of the
// characters plain Shift_JIS lacks, the one-way mappings, and searches that must
// not match a trail byte. Pure functions; no window.

#include "platform/base/CString.h"
#include "platform/text/Cp932.h"
#include "platform/text/Mbcs.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string Hex(const std::string& s)
{
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof(buf), "%02X ", c);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

struct RoundTripCase {
    const char* name;
    std::u8string utf8;
    const char* cp932Hex;
};

const RoundTripCase kRoundTrips[] = {
    {"wave dash (full-width tilde)", u8"～", "81 60"},
    {"circled one", u8"①", "87 40"},
    {"hyo, trail byte 0x5C", u8"表", "95 5C"},
    {"so, trail byte 0x5C", u8"ソ", "83 5C"},
    {"half-width katakana", u8"ﾌｧｲﾙ", "CC A7 B2 D9"},
    {"IBM extension taka", u8"髙", "FB FC"},
    {"numero and square metre", u8"№㎡", "87 82 87 75"},
    {"ascii backslash and tilde", u8"a\\b~", "61 5C 62 7E"},
};

struct OneWayCase {
    const char* name;
    std::u8string from;
    std::u8string back;
};

const OneWayCase kOneWay[] = {
    {"wave dash U+301C", u8"〜", u8"～"},
    {"minus sign U+2212", u8"−", u8"－"},
    {"double vertical line U+2016", u8"‖", u8"∥"},
    {"yen sign", u8"¥", u8"\\"},
};

} // namespace

TEST(Cp932, RoundTripsExactly)
{
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        const std::string utf8(c.utf8.begin(), c.utf8.end());
        bool ok = false;
        const std::string cp = Utf8ToCp932(utf8, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(Hex(cp), c.cp932Hex);
        EXPECT_EQ(Cp932ToUtf8(cp, &ok), utf8);
        EXPECT_TRUE(ok);
        const std::u16string wide = Cp932ToUtf16(cp);
        EXPECT_EQ(Utf16ToCp932(wide), cp);
    }
}

TEST(Cp932, OneWayMappingsComeBackAsTheTableCharacter)
{
    for (const auto& c : kOneWay) {
        SCOPED_TRACE(c.name);
        const std::string cp = Utf8ToCp932(std::string(c.from.begin(), c.from.end()));
        EXPECT_EQ(Cp932ToUtf8(cp), std::string(c.back.begin(), c.back.end()));
    }
}

TEST(Cp932, SourceLiteralsAreCp932Bytes)
{
    // This file is compiled with the CP932 execution charset.
    EXPECT_EQ(Hex("表示ソフト～①"), "95 5C 8E A6 83 5C 83 74 83 67 81 60 87 40");
    EXPECT_EQ(Cp932ToUtf8("表示"), U8(u8"表示"));
}

TEST(Cp932, BadBytesAreReplacedAndReported)
{
    bool ok = true;
    // 0xFD is no CP932 byte; a lone lead byte at the end is cut off.
    EXPECT_EQ(Cp932ToUtf8("a\xFD" "b\x95", &ok), U8(u8"a\uFFFDb\uFFFD"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(Utf8ToCp932(U8(u8"x\U0001F600y"), &ok), "x?y");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Utf8ToCp932("a\xC3", &ok), "a?");   // cut-off UTF-8 sequence
    EXPECT_FALSE(ok);
}

TEST(Mbcs, SearchesStepOverTrailBytes)
{
    const char* path = "C:\\表\\ソ.txt";   // 表 and ソ end in 0x5C
    EXPECT_EQ(MbcsFindChar(path, '\\') - path, 2);
    EXPECT_EQ(MbcsFindLastChar(path, '\\') - path, 5);
    EXPECT_EQ(MbcsFindString("表\\x", "\\x") - "表\\x", 2);
    EXPECT_EQ(MbcsFindString("\x95\\x", "\\x"), nullptr);   // 95 5C is one character
    EXPECT_EQ(MbcsFindChar("ab", 'z'), nullptr);
    EXPECT_TRUE(MbcsIsBoundary("表a", 2));
    EXPECT_FALSE(MbcsIsBoundary("表a", 1));
    EXPECT_FALSE(MbcsIsBoundary("a表", 2));   // inside the last character
    EXPECT_TRUE(MbcsIsBoundary("a表", 3));
    EXPECT_TRUE(MbcsIsBoundary("a表", 7));
    EXPECT_EQ(MbcsCharAt("表"), 0x955Cu);
    EXPECT_EQ(MbcsCharLen("\x95"), 1u);   // lead byte before the end is one broken character
}

TEST(Mbcs, CaseFoldingLeavesDoubleByteCharactersAlone)
{
    EXPECT_EQ(MbcsCompareNoCase("Site.TRI", "site.tri"), 0);
    EXPECT_LT(MbcsCompareNoCase("abc", "ABD"), 0);
    EXPECT_NE(MbcsCompareNoCase("\x83\x41", "\x83\x61"), 0);   // trail bytes differ only in "case"
    char text[] = "ｱa\x83\x61z";              // half-width ｱ, 'a', ャ (trail 'a'), 'z'
    MbcsMakeUpper(text);
    EXPECT_STREQ(text, "ｱA\x83\x61Z");
}

TEST(CString, MbcsAwareEditing)
{
    CString s("表\\ソ\\abc");
    EXPECT_EQ(s.Find('\\'), 2);
    EXPECT_EQ(s.ReverseFind('\\'), 5);
    EXPECT_EQ(s.Find("\\a"), 5);
    EXPECT_EQ(s.Replace('\\', '/'), 2);
    EXPECT_STREQ(s, "表/ソ/abc");
    CString t("  ソ ");
    t.Trim();
    EXPECT_STREQ(t, "ソ");
    CString u("ソx");
    u.MakeReverse();
    EXPECT_STREQ(u, "xソ");
    EXPECT_EQ(CString("ソA").MakeLower(), "ソa");
    EXPECT_EQ(CString("FILE.Tri").CompareNoCase("file.TRI"), 0);
}

TEST(CString, FormatAndParts)
{
    CString s;
    s.Format("%s=%8.3f", "点", 3.14159);
    EXPECT_STREQ(s, "点=   3.142");
    std::string big(1000, 'x');
    s.Format("%s|", big.c_str());
    EXPECT_EQ(s.GetLength(), 1001);
    EXPECT_EQ(CString("abcdef").Mid(2, 3), "cde");
    EXPECT_EQ(CString("abcdef").Mid(4, 10), "ef");
    EXPECT_EQ(CString("abcdef").Left(10), "abcdef");
    EXPECT_EQ(CString("abcdef").Right(2), "ef");
    int pos = 0;
    CString line(",a,,b");
    EXPECT_EQ(line.Tokenize(",", pos), "a");
    EXPECT_EQ(line.Tokenize(",", pos), "b");
    EXPECT_EQ(line.Tokenize(",", pos), "");
    EXPECT_EQ(pos, -1);
    char* buf = s.GetBuffer(16);
    std::strcpy(buf, "xyz");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "xyz");
}
