// LAZ in point-wise chunks: the item coders of point formats 0 to 3 that
// predict each field from the point before, the compression record and the
// chunk table (the coding parts are in LazCoder.h).

#include "cloudlink/LazCodec.h"
#include "cloudlink/LazCoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace cloudlink {

namespace {

using namespace lazcoder;

// Which of the 16 return slots, and which of the 8 height levels, a point of
// return r of n takes.
constexpr uint8_t RETURN_SLOT[8][8] = {
    {15, 14, 13, 12, 11, 10, 9, 8}, {14, 0, 1, 3, 6, 10, 10, 9},   {13, 1, 2, 4, 7, 11, 11, 10},
    {12, 3, 4, 5, 8, 12, 12, 11},   {11, 6, 7, 8, 9, 13, 13, 12},  {10, 10, 11, 12, 13, 14, 14, 13},
    {9, 10, 11, 12, 13, 14, 15, 14}, {8, 9, 10, 11, 12, 13, 14, 15}};
// The level is the distance between r and n, so last returns share level 0 whatever n is. Both
// tables are read as [n][r]: return 1 of 3 takes slot RETURN_SLOT[3][1] = 3 and level 2.
constexpr uint8_t RETURN_LEVEL[8][8] = {{0, 1, 2, 3, 4, 5, 6, 7}, {1, 0, 1, 2, 3, 4, 5, 6}, {2, 1, 0, 1, 2, 3, 4, 5},
                                        {3, 2, 1, 0, 1, 2, 3, 4}, {4, 3, 2, 1, 0, 1, 2, 3}, {5, 4, 3, 2, 1, 0, 1, 2},
                                        {6, 5, 4, 3, 2, 1, 0, 1}, {7, 6, 5, 4, 3, 2, 1, 0}};

// ---- Item decoders -----------------------------------------------------------------

class CItemCoder {
public:
    // Coders are owned and destroyed through pointers to this base.
    virtual ~CItemCoder() = default;
    // Must be called once with the chunk's plain first record before Next or Write, because the
    // second point is predicted from it.
    virtual void Start(const unsigned char* first) = 0;
    // Decodes one item of the next point. The items of a record share one arithmetic stream, so
    // they have to be called in layout order.
    virtual void Next(CArithDecoder& dec, unsigned char* item) = 0;
    // Mirror of Next: both must use the same models, contexts and order of fields, since the
    // stream carries no marks by which a decoder could find its place again.
    virtual void Write(CArithEncoder& enc, const unsigned char* item) = 0;
};

// The 20 bytes of X, Y, Z, intensity, return bits, class, scan angle, user data
// and point source.
class CPoint10Coder : public CItemCoder {
public:
    void Start(const unsigned char* first) override
    {
        std::memcpy(m_last, first, 20);
        // A second point with no changed field copies these two bytes as they stand. They must
        // equal the slot's 0, or that point would come out with the first point's intensity
        // instead.
        m_last[12] = m_last[13] = 0;   // intensities are predicted from their slot, which starts at 0
    }
    // Updates m_last field by field into the new point and copies it out at the end. A field not
    // yet decoded therefore still holds the previous point's value and can serve as prediction or
    // context.
    void Next(CArithDecoder& dec, unsigned char* item) override
    {
        // Six flags in one symbol: 32 return bits, 16 intensity, 8 class, 4 scan angle, 2 user
        // data, 1 point source. A value of 40 means new return bits and a new class. The
        // coordinates have no flag and are coded for every point.
        const uint32_t changed = dec.Symbol(m_changed);
        uint32_t r, n, m, l;
        if (changed) {
            // The return bits come first because slot, level and the scan angle's model are taken
            // from the new byte, while the model for this byte is chosen by the old one.
            if (changed & 32) m_last[14] = static_cast<uint8_t>(dec.Symbol(Model(m_bitByte, m_last[14])));
            r = m_last[14] & 7;
            n = (m_last[14] >> 3) & 7;
            m = RETURN_SLOT[n][r];
            l = RETURN_LEVEL[n][r];
            uint16_t intensity = m_intensity[m];
            if (changed & 16) {
                // Slots 0 to 2 have a context each and the other slots share context 3, which is
                // why m_icIntensity is made with four.
                intensity = static_cast<uint16_t>(m_icIntensity.Decode(dec, m_intensity[m], m < 3 ? m : 3));
                m_intensity[m] = intensity;
            }
            // Stored even without flag 16: when the return bits moved the point to another slot,
            // its intensity is that slot's last one, not the previous point's.
            std::memcpy(m_last + 12, &intensity, 2);
            if (changed & 8) m_last[15] = static_cast<uint8_t>(dec.Symbol(Model(m_class, m_last[15])));
            if (changed & 4) {
                // Bit 6 of the return byte picks one of two models. The symbol is the change from
                // the last angle, brought back to a byte by Fold.
                const int32_t v = static_cast<int32_t>(dec.Symbol(m_scanAngle[(m_last[14] >> 6) & 1]));
                m_last[16] = Fold(v + m_last[16]);
            }
            if (changed & 2) m_last[17] = static_cast<uint8_t>(dec.Symbol(Model(m_userData, m_last[17])));
            if (changed & 1) {
                const uint16_t source =
                    static_cast<uint16_t>(m_icSource.Decode(dec, Get<uint16_t>(m_last + 18)));
                std::memcpy(m_last + 18, &source, 2);
            }
        } else {
            // Nothing changed, so the old return bits give the slot and level, and the intensity
            // in m_last is already the slot's.
            r = m_last[14] & 7;
            n = (m_last[14] >> 3) & 7;
            m = RETURN_SLOT[n][r];
            l = RETURN_LEVEL[n][r];
        }
        // The step in X is predicted from the median kept for this slot. Context 1 serves pulses
        // with a single return, context 0 the others.
        const int32_t dx = m_icDx.Decode(dec, m_medianX[m].Get(), n == 1);
        // The sum is made in 64 bits because it may leave the 32-bit range; Store then wraps it.
        // From 2147483647 a step of 1 gives -2147483648.
        Store(0, int64_t{Get<int32_t>(m_last)} + dx);
        m_medianX[m].Add(dx);
        uint32_t k = m_icDx.K();
        // How large the X correction was selects the context for Y: k is made even and capped at
        // 20, and single returns add 1. With k = 7 and n = 1 the context is 7; with k = 25 and n =
        // 2 it is 20. The range 0 to 21 needs the 22 contexts of m_icDy.
        const int32_t dy = m_icDy.Decode(dec, m_medianY[m].Get(), (n == 1) + (k < 20 ? k & ~1u : 20));
        Store(4, int64_t{Get<int32_t>(m_last + 4)} + dy);
        m_medianY[m].Add(dy);
        // Z uses the mean of both sizes, so X and Y must be decoded before it. Sizes 9 and 6 give
        // 7, hence context 6, or 7 for a single return; the highest is 19.
        k = (m_icDx.K() + m_icDy.K()) / 2;
        // Z is predicted from the last height at the same level, not from the previous point, so
        // returns at different depths of a pulse do not disturb one another. The decoded value is
        // the height itself, not a step.
        const int32_t z = m_icZ.Decode(dec, m_height[l], (n == 1) + (k < 18 ? k & ~1u : 18));
        Store(8, z);
        m_height[l] = z;
        std::memcpy(item, m_last, 20);
    }

