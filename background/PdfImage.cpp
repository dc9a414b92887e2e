// Finding and writing the first usable image of a PDF file.
//
// The file is read whole and walked front to back for "N G obj" headers. Each
// object's dictionary is parsed at its outer level; its stream data starts after
// "stream" and one end of line (CR LF or LF) and is as long as /Length says,
// resolved through the referenced object when it is "N G R"; without a usable
// length the data ends before "endstream". Object streams and cross-reference
// tables are not read; encryption is not handled.
//
// Images taken, the first in file order:
//   1 bit per component, CCITTFaxDecode   -> TIFF (Group 4 for K < 0, else Group 3)
//   8 bits, DCTDecode                     -> the stream as a JPEG file
//   8 bits, FlateDecode, grey / indexed   -> 8-bit BMP (grey ramp or the image's own table)
//   8 bits, FlateDecode, DeviceRGB        -> 24-bit BMP
// Flate data may carry PNG row filters (predictors 10 to 15). Anything else (2 to
// 7 bits, other filters, filter chains, TIFF predictor 2) is passed over.

#include "PdfImage.h"

#include "platform/base/NumberField.h"
#include "platform/fs/Fs.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int64_t MAX_PDF_BYTES = int64_t{1} << 31;
constexpr int32_t MAX_SIDE = 1 << 20;
constexpr int TIFF_HEADER_BYTES = 256;

enum class Filter { None, Ccitt, Dct, Flate, Other };

struct PdfObject {
    int number = 0;
    size_t dictStart = 0, dictEnd = 0;      // inside "<<" ... ">>"
    size_t dataStart = 0, dataEnd = 0;      // dataStart 0: no stream
};

struct PdfImageDict {
    int64_t width = 0, height = 0, bits = 0;
    Filter filter = Filter::None;
    int components = 0;                     // 1 grey or indexed, 3 RGB, 0 not handled
    bool indexed = false;
    int64_t highIndex = -1;
    int tableObject = 0;
    std::string inlineTable;                // table given as a hex string
    int64_t k = 0;                          // CCITT K
    bool blackIs1 = false;
    bool decodeInverted = false;
    int64_t predictor = 1;                  // 1 none, 10 to 15 PNG row filters
};

bool IsSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0'; }
bool IsDelim(char c) { return IsSpace(c) || std::strchr("/<>[]()%", c) != nullptr; }

class Pdf {
public:
    explicit Pdf(std::string bytes) : m_b(std::move(bytes)) {}

    std::vector<PdfObject> Objects()
    {
        std::vector<PdfObject> out;
        size_t at = 0;
        while ((at = m_b.find("obj", at)) != std::string::npos) {
            PdfObject o;
            const size_t next = at + 3;
            if (!HeaderBefore(at, &o.number) || (next < m_b.size() && !IsDelim(m_b[next]))) {
                at = next;
                continue;
            }
            m_offsets[o.number] = next;
            size_t p = SkipSpace(next);
            if (m_b.compare(p, 2, "<<") == 0) {
                o.dictStart = p + 2;
                const size_t end = MatchDict(p);
                if (end == std::string::npos) break;
                o.dictEnd = end;
                size_t s = SkipSpace(end + 2);
                if (m_b.compare(s, 6, "stream") == 0) {
                    s += 6;
                    if (m_b.compare(s, 2, "\r\n") == 0) s += 2;
                    else if (s < m_b.size() && (m_b[s] == '\n' || m_b[s] == '\r')) s += 1;
                    o.dataStart = s;
                    o.dataEnd = StreamEnd(o, s);
                }
                at = o.dataStart ? o.dataEnd : end + 2;
            } else {
                at = next;
            }
            out.push_back(o);
        }
        return out;
    }

    std::string_view Data(const PdfObject& o) const { return std::string_view(m_b).substr(o.dataStart, o.dataEnd - o.dataStart); }
    std::string_view Dict(const PdfObject& o) const { return std::string_view(m_b).substr(o.dictStart, o.dictEnd - o.dictStart); }

