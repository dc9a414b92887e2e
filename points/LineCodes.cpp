/*
 * Stores lines and triangle marks in the point names themselves, as linked lists: a member's name
 * holds its own three-character code and the code of the point that follows, while a head holds a
 * width in place of the own code. Clicks extend a chain one point at a time; other passes renumber
 * the chains, erase them, write their points out or report repeated codes. g_LineCode is the code
 * the next point receives, g_LinePrevCode the one before it, and g_LineLastPoint the point to link
 * from, with 0 when no line is open.
 */
#include "points/LineCodes.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/PickLists.h"
#include "app/StoreEdits.h"
#include "platform/base/CString.h"
#include "platform/base/NumberField.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

char g_LineCode[LINE_CODE_BYTES] = "";
char g_LinePrevCode[LINE_CODE_BYTES] = "";
int32_t g_LineLastPoint = 0;
int32_t g_LineWidth = LINE_WIDTH_DEFAULT;

namespace {

// Positions inside a numbered name.
constexpr int NAME_CODE = 1;          // own code, characters 1-3
constexpr int NAME_KIND = 4;          // '.', 'W', 'T' or the end
constexpr int NAME_NEXT = 5;          // code of the next point, characters 5-7
constexpr int NAME_LINKED_BYTES = 8;  // a name with a link ends after character 7

// Marks of the renumbering.
constexpr uint8_t CHAIN_MEMBER = 0x01;   // has an own code
constexpr uint8_t CHAIN_LINKED = 0x02;   // names a successor
constexpr uint8_t CHAIN_HEAD = 0x04;     // head of a white line or triangle mark

constexpr const char* FILE_RULE = "******************************";
constexpr int FILE_RULES = 5;
constexpr int FILE_NAME_COLUMNS = RND_TEXT_NAME_COLUMNS;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHeadKind(char c) { return c == 'W' || c == 'w' || c == 'T' || c == 't'; }

// The number of a numeric code: its three characters (blanks, then digits) and
// the digits that follow them, as one whole integer; a run too long for 32 bits
// counts as the largest.
int32_t CodeNumber(const char* text)
{
    // Starts past the third character, so the caller must have made sure that three are there.
    // "1234" counts as 1234, while "012.013" stops at the dot and gives 12.
    const char* end = text + 3;
    while (IsDigit(*end)) ++end;
    int32_t v = 0;
    return ReadIntegerField(text, end, 0, INT32_MAX, &v) == NUMBER_OK ? v : INT32_MAX;
}

char* NameOf(int32_t k) { return g_RndPoints[k].name; }

// The name the numbering gives: '_', then up to seven more characters; the
// rest of the field is cleared.
void SetName(int32_t k, const char* text)
{
    char* name = NameOf(k);
    std::memset(name, 0, RND_NAME_BYTES);
    std::snprintf(name, RND_NAME_BYTES, "%s", text);
}

// Numbered-point values in use: own codes and head widths (characters 1..).
std::unordered_set<int32_t> UsedCodeValues()
{
    // A head such as "_005W008" adds its width 5, so code 005 is passed over as well.
    std::unordered_set<int32_t> used;
    for (int32_t k = 1; k <= g_RndCount; ++k)
        if (IsLineCodeName(NameOf(k))) used.insert(ParseLineCode(NameOf(k) + NAME_CODE));
    return used;
}

// One character of a code advanced by one; *carry tells whether the next
// character to the left must advance too.
char AdvanceLetter(char c, bool* carry)
{
    *carry = false;
    const auto u = static_cast<unsigned char>(c);
    if (c == ' ') return 'A';
    if (c == 'Z') return 'a';
    if (c == 'z') {
        *carry = true;
        return 'A';
    }
    if (u < static_cast<unsigned char>('z')) return static_cast<char>(u + 1);
    *carry = true;
    return c;
}

void RememberLastPoint(int32_t k)
{
    g_LineLastPoint = k;
    g_PickPointA = k;
}

// The bookkeeping after a point got the current code: it becomes the previous
// code, the code moves on, and the point is the last numbered one.
void TakeCurrentCode(int32_t picked, int32_t* lineCount)
{
    // The picked point must already bear the code: NextFreeLineCode reads the names to see what is
    // taken, and it overwrites g_LineCode, hence the copy first.
    std::memcpy(g_LinePrevCode, g_LineCode, LINE_CODE_BYTES);
    NextFreeLineCode();
    ++*lineCount;
    RememberLastPoint(picked);
}

// The first click of a new line or mark: the picked point becomes its head.
void StartHead(int32_t picked, char kind, int32_t* lineCount)
{
    std::memcpy(g_LinePrevCode, g_LineCode, LINE_CODE_BYTES);
    NextFreeLineCode();
    ++*lineCount;
    RememberLastPoint(picked);
    char name[RND_NAME_BYTES + 8];
    // With current code 007 and width 5 the head becomes "_005W008", linked to a code that the
    // second click will give. Widths up to 999 keep kind and link at their fixed positions.
    std::snprintf(name, sizeof(name), "_%03d%c%s", g_LineWidth, kind, g_LineCode);
    SetName(picked, name);
}

void NameAsChainEnd(int32_t k)
{
    char name[RND_NAME_BYTES];
    std::snprintf(name, sizeof(name), "_%s", g_LineCode);
    SetName(k, name);
}

// Continuing a line from a point picked first: its code (or, on a head, the
// code it links to) becomes current.
bool TakeUpLine(int32_t picked)
{
    char* name = NameOf(picked);
    if (!IsLineCodeName(name)) return false;
    const char kind = name[NAME_KIND];
    const size_t length = strnlen(name, RND_NAME_BYTES);
    // A member or chain end makes its own code the previous one, and the current code moves to a
    // free one for the next click to link to.
    if ((kind == '\0' || kind == ' ' || kind == '.') && length > 3) {
        std::memcpy(g_LineCode, name + NAME_CODE, 3);
        g_LineCode[3] = '\0';
        std::memcpy(g_LinePrevCode, g_LineCode, LINE_CODE_BYTES);
        NextFreeLineCode();
    } else if ((kind == 'W' || kind == 'w') && length >= NAME_LINKED_BYTES) {
        std::memcpy(g_LineCode, name + NAME_NEXT, 3);
        g_LineCode[3] = '\0';
        std::memcpy(g_LinePrevCode, g_LineCode, LINE_CODE_BYTES);
        // While no name holds the head's linked code, it stays current and the next click fills
        // it; otherwise a new code is taken and the next click redirects the head.
        if (IsLineCodeUsed()) NextFreeLineCode();
    } else {
        return false;
    }
    RememberLastPoint(picked);
    return true;
}

// A pick list without the points that go, the others through their new numbers.
void RenumberPickList(int32_t* list, int32_t entries, int32_t count)
{
    // list[0] is the count and list[n + 1] may repeat the first entry to close the ring, so two
    // places are kept back from the array size.
    const int32_t n = std::clamp(list[0], 0, entries - 2);
    const bool closed = n > 0 && list[n + 1] != 0 && list[n + 1] == list[1];
    int32_t kept = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t p = list[i];
        // New numbers are looked up by old index, so this must run before the points are moved.
        // Example: {3, 5, 8, 9, 5} with 5 becoming 4, 8 removed and 9 becoming 7 ends as {2, 4, 7,
        // 4, 0}.
        const int32_t to = p >= 1 && p <= count ? g_RndPoints[p].work[RND_WORK_RENUMBER] : p;
        if (to != 0) list[++kept] = to;
    }
    for (int32_t i = kept + 1; i <= n + 1; ++i) list[i] = 0;
    if (closed && kept > 0) list[kept + 1] = list[1];
    list[0] = kept;
}

} // namespace

