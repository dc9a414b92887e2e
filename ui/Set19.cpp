// The zone dialog and its table of the 19 plane rectangular zones.

#include "ui/Set19.h"

#include "app/Geodesy.h"

#include <iterator>

namespace {

constexpr int IDC_ZONE = 1200, IDC_AREA = 1320, IDC_LATITUDE = 1322, IDC_LONGITUDE = 1323;
constexpr int IDC_DATUM_GROUP = 1900, IDC_TOKYO = 1633, IDC_WORLD = 1636, IDC_CONVERT = 1076;

struct stZoneText {
    const char* latitude;
    const char* longitude;
    // Entries left out in the table are null. Zones 11 and 13 fill all five places and have no
    // null at the end, so a loop over the parts must also stop at the array size.
    const char* area[5];   // parts of the area text; null after the last
};

// The zones 1..19 as published for the plane rectangular coordinate system.
const stZoneText kZones[PLANE_ZONE_COUNT] = {
    {" 33度 0分0秒", "129度30分0秒",
     {"長崎県　鹿児島県のうち",
      "北方北緯32度南方北緯27度西方東経128度18分東方東経130度を境界線とする区域内（奄美群島は東経130度13分までを含む。)にあるすべての島、小島、環礁及び岩礁"}},
    {" 33度 0分0秒", "131度 0分0秒", {"福岡県　佐賀県　熊本県　大分県　宮崎県　鹿児島県", "（１系に規定する区域を除く。)"}},
    {" 36度 0分0秒", "132度10分0秒", {"山口県　島根県　広島県"}},
    {" 33度 0分0秒", "133度30分0秒", {"香川県　愛媛県　徳島県　高知県"}},
    {" 36度 0分0秒", "134度20分0秒", {"兵庫県　鳥取県　岡山県"}},
    {" 36度 0分0秒", "136度 0分0秒", {"京都府　大阪府　福井県　滋賀県　三重県　奈良県　和歌山県"}},
    {" 36度 0分0秒", "137度10分0秒", {"石川県　富山県　岐阜県　愛知県"}},
    {" 36度 0分0秒", "138度30分0秒", {"新潟県　長野県　山梨県　静岡県"}},
    {" 36度 0分0秒", "139度50分0秒",
     {"東京都（１４系、１８系及び１９系に規定する区域を除く。)", "福島県　栃木県　茨城県　埼玉県　千葉県　群馬県　神奈川県"}},
    {" 40度 0分0秒", "140度50分0秒", {"青森県　秋田県　山形県　岩手県　宮城県"}},
    {" 44度 0分0秒", "140度15分0秒",
     {"小樽市　函館市　伊達市　北斗市", "北海道後志総合振興局の所管区域",
      "北海道胆振総合振興局の所管区域のうち豊浦町、壮瞥町及び洞爺湖町", "北海道渡島総合振興局の所管区域",
      "北海道檜山振興局の所管区域"}},
    {" 44度 0分0秒", "142度15分0秒", {"北海道（１１系及び１３系に規定する区域を除く。）"}},
    {" 44度 0分0秒", "144度15分0秒",
     {"北見市　帯広市　釧路市　網走市　根室市",
      "北海道オホーツク総合振興局の所管区域のうち美幌町、津別町、斜里町、清里町、小清水町、訓子府町、置戸町、佐呂間町及び大空町",
      "北海道十勝総合振興局の所管区域", "北海道釧路総合振興局の所管区域", "北海道根室振興局の所管区域"}},
    {" 26度 0分0秒", "142度 0分0秒", {"東京都のうち北緯28度から南であり、", "かつ東経140度30分から東であり東経143度から西である区域"}},
    {" 26度 0分0秒", "127度30分0秒", {"沖縄県のうち東経126度から東であり、", "かつ東経130度から西である区域"}},
    {" 26度 0分0秒", "124度 0分0秒", {"沖縄県のうち東経126度から西である区域"}},
    {" 26度 0分0秒", "131度 0分0秒", {"沖縄県のうち東経130度から東である区域"}},
    {" 20度 0分0秒", "136度 0分0秒", {"東京都のうち北緯28度から南であり、", "かつ東経140度30分から西である区域"}},
    {" 26度 0分0秒", "154度 0分0秒", {"東京都のうち北緯28度から南であり、", "かつ東経143度から東である区域"}},
};

// The single place where a zone number becomes a table index: zone 1 is entry 0 and zone 19 is
// entry 18. Any other number gives null, which the three text functions below turn into an empty
// text.
const stZoneText* ZoneText(int32_t zone)
{
    return (zone >= 1 && zone <= PLANE_ZONE_COUNT) ? &kZones[zone - 1] : nullptr;
}

} // namespace

const char* ZoneOriginLatitudeText(int32_t zone)
{
    const stZoneText* z = ZoneText(zone);
    return z ? z->latitude : "";
}

const char* ZoneOriginLongitudeText(int32_t zone)
{
    const stZoneText* z = ZoneText(zone);
    return z ? z->longitude : "";
}

CString ZoneAreaText(int32_t zone)
{
    CString text;
    const stZoneText* z = ZoneText(zone);
    if (!z) return text;
    for (size_t i = 0; i < std::size(z->area) && z->area[i]; ++i) {
        // The text opens with a line break, and each later part is set off by a tab and two line
        // breaks. Zone 2, with two parts, becomes "\r\n", the first part, "\t\r\n\r\n", the second
        // part.
        text += i == 0 ? "\r\n" : "\t\r\n\r\n";
        text += z->area[i];
    }
    return text;
}