    // Top-level value of key in a dictionary body ("" when absent).
    static std::string_view Value(std::string_view dict, std::string_view key)
    {
        size_t i = 0;
        int depth = 0;
        while (i < dict.size()) {
            const char c = dict[i];
            if (c == '<' && i + 1 < dict.size() && dict[i + 1] == '<') { ++depth; i += 2; continue; }
            if (c == '>' && i + 1 < dict.size() && dict[i + 1] == '>') { --depth; i += 2; continue; }
            if (c == '[') { ++depth; ++i; continue; }
            if (c == ']') { --depth; ++i; continue; }
            if (c == '(') { i = SkipString(dict, i); continue; }
            if (c == '/' && depth == 0) {
                size_t e = i + 1;
                while (e < dict.size() && !IsDelim(dict[e])) ++e;
                if (dict.substr(i + 1, e - i - 1) == key) {
                    size_t v = e;
                    while (v < dict.size() && IsSpace(dict[v])) ++v;
                    return dict.substr(v, ValueEnd(dict, v) - v);
                }
                i = e;
                continue;
            }
            ++i;
        }
        return {};
    }

    // An integer value, following "N G R" to the object's integer. The
    // integer is the whole value: digits that run into a point, a comma or a
    // letter ("1.5", "1,5", "1e400", "2m") are no integer.
    bool Integer(std::string_view v, int64_t* out) const
    {
        int ref = 0;
        if (Reference(v, &ref)) {
            const auto it = m_offsets.find(ref);
            if (it == m_offsets.end()) return false;
            const size_t p = SkipSpace(it->second);
            return WholeInt(std::string_view(m_b).substr(p, 24), out);
        }
        return WholeInt(v, out);
    }

    // The integer of key in a dictionary body: ABSENT when the key is not
    // there; BAD when its value is no integer, or more than one value stands
    // before the next key ("2 0. R", a reference cut short).
    enum class Int { ABSENT, OK, BAD };
    Int IntegerOf(std::string_view dict, std::string_view key, int64_t* out) const
    {
        const std::string_view v = Value(dict, key);
        if (v.empty()) return Int::ABSENT;
        size_t next = static_cast<size_t>(v.data() - dict.data()) + v.size();
        while (next < dict.size() && IsSpace(dict[next])) ++next;
        if (next < dict.size() && dict[next] != '/' && dict[next] != '>') return Int::BAD;
        return Integer(v, out) ? Int::OK : Int::BAD;
    }

    // The referenced object's value text (its dictionary or direct value).
    std::string_view Resolve(std::string_view v) const
    {
        int ref = 0;
        if (!Reference(v, &ref)) return v;
        const auto it = m_offsets.find(ref);
        if (it == m_offsets.end()) return {};
        const size_t p = SkipSpace(it->second);
        std::string_view rest = std::string_view(m_b).substr(p);
        return rest.substr(0, ValueEnd(rest, 0));
    }

    const PdfObject* Find(const std::vector<PdfObject>& objects, int number) const
    {
        for (const PdfObject& o : objects)
            if (o.number == number) return &o;
        return nullptr;
    }

    static bool Reference(std::string_view v, int* number)
    {
        int64_t n = 0, g = 0;
        size_t i = 0;
        if (!ReadInt(v, &i, &n)) return false;
        if (!ReadInt(v, &i, &g)) return false;
        while (i < v.size() && IsSpace(v[i])) ++i;
        if (i >= v.size() || v[i] != 'R' || n <= 0 || n > INT32_MAX) return false;
        *number = static_cast<int>(n);
        return true;
    }

    static bool ParseInt(std::string_view v, int64_t* out)
    {
        size_t i = 0;
        return ReadInt(v, &i, out);
    }

    // ParseInt with nothing after the digits but a delimiter or the end.
    static bool WholeInt(std::string_view v, int64_t* out)
    {
        size_t i = 0;
        return ReadInt(v, &i, out) && (i == v.size() || IsDelim(v[i]));
    }

private:
    static bool ReadInt(std::string_view v, size_t* i, int64_t* out)
    {
        while (*i < v.size() && IsSpace(v[*i])) ++*i;
        bool neg = false;
        if (*i < v.size() && (v[*i] == '-' || v[*i] == '+')) neg = v[(*i)++] == '-';
        const size_t start = *i;
        int64_t n = 0;
        while (*i < v.size() && std::isdigit(static_cast<unsigned char>(v[*i])) && n < (int64_t{1} << 40))
            n = n * 10 + (v[(*i)++] - '0');
        if (*i == start) return false;
        *out = neg ? -n : n;
        return true;
    }