// ---- Code arithmetic ---------------------------------------------------------------------

int32_t ParseLineCode(const char* text)
{
    // 0 stands both for text that is no code and for "000"; RenumberLineChains takes it as no
    // link.
    if (!text || strnlen(text, 3) < 3) return 0;
    const char c0 = text[0], c1 = text[1], c2 = text[2];
    if (!IsDigit(c0) && c0 != ' ') return 0;
    if (IsDigit(c2) && (IsDigit(c1) || (c0 == ' ' && c1 == ' '))) return CodeNumber(text);
    // Other codes pack their characters into three bytes, which puts them above every three-digit
    // number: "0AB" gives 0x304142, or 3162434.
    return (static_cast<unsigned char>(c0) << 16) | (static_cast<unsigned char>(c1) << 8) |
           static_cast<unsigned char>(c2);
}

void IncrementLineCode(char* code)
{
    if (!IsDigit(code[0]) && code[0] != ' ') return;
    if ((IsDigit(code[2]) && IsDigit(code[1])) || (code[0] == ' ' && code[1] == ' ')) {
        const int32_t n = CodeNumber(code);
        // 997 gives 998, but 998 goes on to "0AA", so counting up does not reach 999.
        if (n < 998) std::snprintf(code, LINE_CODE_BYTES, "%03d", n + 1);
        else std::memcpy(code, "0AA", LINE_CODE_BYTES);
        return;
    }
    bool carry = false;
    // Letters run from A to Z, then a to z, before they carry: "0AZ" gives "0Aa", "0Az" gives
    // "0BA" and "0zz" gives "1AA".
    code[2] = AdvanceLetter(code[2], &carry);
    if (!carry) return;
    code[1] = AdvanceLetter(code[1], &carry);
    if (!carry) return;
    if (code[0] == ' ') code[0] = '1';
    else if (code[0] == '9') code[0] = '0';
    else code[0] = static_cast<char>(code[0] + 1);
}

