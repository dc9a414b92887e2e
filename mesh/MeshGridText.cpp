#include "mesh/MeshGridText.h"

#include "app/TextHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int64_t MESH_TEXT_MAX_PLACES = INT32_MAX / 4;   // four TIN lines a place must fit the line array

void AppendFormat(std::string& out, const char* format, double value)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof(buffer), format, value);
    if (n > 0 && n < static_cast<int>(sizeof(buffer))) {
        out.append(buffer, static_cast<size_t>(n));
    } else if (n > 0) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::snprintf(big.data(), big.size(), format, value);
        out.append(big.data(), static_cast<size_t>(n));
    }
}

constexpr char TOO_FEW_HEADER_TEXT[] = "見出しの値が足りません。";
constexpr char TOO_MANY_VALUES_TEXT[] = "値が多すぎます。";
constexpr char TOO_MANY_PLACES_TEXT[] = "メッシュの点数が多すぎます。";
constexpr char LINES_MISSING_TEXT[] = "標高の行が足りません。";
constexpr char BAD_FRAME_TEXT[] = "メッシュ幅、もしくはメッシュピッチの値が不正です（0 より大きい値が要ります）。";
constexpr char TOO_MANY_LINES_TEXT[] = "見出しのメッシュより標高の行が多すぎます。";
constexpr char MARKS_AND_BLANKS[] = "CcFfNnWwHh \t";   // the letters that name a place, and blanks
constexpr double W_MARK_VALUE = 9999.0;              // the value that stands for elevation 0 named "_W"
constexpr double W_MARK_TOL = 0.001;

// The fields of a line split on separator. Tabs and commas separate one field
// each (empty fields kept); blanks in a run count as one, and blanks at either
// end of the line separate nothing, so that columns aligned by hand keep their
// places. Double-byte characters are scanned whole.
std::vector<std::string> SplitFields(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    const char delimiters[2] = {separator, '\0'};
    for (char* token = NextMbcsToken(text.data(), delimiters); token; token = NextMbcsToken(nullptr, delimiters))
        if (separator != ' ' || *token) fields.emplace_back(token);
    return fields;
}

// Only blanks and tabs.
bool IsBlankField(const std::string& field) { return field.find_first_not_of(" \t") == std::string::npos; }

// A value field: "*" anywhere makes the place missing; mark letters before or
// after the number name it (the last of the order C F N W H winning); 9999 is
// 0 named "_W"; a field of marks alone or of nothing is missing. What is left
// between the marks must be one whole number. NUMBER_OK, or why the field is
// no value.
eNumberFault ReadValue(const std::string& field, stMeshTextPoint* p)
{
    p->name[0] = '\0';
    p->z = 0.0;
    p->missing = true;
    if (field.find('*') != std::string::npos) return NUMBER_OK;
    for (const char* mark : {"Cc_C", "Ff_F", "Nn_N", "Ww_W", "Hh_H"})
        if (field.find(mark[0]) != std::string::npos || field.find(mark[1]) != std::string::npos)
            std::strcpy(p->name, mark + 2);
    const size_t b = field.find_first_not_of(MARKS_AND_BLANKS);
    if (b == std::string::npos) return NUMBER_OK;
    const size_t e = field.find_last_not_of(MARKS_AND_BLANKS) + 1;
    double z = 0.0;
    // A field that is no number is named by what it is as a whole ("nan" is no
    // number, not "a" between two N marks).
    if (ReadNumberField(field.data() + b, field.data() + e, &z) != NUMBER_OK)
        return ReadNumberField(field.data(), field.data() + field.size(), &z);
    p->missing = false;
    p->z = z;
    if (std::fabs(z - W_MARK_VALUE) <= W_MARK_TOL) {
        p->z = 0.0;
        std::strcpy(p->name, "_W");
    }
    return NUMBER_OK;
}

stFileCheck Refuse(eFileDamage damage, size_t lineIndex, const char* detail)
{
    return {damage, static_cast<int64_t>(lineIndex) + 1, detail};
}

}   // namespace

stMeshGridHeader CurrentMeshGridHeader()
{
    return {g_MeshOriginX, g_MeshOriginY, g_MeshRotation, g_MeshLength, g_MeshWidth, g_MeshPitchL, g_MeshPitchW};
}

