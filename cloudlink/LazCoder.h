/*
 * Codes values as fractions of a shrinking 32-bit interval and reads them back, spending fewer
 * bits on what the models expect. The encoder holds the interval's base and length; the decoder
 * holds the same length and its value's offset from that base. The models belong to neither: both
 * sides adjust them after every symbol, so reading must make the same calls, with the same models
 * and in the same order, as writing did. The integer coder turns a prediction and its correction
 * into such symbols, and the time and colour parts choose the predictions.
 */
#pragma once
// The coding parts every LAZ item shares: the range coder over 32-bit
// intervals both ways, its adaptive bit and symbol models, the integer
// corrector coding and the running median of five. Private to the library.

#include "cloudlink/LazCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace cloudlink::lazcoder {

// The interval is refilled by whole bytes as soon as it is shorter than this. Between calls it is
// therefore at least 2^24 long, so a shift by 15 still leaves units of 512 and a divisor that is
// not zero.
constexpr uint32_t MIN_LENGTH = 0x01000000u;
constexpr uint32_t MAX_LENGTH = 0xFFFFFFFFu;
// A bit's probability is a share of 8192. The same figure caps the count, which keeps even a
// single counted zero at a share of at least 1.
constexpr int BIT_LENGTH_SHIFT = 13;
constexpr uint32_t BIT_MAX_COUNT = 1u << BIT_LENGTH_SHIFT;
// Symbol shares are out of 32768, and the total count is capped at the same figure, so a count of
// 1 is still worth at least one share.
constexpr int SYMBOL_LENGTH_SHIFT = 15;
constexpr uint32_t SYMBOL_MAX_COUNT = 1u << SYMBOL_LENGTH_SHIFT;