// Reverses ParseLineCode, with blanks turned into zeros: 7 gives "007" and 0x304142 gives "0AB".
// The buffer needs LINE_CODE_BYTES.
void LineCodeOfValue(int32_t value, char* code)
{
    if (value >= 0 && value < 1000) {
        std::snprintf(code, LINE_CODE_BYTES, "%03d", value);
        return;
    }
    code[0] = static_cast<char>((value >> 16) & 0xFF);
    code[1] = static_cast<char>((value >> 8) & 0xFF);
    code[2] = static_cast<char>(value & 0xFF);
    code[3] = '\0';
}

bool IsLineCodeName(const char* name) { return name[0] == '_' && IsDigit(name[1]); }

// ---- The current code ------------------------------------------------------------------------

void FindMaxLineCode()
{
    std::memcpy(g_LineCode, "000", LINE_CODE_BYTES);
    int32_t best = -1, winner = 0;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        const char* name = NameOf(k);
        if (!IsLineCodeName(name) || name[NAME_KIND] == 'W' || name[NAME_KIND] == 'T') continue;
        const int32_t v = ParseLineCode(name + NAME_CODE);
        if (v >= best) {
            best = v;
            winner = k;
        }
    }
    if (winner == 0) return;
    std::memcpy(g_LineCode, NameOf(winner) + NAME_CODE, 3);
    g_LineCode[3] = '\0';
}

bool IsLineCodeUsed() { return UsedCodeValues().count(ParseLineCode(g_LineCode)) != 0; }

bool NextFreeLineCode()
{
    // One set serves the whole search, as no name changes meanwhile. The code advances before it
    // is tested, so even a free current code is passed over; true means every try met a used code.
    const std::unordered_set<int32_t> used = UsedCodeValues();
    bool inUse = true;
    for (int i = 0; i < NEXT_FREE_CODE_TRIES && inUse; ++i) {
        IncrementLineCode(g_LineCode);
        inUse = used.count(ParseLineCode(g_LineCode)) != 0;
    }
    return inUse;
}