std::string MeshGridClipboardText(const stMeshGridHeader& h, const stMeshCell* cells, int32_t cols, int32_t rows,
                                  int32_t order, bool withMissing)
{
    std::string out;
    // The frame as it reads back, so that the table's rows and columns are the
    // ones its header gives.
    const struct {
        const char* key;
        double value;
        int decimals;
    } fields[] = {{"Ox=", h.originX, 3},    {"Oy=", h.originY, 3},     {"Rotate=", h.rotation, 7},
                  {"l_len=", h.length, 3},  {"w_len=", h.width, 3},    {"l_pich=", h.pitchL, 3},
                  {"w_pich=", h.pitchW, 3}};
    for (const auto& f : fields) out.append(f.key).append(ExactDecimalText(f.value, f.decimals)).append("\t");
    out += '\n';
    auto value = [&](int32_t c, int32_t r) {
        const stMeshCell& n = cells[c + static_cast<int64_t>(r - 1) * cols];
        // A node without elevation holds the missing-node rule's value or a stale
        // one: when written, its "*" keeps it missing for a reader of the table.
        if (n.ZFlag == 0 && !withMissing)
            out += '\t';
        else
            AppendFormat(out, n.ZFlag == 0 ? "%.3f*\t" : "%.3f\t", NoNegativeZero(n.Z, 3));
    };
    if (order == 1) {
        for (int32_t c = cols; c >= 1; --c) {
            for (int32_t r = 1; r <= rows; ++r) value(c, r);
            out += '\n';
        }
    } else {
        for (int32_t r = 1; r <= rows; ++r) {
            for (int32_t c = 1; c <= cols; ++c) value(c, r);
            out += '\n';
        }
    }
    return out;
}

int ParseMeshText(std::string_view text, stMeshTextGrid* out, stFileCheck* why)
{
    *out = {};
    stFileCheck ignored;
    if (!why) why = &ignored;
    *why = {};
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(pos, end - pos));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    if (lines.empty()) lines.emplace_back();
    // The fields are split as text: a NUL byte would end a line inside a value.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find('\0') == std::string::npos) continue;
        *why = Refuse(FILE_NOT_TEXT, i, nullptr);
        return MESH_TEXT_DAMAGED;
    }
    const std::string& first = lines[0];
    const char separator =
        first.find(' ') != std::string::npos ? ' ' : (first.find('\t') != std::string::npos ? '\t' : ',');
    const std::vector<std::string> fields = SplitFields(first, separator);
    if (fields.size() < MESH_TEXT_HEADER_FIELDS) {
        *why = Refuse(FILE_TRUNCATED, 0, TOO_FEW_HEADER_TEXT);
        return MESH_TEXT_DAMAGED;
    }
    double v[MESH_TEXT_HEADER_FIELDS] = {};
    for (size_t k = 0; k < fields.size(); ++k) {
        if (k >= MESH_TEXT_HEADER_FIELDS) {
            if (IsBlankField(fields[k])) continue;
            *why = Refuse(FILE_BAD_VALUE, 0, TOO_MANY_VALUES_TEXT);
            return MESH_TEXT_DAMAGED;
        }
        // "key=value": the text after the first '='.
        const size_t eq = fields[k].find('=');
        const std::string value = eq == std::string::npos ? fields[k] : fields[k].substr(eq + 1);
        const eNumberFault fault = ReadNumberField(value.data(), value.data() + value.size(), &v[k]);
        if (fault != NUMBER_OK) {
            *why = NumberDamage(1, fault);
            return MESH_TEXT_DAMAGED;
        }
    }
    stMeshGridHeader& h = out->header;
    h = {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
    if (!(h.length > 0.0) || !(h.width > 0.0) || !(h.pitchL > 0.0) || !(h.pitchW > 0.0)) {
        *why = Refuse(FILE_BAD_VALUE, 0, BAD_FRAME_TEXT);
        return MESH_TEXT_BAD_FRAME;
    }
    const double rows = MeshWholePitches(h.width, h.pitchW) + 1.0, cols = MeshWholePitches(h.length, h.pitchL) + 1.0;
    if (rows * cols > static_cast<double>(MESH_TEXT_MAX_PLACES)) {
        *why = Refuse(FILE_BAD_COUNT, 0, TOO_MANY_PLACES_TEXT);
        return MESH_TEXT_DAMAGED;
    }
    out->lines = static_cast<int32_t>(rows);
    out->values = static_cast<int32_t>(cols);
    if (static_cast<int64_t>(lines.size()) - 1 < out->lines) {
        *why = Refuse(FILE_TRUNCATED, lines.size() - 1, LINES_MISSING_TEXT);
        return MESH_TEXT_DAMAGED;
    }
    const stMeshAxes axes = MeshAxesOf(h.originX, h.originY, h.rotation);
    out->points.resize(static_cast<size_t>(out->lines) * out->values);
    size_t index = 0;
    for (int32_t j = 1; j <= out->lines; ++j) {
        const std::string& line = lines[static_cast<size_t>(j)];
        std::vector<std::string> values;
        if (!IsBlankField(line)) values = SplitFields(line, separator);
        for (size_t k = static_cast<size_t>(out->values); k < values.size(); ++k) {
            if (IsBlankField(values[k])) continue;
            *why = Refuse(FILE_BAD_VALUE, static_cast<size_t>(j), TOO_MANY_VALUES_TEXT);
            return MESH_TEXT_DAMAGED;
        }
        for (int32_t i = 1; i <= out->values; ++i) {
            stMeshTextPoint& p = out->points[index++];
            MeshFramePoint(axes, (j - 1) * h.pitchW, (i - 1) * h.pitchL, &p.x, &p.y);
            p.missing = true;
            if (static_cast<size_t>(i) <= values.size()) {
                const eNumberFault fault = ReadValue(values[static_cast<size_t>(i - 1)], &p);
                if (fault != NUMBER_OK) {
                    *why = NumberDamage(j + 1, fault);
                    return MESH_TEXT_DAMAGED;
                }
            }
            if (p.missing) continue;
            if (!out->anyValue || p.z < out->lowest) out->lowest = p.z;
            if (!out->anyValue || p.z > out->highest) out->highest = p.z;
            out->anyValue = true;
        }
    }
    // Values past the header's rows have no place: the text is of another frame
    // (or lists the columns as lines), and leaving them out would half-load it.
    for (size_t k = static_cast<size_t>(out->lines) + 1; k < lines.size(); ++k) {
        if (IsBlankField(lines[k])) continue;
        *why = Refuse(FILE_BAD_COUNT, k, TOO_MANY_LINES_TEXT);
        return MESH_TEXT_DAMAGED;
    }
    return MESH_TEXT_OK;
}