    static size_t SkipString(std::string_view s, size_t i)
    {
        int depth = 0;
        for (; i < s.size(); ++i) {
            if (s[i] == '\\') { ++i; continue; }
            if (s[i] == '(') ++depth;
            if (s[i] == ')' && --depth == 0) return i + 1;
        }
        return s.size();
    }

    // End of the value that starts at v: a dictionary, array, string, name or up to three tokens of a reference.
    static size_t ValueEnd(std::string_view s, size_t v)
    {
        if (v >= s.size()) return s.size();
        if (s.compare(v, 2, "<<") == 0 || s[v] == '[') {
            int depth = 0;
            for (size_t i = v; i < s.size(); ++i) {
                if (s[i] == '(') { i = SkipString(s, i) - 1; continue; }
                if (s.compare(i, 2, "<<") == 0) { ++depth; ++i; }
                else if (s.compare(i, 2, ">>") == 0) { --depth; ++i; }
                else if (s[i] == '[') ++depth;
                else if (s[i] == ']') --depth;
                if (depth == 0) return i + 1;
            }
            return s.size();
        }
        if (s[v] == '(') return SkipString(s, v);
        if (s[v] == '<') {
            const size_t e = s.find('>', v);
            return e == std::string_view::npos ? s.size() : e + 1;
        }
        size_t i = v + (s[v] == '/' ? 1 : 0);
        while (i < s.size() && !IsDelim(s[i])) ++i;
        // "N G R" stays together.
        int dummy = 0;
        const size_t limit = std::min(s.size(), v + 40);
        for (size_t e = i; e < limit; ++e)
            if (s[e] == 'R' && Reference(s.substr(v, e - v + 1), &dummy)) return e + 1;
        return i;
    }

    size_t SkipSpace(size_t p) const
    {
        while (p < m_b.size() && (IsSpace(m_b[p]) || m_b[p] == '%')) {
            if (m_b[p] == '%')
                while (p < m_b.size() && m_b[p] != '\n' && m_b[p] != '\r') ++p;
            else
                ++p;
        }
        return p;
    }

    // "N G" in front of "obj" at at.
    bool HeaderBefore(size_t at, int* number) const
    {
        size_t p = at;
        auto back = [&](bool digits) {
            const size_t end = p;
            while (p > 0 && (digits ? std::isdigit(static_cast<unsigned char>(m_b[p - 1])) != 0 : IsSpace(m_b[p - 1]))) --p;
            return p < end;
        };
        if (!back(false) || !back(true)) return false;
        if (!back(false)) return false;
        const size_t numEnd = p;
        if (!back(true)) return false;
        if (p > 0 && !IsDelim(m_b[p - 1])) return false;
        int64_t n = 0;
        if (!ParseInt(std::string_view(m_b).substr(p, numEnd - p), &n) || n <= 0 || n > INT32_MAX) return false;
        *number = static_cast<int>(n);
        return true;
    }

    size_t MatchDict(size_t p) const
    {
        int depth = 0;
        for (size_t i = p; i + 1 < m_b.size(); ++i) {
            if (m_b[i] == '(') { i = SkipString(m_b, i) - 1; continue; }
            if (m_b[i] == '<' && m_b[i + 1] == '<') { ++depth; ++i; }
            else if (m_b[i] == '>' && m_b[i + 1] == '>') {
                if (--depth == 0) return i;
                ++i;
            }
        }
        return std::string::npos;
    }

    size_t StreamEnd(const PdfObject& o, size_t start) const
    {
        int64_t length = -1;
        const std::string_view dict = std::string_view(m_b).substr(o.dictStart, o.dictEnd - o.dictStart);
        if (IntegerOf(dict, "Length", &length) == Int::OK && length >= 0 && static_cast<uint64_t>(length) <= m_b.size() - start)
            return start + static_cast<size_t>(length);
        size_t e = m_b.find("endstream", start);
        if (e == std::string::npos) return m_b.size();
        if (e > start && m_b[e - 1] == '\n') --e;
        if (e > start && m_b[e - 1] == '\r') --e;
        return e;
    }

