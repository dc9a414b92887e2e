#pragma once
// Loading what the user chose of a LandXML file: the reader's full pass writes
// the chosen item as the program's own files into a private work folder
// (LandXmlConvert.h), and the first file written is loaded as its kind asks (a
// surface as the TIN, an alignment as the document's alignment, points
// appended, contours as the background drawing).

#include "exchange/LandXmlConvert.h"
#include "xml/LandXml.h"

#include <string>
#include <vector>

// The full pass over path with the reader's items (its work folder set), then
// the load. False when nothing was loaded because the reader wrote nothing, the
// document broke off, the name the surface or points would take is longer
// than a path or the item is an outline, which is not loaded (each with its
// message); true otherwise, also after
// the user cancelled the surface question.
// alignmentAsOtherRoute: an alignment is added to the other routes instead of
// being opened as the document.
bool LoadLandXmlData(const char* pathCp932, landxml& reader, bool alignmentAsOtherRoute = false);

class CWnd;

// The whole import of the chosen items: work folder, reader, full pass, load.
// 0 done, 2 failed.
int ImportLandXmlFile(const char* pathCp932, const std::vector<LandXmlImportItem>& items, bool skipHiddenTin,
                      bool alignmentAsOtherRoute = false);

// The content tree of a LandXML file (dialog 122): the file is scanned and the
// user picks one item of the offered kinds, shown with the note. True on OK
// with *items holding the scanned items, the picked one selected.
bool ChooseLandXmlItems(CWnd* owner, const char* pathCp932, const std::vector<int32_t>& offeredKinds,
                        const char* note, std::vector<LandXmlImportItem>* items);

// The kinds both imports offer, in the tree's order: alignment, points, surface, contours.
inline const std::vector<int32_t> LANDXML_IMPORT_KINDS = {LANDXML_ALIGNMENT, LANDXML_POINTS, LANDXML_SURFACE,
                                                          LANDXML_CONTOURS};
constexpr char LANDXML_IMPORT_NOTE[] =
    "対象データは \"路線\", \"点群\", \"面\", \"等高線\" です。\r\n点データは追加で読み込まれます。";
constexpr char LANDXML_COMMAND_NOTE[] =
    "対象データは \"路線\", \"点群\", \"面\", \"等高線\" です。\r\n点データは追加で読み込まれます。\r\n"
    "面データは現在の点,三角網はクリアされて読み込まれます。";

constexpr char LANDXML_SURFACE_QUESTION[] =
    "三角網データを読み込みます。\n\n"
    "[はい]　　　 現在のデータを削除して、新規で読み込みます。\n"
    "[いいえ]　　 追加で読み込みます。(追加三角網は中抜け状態になります。)\n"
    "[キャンセル] 読み込みを中止します。";