void FillMissingMeshText(stMeshTextGrid* grid, int32_t rule, double given)
{
    const double z = rule == MESH_MISSING_LOWEST    ? grid->lowest
                     : rule == MESH_MISSING_HIGHEST ? grid->highest
                     : rule == MESH_MISSING_GIVEN   ? given
                                                    : 0.0;
    for (stMeshTextPoint& p : grid->points)
        if (p.missing) p.z = z;
}

std::vector<stTriLine> MeshTextTinLines(int32_t R, int32_t K)
{
    std::vector<stTriLine> out;
    if (R < 2 || K < 2) return out;
    auto P = [&](int32_t j, int32_t i) { return (j - 1) * K + i; };
    auto add = [&](int32_t a, int32_t b, int32_t l, int32_t r) { out.push_back({a, b, l, r, 0}); };
    for (int32_t j = 1; j <= R - 1; ++j) add(P(j, 1), P(j + 1, 1), TRI_NO_SIDE, P(j + 1, 2));
    for (int32_t i = 1; i <= K - 1; ++i) add(P(R, i), P(R, i + 1), TRI_NO_SIDE, P(R - 1, i));
    for (int32_t j = R - 1; j >= 1; --j) add(P(j + 1, K), P(j, K), TRI_NO_SIDE, P(j, K - 1));
    for (int32_t i = K; i >= 2; --i) add(P(1, i), P(1, i - 1), TRI_NO_SIDE, P(2, i));
    for (int32_t j = 1; j <= R - 1; ++j)
        for (int32_t i = 1; i <= K - 1; ++i) {
            const int32_t U = P(j, i), V = P(j, i + 1), A = P(j + 1, i), W = P(j + 1, i + 1);
            if (j > 1) add(V, U, P(j - 1, i), W);
            if (i > 1) add(U, A, P(j, i - 1), W);
            add(W, U, V, A);
        }
    return out;
}

std::vector<stTriLine> MeshNodeTinLines(int32_t C, int32_t rows)
{
    std::vector<stTriLine> out;
    if (C < 2 || rows < 2) return out;
    auto add = [&](int32_t a, int32_t b, int32_t l, int32_t r) { out.push_back({a, b, l, r, 0}); };
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 1; c <= C; ++c) {
            const int32_t l = c + (r - 1) * C;
            const int32_t m = c < C ? l + 1 : TRI_NO_SIDE;
            const int32_t g = r < rows ? l + C : TRI_NO_SIDE;
            const int32_t h = (r < rows && c < C) ? l + C + 1 : TRI_NO_SIDE;
            const int32_t o = r > 1 ? l - C : TRI_NO_SIDE;
            const int32_t k = c > 1 ? l - 1 : TRI_NO_SIDE;
            if (c < C) {
                if (r < rows / 2 || o == TRI_NO_SIDE)
                    add(m, l, o, h);
                else
                    add(l, m, h, o);
            }
            if (r < rows) {
                if (c > C / 2)
                    add(g, l, h, k);
                else
                    add(l, g, k, h);
            }
            if (r < rows && c < C) {
                if (r < rows / 2 && c > C / 2)
                    add(h, l, m, g);
                else
                    add(l, h, g, m);
            }
        }
    return out;
}
