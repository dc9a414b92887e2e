// Point-name colours and classes, and the point colour rule.

#include "PointColors.h"

#include "ColorTable.h"
#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "points/VisiblePoints.h"

namespace {

// Shifting a packed colour right by 2 spills the low bits of each byte into the top of the byte
// below, and the mask clears them: 0xFF8040 becomes 0x3FE010, then 0x3F2010.
constexpr uint32_t DARK_MASK = 0x3F3F3F;   // each byte divided by 4

uint32_t HexByte(const char* s)
{
    return static_cast<uint32_t>(HexDigitValue(s[0]) * 16 + HexDigitValue(s[1]));
}

// The low bit of each of the three bytes marks it as written, so a tail holding a zero or any even
// byte is refused and the name text is used instead.
bool CacheValid(const char* name)
{
    const auto* b = reinterpret_cast<const uint8_t*>(name);
    return b[NAME_CACHE_BYTE] == 0 && (b[9] & 1) && (b[10] & 1) && (b[11] & 1);
}

}  // namespace

// A character that is no hex digit counts as 0, so a malformed colour name still yields a colour
// and no error.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

const uint8_t g_IntensityGreyTable[INTENSITY_COUNT] = {
    64,  66,  68,  70,  72,  74,  76,  78,  80,  83,  85,  87,  89,  91,  94,  95,  98,  100, 102, 104, 106, 108, 110,
    113, 114, 117, 119, 121, 123, 125, 127, 129, 132, 134, 136, 138, 140, 142, 144, 146, 148, 150, 153, 154, 157, 159,
    161, 163, 165, 167, 169, 172, 174, 176, 178, 180, 182, 184, 186, 188, 190, 193, 195, 197, 199, 201, 203, 205, 207,
    209, 211, 214, 216, 218, 220, 222, 224, 226, 228, 231, 233, 235, 237, 239, 241, 243, 245, 247, 250, 252, 254};

// Returns 0 and leaves *color untouched unless the name starts with '#'.
int DecodeNameColor(const char* name, int32_t* color)
{
    if (name[0] != '#') return 0;
    if (g_RndIntensityMode) {
        // The unsigned cast keeps characters above 127 from turning negative; whatever falls
        // outside the table becomes white (255).
        const int k = static_cast<uint8_t>(name[INTENSITY_CHAR]) - INTENSITY_FIRST;
        const uint32_t g = k >= 0 && k < INTENSITY_COUNT ? g_IntensityGreyTable[k] : 255;
        *color = static_cast<int32_t>(g * 0x010101u);
        return 1;
    }
    *color = static_cast<int32_t>((HexByte(name + 1) << 16) | (HexByte(name + 3) << 8) | HexByte(name + 5));
    return 1;
}

// A valid tail wins over the text, even in intensity mode. On false *color keeps its value, which
// RndPointColor relies on for its palette default.
bool NameColor(const char* name, uint32_t* color)
{
    if (name[0] != '#') return false;
    const auto* b = reinterpret_cast<const uint8_t*>(name);
    if (CacheValid(name)) {
        *color = (uint32_t{b[11]} << 16) | (uint32_t{b[10]} << 8) | b[9];
        return true;
    }
    int32_t c;
    DecodeNameColor(name, &c);
    *color = static_cast<uint32_t>(c);
    return true;
}

// Setting the low bits shifts a channel by at most 1: "#102030" is cached as 0x112131. The buffer
// must reach at least to index 11.
void CacheNameColor(char* name)
{
    auto* b = reinterpret_cast<uint8_t*>(name);
    b[9] = static_cast<uint8_t>(HexByte(name + 5) | 1);
    b[10] = static_cast<uint8_t>(HexByte(name + 3) | 1);
    b[11] = static_cast<uint8_t>(HexByte(name + 1) | 1);
}

bool RndPointColor(const stRndPoint& p, uint32_t* color)
{
    const uint32_t* pal = g_DisplayPixelColors;
    uint32_t c = pal[p.flag2 ? PAL_RND_WORK : PAL_RND];
    if (g_ColorNameMarker == '#') {
        // A colour tail counts behind any name (the point colouring writes it
        // behind ordinary names); else a colour name gives its colour.
        if (CacheValid(p.name)) {
            const auto* b = reinterpret_cast<const uint8_t*>(p.name);
            c = (uint32_t{b[11]} << 16) | (uint32_t{b[10]} << 8) | b[9];
        } else {
            NameColor(p.name, &c);
        }
    }
    if (!RndPointDrawn(p)) return false;
    // From here later rules override earlier ones: the flag1 colour replaces palette and name
    // colours, and a pick or outline state replaces that.
    if (p.flag1) c = pal[PAL_RND_FLAG1];
    if (p.state & RND_STATE_PICK1)
        c = pal[PAL_RND_PICK1];
    else if (p.state & RND_STATE_PICK2)
        c = pal[PAL_RND_WORK];
    else if (p.state & RND_STATE_OUTLINE)
        c = pal[PAL_RND_OUTLINE];
    // Dimming comes last so that it darkens whichever colour won.
    if (p.state & (RND_STATE_NO_TIN | RND_STATE_DARK)) c = (c >> 2) & DARK_MASK;
    *color = c;
    return true;
}

bool RndPointDrawn(const stRndPoint& p)
{
    // A point without a height has a place in plan only: its placeholder 0 is no place in 3D.
    if (g_View3D && RndPointWithoutHeight(p)) return false;
    return RndFlagDrawn(p.flag1 != 0);
}

bool RndFlagDrawn(bool invalid)
{
    return !(invalid && g_HideInvalidPoints);
}

uint32_t PointClass(const char* name)
{
    // Testing the first character before the second keeps an empty name from being read past its
    // end.
    if (name[0] != '_') return POINT_CLASS_OTHER;
    switch (name[1]) {
    case 'C': return POINT_CLASS_C;
    case 'F': return POINT_CLASS_F;
    case 'N': return POINT_CLASS_N;
    case 'H': return POINT_CLASS_H;
    case 'W': return POINT_CLASS_W;
    default: return POINT_CLASS_OTHER;
    }
}

// The combination is matched as a whole, not bit by bit: 4 gives 2, 5 gives 1, and an unlisted 9
// gives 0.
int ClassColorIndex(uint32_t classes)
{
    switch (classes) {
    case 1: case 2: case 3: case 5: case 7: return 1;
    case 4: case 6: return 2;
    case 8: return 3;
    case 16: case 20: case 21: case 22: case 28: return 4;
    case 17: case 18: case 19: case 26: return 1;
    case 50: return 1;
    case 52: return 4;
    default: return 0;
    }
}
