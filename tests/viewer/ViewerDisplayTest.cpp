// The viewer's display set-up, headless: the stroke-font table (the file
// beside the program wins over the built-in glyphs, record 255 stays empty, a
// short file fills what it holds), the display colour table on a palette
// display and on a true-colour one, and the two bar kinds.

#include "tests/viewer/ViewerProgramFixture.h"

#include "platform/testkit/PaletteDisplay.h"
#include "render/ColorTable.h"
#include "ui/AlphaMessage.h"
#include "ui/KEZDialogBar.h"
#include "viewer/StrokeFontTable.h"
#include "viewer/SystemPalette.h"
#include "viewer/ViewerToolBars.h"

#include <cstring>

namespace {

// A table file whose record k draws one line from (k, 1) to (k, 2); n records.
std::string FontFile(int n)
{
    std::string bytes;
    for (int k = 0; k < n; ++k) {
        stStrokeTableRecord r{};
        r.x[0] = static_cast<int16_t>(k + 100);
        r.y[0] = 1;
        r.x[1] = static_cast<int16_t>(k + 100);
        r.y[1] = 2;
        r.x[2] = STROKE_TABLE_END;
        bytes.append(reinterpret_cast<const char*>(&r), sizeof(r));
    }
    return bytes;
}

using ViewerDisplayTest = ViewerProgramTest;

} // namespace

TEST_F(ViewerDisplayTest, TheFontFileBesideTheProgramWinsAndRecord255StaysEmpty)
{
    struct Case {
        const char* name;
        int records;        // in the file; -1 no file
        int firstEmpty;     // the first record the load leaves empty
    };
    const Case cases[] = {
        {"a full file", STROKE_TABLE_STORED, STROKE_TABLE_STORED},
        {"a file with record 255 too", STROKE_TABLE_RECORDS, STROKE_TABLE_STORED},
        {"a short file", 100, 100},
    };
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = FontFile(c.records);
        if (c.records == 100) bytes += bytes.substr(0, 40);   // half a record more
        ASSERT_TRUE(WriteFileBytes(programFolder.File(STROKE_FONT_FILE), bytes));
        g_StrokeFontLoaded = 0;
        LoadStrokeFontTable();
        EXPECT_EQ(g_StrokeFontLoaded, 1);
        const std::vector<stStrokeTableLine> a = StrokeTableGlyphLines('A');
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0].x1, 'A' + 100);
        EXPECT_EQ(a[0].y2, 2);
        EXPECT_EQ(StrokeTableGlyphLines(static_cast<uint8_t>(c.firstEmpty - 1)).size(), 1u);
        for (int k = c.firstEmpty; k < STROKE_TABLE_RECORDS; ++k) {
            ASSERT_TRUE(StrokeTableGlyphLines(static_cast<uint8_t>(k)).empty()) << k;
            ASSERT_EQ(g_StrokeFontTable[k].x[1], STROKE_TABLE_END) << k;
        }
    }
}

TEST_F(ViewerDisplayTest, WithoutAFontFileTheBuiltInGlyphsDraw)
{
    ASSERT_TRUE(Start());
    LoadStrokeFontTable();
    EXPECT_EQ(g_StrokeFontLoaded, 1);
    EXPECT_TRUE(StrokeTableGlyphLines(' ').empty());
    EXPECT_TRUE(StrokeTableGlyphLines(255).empty());
    EXPECT_TRUE(StrokeTableGlyphLines(0x82).empty());
    // "A": two slanted strokes and the bar, the pen lifted between them; "O" a closed ring.
    EXPECT_EQ(StrokeTableGlyphLines('A').size(), 3u);
    const std::vector<stStrokeTableLine> o = StrokeTableGlyphLines('O');
    ASSERT_GE(o.size(), 8u);
    EXPECT_EQ(o.front().x1, o.back().x2);
    EXPECT_EQ(o.front().y1, o.back().y2);
    // Every printable glyph draws, inside its cell (16 x 32 grid units, in tenths).
    for (int c = '!'; c <= '~'; ++c) {
        const std::vector<stStrokeTableLine> lines = StrokeTableGlyphLines(static_cast<uint8_t>(c));
        ASSERT_FALSE(lines.empty()) << c;
        for (const stStrokeTableLine& l : lines) {
            for (int16_t x : {l.x1, l.x2}) ASSERT_TRUE(x >= 0 && x <= 160) << c;
            for (int16_t y : {l.y1, l.y2}) ASSERT_TRUE(y >= 0 && y <= 320) << c;
        }
    }
}

