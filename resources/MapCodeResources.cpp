// The digital mapping code table (text resource 407) and its choice dialog (2591).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/WinUser.h"

#include <cstring>

namespace {

// The classification code table of the public-survey standard map symbols, as
// far as its entries could be checked: every layer, and the items and figure
// classes confirmed so far. A fuller table placed as "JPDigitalMapCode.xml" in
// the user's data folder is read instead. The literal is compiled to CP932, as
// the declaration says.
const char kTable[] = R"(<?xml version="1.0" encoding="Shift-JIS"?>
<JPDigitalMapCodeXML src="公共測量標準図式 数値地形図データ取得分類コード表" date="2017-03-02">
<layers>
<layer code="00" name="未分類"/>
<layer code="11" name="境界・所属界"/>
<layer code="21" name="道路">
<data code="00" name="未分類"/>
<data code="01" name="道路縁（街区線）"/>
<data code="02" name="軽車道"/>
<data code="03" name="徒歩道"/>
<data code="06" name="庭園路等"/>
<data code="07" name="トンネル内の道路"/>
<data code="09" name="建設中の道路"/>
</layer>
<layer code="22" name="道路施設">
<data code="03" name="道路橋（高架部）">
<section code="21" name="高欄"/>
<section code="22" name="橋脚"/>
<section code="23" name="親柱"/>
</data>
</layer>
<layer code="23" name="鉄道"/>
<layer code="24" name="鉄道施設"/>
<layer code="25" name="線形図・杭打ち図">
<data code="07" name="役杭引出線"/>
<data code="07" name="役杭引出要素"/>
</layer>
<layer code="30" name="建物"/>
<layer code="34" name="建物の付属物"/>
<layer code="35" name="建物記号"/>
<layer code="41" name="公共施設"/>
<layer code="42" name="その他の小物体"/>
<layer code="51" name="水部"/>
<layer code="52" name="水部に関する構造物等"/>
<layer code="61" name="法面・構囲"/>
<layer code="62" name="諸地・場地"/>
<layer code="63" name="植生"/>
<layer code="65" name="用地"/>
<layer code="71" name="等高線"/>
<layer code="72" name="変形地"/>
<layer code="73" name="基準点"/>
<layer code="75" name="数値地形モデル"/>
<layer code="76" name="基準点網図"/>
<layer code="77" name="水準路線図"/>
<layer code="78" name="空中写真資料"/>
<layer code="79" name="応用測量整飾"/>
<layer code="81" name="注記"/>
<layer code="82" name="測量記録等"/>
</layers>
</JPDigitalMapCodeXML>
)";

const DialogTemplate kMapCode = [] {
    DialogTemplate t = ModalDialog(2591, "数値図化コード選択", 390, 135);
    const DWORD list = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    t.controls = {
        CustomControl(1545, WC_LISTVIEW, list).At(4, 4, 120, 106),
        CustomControl(1546, WC_LISTVIEW, list).At(130, 4, 150, 106),
        CustomControl(1547, WC_LISTVIEW, list).At(286, 4, 100, 106),
        Edit(1314, ES_READONLY | ES_AUTOHSCROLL).At(4, 116, 160, 13),
        DefPush(IDOK, "OK").At(336, 115, 50, 14),
    };
    return t;
}();

} // namespace

void RegisterMapCodeResources()
{
    RegisterDialogTemplate(&kMapCode);
    RegisterBlob("TEXT", 407, kTable, std::strlen(kTable));
}