    // Works from the new item and the old m_last, which stays untouched until the last line. Next
    // reads the fields in this same order.
    void Write(CArithEncoder& enc, const unsigned char* item) override
    {
        // Taken from the new item, since the decoder also knows the new return bits by the time it
        // needs them.
        const uint32_t r = item[14] & 7, n = (item[14] >> 3) & 7;
        const uint32_t m = RETURN_SLOT[n][r], l = RETURN_LEVEL[n][r];
        const uint16_t intensity = Get<uint16_t>(item + 12);
        // Intensity is compared with its slot's last value, the others with the previous point. If
        // slot 0 last held 500 and the point before, in slot 3, held 80, a slot 0 point of 500
        // sets no intensity flag.
        const uint32_t changed = (m_last[14] != item[14]) << 5 | (m_intensity[m] != intensity) << 4 |
                                 (m_last[15] != item[15]) << 3 | (m_last[16] != item[16]) << 2 |
                                 (m_last[17] != item[17]) << 1 | (Get<uint16_t>(m_last + 18) != Get<uint16_t>(item + 18));
        enc.Symbol(m_changed, changed);
        if (changed & 32) enc.Symbol(Model(m_bitByte, m_last[14]), item[14]);
        if (changed & 16) {
            m_icIntensity.Encode(enc, m_intensity[m], intensity, m < 3 ? m : 3);
            m_intensity[m] = intensity;
        }
        if (changed & 8) enc.Symbol(Model(m_class, m_last[15]), item[15]);
        if (changed & 4) enc.Symbol(m_scanAngle[(item[14] >> 6) & 1], Fold(item[16] - m_last[16]));
        if (changed & 2) enc.Symbol(Model(m_userData, m_last[17]), item[17]);
        if (changed & 1) m_icSource.Encode(enc, Get<uint16_t>(m_last + 18), Get<uint16_t>(item + 18));
        // Unsigned subtraction wraps without overflow and undoes what Store does: from 2147483647
        // to -2147483648 the step is 1.
        const auto delta = [&](size_t at) {
            return static_cast<int32_t>(Get<uint32_t>(item + at) - Get<uint32_t>(m_last + at));
        };
        const int32_t dx = delta(0);
        m_icDx.Encode(enc, m_medianX[m].Get(), dx, n == 1);
        m_medianX[m].Add(dx);
        // K() must be read after X is encoded, as the decoder has it only then.
        uint32_t k = m_icDx.K();
        const int32_t dy = delta(4);
        m_icDy.Encode(enc, m_medianY[m].Get(), dy, (n == 1) + (k < 20 ? k & ~1u : 20));
        m_medianY[m].Add(dy);
        k = (m_icDx.K() + m_icDy.K()) / 2;
        const int32_t z = Get<int32_t>(item + 8);
        m_icZ.Encode(enc, m_height[l], z, (n == 1) + (k < 18 ? k & ~1u : 18));
        m_height[l] = z;
        // Kept for last: the contexts and differences above need the previous point.
        std::memcpy(m_last, item, 20);
    }

private:
    // Keeps the low 32 bits, so that sums past either end wrap as the encoder's differences do.
    void Store(size_t at, int64_t v)
    {
        const int32_t w = static_cast<int32_t>(static_cast<uint32_t>(v));
        std::memcpy(m_last + at, &w, 4);
    }
    // Makes a model at its first use, which spares a chunk the models of byte values it does not
    // contain. Encoder and decoder meet a context at the same point, so both start it fresh and
    // the stream is unaffected.
    static CSymbolModel& Model(std::unique_ptr<CSymbolModel> (&set)[256], uint8_t at)
    {
        if (!set[at]) set[at] = std::make_unique<CSymbolModel>(256);
        return *set[at];
    }

