// The number edits of a dialog's data exchange: a field goes into its member
// only when the whole field is one finite number the member holds; anything
// else shows the message, puts the focus back on the edit and leaves the
// member and the dialog as they were. Driven by a script that types and clicks OK.

#include "platform/afx/Afx.h"
#include "platform/testkit/HeadlessUi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr int DIALOG_ID = 64020;
constexpr int DOUBLE_ID = 1601;
constexpr int FLOAT_ID = 1602;
constexpr int INT_ID = 1603;
constexpr int UINT_ID = 1604;
constexpr int RANGED_ID = 1605;

// The fixture registers the address of this object, and static storage keeps that address valid
// through every test.
const DialogTemplate kNumbersDialog = [] {
    DialogTemplate t;
    t.id = DIALOG_ID;
    t.caption = "numbers";
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.cx = 160;
    t.cy = 120;
    t.controls = {Edit(DOUBLE_ID).At(5, 5, 80, 12),   Edit(FLOAT_ID).At(5, 20, 80, 12),
                  Edit(INT_ID).At(5, 35, 80, 12),     Edit(UINT_ID).At(5, 50, 80, 12),
                  Edit(RANGED_ID).At(5, 65, 80, 12),  DefPush(IDOK, "OK").At(5, 90, 40, 14),
                  Push(IDCANCEL, "Cancel").At(50, 90, 40, 14)};
    return t;
}();

class NumbersDialog : public CDialog {
public:
    NumbersDialog() : CDialog(MAKEINTRESOURCE(DIALOG_ID), nullptr) {}
    // The starting values differ from each other and from zero, and 1.5 and 2.5 are exact in
    // binary, so a later equality check shows whether a refused field touched its member.
    double m_Double = 1.5;
    float m_Float = 2.5f;
    int m_Int = 3;
    UINT m_Uint = 4;
    double m_Ranged = 5.0;   // 0 to 10

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, DOUBLE_ID, m_Double);
        DDX_Text(dx, FLOAT_ID, m_Float);
        DDX_Text(dx, INT_ID, m_Int);
        DDX_Text(dx, UINT_ID, m_Uint);
        DDX_Text(dx, RANGED_ID, m_Ranged);
        // The limits are tested on the member, so this must follow the transfer that fills it. A
        // typed 11 parses as a number and is refused only here, while "nan" already fails in
        // DDX_Text with the plain number message.
        DDV_MinMaxDouble(dx, m_Ranged, 0.0, 10.0);
    }
};

// A u8 literal holds UTF-8 whatever the execution charset; the cast only views its bytes as char.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class DataExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDialogTemplate(&kNumbersDialog); }
    HeadlessUi ui;
};

TEST_F(DataExchangeTest, AFieldThatIsNoNumberTheMemberHoldsIsRefusedAndSaid)
{
    const std::string number = Utf8(u8"数値を入力してください。");
    const std::string integer = Utf8(u8"整数を入力してください。");
    const std::string positive = Utf8(u8"正の整数を入力してください。");
    const std::string ranged = Utf8(u8"0 から 10 の数値を入力してください。");
    // Some entries are well-formed but too big for their member: 1e400 exceeds a double, 1e300 and
    // -1e39 exceed a float (about 3.4e38), 3000000000 exceeds 2147483647, and 4294967296 is 2^32.
    // "1O.5" contains the letter O, not a zero.
    struct Case {
        int id;
        const char* typed;
        const std::string* message;
    } cases[] = {
        {DOUBLE_ID, "nan", &number},       {DOUBLE_ID, "-inf", &number},     {DOUBLE_ID, "infinity", &number},
        {DOUBLE_ID, "0x10", &number},      {DOUBLE_ID, "1e400", &number},    {DOUBLE_ID, "12,5", &number},
        {DOUBLE_ID, "12abc", &number},     {DOUBLE_ID, "", &number},         {DOUBLE_ID, "1O.5", &number},
        {FLOAT_ID, "1e300", &number},      {FLOAT_ID, "-1e39", &number},     {FLOAT_ID, "nan", &number},
        {INT_ID, "0x10", &integer},        {INT_ID, "3000000000", &integer}, {INT_ID, "12.5", &integer},
        {INT_ID, "inf", &integer},         {UINT_ID, "-1", &positive},       {UINT_ID, "4294967296", &positive},
        {UINT_ID, "0x10", &positive},      {RANGED_ID, "11", &ranged},       {RANGED_ID, "nan", &number},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + c.typed + "\"");
        ui.ClearMessageBoxes();
        // Starts as true, so the check after DoModal also fails if the script never ran.
        bool endedOnOk = true;
        HWND focused = nullptr;
        // The script has to be in place before DoModal, which returns only once the dialog has
        // ended.
        ui.OnModal(DIALOG_ID, [&](DialogDriver& d) {
            d.SetText(c.id, c.typed);
            d.Click(IDOK);
            endedOnOk = d.IsEnded();
            // Focus is compared here because the edit's window exists only while the dialog is
            // open.
            focused = ::GetFocus() == d.Item(c.id) ? d.Item(c.id) : nullptr;
            // A refused OK leaves the dialog running, so Cancel is what lets DoModal return, with
            // IDCANCEL.
            if (!d.IsEnded()) d.Click(IDCANCEL);
        });
        NumbersDialog dlg;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_FALSE(endedOnOk);
        EXPECT_TRUE(focused);
        // Exactly one message means the exchange stopped at the refused field; the assertion also
        // guards the index below.
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, *c.message);
        EXPECT_EQ(dlg.m_Double, 1.5);
        EXPECT_EQ(dlg.m_Float, 2.5f);
        EXPECT_EQ(dlg.m_Int, 3);
        EXPECT_EQ(dlg.m_Uint, 4u);
    }
}

TEST_F(DataExchangeTest, WholeNumbersWithBlanksAroundAreTaken)
{
    ui.OnModal(DIALOG_ID, [&](DialogDriver& d) {
        // Values at the edge of acceptance: -12.5e1 is -125, 3.4e38 lies just under the float
        // maximum, 4294967295 is 2^32 - 1, and 10 shows that the upper limit is inclusive.
        d.SetText(DOUBLE_ID, " -12.5e1\t");
        d.SetText(FLOAT_ID, "3.4e38");
        d.SetText(INT_ID, " +42 ");
        d.SetText(UINT_ID, "4294967295");
        d.SetText(RANGED_ID, "10");
        d.Click(IDOK);
    });
    NumbersDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(dlg.m_Double, -125.0);
    EXPECT_EQ(dlg.m_Float, 3.4e38f);
    EXPECT_EQ(dlg.m_Int, 42);
    EXPECT_EQ(dlg.m_Uint, 4294967295u);
    EXPECT_EQ(dlg.m_Ranged, 10.0);
}

} // namespace