// ---- The dialog ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSet_19, CDialogEx)
    ON_CBN_SELCHANGE(IDC_ZONE, OnZoneChange)
    ON_BN_CLICKED(IDC_TOKYO, OnTokyoDatum)
    ON_BN_CLICKED(IDC_WORLD, OnWorldDatum)
    ON_BN_CLICKED(IDC_CONVERT, OnConvert)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSet_19::CSet_19(CWnd* parent) : CDialogEx(IDD, parent) {}

void CSet_19::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_ZONE, m_ZoneList);
}

BOOL CSet_19::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    CComboBox* list = &m_ZoneList;
    // OnZoneChange reads the zone as list index + 1, so the list must keep this order. Sorted as
    // text, "10" would come before "2" and the numbers would no longer match.
    for (int zone = 1; zone <= PLANE_ZONE_COUNT; ++zone) {
        char text[8];
        std::snprintf(text, sizeof(text), "%d", zone);
        list->AddString(text);
    }
    // A zone outside the table leaves the list without a selection and the text fields as they
    // are.
    if (ZoneText(m_Zone)) {
        list->SetCurSel(m_Zone - 1);
        ShowZone(m_Zone);
    }
    CheckDlgButton(m_SourceDatum ? IDC_WORLD : IDC_TOKYO, BST_CHECKED);
    CheckDlgButton(m_SourceDatum ? IDC_TOKYO : IDC_WORLD, BST_UNCHECKED);
    CheckDlgButton(IDC_CONVERT, m_Convert > 0 ? BST_CHECKED : BST_UNCHECKED);
    auto show = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    // m_Convert has three meanings on entry. Positive shows the conversion controls with the box
    // ticked, negative shows them unticked, and 0 hides them. In the last case the two datum
    // buttons alone come back, under an empty group title, when m_ChosenDatum is 0 or more.
    if (m_Convert != 0) {
        for (int id : {IDC_CONVERT, IDC_DATUM_GROUP, IDC_TOKYO, IDC_WORLD}) show(id, true);
    } else {
        for (int id : {IDC_CONVERT, IDC_DATUM_GROUP, IDC_TOKYO, IDC_WORLD}) show(id, false);
        if (m_ChosenDatum >= 0) {
            SetDlgItemText(IDC_DATUM_GROUP, "");
            for (int id : {IDC_DATUM_GROUP, IDC_TOKYO, IDC_WORLD}) show(id, true);
            // The ticks set earlier came from m_SourceDatum; when only the datum pair is shown,
            // the chosen datum replaces them.
            CheckDlgButton(IDC_WORLD, m_ChosenDatum ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(IDC_TOKYO, m_ChosenDatum ? BST_UNCHECKED : BST_CHECKED);
        }
    }
    // Negative only meant "shown but unticked", and that has been used above. From here on the
    // field is 0 or 1, as OnConvert also leaves it, so this must not move before the visibility
    // test.
    if (m_Convert < 0) m_Convert = 0;
    // Held in a member because OnCtlColor hands out the handle and Windows paints with it after
    // the handler has returned.
    m_WhiteBrush.CreateSolidBrush(RGB(255, 255, 255));
    return TRUE;
}

void CSet_19::ShowZone(int32_t zone)
{
    SetDlgItemText(IDC_AREA, ZoneAreaText(zone));
    SetDlgItemText(IDC_LATITUDE, ZoneOriginLatitudeText(zone));
    SetDlgItemText(IDC_LONGITUDE, ZoneOriginLongitudeText(zone));
}

void CSet_19::OnZoneChange()
{
    const int index = m_ZoneList.GetCurSel();
    // GetCurSel gives a negative value when nothing is selected, and the earlier zone is then
    // kept.
    if (index < 0) return;
    ShowZone(index + 1);
    m_Zone = index + 1;
}

void CSet_19::OnTokyoDatum() { m_SourceDatum = m_ChosenDatum = 0; }
void CSet_19::OnWorldDatum() { m_SourceDatum = m_ChosenDatum = 1; }
void CSet_19::OnConvert() { m_Convert = IsDlgButtonChecked(IDC_CONVERT) == BST_CHECKED ? 1 : 0; }

// Takes the datum from the buttons and not only from clicks. OnInitDialog ticks one of them even
// when they are hidden, so a datum that was never clicked is still stored. With World ticked from
// the start, for example, m_ChosenDatum becomes 1.
void CSet_19::OnOK()
{
    if (IsDlgButtonChecked(IDC_TOKYO) == BST_CHECKED) m_ChosenDatum = 0;
    if (IsDlgButtonChecked(IDC_WORLD) == BST_CHECKED) m_ChosenDatum = 1;
    EndDialog(IDOK);
}

HBRUSH CSet_19::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    // Colour requests can arrive before OnInitDialog has reached the line that creates the brush,
    // so its handle is tested. Until then the base class answers.
    if (wnd && wnd->GetDlgCtrlID() == IDC_AREA && m_WhiteBrush.m_hObject) {
        // Lets the white brush show behind the letters in place of the text background colour.
        dc->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(m_WhiteBrush.m_hObject);
    }
    return CDialogEx::OnCtlColor(dc, wnd, ctlColor);
}