void ResetLineCode()
{
    FindMaxLineCode();
    NextFreeLineCode();
}

// ---- A click of the numbering tool -------------------------------------------------------------

bool NumberPickedPoint(int32_t mode, int32_t picked, int32_t* lineCount)
{
    if (picked < 1 || picked > g_RndCount) return false;
    const int32_t previous = g_LineLastPoint >= 1 && g_LineLastPoint <= g_RndCount ? g_LineLastPoint : 0;
    const bool codeReady = std::strlen(g_LineCode) == 3;
    switch (mode) {
    case LINE_NUMBER_LINE:
        if (previous == 0) {
            StartHead(picked, 'W', lineCount);
            return true;
        }
        if (picked == previous || !codeReady) return false;
        {
            char name[RND_NAME_BYTES + 8];
            // The previous point is renamed now that its successor is known; a count of 1 means it
            // is the head. After "_005W008" the second point becomes "_008"; the third click turns
            // that into "_008.009" and names its own point "_009".
            if (*lineCount == 1) std::snprintf(name, sizeof(name), "_%03dW%s", g_LineWidth, g_LineCode);
            else std::snprintf(name, sizeof(name), "_%s.%s", g_LinePrevCode, g_LineCode);
            SetName(previous, name);
        }
        NameAsChainEnd(picked);
        TakeCurrentCode(picked, lineCount);
        return true;
    case LINE_NUMBER_CONTINUE:
        if (previous == 0) return TakeUpLine(picked);
        if (picked == previous || !codeReady) return false;
        {
            char* name = NameOf(previous);
            // Only an empty kind becomes a dot, so a head stays a head and just gets a new link:
            // with current code 013, "_012" turns into "_012.013" and "_005W008" into "_005W013".
            if (name[NAME_KIND] == '\0' || name[NAME_KIND] == ' ') name[NAME_KIND] = '.';
            std::memcpy(name + NAME_NEXT, g_LineCode, 3);
            std::memset(name + NAME_LINKED_BYTES, 0, RND_NAME_BYTES - NAME_LINKED_BYTES);
        }
        NameAsChainEnd(picked);
        TakeCurrentCode(picked, lineCount);
        return true;
    case LINE_NUMBER_TRIANGLE:
        if (previous == 0) {
            StartHead(picked, 'T', lineCount);
            return true;
        }
        if (picked == previous || !codeReady) return false;
        {
            char name[RND_NAME_BYTES + 8];
            std::snprintf(name, sizeof(name), "_%03dT%s", g_LineWidth, g_LineCode);
            SetName(previous, name);
        }
        NameAsChainEnd(picked);
        TakeCurrentCode(picked, lineCount);
        // A triangle mark is complete with its second point: the count is then 2, and clearing the
        // state lets the next click open a new mark.
        if (*lineCount > 1) {
            *lineCount = 0;
            g_LineLastPoint = 0;
            g_PickPointA = 0;
        }
        return true;
    default: return false;
    }
}

// ---- Renumbering -------------------------------------------------------------------------------

