// The handle table, stock objects, pens, brushes and fonts, and the calls that
// work on any object: SelectObject, DeleteObject, GetObject.

#include "GdiInternal.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace gdi {

namespace {

// Handles are slot + 1 in the low 32 bits and the slot's generation above, so a
// deleted handle never names a later object.
struct Slot {
    // Null while the slot is free. The table holds only one reference; device contexts that
    // selected the object hold others.
    std::shared_ptr<GdiObj> obj;
    // Goes up by one at each Register into this slot, so the first object in a slot has generation
    // 1.
    uint32_t generation = 0;
};
std::vector<Slot>& Slots()
{
    static auto& slots = *new std::vector<Slot>;   // never destroyed: wrappers may outlive statics
    return slots;
}
// Indices of emptied slots. Register takes the most recently freed one first and grows the table
// only when this list is empty.
std::vector<uint32_t>& FreeSlots()
{
    static auto& free = *new std::vector<uint32_t>;
    return free;
}

// The widening test uses the width as passed, while the stored width is at least 1.
// MakePen(PS_DASH, 3, c) gives style PS_SOLID and width 3, and fullStyle still carries PS_DASH
// together with PS_GEOMETRIC. MakePen(PS_DASH, 0, c) stays a dashed pen of width 1.
std::shared_ptr<PenObj> MakePen(int style, int width, COLORREF color)
{
    auto pen = std::make_shared<PenObj>();
    pen->style = style & PS_STYLE_MASK;
    pen->width = std::max(1, width);
    pen->color = color & 0x00FFFFFF;
    pen->fullStyle = static_cast<DWORD>(pen->style);
    if (width > 1) {
        // Wider than one pixel: a geometric pen with round ends and joins, and
        // only the solid styles.
        pen->fullStyle |= PS_GEOMETRIC;
        if (pen->style != PS_NULL && pen->style != PS_INSIDEFRAME) pen->style = PS_SOLID;
    }
    return pen;
}

// Only the three colour bytes are kept, so the top byte of a COLORREF never reaches a comparison
// or a GetObject result.
std::shared_ptr<BrushObj> MakeSolidBrush(COLORREF color)
{
    auto brush = std::make_shared<BrushObj>();
    brush->style = BS_SOLID;
    brush->color = color & 0x00FFFFFF;
    return brush;
}

std::shared_ptr<FontObj> MakeFont(int height, int weight, BYTE pitchAndFamily, const char* face)
{
    auto font = std::make_shared<FontObj>();
    font->lf.lfHeight = height;
    font->lf.lfWeight = weight;
    font->lf.lfCharSet = SHIFTJIS_CHARSET;
    font->lf.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(font->lf.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

// The stock mark is what makes DeleteObject leave the object in the table, so it is set here for
// all stock pens, brushes and fonts.
template <class T> HGDIOBJ RegisterStock(std::shared_ptr<T> obj)
{
    obj->stock = true;
    return reinterpret_cast<HGDIOBJ>(Register(std::move(obj)));
}

// Hatch bits of an 8 x 8 cell.
bool HatchBit(int hatch, int x, int y)
{
    // The lines lie on the last row and last column of the cell, and the diagonals on x == y and x
    // + y == 7. HS_CROSS therefore sets 15 of the 64 cells: 8 in row 7, 8 in column 7, with the
    // corner shared.
    const bool h = y == 7, v = x == 7, f = x == y, b = x == 7 - y;
    switch (hatch) {
    case HS_HORIZONTAL: return h;
    case HS_VERTICAL: return v;
    case HS_FDIAGONAL: return f;
    case HS_BDIAGONAL: return b;
    case HS_CROSS: return h || v;
    case HS_DIAGCROSS: return f || b;
    }
    return false;
}

// Copies a bitmap into a pattern brush (the brush keeps its own copy).
bool FillPattern(BrushObj& brush, BitmapObj& bm)
{
    // The cells are appended row by row, which is the py * pw + px order that Paint::At later
    // reads.
    PixelView v = bm.View();
    if (!v.Valid()) return false;
    brush.pw = v.width;
    brush.ph = v.height;
    brush.monoPattern = bm.mono;
    std::vector<uint32_t> row(static_cast<size_t>(v.width));
    for (int y = 0; y < v.height; ++y) {
        ReadRow(v, y, 0, v.width, row.data());
        for (uint32_t value : row) {
            // Mono patterns stay as bits because their colours come from the context at paint
            // time. Others are stored as COLORREF, since the format of the destination is known
            // only in BrushPaint.
            if (bm.mono) brush.patternBits.push_back(static_cast<uint8_t>(value));
            else brush.patternColors.push_back(ValueToColor(v, value));
        }
    }
    return true;
}

}  // namespace

// Recursive, so a thread that already holds it can enter another exported call, as SelectObject
// does with SelectClipRgn. The table functions below do not lock by themselves; their callers must
// hold it.
std::recursive_mutex& Lock()
{
    static auto& m = *new std::recursive_mutex;
    return m;
}

// Puts the object in a free or new slot and returns its handle. The first object ever gets slot 0
// and generation 1, so its handle is 0x100000001; once it is deleted, the next object in that slot
// gets 0x200000001.
uintptr_t Register(std::shared_ptr<GdiObj> obj)
{
    auto& slots = Slots();
    auto& free = FreeSlots();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    // Taken only after the possible emplace_back, which can move the whole vector. For the same
    // reason no Slot pointer may be kept across a Register call.
    Slot& s = slots[index];
    ++s.generation;
    // The shift needs a 64-bit uintptr_t. Adding 1 to the index keeps the low half nonzero, so no
    // handle is ever null.
    const uintptr_t handle = (static_cast<uintptr_t>(s.generation) << 32) | (index + 1u);
    // The object remembers its own handle so that SelectObject and GetCurrentObject can return it.
    // This must come before the move below, which empties obj.
    obj->handle = handle;
    s.obj = std::move(obj);
    return handle;
}

// Gives null for a null handle, a slot number past the table, a free slot, or a handle whose
// generation is out of date.
static Slot* SlotOf(const void* handle)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    const uint32_t index = static_cast<uint32_t>(v & 0xFFFFFFFFu);
    const uint32_t generation = static_cast<uint32_t>(v >> 32);
    auto& slots = Slots();
    if (index == 0 || index > slots.size()) return nullptr;
    Slot& s = slots[index - 1];
    // Both tests are needed. Unregister leaves the generation as it is, so until the slot is
    // reused only the empty obj tells that the handle is dead; after reuse only the generation
    // does.
    return (s.obj && s.generation == generation) ? &s : nullptr;
}

// An unknown or already removed handle does nothing. Without that check a second call would put
// the same slot on the free list twice, and two objects would end up sharing it.
void Unregister(uintptr_t handle)
{
    Slot* s = SlotOf(reinterpret_cast<const void*>(handle));
    if (!s) return;
    // Drops the table's reference only. An object still selected in a context stays alive, but its
    // handle no longer resolves.
    s->obj.reset();
    FreeSlots().push_back(static_cast<uint32_t>(s - Slots().data()));
}

// Returns an owning reference, for callers such as SelectObject that keep the object beyond the
// lookup.
std::shared_ptr<GdiObj> FindShared(const void* handle)
{
    Slot* s = SlotOf(handle);
    return s ? s->obj : nullptr;
}

// Returns a borrowed pointer. It stays good only while the table or another owner holds the
// object, so use it under the lock and not after Unregister.
GdiObj* Find(const void* handle)
{
    Slot* s = SlotOf(handle);
    return s ? s->obj.get() : nullptr;
}

// Makes the whole stock set on the first call and then only looks handles up. The flag is a plain
// bool, so callers must hold the lock.
std::shared_ptr<GdiObj> StockObject(int index)
{
    // Indexed directly by the stock constants, with DC_PEN as the highest. Entries not filled
    // below stay null and are reported as missing.
    static std::array<HGDIOBJ, DC_PEN + 1> stock{};
    static bool made = false;
    if (!made) {
        made = true;
        stock[WHITE_BRUSH] = RegisterStock(MakeSolidBrush(RGB(255, 255, 255)));
        stock[LTGRAY_BRUSH] = RegisterStock(MakeSolidBrush(RGB(192, 192, 192)));
        stock[GRAY_BRUSH] = RegisterStock(MakeSolidBrush(RGB(128, 128, 128)));
        stock[DKGRAY_BRUSH] = RegisterStock(MakeSolidBrush(RGB(64, 64, 64)));
        stock[BLACK_BRUSH] = RegisterStock(MakeSolidBrush(RGB(0, 0, 0)));
        auto nullBrush = std::make_shared<BrushObj>();
        nullBrush->style = BS_NULL;
        stock[NULL_BRUSH] = RegisterStock(nullBrush);
        stock[WHITE_PEN] = RegisterStock(MakePen(PS_SOLID, 1, RGB(255, 255, 255)));
        stock[BLACK_PEN] = RegisterStock(MakePen(PS_SOLID, 1, RGB(0, 0, 0)));
        stock[NULL_PEN] = RegisterStock(MakePen(PS_NULL, 1, 0));
        stock[OEM_FIXED_FONT] = RegisterStock(MakeFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal"));
        stock[ANSI_FIXED_FONT] = RegisterStock(MakeFont(13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier"));
        stock[ANSI_VAR_FONT] = RegisterStock(MakeFont(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
        stock[SYSTEM_FONT] = RegisterStock(MakeFont(16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "System"));
        // An alias: both indices return the same object and the same handle.
        stock[DEVICE_DEFAULT_FONT] = stock[SYSTEM_FONT];
        stock[SYSTEM_FIXED_FONT] = RegisterStock(MakeFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys"));
        stock[DEFAULT_GUI_FONT] = RegisterStock(MakeFont(-12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS UI Gothic"));
        auto dcBrush = MakeSolidBrush(RGB(255, 255, 255));
        // With this flag BrushPaint ignores the brush's own colour and uses the dcBrushColor of
        // the context being painted. DC_PEN works the same way through PenColor.
        dcBrush->dcBrush = true;
        stock[DC_BRUSH] = RegisterStock(dcBrush);
        auto dcPen = MakePen(PS_SOLID, 1, 0);
        dcPen->dcPen = true;
        stock[DC_PEN] = RegisterStock(dcPen);
    }
    if (index < 0 || index >= static_cast<int>(stock.size()) || !stock[index]) return nullptr;
    return FindShared(stock[index]);
}

// One mono bitmap shared by all users and made on first use. The static reference keeps it alive.
std::shared_ptr<BitmapObj> DefaultBitmap()
{
    static std::shared_ptr<BitmapObj> bm;
    if (!bm) {
        bm = NewBitmap(1, 1, 1, 2);
        bm->mono = true;
        // As a stock object it never gets a selectedInto owner, so any number of memory contexts
        // can have it selected at once.
        bm->stock = true;
        Register(bm);
    }
    return bm;
}

// Turns a brush into a Paint whose values are already in the pixel format and palette of v, so the
// result must not be used on a view of another format. Returns false, leaving *out untouched, when
// there is nothing to paint: no brush, BS_NULL or an empty pattern.
bool BrushPaint(DcObj& dc, const BrushObj* brush, const PixelView& v, int rop2, Paint* out)
{
    if (!brush || brush->style == BS_NULL) return false;
    if (brush->style == BS_SOLID) {
        *out = SolidPaint(v, brush->dcBrush ? dc.st.dcBrushColor : brush->color, rop2);
        return true;
    }
    Paint p;
    p.rop2 = rop2;
    p.orgX = dc.st.brushOrg.x;
    p.orgY = dc.st.brushOrg.y;
    if (brush->style == BS_HATCHED) {
        p.pw = p.ph = 8;
        const uint32_t fg = ColorToValue(v, brush->color), bg = ColorToValue(v, dc.st.bkColor);
        const bool opaque = dc.st.bkMode == OPAQUE;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool on = HatchBit(brush->hatch, x, y);
                p.pattern.push_back(on ? fg : bg);
                // In transparent mode the cells between the hatch lines get mask 0 and
                // Paint::Drawn skips them. HS_HORIZONTAL then draws only row 7, 8 of 64 cells; in
                // opaque mode all 64 are drawn, 56 of them in the background colour.
                p.patternMask.push_back(on || opaque ? 1 : 0);
            }
        }
    } else {
        p.pw = brush->pw;
        p.ph = brush->ph;
        if (brush->monoPattern) {
            const uint32_t fg = ColorToValue(v, dc.st.textColor), bg = ColorToValue(v, dc.st.bkColor);
            // A set bit takes the background colour and a clear bit the text colour, as
            // ValueConverter does for mono sources. No mask is filled, so every cell is drawn.
            for (uint8_t bit : brush->patternBits) p.pattern.push_back(bit ? bg : fg);
        } else {
            for (COLORREF c : brush->patternColors) p.pattern.push_back(ColorToValue(v, c));
        }
        // Paint::At takes a zero pw to mean a solid colour, so an empty pattern must not get
        // through as a Paint.
        if (p.pw <= 0 || p.ph <= 0) return false;
    }
    *out = std::move(p);
    return true;
}

Paint SolidPaint(const PixelView& v, COLORREF color, int rop2)
{
    Paint p;
    p.rop2 = rop2;
    p.value = ColorToValue(v, color);
    return p;
}

COLORREF PenColor(const DcObj& dc, const PenObj& pen) { return pen.dcPen ? dc.st.dcPenColor : pen.color; }

}  // namespace gdi

using namespace gdi;

// ---- Exported: objects ----------------------------------------------------------

HGDIOBJ GetStockObject(int index)
{
    GDI_LOCK;
    auto obj = StockObject(index);
    return obj ? reinterpret_cast<HGDIOBJ>(obj->handle) : nullptr;
}

// A stock object reports success and stays in place. Contexts are refused here, and so is a bitmap
// still selected into one; a stale or null handle gives FALSE.
BOOL DeleteObject(HGDIOBJ obj)
{
    GDI_LOCK;
    GdiObj* o = Find(obj);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    if (o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
    if (o->type == OBJ_BITMAP && static_cast<BitmapObj*>(o)->selectedInto) return FALSE;
    // A pen, brush or font still selected lives on in its context until replaced.
    Unregister(o->handle);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ obj)
{
    GDI_LOCK;
    GdiObj* o = Find(obj);
    return o ? o->type : 0;
}

// Returns the handle of the object replaced, or null on failure with the context unchanged.
// Regions differ: their result is the code from SelectClipRgn, not a handle.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    std::shared_ptr<GdiObj> o = FindShared(obj);
    if (!dc || !o) return nullptr;
    DcState& st = dc->st;
    auto swapIn = [](auto& slot, auto next) -> HGDIOBJ {
        // Read before the assignment, which may release the last reference to an object deleted
        // while selected. The caller then gets a handle that no longer resolves, which SlotOf
        // detects.
        HGDIOBJ old = slot ? reinterpret_cast<HGDIOBJ>(slot->handle) : nullptr;
        slot = std::move(next);
        return old;
    };
    switch (o->type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return swapIn(st.pen, std::static_pointer_cast<PenObj>(o));
    case OBJ_BRUSH:
        return swapIn(st.brush, std::static_pointer_cast<BrushObj>(o));
    case OBJ_FONT:
        return swapIn(st.font, std::static_pointer_cast<FontObj>(o));
    case OBJ_BITMAP: {
        auto bm = std::static_pointer_cast<BitmapObj>(o);
        if (!dc->memory) return nullptr;
        // An ordinary bitmap can be in one context at a time; selecting it again into the same
        // context is allowed.
        if (!bm->stock && bm->selectedInto && bm->selectedInto != dc) return nullptr;
        // The old bitmap is released before the new one is claimed. When both are the same bitmap,
        // the other order would leave it selected but without an owner, and DeleteObject would
        // accept it.
        if (st.bitmap && !st.bitmap->stock) st.bitmap->selectedInto = nullptr;
        if (!bm->stock) bm->selectedInto = dc;
        dc->ClipChanged();
        return swapIn(st.bitmap, bm);
    }
    case OBJ_REGION:
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(obj))));
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: return HandleOf<HGDIOBJ>(dc->st.pen.get());
    case OBJ_BRUSH: return HandleOf<HGDIOBJ>(dc->st.brush.get());
    case OBJ_FONT: return HandleOf<HGDIOBJ>(dc->st.font.get());
    case OBJ_BITMAP: return HandleOf<HGDIOBJ>(dc->st.bitmap.get());
    }
    return nullptr;
}

// With a null out it returns the size needed; with a buffer that is too small it returns 0 and
// writes nothing.
int GetObject(HGDIOBJ obj, int size, LPVOID out)
{
    GDI_LOCK;
    GdiObj* o = Find(obj);
    if (!o) return 0;
    auto give = [&](const void* data, int need) {
        if (!out) return need;
        if (size < need) return 0;
        std::memcpy(out, data, static_cast<size_t>(need));
        return need;
    };
    switch (o->type) {
    case OBJ_PEN: {
        auto* pen = static_cast<PenObj*>(o);
        LOGPEN lp{static_cast<UINT>(pen->style), {pen->width, 0}, pen->color};
        return give(&lp, sizeof(lp));
    }
    case OBJ_EXTPEN: {
        auto* pen = static_cast<PenObj*>(o);
        const size_t entries = pen->userStyle.size();
        // EXTLOGPEN already has room for one style entry, so only the others add to the size: 3
        // entries need 2 extra DWORDs. The test for zero keeps the unsigned subtraction from
        // wrapping.
        std::vector<uint8_t> buf(sizeof(EXTLOGPEN) + (entries > 0 ? entries - 1 : 0) * sizeof(DWORD));
        auto* elp = reinterpret_cast<EXTLOGPEN*>(buf.data());
        elp->elpPenStyle = pen->fullStyle;
        elp->elpWidth = static_cast<DWORD>(pen->width);
        elp->elpBrushStyle = BS_SOLID;
        elp->elpColor = pen->color;
        elp->elpNumEntries = static_cast<DWORD>(entries);
        for (size_t i = 0; i < entries; ++i) elp->elpStyleEntry[i] = pen->userStyle[i];
        return give(buf.data(), static_cast<int>(buf.size()));
    }
    case OBJ_BRUSH: {
        auto* brush = static_cast<BrushObj*>(o);
        LOGBRUSH lb{brush->style, brush->color, static_cast<ULONG_PTR>(brush->hatch)};
        return give(&lb, sizeof(lb));
    }
    case OBJ_FONT:
        return give(&static_cast<FontObj*>(o)->lf, sizeof(LOGFONTA));
    case OBJ_BITMAP: {
        auto* bm = static_cast<BitmapObj*>(o);
        DIBSECTION ds{};
        ds.dsBm.bmWidth = bm->width;
        ds.dsBm.bmHeight = bm->height;
        ds.dsBm.bmWidthBytes = bm->stride;
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = static_cast<WORD>(bm->bpp);
        ds.dsBm.bmBits = bm->dib ? bm->memory.get() : nullptr;
        // The full DIBSECTION goes only to a caller whose size has room for it. Any smaller size,
        // even for a DIB, is answered with the plain BITMAP part.
        if (bm->dib && size >= static_cast<int>(sizeof(DIBSECTION))) {
            ds.dsBmih = bm->header;
            ds.dsBmih.biSizeImage = static_cast<DWORD>(bm->stride) * static_cast<DWORD>(bm->height);
            return give(&ds, sizeof(DIBSECTION));
        }
        return give(&ds.dsBm, sizeof(BITMAP));
    }
    }
    return 0;
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    GDI_LOCK;
    // Styles above PS_INSIDEFRAME, such as PS_USERSTYLE, need data that only ExtCreatePen takes.
    if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME) return nullptr;
    return ToHandle<HPEN>(Register(MakePen(style, width, color)));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

// Pens that are not geometric must have width 1, and a user style needs 1 to 16 entries. The
// OBJ_EXTPEN type makes GetObject answer with an EXTLOGPEN, while SelectObject puts the pen in the
// same place as an ordinary one.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles)
{
    GDI_LOCK;
    if (!brush) return nullptr;
    const bool geometric = (style & PS_TYPE_MASK) == static_cast<DWORD>(PS_GEOMETRIC);
    if (!geometric && width != 1) return nullptr;
    const int kind = static_cast<int>(style & PS_STYLE_MASK);
    if (kind == PS_USERSTYLE && (styleCount == 0 || styleCount > 16 || !styles)) return nullptr;
    auto pen = std::make_shared<PenObj>();
    pen->type = OBJ_EXTPEN;
    // A null brush makes the pen invisible by style, while fullStyle keeps the style the caller
    // asked for.
    pen->style = brush->lbStyle == BS_NULL ? PS_NULL : kind;
    pen->width = std::max<int>(1, static_cast<int>(width));
    pen->color = brush->lbColor & 0x00FFFFFF;
    pen->fullStyle = style;
    if (kind == PS_USERSTYLE) pen->userStyle.assign(styles, styles + styleCount);
    return ToHandle<HPEN>(Register(pen));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    GDI_LOCK;
    return ToHandle<HBRUSH>(Register(MakeSolidBrush(color)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    GDI_LOCK;
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    auto brush = std::make_shared<BrushObj>();
    brush->style = BS_HATCHED;
    brush->hatch = hatch;
    brush->color = color & 0x00FFFFFF;
    return ToHandle<HBRUSH>(Register(brush));
}

// The pixels are copied, so the bitmap may be changed or deleted afterwards without affecting the
// brush.
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    GDI_LOCK;
    BitmapObj* bm = FindBitmap(bitmap);
    if (!bm) return nullptr;
    auto brush = std::make_shared<BrushObj>();
    brush->style = BS_PATTERN;
    brush->hatch = static_cast<int>(reinterpret_cast<uintptr_t>(bitmap) & 0x7FFFFFFF);
    if (!FillPattern(*brush, *bm)) return nullptr;
    return ToHandle<HBRUSH>(Register(brush));
}

// Takes no lock because the calls it forwards to do. BS_NULL returns the shared stock brush, which
// a caller may pass to DeleteObject without effect; other unlisted styles give null.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb) return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    return nullptr;
}

HFONT CreateFontIndirectA(const LOGFONTA* lf)
{
    GDI_LOCK;
    if (!lf) return nullptr;
    auto font = std::make_shared<FontObj>();
    font->lf = *lf;
    // The caller's name may fill all LF_FACESIZE bytes without a terminator, so the last byte is
    // forced to zero.
    font->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return ToHandle<HFONT>(Register(font));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR face)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // The structure starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the name stays
    // terminated. A null face leaves it empty.
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}