    unsigned char m_last[20] = {};
    // Last intensity by return slot.
    uint16_t m_intensity[16] = {};
    CMedian5 m_medianX[16], m_medianY[16];
    // Last Z by return level.
    int32_t m_height[8] = {};
    CSymbolModel m_changed{64};
    CSymbolModel m_scanAngle[2] = {CSymbolModel(256), CSymbolModel(256)};
    std::unique_ptr<CSymbolModel> m_bitByte[256], m_class[256], m_userData[256];
    // The second number is the count of contexts and must exceed the largest one passed in Next
    // and Write.
    CIntegerCoder m_icIntensity{16, 4}, m_icSource{16, 1}, m_icDx{32, 2}, m_icDy{32, 22}, m_icZ{32, 20};
};

// The GPS time of point formats 1 and 3.
class CGpsTime11Coder : public CItemCoder {
public:
    // The time is handled as its 64 raw bits, so no value is altered by floating-point conversion.
    void Start(const unsigned char* first) override { m_coder.Begin(Get<uint64_t>(first)); }
    void Next(CArithDecoder& dec, unsigned char* item) override
    {
        m_coder.Read(dec);
        const uint64_t t = m_coder.Last();
        std::memcpy(item, &t, 8);
    }
    void Write(CArithEncoder& enc, const unsigned char* item) override { m_coder.Write(enc, Get<uint64_t>(item)); }

private:
    CGpsTimeCoder m_coder{true};
};

// Red, green and blue of point formats 2 and 3.
class CRgbCoder : public CItemCoder {
public:
    void Start(const unsigned char* first) override { std::memcpy(m_last, first, 6); }
    void Next(CArithDecoder& dec, unsigned char* out) override
    {
        uint16_t item[3];
        // m_last is replaced only after the whole colour is decoded, because the coder is given
        // the previous colour to predict from.
        DecodeRgb(dec, m_models, m_last, item);
        std::memcpy(m_last, item, 6);
        std::memcpy(out, item, 6);
    }
    void Write(CArithEncoder& enc, const unsigned char* out) override
    {
        uint16_t item[3];
        std::memcpy(item, out, 6);
        EncodeRgb(enc, m_models, m_last, item);
        std::memcpy(m_last, item, 6);
    }

private:
    uint16_t m_last[3] = {};
    stRgbModels m_models;
};

// Extra bytes: each byte's change from the last point through its own model.
class CByteCoder : public CItemCoder {
public:
    explicit CByteCoder(size_t n) : m_last(n, 0)
    {
        // One model of 256 symbols for each byte position, so bytes of different meaning do not
        // share statistics.
        for (size_t i = 0; i < n; ++i) m_models.emplace_back(256);
    }
    void Start(const unsigned char* first) override { std::memcpy(m_last.data(), first, m_last.size()); }
    void Next(CArithDecoder& dec, unsigned char* item) override
    {
        for (size_t i = 0; i < m_last.size(); ++i) {
            // The stored change wraps within a byte: from 250 to 3 the encoder writes 9, and 250 +
            // 9 folds back to 3.
            m_last[i] = Fold(m_last[i] + static_cast<int32_t>(dec.Symbol(m_models[i])));
            item[i] = m_last[i];
        }
    }