    std::string m_b;
    std::map<int, size_t> m_offsets;   // object number -> just after its "obj"
};

bool ParseImage(const Pdf& pdf, std::string_view dict, PdfImageDict* img)
{
    int64_t v = 0;
    if (pdf.IntegerOf(dict, "Width", &img->width) != Pdf::Int::OK ||
        pdf.IntegerOf(dict, "Height", &img->height) != Pdf::Int::OK ||
        pdf.IntegerOf(dict, "BitsPerComponent", &img->bits) != Pdf::Int::OK)
        return false;
    std::string_view filter = pdf.Resolve(Pdf::Value(dict, "Filter"));
    if (!filter.empty() && filter.front() == '[') {
        filter.remove_prefix(1);
        while (!filter.empty() && IsSpace(filter.front())) filter.remove_prefix(1);
        const size_t end = filter.find_first_of("]");
        std::string_view only = filter.substr(0, end);
        while (!only.empty() && IsSpace(only.back())) only.remove_suffix(1);
        if (only.find('/', 1) != std::string_view::npos) return img->filter = Filter::Other, true;   // a chain
        filter = only;
    }
    img->filter = filter == "/CCITTFaxDecode" ? Filter::Ccitt : filter == "/DCTDecode" ? Filter::Dct
                : filter == "/FlateDecode" ? Filter::Flate : filter.empty() ? Filter::None : Filter::Other;
    std::string_view cs = pdf.Resolve(Pdf::Value(dict, "ColorSpace"));
    if (cs == "/DeviceGray" || cs.starts_with("[/CalGray")) img->components = 1;
    else if (cs == "/DeviceRGB" || cs.starts_with("[/CalRGB")) img->components = 3;
    else if (cs.starts_with("[/ICCBased")) {
        int profile = 0;
        int64_t n = 0;
        const std::string_view ref = cs.substr(10, cs.size() - 11);
        if (Pdf::Reference(ref, &profile) && pdf.Integer(Pdf::Value(pdf.Resolve(ref).substr(2), "N"), &n) && (n == 1 || n == 3))
            img->components = int(n);
    }
    else if (cs.size() > 2 && cs.front() == '[' && cs.find("/Indexed") != std::string_view::npos) {
        // [/Indexed /DeviceRGB hival table]
        size_t p = cs.find("/Indexed") + 8;
        while (p < cs.size() && IsSpace(cs[p])) ++p;
        const size_t base = p;
        while (p < cs.size() && !IsSpace(cs[p]) && cs[p] != '[') ++p;
        if (cs.substr(base, p - base) == "/DeviceRGB") {
            while (p < cs.size() && IsSpace(cs[p])) ++p;
            const size_t high = p;
            while (p < cs.size() && !IsDelim(cs[p])) ++p;
            // The highest index is one whole integer: "1.5" read as 1 would
            // lose the table after it and show the image black.
            if (!Pdf::WholeInt(cs.substr(high, p - high), &v)) return false;
            img->indexed = true;
            img->components = 1;
            img->highIndex = v;
            std::string_view table = cs.substr(p, cs.size() - p - 1);
            while (!table.empty() && IsSpace(table.front())) table.remove_prefix(1);
            if (!Pdf::Reference(table, &img->tableObject) && !table.empty() && table.front() == '<')
                img->inlineTable = std::string(table.substr(1, table.find('>') == std::string_view::npos ? 0 : table.find('>') - 1));
        }
    }
    const std::string_view parms = pdf.Resolve(Pdf::Value(dict, "DecodeParms"));
    if (!parms.empty() && parms.front() == '<') {
        const std::string_view body = parms.substr(2, parms.size() >= 4 ? parms.size() - 4 : 0);
        // A coding or row filter that is given but no integer leaves the data
        // unreadable: the image is passed over, not shown in the wrong way.
        if (pdf.IntegerOf(body, "K", &img->k) == Pdf::Int::BAD ||
            pdf.IntegerOf(body, "Predictor", &img->predictor) == Pdf::Int::BAD)
            return false;
        img->blackIs1 = Pdf::Value(body, "BlackIs1") == "true";
    }
    const std::string_view decode = Pdf::Value(dict, "Decode");
    if (!decode.empty()) {
        int64_t d0 = 0;
        std::string_view d = decode.substr(1);
        img->decodeInverted = Pdf::ParseInt(d, &d0) && d0 == 1;
    }
    return true;
}