void RenumberLineChains()
{
    const int32_t n = g_RndCount;
    std::vector<uint8_t> mark(static_cast<size_t>(n) + 1, 0);
    std::vector<int32_t> number(static_cast<size_t>(n) + 1, 0);
    std::vector<int32_t> chain(static_cast<size_t>(n) + 1, 0);   // the head that numbered a point; 0 none
    // The first member (lowest index) with each own code.
    std::unordered_map<int32_t, int32_t> memberByCode;
    // Three passes: classify the names, follow each head while putting new numbers aside, then
    // rewrite. Links can only be followed while the old codes are still in the names, so the
    // passes must stay apart.
    for (int32_t k = 1; k <= n; ++k) {
        const char* name = NameOf(k);
        if (!IsLineCodeName(name)) continue;
        uint8_t m = IsDigit(name[NAME_NEXT]) ? CHAIN_LINKED : 0;
        const char kind = name[NAME_KIND];
        // A head's first three characters are a width, so it is no member; a kind other than a
        // head's or a dot ends the chain, whatever follows it.
        if (IsHeadKind(kind)) m |= CHAIN_HEAD;
        else if (kind == '.') m |= CHAIN_MEMBER;
        else m = CHAIN_MEMBER;
        mark[static_cast<size_t>(k)] = m;
        // emplace keeps the first point of a repeated code; later ones are not reached through it
        // and lose their names in the last pass.
        if (m & CHAIN_MEMBER) memberByCode.emplace(ParseLineCode(name + NAME_CODE), k);
    }

    for (int32_t h = 1; h <= n; ++h) {
        if (mark[static_cast<size_t>(h)] != (CHAIN_HEAD | CHAIN_LINKED)) continue;
        // This number is just a base and is not written into the head: with current code 013 the
        // members become 014, 015 and so on.
        number[static_cast<size_t>(h)] = ParseLineCode(g_LineCode);
        chain[static_cast<size_t>(h)] = h;
        int32_t from = h;
        int32_t link = ParseLineCode(NameOf(h) + NAME_NEXT);
        while (link != 0) {
            const auto it = memberByCode.find(link);
            if (it == memberByCode.end()) break;
            const int32_t k = it->second;
            if (chain[static_cast<size_t>(k)] == h) {
                // A link back into this chain: the point before ends the chain.
                mark[static_cast<size_t>(from)] &= static_cast<uint8_t>(~CHAIN_LINKED);
                NameOf(from)[NAME_KIND] = '\0';
                break;
            }
            // Steps by one without asking for free codes, since the last pass rebuilds each link
            // as the own number plus one.
            IncrementLineCode(g_LineCode);
            number[static_cast<size_t>(k)] = ParseLineCode(g_LineCode);
            chain[static_cast<size_t>(k)] = h;
            if (!(mark[static_cast<size_t>(k)] & CHAIN_LINKED)) break;
            from = k;
            link = ParseLineCode(NameOf(k) + NAME_NEXT);
        }
    }

    for (int32_t k = 1; k <= n; ++k) {
        const uint8_t m = mark[static_cast<size_t>(k)];
        if (!(m & (CHAIN_MEMBER | CHAIN_LINKED))) continue;
        char* name = NameOf(k);
        // No head leads to this member, so its name is cleared; ordinary names and heads without a
        // link were passed over above.
        if (chain[static_cast<size_t>(k)] == 0) {
            std::memset(name, 0, RND_NAME_BYTES);
            continue;
        }
        char code[LINE_CODE_BYTES];
        LineCodeOfValue(number[static_cast<size_t>(k)], code);
        if (m & CHAIN_MEMBER) std::memcpy(name + NAME_CODE, code, 3);
        if (m & CHAIN_LINKED) {
            IncrementLineCode(code);
            // Measured before the link is written, because the copy may lengthen the name. A name
            // of 8 or more characters keeps its tail.
            const bool shortName = strnlen(name, RND_NAME_BYTES) < NAME_LINKED_BYTES;
            std::memcpy(name + NAME_NEXT, code, 3);
            if (shortName) name[NAME_LINKED_BYTES] = '\0';
        }
    }
    ResetLineCode();
}

// ---- Erasing -------------------------------------------------------------------------------------