    void Write(CArithEncoder& enc, const unsigned char* item) override
    {
        for (size_t i = 0; i < m_last.size(); ++i) {
            enc.Symbol(m_models[i], Fold(item[i] - m_last[i]));
            m_last[i] = item[i];
        }
    }

private:
    std::vector<unsigned char> m_last;
    std::vector<CSymbolModel> m_models;
};

// Makes fresh coders in the layout's order, which is also the order of the bytes in a record.
// Calling it for each chunk resets the models, so that a point-wise chunk can be decoded without
// the ones before it.
std::vector<std::unique_ptr<CItemCoder>> MakeItems(const stLazLayout& layout)
{
    std::vector<std::unique_ptr<CItemCoder>> items;
    for (const stLazItem& item : layout.items) {
        switch (item.type) {
        case LAZ_ITEM_POINT10: items.push_back(std::make_unique<CPoint10Coder>()); break;
        case LAZ_ITEM_GPSTIME11: items.push_back(std::make_unique<CGpsTime11Coder>()); break;
        case LAZ_ITEM_RGB12: items.push_back(std::make_unique<CRgbCoder>()); break;
        default: items.push_back(std::make_unique<CByteCoder>(item.size)); break;
        }
    }
    return items;
}

// Callers name T because it fixes the width of the field: Append<int64_t> of -1 writes eight
// bytes, where the plain literal would give four.
template <class T>
void Append(std::vector<unsigned char>* out, T v)
{
    const size_t at = out->size();
    out->resize(at + sizeof(T));
    std::memcpy(out->data() + at, &v, sizeof(T));
}

} // namespace

// Meant for formats 0 to 3 and 6 to 8. The items must follow the record's byte order: format 3 is
// 20 bytes of point, 8 of time and 6 of colour, 34 in all. Extra bytes are not part of these
// layouts.
stLazLayout LazLayoutForFormat(int format, uint32_t chunkPoints)
{
    stLazLayout layout;
    layout.chunkPoints = chunkPoints;
    if (format >= 6) {
        layout.compressor = LAZ_LAYERED;
        layout.items.push_back({LAZ_ITEM_POINT14, 30, 3});
        if (format == 7) layout.items.push_back({LAZ_ITEM_RGB14, 6, 3});
        if (format == 8) layout.items.push_back({LAZ_ITEM_RGBNIR14, 8, 3});
    } else {
        layout.compressor = LAZ_POINTWISE;
        layout.items.push_back({LAZ_ITEM_POINT10, 20, 2});
        if (format == 1 || format == 3) layout.items.push_back({LAZ_ITEM_GPSTIME11, 8, 2});
        if (format == 2 || format == 3) layout.items.push_back({LAZ_ITEM_RGB12, 6, 2});
    }
    for (const stLazItem& item : layout.items) layout.recordBytes += item.size;
    return layout;
}

// Produces what ParseLazLayout reads: 34 fixed bytes, then 6 for each item, so 52 for format 3.
// The parser finds the chunk size at byte 12 and the item count at byte 32, so neither may move.
std::vector<unsigned char> LazLayoutPayload(const stLazLayout& layout)
{
    std::vector<unsigned char> p;
    Append<uint16_t>(&p, layout.compressor);
    Append<uint16_t>(&p, 0);   // the arithmetic coder
    const bool layered = layout.compressor == LAZ_LAYERED;
    Append<uint8_t>(&p, layered ? 3 : 2);   // coder version 2.2 (3.4 for layered chunks), revision 0
    Append<uint8_t>(&p, layered ? 4 : 2);
    Append<uint16_t>(&p, 0);
    Append<uint32_t>(&p, 0);   // options
    Append<uint32_t>(&p, layout.chunkPoints);
    Append<int64_t>(&p, -1);   // no special extended records
    Append<int64_t>(&p, -1);
    Append<uint16_t>(&p, static_cast<uint16_t>(layout.items.size()));
    for (const stLazItem& item : layout.items) {
        Append<uint16_t>(&p, item.type);
        Append<uint16_t>(&p, item.size);
        Append<uint16_t>(&p, item.version);
    }
    return p;
}

