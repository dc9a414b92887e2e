// The table of import kinds and the readers it names.

#include "exchange/ImportKinds.h"

#include "platform/res/Resources.h"

#include <cstring>
#include <strings.h>

namespace {

// Keeps one constant row per import kind and looks rows up by kind number. The small wrappers give
// readers with different parameter lists one common signature, each taking from the call struct
// what its reader needs. A kind without a row gets a separate fallback row, so a lookup always
// yields one. The file filter is built from the same row: named pairs cut out of a string
// resource, then the row's own pair, then the pair for all files.
constexpr int IDS_FILTERS = 5307;
constexpr char ALL_FILES[] = "すべてのファイル|*.*|";

int ReadDelimited(const char* path, const stImportReadCall& c, stImportFileReport* report)
{
    return ImportDelimitedPoints(path, c.options, c.caption, report);
}

// A custom layout that is one of the fixed ones goes to the faster reader.
int ReadCustom(const char* path, const stImportReadCall& c, stImportFileReport* report)
{
    // The fixed reader is not given c.columns, so fixedLayout has to be worked out from those same
    // columns; ImportFiles does it once per import with CustomLayoutIsFixed.
    return c.fixedLayout ? ImportDelimitedPoints(path, c.options, c.caption, report)
                         : ImportSeparatedPoints(path, c.options, c.columns, c.caption, report);
}

int ReadText(const char* path, const stImportReadCall& c, stImportFileReport* report)
{
    return ImportTextPoints(path, c.options, c.caption, report);
}

int ReadCl3(const char* path, const stImportReadCall& c, stImportFileReport* report)
{
    return ImportCl3Points(path, c.options, c.caption, report);
}

int ReadLas(const char* path, const stImportReadCall& c, stImportFileReport* report)
{
    return ImportLasPoints(path, c.readFiles, c.caption, report);
}

// A scanner file by its extension: ".rdbx" or ".rxp"; any other is not opened.
int ReadScanner(const char* path, const stImportReadCall& c, stImportFileReport* report)
{
    // The last dot of the whole path counts: "a.d/scan" gives ".d/scan", which matches neither
    // extension and ends in the refusal below.
    const char* dot = std::strrchr(path, '.');
    if (dot && strcasecmp(dot, ".rdbx") == 0) return ImportRdbxPoints(path, c.caption);
    if (dot && strcasecmp(dot, ".rxp") == 0) return ImportRxpPoints(path, c.caption);
    // ImportProblemText goes by the report and never sees the result code, so this flag is what
    // gets the file named in the message.
    report->openFailed = true;
    return IMPORT_UNUSABLE;
}

int ReadLandXml(const char* path, const stImportReadCall& c, stImportFileReport*)
{
    // The loader's return value goes on unchanged as the reader's result, and ImportFiles compares
    // it with the IMPORT_ codes.
    return c.loadLandXml ? c.loadLandXml(path, c.landXmlItems, c.skipHiddenTin) : IMPORT_UNUSABLE;
}

// FilterPair compares these texts with the descriptions in string 5307, so a text changed here
// alone drops its pair from the filter.
constexpr const char* TEXT_FILTERS[2] = {"テキストファイル", "ＣＳＶファイル"};

//  kind, caption, filterNames, ownFilter, read,
//  multiSelect, firstFileOnly, swapXY, roundCm, intensityLimit, general, skipHiddenTin,
//  textLayout, columnLayout, contentTree
constexpr stImportKindInfo KINDS[] = {
    {IMPORT_KIND_TEXT, "テキスト ファイル (複数可) ", {TEXT_FILTERS[0], TEXT_FILTERS[1]}, "", ReadDelimited,
     true, false, true, true, true, true, false, true, false, false},
    {IMPORT_KIND_SIMA, "SIMA ファイル", {"SIMAファイル", nullptr}, "", ReadText,
     false, false, false, false, false, true, false, false, false, false},
    {IMPORT_KIND_RANDOM, "ランダム ファイル (複数可) ", {"ランダムファイル", nullptr}, "", ReadText,
     true, false, false, true, false, true, false, false, false, false},
    {IMPORT_KIND_CUSTOM, "カスタムテキスト ファイル (複数可) ", {TEXT_FILTERS[0], TEXT_FILTERS[1]}, "", ReadCustom,
     true, false, false, true, true, true, false, false, true, false},
    {IMPORT_KIND_LAS, "LAS(LAZ) ファイル (複数可) ", {}, "LAS File (*.las,*.laz)|*.las;*.laz|", ReadLas,
     true, false, false, false, false, false, false, false, false, false},
    {IMPORT_KIND_LANDXML, "Land XML ファイル", {}, "LandXML File  (*.xml)|*.xml|", ReadLandXml,
     false, true, false, false, false, false, true, false, false, true},
    {IMPORT_KIND_CL3, "CL3 ファイル (複数可) ", {}, "CL3 File (*.CL3)|*.CL3|", ReadCl3,
     true, false, false, false, true, false, false, false, false, false},
    {IMPORT_KIND_RIEGL, "リーグル ファイル (rdbx,rxp)(複数可) ", {}, "Riegl File (*.rdbx,*.rxp)|*.rdbx;*.rxp|",
     ReadScanner, true, false, false, false, false, false, false, false, false, false},
    // A GPS log is converted in its own window; nothing is read into the points.
    {IMPORT_KIND_NMEA, "GPS ログ ファイル 変換 (NMEA)", {}, "GPS log File (NMEA)|*.log;*.txt;*.csv;*.nmea|", nullptr,
     false, false, false, false, false, false, false, false, false, false},
};

// Kept out of KINDS so that code walking ImportKindTable does not meet it.
constexpr stImportKindInfo OTHER_KIND = {-1, "", {}, "", ReadText,
                                         true, false, false, false, false, true, false, false, false, false};

// The "description|pattern|" pair of string 5307 whose description is name.
CString FilterPair(const char* name)
{
    const CString all = LoadStringOrEmpty(IDS_FILTERS);
    std::vector<CString> parts;
    int start = 0;
    for (int i = 0; i < all.GetLength(); ++i) {
        // Only text closed by a bar becomes a part: "A|*.a|B|*.b" gives A, *.a and B, and B then
        // has no pattern to pair with.
        if (all[i] != '|') continue;
        parts.push_back(all.Mid(start, i - start));
        start = i + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        CString d = parts[i];
        // Leading blanks are dropped for the comparison only; the returned pair keeps them.
        d.TrimLeft();
        if (d == name) return parts[i] + "|" + parts[i + 1] + "|";
    }
    return "";
}

} // namespace

std::span<const stImportKindInfo> ImportKindTable() { return KINDS; }

const stImportKindInfo& ImportKindInfo(int32_t kind)
{
    for (const stImportKindInfo& k : KINDS)
        if (k.kind == kind) return k;
    // The entry's kind is then -1, not the number asked for.
    return OTHER_KIND;
}

CString ImportKindFilter(int32_t kind)
{
    const stImportKindInfo& info = ImportKindInfo(kind);
    CString own;
    // Rows written with {} hold two null names and so add only their own filter.
    for (const char* name : info.filterNames)
        if (name) own += FilterPair(name);
    own += info.ownFilter;
    return own + ALL_FILES;
}