// Inflates a zlib stream; false on a zlib error. At most limit bytes are kept.
bool Inflate(std::string_view in, std::string* out, size_t limit)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(std::min<size_t>(in.size(), UINT32_MAX));
    char buf[16384];
    int r = Z_OK;
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof(buf);
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END) break;
        const size_t got = sizeof(buf) - z.avail_out;
        out->append(buf, std::min(got, limit - std::min(limit, out->size())));
        if (out->size() >= limit || (got == 0 && z.avail_in == 0)) break;
    }
    inflateEnd(&z);
    return r == Z_OK || r == Z_STREAM_END;
}

// Undoes PNG row filters: each row of rowBytes is preceded by its filter type.
// False when a type is unknown.
bool UndoPngPredictor(const std::string& in, size_t rowBytes, size_t pixelBytes, size_t rows, std::string* out)
{
    out->assign(rowBytes * rows, '\0');
    std::vector<uint8_t> prev(rowBytes, 0);
    for (size_t y = 0; y < rows && (y + 1) * (rowBytes + 1) <= in.size(); ++y) {
        const auto* src = reinterpret_cast<const uint8_t*>(in.data()) + y * (rowBytes + 1);
        auto* row = reinterpret_cast<uint8_t*>(out->data()) + y * rowBytes;
        const uint8_t type = src[0];
        for (size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= pixelBytes ? row[i - pixelBytes] : 0, b = prev[i], c = i >= pixelBytes ? prev[i - pixelBytes] : 0;
            int v = src[1 + i];
            switch (type) {
            case 0: break;
            case 1: v += a; break;
            case 2: v += b; break;
            case 3: v += (a + b) / 2; break;
            case 4: {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                v += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                break;
            }
            default: return false;
            }
            row[i] = static_cast<uint8_t>(v);
        }
        std::memcpy(prev.data(), row, rowBytes);
    }
    return true;
}

void Put16(std::string& s, size_t at, uint32_t v) { s[at] = char(v & 0xFF); s[at + 1] = char((v >> 8) & 0xFF); }
void Put32(std::string& s, size_t at, uint32_t v) { Put16(s, at, v); Put16(s, at + 2, v >> 16); }

enum TiffType { TIFF_SHORT = 3, TIFF_LONG = 4, TIFF_ASCII = 2, TIFF_RATIONAL = 5 };

// The 256-byte little-endian header of one CCITT strip of length bytes.
std::string CcittTiffHeader(const PdfImageDict& img, uint32_t length)
{
    std::string h(TIFF_HEADER_BYTES, '\0');
    h[0] = 'I';
    h[1] = 'I';
    Put16(h, 2, 42);
    Put32(h, 4, 20);
    Put16(h, 20, 17);
    const bool group4 = img.k < 0;
    // 0 (white is zero) when the data's black shows black; inverted by BlackIs1 or a Decode of [1 0].
    const uint32_t photometric = (img.blackIs1 != img.decodeInverted) ? 1 : 0;
    struct Entry { uint16_t tag, type; uint32_t count, value; };
    std::vector<Entry> e = {
        {256, TIFF_LONG, 1, uint32_t(img.width)}, {257, TIFF_LONG, 1, uint32_t(img.height)},
        {258, TIFF_SHORT, 1, 1}, {259, TIFF_SHORT, 1, group4 ? 4u : 3u}, {262, TIFF_SHORT, 1, photometric},
        {266, TIFF_SHORT, 1, 1}, {269, TIFF_ASCII, 9, 230}, {273, TIFF_LONG, 1, TIFF_HEADER_BYTES},
        {274, TIFF_SHORT, 1, 1}, {277, TIFF_SHORT, 1, 1}, {278, TIFF_LONG, 1, uint32_t(img.height)},
        {279, TIFF_LONG, 1, length}, {282, TIFF_RATIONAL, 1, 240}, {283, TIFF_RATIONAL, 1, 248},
        {284, TIFF_SHORT, 1, 1}};
    if (group4) {
        e.push_back({296, TIFF_SHORT, 1, 1});
        e.push_back({297, TIFF_SHORT, 2, 1u << 16});   // page 0 of 1
    } else {
        e.push_back({292, TIFF_LONG, 1, img.k > 0 ? 1u : 0u});   // two-dimensional coding when K > 0
        e.push_back({296, TIFF_SHORT, 1, 1});
    }
    for (size_t i = 0; i < e.size(); ++i) {
        const size_t at = 22 + 12 * i;
        Put16(h, at, e[i].tag);
        Put16(h, at + 2, e[i].type);
        Put32(h, at + 4, e[i].count);
        if (e[i].type == TIFF_SHORT && e[i].count == 1) Put16(h, at + 8, e[i].value);
        else Put32(h, at + 8, e[i].value);
    }
    std::memcpy(&h[230], "tiff.tif", 9);
    Put32(h, 240, 72);
    Put32(h, 244, 1);
    Put32(h, 248, 72);
    Put32(h, 252, 1);
    return h;
}

