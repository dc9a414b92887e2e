// Layered chunks of point formats 6 to 8: after the first point, each kind of
// field is coded into its own layer (positions with the return counts, heights,
// classes, flags, intensities, scan angles, user data, point sources, GPS
// times, colours, near infrared, each extra byte), so that a field that never
// changes in a chunk takes no bytes. Predictions follow the point before from
// the same scanner channel; each channel keeps its own models.

#include "cloudlink/LazCoder.h"

#include <memory>

namespace cloudlink::lazcoder {

namespace {

// The return context of a point with return r of n returns: which of six
// coordinate-difference slots, and which of eight height levels.
constexpr uint8_t RETURN_MAP[16][16] = {
    {0, 1, 2, 3, 4, 5, 3, 4, 4, 5, 5, 5, 5, 5, 5, 5}, {1, 0, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    {2, 1, 2, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3}, {3, 3, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {4, 3, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {5, 3, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {3, 3, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {4, 3, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4},
    {4, 3, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4}, {5, 3, 4, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4},
    {5, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4}, {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 4, 4, 4},
    {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 4, 4}, {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 4},
    {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5}, {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5}};

// The level is |n - r|, seven and beyond sharing the last.
uint32_t ReturnLevel(uint32_t n, uint32_t r) { return std::min<uint32_t>(n > r ? n - r : r - n, 7); }

// Layers of a point, in the order of their byte counts.
enum eLayer { L_XY, L_Z, L_CLASS, L_FLAGS, L_INTENSITY, L_ANGLE, L_USER, L_SOURCE, L_TIME, L_POINT_LAYERS };

// The fields of a 30-byte record of formats 6 to 8.
struct stPoint14 {
    int32_t x = 0, y = 0, z = 0;
    uint16_t intensity = 0;
    uint32_t ret = 0, returns = 0;   // return number, number of returns (0-15)
    uint32_t flags = 0;   // edge of flight line << 5 | scan direction << 4 | classification flags
    uint32_t channel = 0;   // scanner channel
    uint32_t cls = 0, user = 0;
    int16_t angle = 0;
    uint16_t source = 0;
    uint64_t time = 0;   // the bits of the GPS time
    bool timeChanged = false;   // whether this point's time differed from the one before it

    void Read(const unsigned char* p)
    {
        x = Get<int32_t>(p);
        y = Get<int32_t>(p + 4);
        z = Get<int32_t>(p + 8);
        intensity = Get<uint16_t>(p + 12);
        ret = p[14] & 15;
        returns = p[14] >> 4;
        flags = (p[15] & 15) | ((p[15] >> 6) & 1) << 4 | (p[15] >> 7) << 5;
        channel = (p[15] >> 4) & 3;
        cls = p[16];
        user = p[17];
        angle = Get<int16_t>(p + 18);
        source = Get<uint16_t>(p + 20);
        time = Get<uint64_t>(p + 22);
    }
    void Write(unsigned char* p) const
    {
        std::memcpy(p, &x, 4);
        std::memcpy(p + 4, &y, 4);
        std::memcpy(p + 8, &z, 4);
        std::memcpy(p + 12, &intensity, 2);
        p[14] = static_cast<uint8_t>(ret | returns << 4);
        p[15] = static_cast<uint8_t>((flags & 15) | channel << 4 | ((flags >> 4) & 1) << 6 | ((flags >> 5) & 1) << 7);
        p[16] = static_cast<uint8_t>(cls);
        p[17] = static_cast<uint8_t>(user);
        std::memcpy(p + 18, &angle, 2);
        std::memcpy(p + 20, &source, 2);
        std::memcpy(p + 22, &time, 8);
    }
};

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

CSymbolModel& Lazy(std::unique_ptr<CSymbolModel>& m, uint32_t symbols)
{
    if (!m) m = std::make_unique<CSymbolModel>(symbols);
    return *m;
}

// An item of a layered chunk: its layers' coders are handed in (a null
// decoder stands for a layer without bytes: the field kept its value all chunk).
class CLayeredItem {
public:
    virtual ~CLayeredItem() = default;
    virtual size_t Layers() const = 0;
    // The first point; the point item sets the scanner channel for the others.
    virtual void Start(const unsigned char* first, uint32_t& channel) = 0;
    virtual void Next(CArithDecoder* const* layers, unsigned char* item, uint32_t& channel) = 0;
    virtual void Write(CArithEncoder* const* layers, const unsigned char* item, uint32_t& channel) = 0;
    // After writing: whether the layer holds a change (else it is left out).
    virtual bool Kept(size_t layer) const = 0;
};

// ---- Point -------------------------------------------------------------------------

// What the point item keeps per scanner channel.
struct stChannel {
    stPoint14 last;
    // The position layer: which values changed, channel, returns, X and Y.
    std::vector<CSymbolModel> changed = std::vector<CSymbolModel>(8, CSymbolModel(128));
    CSymbolModel channel{3}, returnSameTime{13};
    std::unique_ptr<CSymbolModel> returns[16], returnNumber[16];
    CIntegerCoder dx{32, 2}, dy{32, 22};
    CMedian5 medianX[12], medianY[12];
    CIntegerCoder z{32, 20};
    int32_t lastZ[8] = {};
    std::unique_ptr<CSymbolModel> cls[64], flags[64], user[64];
    CIntegerCoder intensity{16, 4};
    uint16_t lastIntensity[8] = {};
    CIntegerCoder angle{16, 2}, source{16, 1};
    CGpsTimeCoder time{false};

    explicit stChannel(const stPoint14& from) : last(from)
    {
        last.timeChanged = false;
        std::fill(std::begin(lastZ), std::end(lastZ), from.z);
        std::fill(std::begin(lastIntensity), std::end(lastIntensity), from.intensity);
        time.Begin(from.time);
    }
};

// The 30 bytes of formats 6 to 8 in nine layers. The position layer says
// first which values differ from the last point of the same channel, so that
// the other layers code only what changed.
class CPoint14Coder : public CLayeredItem {
public:
    size_t Layers() const override { return L_POINT_LAYERS; }
    void Start(const unsigned char* first, uint32_t& channel) override
    {
        stPoint14 p;
        p.Read(first);
        m_current = p.channel;
        m_channels[m_current] = std::make_unique<stChannel>(p);
        channel = m_current;
    }

    void Next(CArithDecoder* const* layers, unsigned char* item, uint32_t& channel) override
    {
        stChannel* c = m_channels[m_current].get();
        CArithDecoder& dec = *layers[L_XY];
        const uint32_t changed = dec.Symbol(c->changed[LastReturnContext(c->last)]);
        if (changed & 64) {
            const uint32_t to = (m_current + dec.Symbol(c->channel) + 1) & 3;
            if (!m_channels[to]) m_channels[to] = std::make_unique<stChannel>(c->last);
            m_current = to;
            c = m_channels[to].get();
            c->last.channel = to;
        }
        channel = ItemChannel(changed);
        stPoint14& last = c->last;
        const bool timeChange = changed & 16;
        const uint32_t lastR = last.ret;
        if (changed & 4) last.returns = dec.Symbol(Lazy(c->returns[last.returns], 16));
        switch (changed & 3) {
        case 1: last.ret = (lastR + 1) & 15; break;
        case 2: last.ret = (lastR + 15) & 15; break;
        case 3:
            last.ret = timeChange ? dec.Symbol(Lazy(c->returnNumber[lastR], 16))
                                  : (lastR + dec.Symbol(c->returnSameTime) + 2) & 15;
            break;
        default: break;
        }
        const uint32_t n = last.returns, r = last.ret;
        const uint32_t slot = RETURN_MAP[n][r] << 1 | timeChange, cpr = CurrentReturnContext(n, r);
        int32_t d = c->dx.Decode(dec, c->medianX[slot].Get(), n == 1);
        last.x = Wrap(int64_t{last.x} + d);
        c->medianX[slot].Add(d);
        uint32_t k = c->dx.K();
        d = c->dy.Decode(dec, c->medianY[slot].Get(), (n == 1) + (k < 20 ? k & ~1u : 20));
        last.y = Wrap(int64_t{last.y} + d);
        c->medianY[slot].Add(d);
        if (layers[L_Z]) {
            k = (c->dx.K() + c->dy.K()) / 2;
            const uint32_t l = ReturnLevel(n, r);
            last.z = c->z.Decode(*layers[L_Z], c->lastZ[l], (n == 1) + (k < 18 ? k & ~1u : 18));
            c->lastZ[l] = last.z;
        }
        if (layers[L_CLASS])
            last.cls = layers[L_CLASS]->Symbol(Lazy(c->cls[((last.cls & 0x1F) << 1) + (cpr == 3)], 256));
        if (layers[L_FLAGS]) last.flags = layers[L_FLAGS]->Symbol(Lazy(c->flags[last.flags], 64));
        if (layers[L_INTENSITY]) {
            const uint32_t at = cpr << 1 | timeChange;
            last.intensity = static_cast<uint16_t>(c->intensity.Decode(*layers[L_INTENSITY], c->lastIntensity[at], cpr));
            c->lastIntensity[at] = last.intensity;
        }
        if (layers[L_ANGLE] && (changed & 8))
            last.angle = static_cast<int16_t>(
                static_cast<uint16_t>(c->angle.Decode(*layers[L_ANGLE], last.angle, timeChange)));
        if (layers[L_USER]) last.user = layers[L_USER]->Symbol(Lazy(c->user[last.user / 4], 256));
        if (layers[L_SOURCE] && (changed & 32))
            last.source = static_cast<uint16_t>(c->source.Decode(*layers[L_SOURCE], last.source));
        if (layers[L_TIME] && timeChange) {
            c->time.Read(*layers[L_TIME]);
            last.time = c->time.Last();
        }
        last.Write(item);
        last.timeChanged = timeChange;
    }

    void Write(CArithEncoder* const* layers, const unsigned char* item, uint32_t& channel) override
    {
        stPoint14 p;
        p.Read(item);
        stChannel* c = m_channels[m_current].get();
        const uint32_t lpr = LastReturnContext(c->last);
        // Changes are judged against the last point of the point's own channel
        // (a channel met for the first time starts from the point before).
        const stPoint14& was = p.channel != m_current && m_channels[p.channel] ? m_channels[p.channel]->last : c->last;
        const bool sourceChange = p.source != was.source, timeChange = p.time != was.time,
                   angleChange = p.angle != was.angle;
        const uint32_t lastN = was.returns, lastR = was.ret, n = p.returns, r = p.ret;
        uint32_t changed = (p.channel != m_current) << 6 | sourceChange << 5 | timeChange << 4 | angleChange << 3 |
                           (n != lastN) << 2;
        if (r != lastR) changed |= r == ((lastR + 1) & 15) ? 1 : (r == ((lastR + 15) & 15) ? 2 : 3);
        CArithEncoder& enc = *layers[L_XY];
        enc.Symbol(c->changed[lpr], changed);
        if (changed & 64) {
            enc.Symbol(c->channel, (p.channel - m_current + 3) & 3);
            if (!m_channels[p.channel]) m_channels[p.channel] = std::make_unique<stChannel>(c->last);
            m_current = p.channel;
            c = m_channels[m_current].get();
        }
        channel = ItemChannel(changed);
        stPoint14& last = c->last;
        if (changed & 4) enc.Symbol(Lazy(c->returns[lastN], 16), n);
        if ((changed & 3) == 3) {
            if (timeChange)
                enc.Symbol(Lazy(c->returnNumber[lastR], 16), r);
            else
                enc.Symbol(c->returnSameTime, (r - lastR + 14) & 15);
        }
        const uint32_t slot = RETURN_MAP[n][r] << 1 | timeChange, cpr = CurrentReturnContext(n, r);
        int32_t d = Wrap(int64_t{p.x} - last.x);
        c->dx.Encode(enc, c->medianX[slot].Get(), d, n == 1);
        c->medianX[slot].Add(d);
        uint32_t k = c->dx.K();
        d = Wrap(int64_t{p.y} - last.y);
        c->dy.Encode(enc, c->medianY[slot].Get(), d, (n == 1) + (k < 20 ? k & ~1u : 20));
        c->medianY[slot].Add(d);
        k = (c->dx.K() + c->dy.K()) / 2;
        const uint32_t l = ReturnLevel(n, r);
        c->z.Encode(*layers[L_Z], c->lastZ[l], p.z, (n == 1) + (k < 18 ? k & ~1u : 18));
        c->lastZ[l] = p.z;
        m_kept[L_CLASS] |= p.cls != last.cls;
        layers[L_CLASS]->Symbol(Lazy(c->cls[((last.cls & 0x1F) << 1) + (cpr == 3)], 256), p.cls);
        m_kept[L_FLAGS] |= p.flags != last.flags;
        layers[L_FLAGS]->Symbol(Lazy(c->flags[last.flags], 64), p.flags);
        m_kept[L_INTENSITY] |= p.intensity != last.intensity;
        const uint32_t at = cpr << 1 | timeChange;
        c->intensity.Encode(*layers[L_INTENSITY], c->lastIntensity[at], p.intensity, cpr);
        c->lastIntensity[at] = p.intensity;
        if (angleChange) {
            m_kept[L_ANGLE] = true;
            c->angle.Encode(*layers[L_ANGLE], last.angle, p.angle, timeChange);
        }
        m_kept[L_USER] |= p.user != last.user;
        layers[L_USER]->Symbol(Lazy(c->user[last.user / 4], 256), p.user);
        if (sourceChange) {
            m_kept[L_SOURCE] = true;
            c->source.Encode(*layers[L_SOURCE], last.source, p.source);
        }
        if (timeChange) {
            m_kept[L_TIME] = true;
            c->time.Write(*layers[L_TIME], p.time);
        }
        last = p;
        last.timeChanged = timeChange;
    }
    bool Kept(size_t layer) const override { return layer <= L_Z || m_kept[layer]; }

private:
    // Single (3), first (1), last (2) or middle (0) return of the point
    // before, and whether its time changed (4).
    static uint32_t LastReturnContext(const stPoint14& p)
    {
        return (p.ret == 1 ? 1 : 0) + (p.ret >= p.returns ? 2 : 0) + (p.timeChanged ? 4 : 0);
    }
    // The channel the other items of the point follow: the point's channel at
    // the start of a chunk and where it changes, channel 0 at every other point.
    // This is how files of this item version are written, so it is kept.
    uint32_t ItemChannel(uint32_t changed) const { return changed & 64 ? m_current : 0; }
    // Single (3), first (2), last (1) or middle (0) return of this point.
    static uint32_t CurrentReturnContext(uint32_t n, uint32_t r) { return (r == 1 ? 2 : 0) + (r >= n ? 1 : 0); }

    std::unique_ptr<stChannel> m_channels[4];
    uint32_t m_current = 0;
    bool m_kept[L_POINT_LAYERS] = {};
};

// ---- Colour, near infrared and extra bytes -----------------------------------------

// Items that follow the point's scanner channel. Each channel keeps its own
// models and last values; on a change of channel the values are predicted, for
// that one point, from the last values of the channel before, and updated there
// (a channel met for the first time starts from those values). Files written
// by other software follow this rule, so it is kept as it stands.
template <class State>
class CChannelItem : public CLayeredItem {
public:
    void Start(const unsigned char* first, uint32_t& channel) override
    {
        m_current = channel;
        m_states[m_current] = std::make_unique<State>(MakeState());
        m_states[m_current]->Load(first);
    }

protected:
    virtual State MakeState() const = 0;
    // The state whose models code this point, and the one whose last values
    // predict it.
    std::pair<State*, State*> Follow(uint32_t channel)
    {
        State* values = m_states[m_current].get();
        if (channel != m_current) {
            m_current = channel & 3;
            if (!m_states[m_current]) {
                m_states[m_current] = std::make_unique<State>(*values);
                m_states[m_current]->Reset(MakeState());
                values = m_states[m_current].get();
            }
        }
        return {m_states[m_current].get(), values};
    }

    std::unique_ptr<State> m_states[4];
    uint32_t m_current = 0;
};

struct stColourState {
    stRgbModels rgb;
    CSymbolModel nirUsed{4};
    CSymbolModel nirDiff[2] = {CSymbolModel(256), CSymbolModel(256)};
    uint16_t rgbLast[3] = {}, nirLast = 0;
    bool nir = false;

    void Load(const unsigned char* p)
    {
        std::memcpy(rgbLast, p, 6);
        if (nir) nirLast = Get<uint16_t>(p + 6);
    }
    // Fresh models, keeping the last values.
    void Reset(const stColourState& fresh)
    {
        rgb = fresh.rgb;
        nirUsed = fresh.nirUsed;
        nirDiff[0] = fresh.nirDiff[0];
        nirDiff[1] = fresh.nirDiff[1];
    }
};

// Red, green and blue in one layer, and near infrared in a second.
class CColour14Coder : public CChannelItem<stColourState> {
public:
    explicit CColour14Coder(bool nir) : m_nir(nir) {}
    size_t Layers() const override { return m_nir ? 2 : 1; }
    void Next(CArithDecoder* const* layers, unsigned char* item, uint32_t& channel) override
    {
        const auto [models, values] = Follow(channel);
        uint16_t rgb[3];
        if (layers[0]) {
            DecodeRgb(*layers[0], models->rgb, values->rgbLast, rgb);
            std::memcpy(values->rgbLast, rgb, 6);
        } else {
            std::memcpy(rgb, values->rgbLast, 6);
        }
        std::memcpy(item, rgb, 6);
        if (!m_nir) return;
        if (layers[1]) {
            CArithDecoder& dec = *layers[1];
            const uint32_t used = dec.Symbol(models->nirUsed);
            uint32_t lo = values->nirLast & 0xFF, hi = values->nirLast >> 8;
            if (used & 1) lo = Fold(static_cast<int32_t>(dec.Symbol(models->nirDiff[0]) + lo));
            if (used & 2) hi = Fold(static_cast<int32_t>(dec.Symbol(models->nirDiff[1]) + hi));
            values->nirLast = static_cast<uint16_t>(lo | hi << 8);
        }
        std::memcpy(item + 6, &values->nirLast, 2);
    }
    void Write(CArithEncoder* const* layers, const unsigned char* item, uint32_t& channel) override
    {
        const auto [models, values] = Follow(channel);
        uint16_t rgb[3];
        std::memcpy(rgb, item, 6);
        m_kept[0] |= (EncodeRgb(*layers[0], models->rgb, values->rgbLast, rgb) & 63) != 0;
        std::memcpy(values->rgbLast, rgb, 6);
        if (!m_nir) return;
        const uint16_t nir = Get<uint16_t>(item + 6), was = values->nirLast;
        const uint32_t used = ((nir & 0xFF) != (was & 0xFF)) | ((nir >> 8) != (was >> 8)) << 1;
        CArithEncoder& enc = *layers[1];
        enc.Symbol(models->nirUsed, used);
        if (used & 1) enc.Symbol(models->nirDiff[0], Fold((nir & 0xFF) - (was & 0xFF)));
        if (used & 2) enc.Symbol(models->nirDiff[1], Fold((nir >> 8) - (was >> 8)));
        m_kept[1] |= used != 0;
        values->nirLast = nir;
    }
    bool Kept(size_t layer) const override { return m_kept[layer]; }

private:
    stColourState MakeState() const override
    {
        stColourState s;
        s.nir = m_nir;
        return s;
    }
    bool m_nir;
    bool m_kept[2] = {};
};

struct stBytesState {
    std::vector<CSymbolModel> models;
    std::vector<unsigned char> last;

    void Load(const unsigned char* p) { std::memcpy(last.data(), p, last.size()); }
    void Reset(const stBytesState& fresh) { models = fresh.models; }
};

// Extra bytes: each byte in its own layer, its change through its own model.
class CBytes14Coder : public CChannelItem<stBytesState> {
public:
    explicit CBytes14Coder(size_t n) : m_n(n), m_kept(n, false) {}
    size_t Layers() const override { return m_n; }
    void Next(CArithDecoder* const* layers, unsigned char* item, uint32_t& channel) override
    {
        const auto [models, values] = Follow(channel);
        for (size_t i = 0; i < m_n; ++i) {
            if (layers[i])
                values->last[i] = Fold(values->last[i] + static_cast<int32_t>(layers[i]->Symbol(models->models[i])));
            item[i] = values->last[i];
        }
    }
    void Write(CArithEncoder* const* layers, const unsigned char* item, uint32_t& channel) override
    {
        const auto [models, values] = Follow(channel);
        for (size_t i = 0; i < m_n; ++i) {
            layers[i]->Symbol(models->models[i], Fold(item[i] - values->last[i]));
            if (item[i] != values->last[i]) m_kept[i] = true;
            values->last[i] = item[i];
        }
    }
    bool Kept(size_t layer) const override { return m_kept[layer]; }

private:
    stBytesState MakeState() const override
    {
        stBytesState s;
        s.models.assign(m_n, CSymbolModel(256));
        s.last.assign(m_n, 0);
        return s;
    }
    size_t m_n;
    std::vector<bool> m_kept;
};

std::vector<std::unique_ptr<CLayeredItem>> MakeItems(const stLazLayout& layout)
{
    std::vector<std::unique_ptr<CLayeredItem>> items;
    for (const stLazItem& item : layout.items) {
        switch (item.type) {
        case LAZ_ITEM_POINT14: items.push_back(std::make_unique<CPoint14Coder>()); break;
        case LAZ_ITEM_RGB14: items.push_back(std::make_unique<CColour14Coder>(false)); break;
        case LAZ_ITEM_RGBNIR14: items.push_back(std::make_unique<CColour14Coder>(true)); break;
        default: items.push_back(std::make_unique<CBytes14Coder>(item.size)); break;
        }
    }
    return items;
}

} // namespace

bool DecodeLayeredChunk(const stLazLayout& layout, const unsigned char* data, size_t size, size_t points,
                        unsigned char* out, std::string* why)
{
    if (points == 0) return true;
    const size_t rec = layout.recordBytes;
    if (size < rec) return *why = "LAZのチャンクが壊れています", false;
    std::memcpy(out, data, rec);
    // A chunk of one point may end with it.
    if (points == 1 && size == rec) return true;
    std::vector<std::unique_ptr<CLayeredItem>> items = MakeItems(layout);
    size_t layers = 0;
    for (const auto& item : items) layers += item->Layers();
    size_t at = rec + 4;   // the chunk's own point count: the chunk table gives it
    if (size < at || (size - at) / 4 < layers) return *why = "LAZのチャンクが壊れています", false;
    std::vector<uint64_t> bytes(layers);
    uint64_t total = 0;
    for (uint64_t& b : bytes) {
        b = Get<uint32_t>(data + at);
        at += 4;
        total += b;
    }
    if (total != size - at || (points > 1 && bytes[0] == 0)) return *why = "LAZのチャンクが壊れています", false;
    std::vector<std::unique_ptr<CArithDecoder>> decoders(layers);
    std::vector<CArithDecoder*> use(layers, nullptr);
    for (size_t i = 0; i < layers; ++i) {
        if (bytes[i] == 0) continue;
        decoders[i] = std::make_unique<CArithDecoder>(data + at, static_cast<size_t>(bytes[i]));
        use[i] = decoders[i].get();
        at += bytes[i];
    }
    uint32_t channel = 0;
    at = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->Start(out + at, channel);
        at += layout.items[i].size;
    }
    for (size_t p = 1; p < points; ++p) {
        unsigned char* record = out + p * rec;
        size_t layer = 0;
        at = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            items[i]->Next(use.data() + layer, record + at, channel);
            layer += items[i]->Layers();
            at += layout.items[i].size;
        }
        if (use[0]->Overrun()) return *why = "LAZのチャンクが壊れています", false;
    }
    for (const auto& d : decoders)
        if (d && !d->UsedUp()) return *why = "LAZのチャンクが壊れています", false;
    return true;
}

void EncodeLayeredChunk(const stLazLayout& layout, const unsigned char* records, size_t points,
                        std::vector<unsigned char>* out)
{
    if (points == 0) return;
    const size_t rec = layout.recordBytes;
    out->insert(out->end(), records, records + rec);
    std::vector<std::unique_ptr<CLayeredItem>> items = MakeItems(layout);
    size_t layers = 0;
    for (const auto& item : items) layers += item->Layers();
    std::vector<std::vector<unsigned char>> coded(layers);
    std::vector<std::unique_ptr<CArithEncoder>> encoders;
    std::vector<CArithEncoder*> use;
    for (auto& c : coded) {
        encoders.push_back(std::make_unique<CArithEncoder>(&c));
        use.push_back(encoders.back().get());
    }
    uint32_t channel = 0;
    size_t at = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->Start(records + at, channel);
        at += layout.items[i].size;
    }
    for (size_t p = 1; p < points; ++p) {
        size_t layer = 0;
        at = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            items[i]->Write(use.data() + layer, records + p * rec + at, channel);
            layer += items[i]->Layers();
            at += layout.items[i].size;
        }
    }
    const auto append32 = [out](uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        out->insert(out->end(), b, b + 4);
    };
    append32(static_cast<uint32_t>(points));
    size_t layer = 0;
    for (const auto& item : items) {
        for (size_t i = 0; i < item->Layers(); ++i, ++layer) {
            if (item->Kept(i))
                encoders[layer]->Done();
            else
                coded[layer].clear();
        }
    }
    for (const auto& c : coded) append32(static_cast<uint32_t>(c.size()));
    for (const auto& c : coded) out->insert(out->end(), c.begin(), c.end());
}

} // namespace cloudlink::lazcoder