// Appends to *out, so several chunks can go into one buffer. The first record is stored plainly
// and the rest are coded as differences from it.
void EncodeLazChunk(const stLazLayout& layout, const unsigned char* records, size_t points,
                    std::vector<unsigned char>* out)
{
    if (layout.compressor == LAZ_LAYERED) return EncodeLayeredChunk(layout, records, points, out);
    if (points == 0) return;
    const size_t rec = layout.recordBytes;
    std::vector<std::unique_ptr<CItemCoder>> items = MakeItems(layout);
    // Must precede the encoder's output, since the decoder expects the plain record at the chunk's
    // start.
    out->insert(out->end(), records, records + rec);
    size_t at = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->Start(records + at);
        at += layout.items[i].size;
    }
    CArithEncoder enc(out);
    for (size_t p = 1; p < points; ++p) {
        at = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            items[i]->Write(enc, records + p * rec + at);
            at += layout.items[i].size;
        }
    }
    // Finishes the coded data; without it the last symbols may not be in *out.
    enc.Done();
}

// Eight plain bytes, a zero word and the count, are followed by the coded sizes, each predicted
// from the chunk before. After a chunk of 1000 bytes, one of 1010 is coded against 1000. An empty
// list gives the eight bytes alone.
std::vector<unsigned char> EncodeLazChunkTable(const std::vector<stLazChunk>& chunks, uint32_t chunkPoints)
{
    std::vector<unsigned char> out;
    Append<uint32_t>(&out, 0);
    Append<uint32_t>(&out, static_cast<uint32_t>(chunks.size()));
    if (chunks.empty()) return out;
    CArithEncoder enc(&out);
    CIntegerCoder ic(32, 2);
    int32_t points = 0, bytes = 0;
    for (const stLazChunk& c : chunks) {
        // Point counts are written only when chunks differ in size; otherwise the layout's chunk
        // size already tells them. Context 0 is for points and 1 for bytes.
        if (chunkPoints == LAZ_VARIABLE_CHUNKS) {
            ic.Encode(enc, points, static_cast<int32_t>(c.points), 0);
            points = static_cast<int32_t>(c.points);
        }
        ic.Encode(enc, bytes, static_cast<int32_t>(c.bytes), 1);
        bytes = static_cast<int32_t>(c.bytes);
    }
    enc.Done();
    return out;
}

// Fills *layout as it goes, so on false its contents are not to be used.
bool ParseLazLayout(const unsigned char* p, size_t size, stLazLayout* layout, std::string* why)
{
    constexpr size_t FIXED = 34;
    // The comma expression sets the message and then returns false; the same form is used for the
    // failures below.
    if (size < FIXED) return *why = "圧縮情報のレコードが壊れています", false;
    layout->compressor = Get<uint16_t>(p);
    const uint16_t coder = Get<uint16_t>(p + 2);
    layout->chunkPoints = Get<uint32_t>(p + 12);
    const uint16_t count = Get<uint16_t>(p + 32);
    if (size < FIXED + 6u * count) return *why = "圧縮情報のレコードが壊れています", false;
    if (coder != 0) return *why = "不明なLAZの符号化方式です", false;
    if (layout->compressor != LAZ_POINTWISE && layout->compressor != LAZ_LAYERED)
        return *why = "このLAZの圧縮方式には対応していません", false;
    const bool layered = layout->compressor == LAZ_LAYERED;
    if (layout->chunkPoints == 0) return *why = "圧縮情報のレコードが壊れています", false;
    // Emptied first, so that a layout used before does not keep its old items or add to its old
    // record size.
    layout->items.clear();
    layout->recordBytes = 0;
    for (uint16_t i = 0; i < count; ++i) {
        stLazItem item{Get<uint16_t>(p + FIXED + 6 * i), Get<uint16_t>(p + FIXED + 6 * i + 2),
                       Get<uint16_t>(p + FIXED + 6 * i + 4)};
        // Point-wise chunks take the items of version 2, layered chunks those of version 3.
        const bool known =
            layered ? item.version == 3 && ((item.type == LAZ_ITEM_POINT14 && item.size == 30) ||
                                            (item.type == LAZ_ITEM_RGB14 && item.size == 6) ||
                                            (item.type == LAZ_ITEM_RGBNIR14 && item.size == 8) ||
                                            (item.type == LAZ_ITEM_BYTE14 && item.size > 0))
                    : item.version == 2 && ((item.type == LAZ_ITEM_POINT10 && item.size == 20) ||
                                            (item.type == LAZ_ITEM_GPSTIME11 && item.size == 8) ||
                                            (item.type == LAZ_ITEM_RGB12 && item.size == 6) ||
                                            (item.type == LAZ_ITEM_BYTE && item.size > 0));
        // A single unknown item refuses the file: its part of the record could not be decoded.
        if (!known) return *why = "このLAZの項目には対応していません", false;
        layout->items.push_back(item);
        layout->recordBytes += item.size;
    }
    // The point item must lead, as the record starts with the coordinates.
    if (layout->items.empty() || layout->items[0].type != (layered ? LAZ_ITEM_POINT14 : LAZ_ITEM_POINT10))
        return *why = "このLAZの項目には対応していません", false;
    return true;
}