template <class T>
T Get(const unsigned char* p)
{
    T v;
    // Copied rather than read through a cast pointer because a field in a packed record need not
    // be aligned for T. The bytes are taken in the machine's own order.
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// ---- Models ------------------------------------------------------------------------

class CBitModel {
public:
    // Turns the counts into a new share for zero. From a new model, three zeros and a one give 4
    // zeros of 6, and m_zeroProb becomes 5461 of 8192. Between updates the share stands still
    // while the zeros are counted.
    void Update()
    {
        // Halving lets recent bits weigh more than old ones. Rounding up keeps the zero count
        // above 0, and the extra step after it keeps it below m_bitCount, so neither bit value is
        // ever left with an empty part of the interval.
        if ((m_bitCount += m_cycle) > BIT_MAX_COUNT) {
            m_bitCount = (m_bitCount + 1) >> 1;
            m_zeroCount = (m_zeroCount + 1) >> 1;
            if (m_zeroCount == m_bitCount) ++m_bitCount;
        }
        const uint32_t scale = 0x80000000u / m_bitCount;
        m_zeroProb = (m_zeroCount * scale) >> (31 - BIT_LENGTH_SHIFT);
        // Updates come often at first and then more rarely: after 4, 5, 6, 7, 8, 10 bits and so
        // on, up to every 64. Both sides must follow this schedule exactly.
        m_cycle = std::min<uint32_t>((5 * m_cycle) >> 2, 64);
        m_untilUpdate = m_cycle;
    }
    // A new model gives zero 4096 of 8192, an even chance.
    uint32_t m_zeroProb = 1u << (BIT_LENGTH_SHIFT - 1);
    uint32_t m_zeroCount = 1, m_bitCount = 2;
    uint32_t m_cycle = 4, m_untilUpdate = 4;
};

// Symbol frequencies kept as a cumulative distribution; the decoder table
// narrows the search for models of more than 16 symbols.
class CSymbolModel {
public:
    // A new model is a copy of the first one this thread made of that size: a
    // chunk makes many, and every new model of a size is the same.
    explicit CSymbolModel(uint32_t symbols) : CSymbolModel(Fresh(symbols)) {}
    // Rebuilds the distribution from the counts. Entry k is the share of 32768 that lies below
    // symbol k: four symbols with equal counts give 0, 8192, 16384 and 24576. No closing 32768 is
    // stored, which is why the coders treat m_last separately.
    void Update()
    {
        // m_cycle symbols were counted since the last update, so adding it keeps m_total equal to
        // the sum of the counts. When they are halved, rounding up keeps each count at 1 or more,
        // and with it each symbol codable; the total is then summed afresh.
        if ((m_total += m_cycle) > SYMBOL_MAX_COUNT) {
            m_total = 0;
            for (uint32_t& c : m_counts) {
                c = (c + 1) >> 1;
                m_total += c;
            }
        }
        // sum is at most m_total, so scale * sum stays within 2^31 and fits in 32 bits.
        const uint32_t scale = 0x80000000u / m_total;
        uint32_t sum = 0, s = 0;
        for (uint32_t k = 0; k < m_symbols; ++k) {
            m_distribution[k] = (scale * sum) >> (31 - SYMBOL_LENGTH_SHIFT);
            sum += m_counts[k];
            // Entry j of the table becomes the last symbol that starts below slot j, a lower bound
            // for the search. With 256 equal counts a slot is 512 shares wide and holds four
            // symbols, so entry 1 is 3 and entry 2 is 7.
            if (m_tableSize) {
                const uint32_t w = m_distribution[k] >> m_tableShift;
                while (s < w) m_table[++s] = k - 1;
            }
        }
        if (m_tableSize) {
            // The slots no symbol start has reached get the last symbol, up to index m_tableSize +
            // 1, because the decoder also reads the entry after its slot as the upper bound.
            m_table[0] = 0;
            while (s <= m_tableSize) m_table[++s] = m_symbols - 1;
        }
        // The gap between updates grows by a quarter each time up to 8 * (symbols + 6), since a
        // rebuild costs time in proportion to the symbols.
        m_cycle = std::min((5 * m_cycle) >> 2, (m_symbols + 6) << 3);
        m_untilUpdate = m_cycle;
    }

    uint32_t m_symbols, m_last;
    uint32_t m_tableSize = 0, m_tableShift = 0;
    std::vector<uint32_t> m_distribution, m_counts, m_table;
    uint32_t m_total = 0, m_cycle = 0, m_untilUpdate = 0;

private:
    // The map belongs to the thread, so no lock is needed. The public constructor copies the model
    // returned here, and coding then changes only the copy.
    static const CSymbolModel& Fresh(uint32_t symbols)
    {
        thread_local std::unordered_map<uint32_t, CSymbolModel> made;
        auto it = made.find(symbols);
        // The second argument only selects the private constructor; the public one would come back
        // here without end.
        if (it == made.end()) it = made.emplace(symbols, CSymbolModel(symbols, true)).first;
        return it->second;
    }
    // Builds a new model of symbols.
    CSymbolModel(uint32_t symbols, bool) : m_symbols(symbols), m_last(symbols - 1)
    {
        if (symbols > 16) {
            // Chooses the slots so that there are at most four symbols to a slot on average: 17 to
            // 32 symbols get 8 slots, 33 to 64 get 16, and 256 get 64.
            uint32_t bits = 3;
            while (symbols > (1u << (bits + 2))) ++bits;
            m_tableSize = 1u << bits;
            m_tableShift = SYMBOL_LENGTH_SHIFT - bits;
            m_table.assign(m_tableSize + 2, 0);
        }
        m_distribution.assign(symbols, 0);
        m_counts.assign(symbols, 1);
        // Each count starts at 1, so a cycle of symbols makes this first Update arrive at the
        // right total. The line after it then sets the real first interval: 131 coded symbols for
        // a model of 256.
        m_cycle = symbols;
        Update();
        m_cycle = m_untilUpdate = (symbols + 6) >> 1;
    }
};

// ---- Decoder -----------------------------------------------------------------------

class CArithDecoder {
public:
    CArithDecoder(const unsigned char* data, size_t size) : m_data(data), m_size(size)
    {
        // The first four bytes fill the value, highest first. From here on the decoder is four
        // bytes ahead of the encoder's output, which the encoder's Done makes up for.
        for (int i = 0; i < 4; ++i) m_value = (m_value << 8) | Byte();
    }
    // Whether the coded data ran out before the points did, or could not be
    // coded data at all.
    bool Overrun() const { return m_bad || m_at > m_size; }
    // Whether exactly the coded bytes were used: the coder ends its data with
    // the bytes the decoder reads ahead, so a sound chunk is used up exactly.
    bool UsedUp() const { return !m_bad && m_at == m_size; }

    // Zero owns the lower part of the interval, up to x, and one owns the rest, including what the
    // shift rounded off. The value is relative to the interval's start, so choosing one subtracts
    // x from both value and length.
    uint32_t Bit(CBitModel& m)
    {
        const uint32_t x = m.m_zeroProb * (m_length >> BIT_LENGTH_SHIFT);
        const uint32_t sym = m_value >= x;
        if (sym == 0) {
            m_length = x;
            ++m.m_zeroCount;
        } else {
            m_value -= x;
            m_length -= x;
        }
        if (m_length < MIN_LENGTH) Renorm();
        if (--m.m_untilUpdate == 0) m.Update();
        return sym;
    }

    uint32_t Symbol(CSymbolModel& m)
    {
        // y keeps the full length from before the shift. It stays the upper end when the last
        // symbol is found, which thereby takes the remainder lost in rounding.
        uint32_t sym, x, y = m_length;
        if (m.m_tableSize) {
            m_length >>= SYMBOL_LENGTH_SHIFT;
            // dv is the value measured in shares. Sound data can give 32768 or slightly more,
            // because the unit was rounded down; that falls in slot m_tableSize, whose entries
            // point at the last symbol.
            const uint32_t dv = m_value / m_length;
            const uint32_t t = std::min(dv >> m.m_tableShift, m.m_tableSize);   // beyond only in damaged data
            sym = m.m_table[t];
            // n is the first symbol known to start beyond the slot, so the search covers only sym
            // to n - 1. With 256 equal counts and dv 600, the slot is 1, the search runs from 3 to
            // 7 and ends at 4, which covers shares 512 to 639.
            uint32_t n = m.m_table[t + 1] + 1;
            while (n > sym + 1) {
                const uint32_t k = (sym + n) >> 1;
                if (m.m_distribution[k] > dv)
                    n = k;
                else
                    sym = k;
            }
            x = m.m_distribution[sym] * m_length;
            if (sym != m.m_last) y = m.m_distribution[sym + 1] * m_length;
        } else {
            x = sym = 0;
            m_length >>= SYMBOL_LENGTH_SHIFT;
            uint32_t n = m.m_symbols, k = n >> 1;
            // Small models are searched by halving with products instead of a division. x and y
            // follow the bounds of the part still open, so at the end they are already the limits
            // of the symbol found.
            do {
                const uint32_t z = m_length * m.m_distribution[k];
                if (z > m_value) {
                    n = k;
                    y = z;
                } else {
                    sym = k;
                    x = z;
                }
            } while ((k = (sym + n) >> 1) != sym);
        }
        m_value -= x;
        m_length = y - x;
        if (m_length < MIN_LENGTH) Renorm();
        // Counted only after the symbol is decoded, at the same point as in the encoder. Counting
        // or updating earlier would give the two sides different distributions.
        ++m.m_counts[sym];
        if (--m.m_untilUpdate == 0) m.Update();
        return sym;
    }

    uint32_t Bits(uint32_t bits)
    {
        // At the shortest interval 19 bits still leave units of 32, and more would wear them down
        // further. Longer values are therefore read as their low 16 bits first and then the rest:
        // 20 bits are read as 16 and 4.
        if (bits > 19) {
            const uint32_t low = Short();
            return (Bits(bits - 16) << 16) | low;
        }
        const uint32_t sym = m_value / (m_length >>= bits);
        m_value -= m_length * sym;
        if (m_length < MIN_LENGTH) Renorm();
        return sym;
    }
    uint32_t Short()
    {
        const uint32_t sym = m_value / (m_length >>= 16);
        m_value -= m_length * sym;
        if (m_length < MIN_LENGTH) Renorm();
        return sym;
    }
    uint32_t Int()
    {
        const uint32_t low = Short();
        return (Short() << 16) | low;
    }

private:
    // Past the end this gives zeros but still counts them, so decoding can run on without a check
    // at every byte while Overrun and UsedUp see the excess.
    uint32_t Byte() { return m_at < m_size ? m_data[m_at++] : (++m_at, 0u); }
    void Renorm()
    {
        // Without this the loop below would never end, since shifting a length of zero leaves it
        // zero.
        if (m_length == 0) {   // only damaged data empties the interval
            m_bad = true;
            m_length = MAX_LENGTH;
            return;
        }
        do {
            m_value = (m_value << 8) | Byte();
        } while ((m_length <<= 8) < MIN_LENGTH);
    }

    const unsigned char* m_data;
    size_t m_size, m_at = 0;
    uint32_t m_value = 0, m_length = MAX_LENGTH;
    bool m_bad = false;
};

// ---- Encoder -----------------------------------------------------------------------

class CArithEncoder {
public:
    // Appends to what out already holds. Nothing else may append to it before Done, because a
    // later carry can still change bytes written earlier.
    explicit CArithEncoder(std::vector<unsigned char>* out) : m_out(out) {}

    // Splits the interval exactly as the decoder's Bit does; for a one the base moves up past the
    // part that belongs to zero.
    void Bit(CBitModel& m, uint32_t sym)
    {
        const uint32_t x = m.m_zeroProb * (m_length >> BIT_LENGTH_SHIFT);
        if (sym == 0) {
            m_length = x;
            ++m.m_zeroCount;
        } else {
            Advance(x);
            m_length -= x;
        }
        if (m_length < MIN_LENGTH) Renorm();
        if (--m.m_untilUpdate == 0) m.Update();
    }
    void Symbol(CSymbolModel& m, uint32_t sym)
    {
        uint32_t x;
        // The last symbol has no following entry in the distribution, so it runs to the interval's
        // true end. The decoder gives it the same limits through y.
        if (sym == m.m_last) {
            x = m.m_distribution[sym] * (m_length >> SYMBOL_LENGTH_SHIFT);
            Advance(x);
            m_length -= x;
        } else {
            m_length >>= SYMBOL_LENGTH_SHIFT;
            x = m.m_distribution[sym] * m_length;
            Advance(x);
            m_length = m.m_distribution[sym + 1] * m_length - x;
        }
        if (m_length < MIN_LENGTH) Renorm();
        ++m.m_counts[sym];
        if (--m.m_untilUpdate == 0) m.Update();
    }
    // sym must fit in bits, or it would reach outside the interval. Long values go out low 16 bits
    // first, the order in which the decoder's Bits puts them together.
    void Bits(uint32_t bits, uint32_t sym)
    {
        if (bits > 19) {
            Short(sym & 0xFFFF);
            sym >>= 16;
            bits -= 16;
        }
        m_length >>= bits;
        Advance(sym * m_length);
        if (m_length < MIN_LENGTH) Renorm();
    }
    void Short(uint32_t sym)
    {
        m_length >>= 16;
        Advance(sym * m_length);
        if (m_length < MIN_LENGTH) Renorm();
    }
    void Int(uint32_t sym)
    {
        // Low half first, as the decoder's Int expects.
        Short(sym & 0xFFFF);
        Short(sym >> 16);
    }
    // The last bytes: enough to fix the value, then the bytes the decoder
    // reads ahead, so that a decoder uses up exactly the coded bytes.
    void Done()
    {
        bool another = true;
        // Either way exactly four bytes are added. In a long interval a step of 2^24 fixes the
        // value and Renorm writes one byte, followed by three zeros. In a shorter one the step is
        // 2^23 and the length left, 2^15, makes Renorm write two bytes, followed by two zeros.
        if (m_length > 2 * MIN_LENGTH) {
            Advance(MIN_LENGTH);
            m_length = MIN_LENGTH >> 1;
        } else {
            Advance(MIN_LENGTH >> 1);
            m_length = MIN_LENGTH >> 9;
            another = false;
        }
        Renorm();
        m_out->push_back(0);
        m_out->push_back(0);
        if (another) m_out->push_back(0);
    }

private:
    void Advance(uint32_t x)
    {
        // The base is kept modulo 2^32, so a sum smaller than before means that it passed the top
        // and one has to be added to the bytes already written.
        const uint32_t before = m_base;
        m_base += x;
        if (before > m_base) {   // the carry runs back through the bytes written
            // Each 0xFF turns to 0 and hands the carry on, and the first other byte takes it: 12
            // FF FF becomes 13 00 00.
            size_t i = m_out->size();
            while (i > 0 && (*m_out)[i - 1] == 0xFF) (*m_out)[--i] = 0;
            if (i > 0) ++(*m_out)[i - 1];
        }
    }
    void Renorm()
    {
        // Writes at least one byte, so apart from Done the callers first check that the interval
        // has become too short.
        do {
            m_out->push_back(static_cast<unsigned char>(m_base >> 24));
            m_base <<= 8;
        } while ((m_length <<= 8) < MIN_LENGTH);
    }

    std::vector<unsigned char>* m_out;
    uint32_t m_base = 0, m_length = MAX_LENGTH;
};

// A value predicted from an earlier one: the correction's bit length k is a
// symbol of the context's model, then its bits follow (the high ones through a
// model of k, the rest plainly). k of the last value helps choose later contexts.
class CIntegerCoder {
public:
    // A width from 1 to 31 bits makes values wrap within 0 to 2^bits - 1; 8 bits give a range of
    // 256 and corrections from -128. Any other width means full 32-bit arithmetic, marked by a
    // range of 0.
    CIntegerCoder(uint32_t bits, uint32_t contexts, uint32_t bitsHigh = 8) : m_bitsHigh(bitsHigh)
    {
        if (bits && bits < 32) {
            m_corrBits = bits;
            m_corrRange = 1u << bits;
            m_corrMin = -static_cast<int32_t>(m_corrRange / 2);
        } else {
            m_corrBits = 32;
            m_corrRange = 0;
            m_corrMin = INT32_MIN;
        }
        m_bits.resize(contexts);
        m_corrector.resize(m_corrBits + 1);   // slot 0 stands for the bit model
    }
    int32_t Decode(CArithDecoder& dec, int32_t pred, uint32_t context = 0)
    {
        // Added as unsigned numbers, so a sum beyond 32 bits wraps instead of being undefined.
        const uint32_t real = static_cast<uint32_t>(pred) + static_cast<uint32_t>(Corrector(dec, BitsModel(context)));
        int64_t r = static_cast<int32_t>(real);
        // One step of the range is enough as long as pred itself lies within it: for 8 bits, 250
        // plus a correction of 10 gives 260, which becomes 4.
        if (m_corrRange) {
            if (r < 0)
                r += m_corrRange;
            else if (r >= static_cast<int64_t>(m_corrRange))
                r -= m_corrRange;
        }
        return static_cast<int32_t>(r);
    }
    void Encode(CArithEncoder& enc, int32_t pred, int32_t real, uint32_t context = 0)
    {
        int64_t corr = static_cast<int32_t>(static_cast<uint32_t>(real) - static_cast<uint32_t>(pred));
        // Takes the shorter way round the range. For 8 bits, going from 250 to 4 is -246, which is
        // coded as 10.
        if (m_corrRange) {
            const int64_t corrMax = m_corrMin + static_cast<int64_t>(m_corrRange) - 1;
            if (corr < m_corrMin)
                corr += m_corrRange;
            else if (corr > corrMax)
                corr -= m_corrRange;
        }
        const int32_t c = static_cast<int32_t>(corr);
        // k is the bit length of -c for c up to 0 and of c - 1 above it, so k = 0 covers 0 and 1,
        // and k = 3 covers -7 to -4 and 5 to 8. This fills every k with exactly 2^k values.
        uint32_t c1 = c <= 0 ? 0u - static_cast<uint32_t>(c) : static_cast<uint32_t>(c) - 1;
        m_k = 0;
        while (c1) {
            ++m_k;
            c1 >>= 1;
        }
        enc.Symbol(BitsModel(context), m_k);
        if (m_k == 0) {
            enc.Bit(m_zero, static_cast<uint32_t>(c));
            return;
        }
        // Only INT32_MIN reaches 32 bits, so k alone names it and no bits follow. Corrector
        // returns m_corrMin for it.
        if (m_k >= 32) return;
        // Maps the values of one k onto 0 to 2^k - 1, negatives first. For k = 3, -5 becomes 2 and
        // 5 becomes 4; Corrector undoes this by testing against 2^(k-1), here 4.
        int64_t v = c < 0 ? c + ((int64_t{1} << m_k) - 1) : c - 1;
        if (m_k <= m_bitsHigh) {
            enc.Symbol(CorrectorModel(), static_cast<uint32_t>(v));
        } else {
            // Only the top m_bitsHigh bits are worth modelling. With k = 12 and 8 high bits, the
            // upper 8 go through the model and the lower 4 are written plainly.
            const uint32_t low = m_k - m_bitsHigh;
            const uint32_t lowBits = static_cast<uint32_t>(v) & ((1u << low) - 1);
            enc.Symbol(CorrectorModel(), static_cast<uint32_t>(v >> low));
            enc.Bits(low, lowBits);
        }
    }
    // Set by both Encode and Decode, so a context chosen from it is the same on both sides. It
    // holds the latest value's k whatever its context was.
    uint32_t K() const { return m_k; }

private:
    int32_t Corrector(CArithDecoder& dec, CSymbolModel& bitsModel)
    {
        m_k = dec.Symbol(bitsModel);
        if (m_k == 0) return static_cast<int32_t>(dec.Bit(m_zero));
        if (m_k >= 32) return m_corrMin;
        int64_t c;
        if (m_k <= m_bitsHigh) {
            c = dec.Symbol(CorrectorModel());
        } else {
            const uint32_t low = m_k - m_bitsHigh;
            c = dec.Symbol(CorrectorModel());
            c = (c << low) | dec.Bits(low);
        }
        if (c >= (int64_t{1} << (m_k - 1)))
            c += 1;
        else
            c -= (int64_t{1} << m_k) - 1;
        return static_cast<int32_t>(c);
    }

    // The models are made when first used: a new model is the same whichever
    // moment it is made, and most chunks use few contexts and bit lengths.
    CSymbolModel& BitsModel(uint32_t context)
    {
        // context must be below the count given to the constructor; it is not checked here. The
        // model has one symbol for each k from 0 to m_corrBits.
        std::unique_ptr<CSymbolModel>& m = m_bits[context];
        if (!m) m = std::make_unique<CSymbolModel>(m_corrBits + 1);
        return *m;
    }
    // The model of corrections of m_k bits.
    CSymbolModel& CorrectorModel()
    {
        std::unique_ptr<CSymbolModel>& m = m_corrector[m_k];
        // k = 3 needs 8 symbols; from m_bitsHigh upwards the size stays the same, but each k still
        // has a model of its own.
        if (!m) m = std::make_unique<CSymbolModel>(1u << std::min(m_k, m_bitsHigh));
        return *m;
    }

    uint32_t m_bitsHigh, m_corrBits = 32, m_corrRange = 0;
    int32_t m_corrMin = INT32_MIN;
    uint32_t m_k = 0;
    std::vector<std::unique_ptr<CSymbolModel>> m_bits, m_corrector;
    // Tells 0 from 1 when k is 0, and is shared by all contexts.
    CBitModel m_zero;
};

// The running median of the last five values.
class CMedian5 {
public:
    // Keeps five values in ascending order and inserts v by shifting. What drops out is the
    // largest while m_high is set and otherwise the smallest, whatever its age. When v lands in
    // the half that is losing values, the flag flips and the other end loses next. From all zeros,
    // adding 5, 7 and 6 leaves 0, 0, 5, 6, 7, so the median goes 0, 0, 5.
    void Add(int32_t v)
    {
        int32_t* s = m_v;
        if (m_high) {
            if (v < s[2]) {
                s[4] = s[3];
                s[3] = s[2];
                if (v < s[0]) {
                    s[2] = s[1];
                    s[1] = s[0];
                    s[0] = v;
                } else if (v < s[1]) {
                    s[2] = s[1];
                    s[1] = v;
                } else {
                    s[2] = v;
                }
            } else {
                if (v < s[3]) {
                    s[4] = s[3];
                    s[3] = v;
                } else {
                    s[4] = v;
                }
                m_high = false;
            }
        } else {
            if (s[2] < v) {
                s[0] = s[1];
                s[1] = s[2];
                if (s[4] < v) {
                    s[2] = s[3];
                    s[3] = s[4];
                    s[4] = v;
                } else if (s[3] < v) {
                    s[2] = s[3];
                    s[3] = v;
                } else {
                    s[2] = v;
                }
            } else {
                if (s[1] < v) {
                    s[0] = s[1];
                    s[1] = v;
                } else {
                    s[0] = v;
                }
                m_high = true;
            }
        }
    }
    int32_t Get() const { return m_v[2]; }

private:
    int32_t m_v[5] = {};
    bool m_high = true;
};

// Brings a sum or difference back into a byte, for n from -256 to 511: 300 becomes 44 and -3
// becomes 253. The encoder folds the difference and the decoder the sum, so the two cancel out.
inline uint8_t Fold(int32_t n) { return static_cast<uint8_t>(n < 0 ? n + 256 : (n > 255 ? n - 256 : n)); }
// Holds a prediction inside the byte range. Both sides clamp before applying the difference, so
// the result is still exact.
inline int32_t Clamp(int32_t n) { return n < 0 ? 0 : (n > 255 ? 255 : n); }

// ---- GPS time ----------------------------------------------------------------------

// GPS times (as the bits of the double): up to four interleaved sequences,
// each predicted from its last time and its last difference (a multiple of
// it, a new difference, or a whole new time that starts a sequence). Item
// version 2 also codes an unchanged time; version 3 knows that from the point.
class CGpsTimeCoder {
public:
    explicit CGpsTimeCoder(bool codesUnchanged)
        : m_unchanged(codesUnchanged), m_multi(MULTI_TOTAL + codesUnchanged), m_zeroDiff(5 + codesUnchanged)
    {
    }
    // Has to come before the first Read or Write, with the same time on both sides, since the next
    // time is predicted from it.
    void Begin(uint64_t first) { m_times[0] = first; }
    uint64_t Last() const { return m_times[m_lastSeq]; }

    // Decodes one time, which Last then returns. A symbol that switches sequence carries no time
    // itself, so Read calls itself for the sequence switched to; depth ends a chain of switches
    // that damaged data could make endless.
    void Read(CArithDecoder& dec, int depth = 0)
    {
        uint32_t& s = m_lastSeq;
        if (m_diff[s] == 0) {
            uint32_t sym = dec.Symbol(m_zeroDiff);
            if (m_unchanged && sym-- == 0) return;
            if (sym == 0) {
                m_diff[s] = m_ic.Decode(dec, 0, 0);
                Add(m_diff[s]);
                m_extreme[s] = 0;
            } else if (sym == 1) {
                Full(dec);
            } else if (depth < 4) {
                s = (s + sym - 1) & 3;
                Read(dec, depth + 1);
            }
            return;
        }
        int32_t multi = static_cast<int32_t>(dec.Symbol(m_multi));
        // The same shift, but only from CODE_FULL up: 511 means unchanged, 512 becomes the whole
        // time and 513 to 515 become the switches. Multiples below 511 keep their numbers.
        if (m_unchanged && multi >= CODE_FULL && multi-- == CODE_FULL) return;
        const int64_t last = m_diff[s];
        // The last difference repeated, give or take a correction. m_diff stays as it was, so
        // small jitter does not move the prediction.
        if (multi == 1) {
            Add(m_ic.Decode(dec, m_diff[s], 1));
            m_extreme[s] = 0;
        } else if (multi < CODE_FULL) {
            int32_t d;
            if (multi == 0) {
                d = m_ic.Decode(dec, 0, 7);
                Extreme(d);
            } else if (multi < MULTI) {
                // The time moved by several steps at once: with a last difference of 20 and symbol
                // 3, 60 is predicted. Small and large multiples have separate contexts, as their
                // corrections may be spread differently.
                d = m_ic.Decode(dec, Wrap32(multi * last), multi < 10 ? 2 : 3);
            } else if (multi == MULTI) {
                d = m_ic.Decode(dec, Wrap32(MULTI * last), 4);
                Extreme(d);
            } else {
                // Symbols 501 to 510 stand for the multiples -1 to -10, so 503 means -3 times the
                // last difference. -10 is the limit and counts as extreme, like 0 and 500.
                multi = MULTI - multi;
                if (multi > MULTI_MINUS) {
                    d = m_ic.Decode(dec, Wrap32(multi * last), 5);
                } else {
                    d = m_ic.Decode(dec, Wrap32(MULTI_MINUS * last), 6);
                    Extreme(d);
                }
            }
            Add(d);
        } else if (multi == CODE_FULL) {
            Full(dec);
        } else if (depth < 4) {
            s = (s + static_cast<uint32_t>(multi - CODE_FULL)) & 3;
            Read(dec, depth + 1);
        }
    }

    // Each time is coded as unchanged (version 2), as a 32-bit difference from
    // the last time of its sequence (predicted by the difference before), or
    // whole when it does not fit; the decoder follows every such choice.
    void Write(CArithEncoder& enc, uint64_t t)
    {
        uint32_t& s = m_lastSeq;
        // Subtracted as unsigned bits and then read as signed, so a step backwards comes out
        // negative.
        const int64_t d = static_cast<int64_t>(t - m_times[s]);
        const bool zero = m_diff[s] == 0;
        CSymbolModel& model = zero ? m_zeroDiff : m_multi;
        const uint32_t shift = m_unchanged ? 1 : 0;
        if (d == 0 && m_unchanged) {
            enc.Symbol(model, zero ? 0 : CODE_FULL);
        } else if (d >= INT32_MIN && d <= INT32_MAX) {
            // A sequence without a difference uses the small model, where the unchanged code moves
            // this symbol up by one; in the other model symbol 1 lies below that code and never
            // moves.
            enc.Symbol(model, zero ? shift : 1);
            m_ic.Encode(enc, zero ? 0 : m_diff[s], static_cast<int32_t>(d), zero ? 0 : 1);
            // Read stores the first difference at the same point. Later ones are not stored on
            // either side, or the predictions would part.
            if (zero) m_diff[s] = static_cast<int32_t>(d);
            m_times[s] = t;
            m_extreme[s] = 0;
        } else {
            enc.Symbol(model, zero ? 1 + shift : CODE_FULL + shift);
            // The high half is predicted from that of the sequence's last time, and the low half
            // goes out plainly. NewSequence must come last, since it changes the sequence s refers
            // to.
            m_ic.Encode(enc, static_cast<int32_t>(m_times[s] >> 32), static_cast<int32_t>(t >> 32), 8);
            enc.Int(static_cast<uint32_t>(t));
            NewSequence(t);
        }
    }

private:
    static constexpr int32_t MULTI = 500, MULTI_MINUS = -10, CODE_FULL = MULTI - MULTI_MINUS + 1,
                             MULTI_TOTAL = MULTI - MULTI_MINUS + 5;

    static int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
    void Add(int64_t d) { m_times[m_lastSeq] += static_cast<uint64_t>(d); }
    void NewSequence(uint64_t t)
    {
        // The four slots are used in turn, so a fifth sequence overwrites the first. A difference
        // of zero sends the next time through m_zeroDiff.
        m_nextSeq = (m_nextSeq + 1) & 3;
        m_times[m_nextSeq] = t;
        m_lastSeq = m_nextSeq;
        m_diff[m_lastSeq] = 0;
        m_extreme[m_lastSeq] = 0;
    }
    void Full(CArithDecoder& dec)
    {
        // Decoded before NewSequence runs, because the prediction needs the time of the sequence
        // being left.
        const uint32_t high = static_cast<uint32_t>(m_ic.Decode(dec, static_cast<int32_t>(m_times[m_lastSeq] >> 32), 8));
        NewSequence(static_cast<uint64_t>(high) << 32 | dec.Int());
    }
    // A difference beyond the predictable range more than three times in a
    // row becomes the sequence's difference.
    void Extreme(int32_t d)
    {
        // The fourth such difference is the one taken over; the count then starts again.
        if (++m_extreme[m_lastSeq] > 3) {
            m_diff[m_lastSeq] = d;
            m_extreme[m_lastSeq] = 0;
        }
    }

    bool m_unchanged;
    CSymbolModel m_multi, m_zeroDiff;
    // Nine contexts: 0 for a first difference, 1 for a repeated one, 2 to 7 for the kinds of
    // multiple and 8 for the high half of a whole time.
    CIntegerCoder m_ic{32, 9};
    uint64_t m_times[4] = {};
    int32_t m_diff[4] = {}, m_extreme[4] = {};
    uint32_t m_lastSeq = 0, m_nextSeq = 0;
};

// ---- Colour ------------------------------------------------------------------------

// Red, green and blue: which of the six bytes changed (and whether the three
// channels differ), then each changed byte's difference, green and blue
// predicted from the change of red.
struct stRgbModels {
    // Seven flags: bits 0 to 5 for the low and high bytes of red, green and blue in turn, and bit
    // 6 for channels that differ. diff is indexed by the same byte numbers.
    CSymbolModel used{128};
    CSymbolModel diff[6] = {CSymbolModel(256), CSymbolModel(256), CSymbolModel(256),
                            CSymbolModel(256), CSymbolModel(256), CSymbolModel(256)};
};

// last and item must be separate arrays, since last is still read after item has been filled. The
// bytes come as red low, red high, green low, blue low, green high, blue high; EncodeRgb writes
// them in that order.
inline void DecodeRgb(CArithDecoder& dec, stRgbModels& m, const uint16_t last[3], uint16_t item[3])
{
    const uint32_t sym = dec.Symbol(m.used);
    const auto lo = [](uint16_t v) { return static_cast<int32_t>(v & 0xFF); };
    const auto hi = [](uint16_t v) { return static_cast<int32_t>(v >> 8); };
    item[0] = (sym & 1) ? Fold(static_cast<int32_t>(dec.Symbol(m.diff[0])) + lo(last[0])) : lo(last[0]);
    item[0] |= (sym & 2) ? static_cast<uint16_t>(Fold(static_cast<int32_t>(dec.Symbol(m.diff[1])) + hi(last[0])) << 8)
                         : static_cast<uint16_t>(last[0] & 0xFF00);
    if (sym & 64) {
        int32_t diff = lo(item[0]) - lo(last[0]);
        item[1] = (sym & 4) ? Fold(static_cast<int32_t>(dec.Symbol(m.diff[2])) + Clamp(diff + lo(last[1])))
                            : lo(last[1]);
        if (sym & 16) {
            // Blue is predicted from the mean change of red and green. If red goes from 100 to 110
            // and green from 50 to 56, blue at 200 is expected at 208; a real 207 is coded as 255,
            // and 255 + 208 folds back to 207.
            diff = (diff + (lo(item[1]) - lo(last[1]))) / 2;
            item[2] = Fold(static_cast<int32_t>(dec.Symbol(m.diff[4])) + Clamp(diff + lo(last[2])));
        } else {
            item[2] = static_cast<uint16_t>(lo(last[2]));
        }
        diff = hi(item[0]) - hi(last[0]);
        if (sym & 8)
            item[1] |= static_cast<uint16_t>(
                Fold(static_cast<int32_t>(dec.Symbol(m.diff[3])) + Clamp(diff + hi(last[1]))) << 8);
        else
            item[1] |= static_cast<uint16_t>(last[1] & 0xFF00);
        if (sym & 32) {
            diff = (diff + (hi(item[1]) - hi(last[1]))) / 2;
            item[2] |= static_cast<uint16_t>(
                Fold(static_cast<int32_t>(dec.Symbol(m.diff[5])) + Clamp(diff + hi(last[2]))) << 8);
        } else {
            item[2] |= static_cast<uint16_t>(last[2] & 0xFF00);
        }
    } else {
        // A grey point: red settles all three channels. The flags for green and blue may still be
        // set in sym, but no symbols follow them.
        item[1] = item[2] = item[0];
    }
}

// Gives the symbol of the changed bytes (0: the colour of the last point).
inline uint32_t EncodeRgb(CArithEncoder& enc, stRgbModels& m, const uint16_t last[3], const uint16_t item[3])
{
    const auto lo = [](uint16_t v) { return static_cast<int32_t>(v & 0xFF); };
    const auto hi = [](uint16_t v) { return static_cast<int32_t>(v >> 8); };
    uint32_t sym = 0;
    for (int c = 0; c < 3; ++c) {
        sym |= static_cast<uint32_t>(lo(last[c]) != lo(item[c])) << (2 * c);
        sym |= static_cast<uint32_t>(hi(last[c]) != hi(item[c])) << (2 * c + 1);
    }
    // Compares the channels of the new colour with each other, not with the last one. An unchanged
    // colour whose channels differ therefore gives 64, and an unchanged grey gives 0.
    sym |= static_cast<uint32_t>(item[0] != item[1] || item[0] != item[2]) << 6;
    enc.Symbol(m.used, sym);
    // These stay 0 when red's byte did not change, which matches the decoder, where the difference
    // of the two red bytes is then 0 too.
    int32_t diffLo = 0, diffHi = 0;
    if (sym & 1) {
        diffLo = lo(item[0]) - lo(last[0]);
        enc.Symbol(m.diff[0], Fold(diffLo));
    }
    if (sym & 2) {
        diffHi = hi(item[0]) - hi(last[0]);
        enc.Symbol(m.diff[1], Fold(diffHi));
    }
    if (sym & 64) {
        if (sym & 4) enc.Symbol(m.diff[2], Fold(lo(item[1]) - Clamp(diffLo + lo(last[1]))));
        if (sym & 16) {
            diffLo = (diffLo + (lo(item[1]) - lo(last[1]))) / 2;
            enc.Symbol(m.diff[4], Fold(lo(item[2]) - Clamp(diffLo + lo(last[2]))));
        }
        if (sym & 8) enc.Symbol(m.diff[3], Fold(hi(item[1]) - Clamp(diffHi + hi(last[1]))));
        if (sym & 32) {
            diffHi = (diffHi + (hi(item[1]) - hi(last[1]))) / 2;
            enc.Symbol(m.diff[5], Fold(hi(item[2]) - Clamp(diffHi + hi(last[2]))));
        }
    }
    return sym;
}

// ---- Layered chunks ----------------------------------------------------------------

// Chunks of point formats 6 to 8: the first point plainly, the number of
// points, each layer's byte count, then the layers (LazLayered.cpp).
bool DecodeLayeredChunk(const stLazLayout& layout, const unsigned char* data, size_t size, size_t points,
                        unsigned char* out, std::string* why);
void EncodeLayeredChunk(const stLazLayout& layout, const unsigned char* records, size_t points,
                        std::vector<unsigned char>* out);

} // namespace cloudlink::lazcoder