TEST_F(ViewerDisplayTest, APaletteDisplayKeepsItsStaticColoursAtBothEnds)
{
    ASSERT_TRUE(Start());
    stPaletteEntry own[PALETTE_SIZE];
    for (int i = 0; i < PALETTE_SIZE; ++i) g_Palette[i] = {static_cast<uint8_t>(i), 7, static_cast<uint8_t>(255 - i), 0};
    std::memcpy(own, g_Palette, sizeof(own));

    // A true-colour display: nothing changes.
    g_PaletteDisplay = 0;
    SetupSystemPalette();
    EXPECT_EQ(std::memcmp(own, g_Palette, sizeof(own)), 0);
    EXPECT_EQ(g_PaletteDisplay, 0);

    std::vector<PALETTEENTRY> system(PALETTE_SIZE);
    for (int i = 0; i < PALETTE_SIZE; ++i) system[i] = {200, static_cast<BYTE>(i), 100, 0};
    {
        CTestPaletteDisplay display(system, 20);
        SetupSystemPalette();
    }
    EXPECT_EQ(g_PaletteDisplay, -1);
    for (int i = 0; i < PALETTE_SIZE; ++i) {
        SCOPED_TRACE(i);
        const bool fixed = i < 10 || i >= 246;
        EXPECT_EQ(g_Palette[i].red, fixed ? 200 : own[i].red);
        EXPECT_EQ(g_Palette[i].green, fixed ? i : own[i].green);
        EXPECT_EQ(g_Palette[i].blue, fixed ? 100 : own[i].blue);
    }
    g_PaletteDisplay = 0;
    InitDisplayColors();
}

TEST_F(ViewerDisplayTest, TheBarsOfTheViewerFrame)
{
    ASSERT_TRUE(Start());
    auto* frame = static_cast<CViewerMainFrame*>(app.m_pMainWnd);
    // The top bar paints its toggled-on buttons light yellow.
    int highlighted = 0;
    for (INT_PTR i = 0; i < frame->m_wndTopBar.m_Buttons.GetSize(); ++i)
        if (CColorMenuButton* b = frame->m_wndTopBar.m_Buttons[i].pButton) {
            EXPECT_EQ(b->m_CheckedFaceColor, VIEWER_BAR_HIGHLIGHT);
            ++highlighted;
        }
    EXPECT_GT(highlighted, 0);
    EXPECT_EQ(VIEWER_BAR_HIGHLIGHT, RGB(255, 255, 170));

    // A release over the mouse bar or its buttons, and only there, hides the
    // message. The frame's mouse bar is the TIN and point editing bar, which
    // this version does not create: the top bar stands in for it here.
    CKEZDialogBar& bar = frame->m_wndTopBar;
    HWND button = nullptr;
    for (INT_PTR i = 0; i < bar.m_Buttons.GetSize() && !button; ++i)
        if (bar.m_Buttons[i].pButton) button = bar.m_Buttons[i].pButton->m_hWnd;
    ASSERT_NE(button, nullptr);
    struct Case {
        const char* name;
        HWND target;
        UINT message;
        bool hides;
    };
    const Case cases[] = {
        {"a button of the bar", button, WM_LBUTTONUP, true},
        {"the bar", bar.m_hWnd, WM_LBUTTONUP, true},
        {"a press on the bar", bar.m_hWnd, WM_LBUTTONDOWN, false},
        {"the frame", frame->m_hWnd, WM_LBUTTONUP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowAlphaMessage("test");
        ASSERT_NE(g_AlphaMessageShown, 0);
        MSG msg{};
        msg.hwnd = c.target;
        msg.message = c.message;
        HandleMouseBarRelease(msg, bar);
        EXPECT_EQ(g_AlphaMessageShown == 0, c.hides);
        HideAlphaMessage();
    }
}