// The colour table of an indexed image: up to 256 red, green, blue triples.
std::string IndexTable(const Pdf& pdf, const std::vector<PdfObject>& objects, const PdfImageDict& img)
{
    std::string table;
    if (img.tableObject > 0) {
        const PdfObject* t = pdf.Find(objects, img.tableObject);
        if (!t || !t->dataStart) return table;
        const std::string_view data = pdf.Data(*t);
        if (Pdf::Value(pdf.Dict(*t), "Filter").find("FlateDecode") != std::string_view::npos) {
            if (!Inflate(data, &table, 768)) table.clear();
        } else {
            table.assign(data.substr(0, 768));
        }
    } else {
        std::string hex;
        for (char c : img.inlineTable)
            if (std::isxdigit(static_cast<unsigned char>(c))) hex.push_back(c);
        for (size_t i = 0; i + 1 < hex.size() && table.size() < 768; i += 2) {
            uint64_t byte = 0;   // two hexadecimal digits, as kept above
            ReadHexField(hex.data() + i, hex.data() + i + 2, 2, &byte);
            table.push_back(static_cast<char>(byte));
        }
    }
    return table;
}

bool WriteAll(const char* path, const std::string& head, std::string_view body)
{
    FILE* fp = kfopen(path, "wb");
    if (!fp) return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), fp) == head.size() &&
              std::fwrite(body.data(), 1, body.size(), fp) == body.size();
    ok = std::fclose(fp) == 0 && ok;
    if (!ok) kremove(path);
    return ok;
}