int32_t EraseLineNumbering()
{
    const int32_t count = g_RndCount;
    if (count <= 0 || !g_RndPoints) return 0;
    // Must come first: the loop reads this mark from the work slot and then stores the new number
    // in the same slot.
    MarkPointsInUse(count);
    int32_t kept = 0;
    for (int32_t k = 1; k <= count; ++k) {
        stRndPoint& p = g_RndPoints[k];
        const bool numbered = IsLineCodeName(p.name);
        // Points in use stay but lose their name. Of five points with 2 and 4 numbered and 4 in
        // use, the slots become 1, 0, 2, 3, 4 and one point is removed.
        const bool stays = !numbered || p.work[RND_WORK_RENUMBER] == RND_RENUMBER_USED;
        if (numbered) std::memset(p.name, 0, RND_NAME_BYTES);
        p.work[RND_WORK_RENUMBER] = stays ? ++kept : 0;
    }
    const int32_t removed = count - kept;
    if (removed > 0) {
        RenumberTinAndOutline(count);
        RenumberPickList(g_PickList, PICK_LIST_ENTRIES, count);
        RenumberPickList(g_PickList2, PICK_LIST2_ENTRIES, count);
        // The target index never passes k, so moving points down overwrites none that is still to
        // be read.
        for (int32_t k = 1, to = 0; k <= count; ++k)
            if (g_RndPoints[k].work[RND_WORK_RENUMBER] != 0 && ++to != k) g_RndPoints[to] = g_RndPoints[k];
        g_RndCount = kept;
        WriteRndEndRecord(g_RndPoints, kept);
        if (kept == 0) g_RndValid = 0;
    }
    ResetLineCode();
    return removed;
}

// ---- The point file ------------------------------------------------------------------------------

int32_t CountLineCodePoints()
{
    int32_t n = 0;
    for (int32_t k = 1; k <= g_RndCount; ++k) n += IsLineCodeName(NameOf(k)) ? 1 : 0;
    return n;
}

bool WriteLineCodePoints(FILE* fp)
{
    bool ok = true;
    for (int i = 0; i < FILE_RULES; ++i) ok = ok && std::fprintf(fp, "%s\r\n", FILE_RULE) > 0;
    for (int32_t k = 1; k <= g_RndCount && ok; ++k) {
        const stRndPoint& p = g_RndPoints[k];
        if (!IsLineCodeName(p.name)) continue;
        char name[RND_NAME_BYTES + 1] = {};
        std::memcpy(name, p.name, RND_NAME_BYTES);
        TruncateSjisString(name, FILE_NAME_COLUMNS);
        // A flag of two or more characters keeps the next one on its column; a
        // line that cannot be written as it reads back leaves the file unwritten.
        std::string line;
        ok = FormatRndTextLine(line, name, p.X, p.Y, p.Z, 1, p.flag2, p.flag3) &&
             std::fprintf(fp, "%s\r\n", line.c_str()) > 0;
    }
    // Flushing here brings out errors of buffered writes before success is reported; the file
    // stays open for the caller.
    return ok && std::fflush(fp) == 0 && !std::ferror(fp);
}

std::string RepeatedLineCodesText(int32_t firstAdded, const char* from)
{
    std::unordered_map<int32_t, int32_t> holders;
    for (int32_t k = 1; k <= g_RndCount; ++k)
        if (IsLineCodeName(NameOf(k))) ++holders[ParseLineCode(NameOf(k) + NAME_CODE)];
    std::unordered_set<int32_t> shared;
    int32_t first = 0;
    for (int32_t k = std::max(firstAdded, 1); k <= g_RndCount; ++k) {
        if (!IsLineCodeName(NameOf(k))) continue;
        const int32_t code = ParseLineCode(NameOf(k) + NAME_CODE);
        // The insert keeps a code from counting twice: if points 3, 11 and 12 hold "_012" and 11
        // is the first added, the text reports one code and point 11.
        if (holders[code] < 2 || !shared.insert(code).second) continue;
        if (!first) first = k;
    }
    if (shared.empty()) return "";
    const std::string name(NameOf(first), strnlen(NameOf(first), RND_NAME_BYTES));
    return StringPrintf("%s\nで加えた点の線番号 %d 個が、ほかの点にも付いています（最初: 点 %d の %s）。\n"
                        "線の点がつながるのは同じ番号の点です。別の測量の点とつながらないよう、名前を確かめてください。",
                        from, static_cast<int>(shared.size()), static_cast<int>(first), name.c_str());
}