// Reads back what EncodeLazChunkTable writes. On false, *chunks may hold the entries read before
// the damage.
bool ParseLazChunkTable(const unsigned char* data, size_t size, uint32_t chunkPoints, uint64_t maxChunks,
                        std::vector<stLazChunk>* chunks, std::string* why)
{
    chunks->clear();
    if (size < 8 || Get<uint32_t>(data) != 0) return *why = "チャンク表が壊れています", false;
    const uint32_t count = Get<uint32_t>(data + 4);
    // Every chunk takes at least a bit of the coded table: more cannot be real.
    if (count > (size - 8) * 8 + 1 || count > maxChunks) return *why = "チャンク表が壊れています", false;
    if (count == 0) return true;
    // Memory is reserved only after the count has passed both limits above. A table of 16 bytes,
    // for example, can claim at most 65 chunks.
    chunks->reserve(count);
    CArithDecoder dec(data + 8, size - 8);
    CIntegerCoder ic(32, 2);
    int32_t points = 0, bytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Order and contexts must match the encoder: points first with context 0, then bytes with
        // context 1.
        if (chunkPoints == LAZ_VARIABLE_CHUNKS) points = ic.Decode(dec, points, 0);
        bytes = ic.Decode(dec, bytes, 1);
        // Coded data that ran out: the table is damaged, whatever the count says.
        if (dec.Overrun()) return *why = "チャンク表が壊れています", false;
        stLazChunk& c = chunks->emplace_back();
        c.points = chunkPoints == LAZ_VARIABLE_CHUNKS ? static_cast<uint32_t>(points) : chunkPoints;
        c.bytes = static_cast<uint32_t>(bytes);
    }
    return true;
}

// The caller provides points times recordBytes at out. On false, the records before the damage may
// already have been written there.
bool DecodeLazChunk(const stLazLayout& layout, const unsigned char* data, size_t size, size_t points, unsigned char* out,
                    std::string* why)
{
    if (layout.compressor == LAZ_LAYERED) return DecodeLayeredChunk(layout, data, size, points, out, why);
    if (points == 0) return true;
    const size_t rec = layout.recordBytes;
    if (size < rec) return *why = "LAZのチャンクが壊れています", false;
    std::vector<std::unique_ptr<CItemCoder>> items = MakeItems(layout);
    // The first point stands plainly; the coded points follow.
    std::memcpy(out, data, rec);
    size_t at = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // The plain record primes the coders exactly as in EncodeLazChunk, so both sides predict
        // the second point alike.
        items[i]->Start(out + at);
        at += layout.items[i].size;
    }
    CArithDecoder dec(data + rec, size - rec);
    for (size_t p = 1; p < points; ++p) {
        unsigned char* record = out + p * rec;
        at = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            items[i]->Next(dec, record + at);
            at += layout.items[i].size;
        }
        // Tested after each record, so a chunk cut short stops here instead of filling the
        // remaining points with meaningless values.
        if (dec.Overrun()) return *why = "LAZのチャンクが壊れています", false;
    }
    // Coded data left over means that the point count and the chunk do not belong together. A
    // chunk of one point has no coded record to check, so it is exempt.
    if (points > 1 && !dec.UsedUp()) return *why = "LAZのチャンクが壊れています", false;
    return true;
}

} // namespace cloudlink