// The inflated samples as a top-down BMP with rows padded to 4 bytes.
bool WriteFlateBmp(const char* path, const Pdf& pdf, const std::vector<PdfObject>& objects, const PdfObject& o,
                   const PdfImageDict& img)
{
    const uint64_t rowIn = uint64_t(img.width) * img.components;
    const uint64_t rowOut = (rowIn + 3) / 4 * 4;
    const uint64_t pixelBytes = rowOut * uint64_t(img.height);
    const uint32_t paletteBytes = img.components == 1 ? 1024 : 0;
    if (pixelBytes + 54 + paletteBytes > UINT32_MAX) return false;
    std::string samples;
    if (img.predictor >= 10) {
        std::string filtered;
        if (!Inflate(pdf.Data(o), &filtered, size_t((rowIn + 1) * uint64_t(img.height)))) return false;
        if (!UndoPngPredictor(filtered, size_t(rowIn), size_t(img.components), size_t(img.height), &samples)) return false;
    } else if (!Inflate(pdf.Data(o), &samples, size_t(rowIn * uint64_t(img.height)))) {
        return false;
    }
    samples.resize(size_t(rowIn * uint64_t(img.height)), '\0');   // short data: the rest stays black
    std::string head(54 + paletteBytes, '\0');
    head[0] = 'B';
    head[1] = 'M';
    Put32(head, 2, uint32_t(54 + paletteBytes + pixelBytes));
    Put32(head, 10, 54 + paletteBytes);
    Put32(head, 14, 40);
    Put32(head, 18, uint32_t(img.width));
    Put32(head, 22, uint32_t(-int32_t(img.height)));
    Put16(head, 26, 1);
    Put16(head, 28, img.components == 1 ? 8 : 24);
    Put32(head, 34, uint32_t(pixelBytes));
    Put32(head, 38, 3780);
    Put32(head, 42, 3780);
    if (img.components == 1) {
        Put32(head, 46, 256);
        if (img.indexed) {
            const std::string table = IndexTable(pdf, objects, img);
            const size_t entries = std::min<size_t>({table.size() / 3, size_t(std::max<int64_t>(img.highIndex + 1, 0)), 256});
            for (size_t i = 0; i < entries; ++i) {
                head[54 + 4 * i] = table[3 * i + 2];
                head[54 + 4 * i + 1] = table[3 * i + 1];
                head[54 + 4 * i + 2] = table[3 * i];
            }
        } else {
            for (int i = 0; i < 256; ++i) head[54 + 4 * i] = head[55 + 4 * i] = head[56 + 4 * i] = char(i);
        }
    }
    std::string body(size_t(pixelBytes), '\0');
    for (int64_t y = 0; y < img.height; ++y) {
        const char* in = samples.data() + size_t(y) * rowIn;
        char* out = body.data() + size_t(y) * rowOut;
        if (img.components == 1) {
            std::memcpy(out, in, size_t(rowIn));
        } else {
            for (int64_t x = 0; x < img.width; ++x) {
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
        }
    }
    return WriteAll(path, head, body);
}

void SetExtension(char* path, const char* ext)
{
    const size_t n = std::strlen(path);
    if (n >= 3) std::memcpy(path + n - 3, ext, 3);
}

} // namespace

namespace {

int ExtractFromPdf(char* path, std::string bytes)
{
    if (bytes.empty()) return PDF_NO_IMAGE;
    Pdf pdf(std::move(bytes));
    const std::vector<PdfObject> objects = pdf.Objects();
    for (const PdfObject& o : objects) {
        if (!o.dataStart) continue;
        PdfImageDict img;
        if (!ParseImage(pdf, pdf.Dict(o), &img)) continue;
        if (img.width <= 0 || img.height <= 0 || img.width > MAX_SIDE || img.height > MAX_SIDE) continue;
        const std::string_view data = pdf.Data(o);
        if (img.bits == 1 && img.filter == Filter::Ccitt) {
            if (data.size() > UINT32_MAX - TIFF_HEADER_BYTES) continue;
            return WriteAll(path, CcittTiffHeader(img, uint32_t(data.size())), data) ? PDF_WROTE_TIFF : PDF_NO_IMAGE;
        }
        if (img.bits != 8) continue;
        if (img.filter == Filter::Dct) {
            SetExtension(path, "jpg");
            return WriteAll(path, std::string(), data) ? PDF_WROTE_JPEG : PDF_NO_IMAGE;
        }
        if (img.filter == Filter::Flate && img.components != 0 && (img.predictor == 1 || img.predictor >= 10)) {
            SetExtension(path, "BMP");
            return WriteFlateBmp(path, pdf, objects, o, img) ? PDF_WROTE_BMP : PDF_NO_IMAGE;
        }
    }
    return PDF_NO_IMAGE;
}

} // namespace

int ExtractPdfImage(char* path, FILE* pdf)
{
    if (!pdf) return PDF_NO_IMAGE;
    try {
        std::string bytes;
        char buf[65536];
        size_t n;
        while (int64_t(bytes.size()) < MAX_PDF_BYTES && (n = std::fread(buf, 1, sizeof(buf), pdf)) > 0) bytes.append(buf, n);
        std::fclose(pdf);
        pdf = nullptr;
        return ExtractFromPdf(path, std::move(bytes));
    } catch (const std::bad_alloc&) {
        if (pdf) std::fclose(pdf);
        kremove(path);   // no memory for the file or its samples: nothing usable, nothing left behind
        return PDF_NO_IMAGE;
    }
}
