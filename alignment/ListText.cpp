// Text rules of the alignment tables.
#include "alignment/ListText.h"

#include "app/DocFileFormats.h"

// Empty text counts as blank too, as the search finds nothing in it.
bool IsBlankCell(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

bool ReadCellNumber(std::string_view text, double* value)
{
    if (IsBlankCell(text)) {
        *value = 0.0;
        return true;
    }
    return ReadNumberField(text.data(), text.data() + text.size(), value) == NUMBER_OK;
}

bool ReadCellInteger(std::string_view text, int32_t* value)
{
    if (IsBlankCell(text)) {
        *value = 0;
        return true;
    }
    return ReadIntegerField(text.data(), text.data() + text.size(), INT32_MIN, INT32_MAX, value) == NUMBER_OK;
}

std::string TrimCell(std::string_view text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// The views point into text, which must outlive them. "a\r\n\r\nb" gives "a", "" and "b"; empty
// text gives no line at all.
std::vector<std::string_view> SplitClipboardLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // This also strips a carriage return from a last line that has no line feed.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

// Gives at least one field, even for an empty line, so callers may take the first without a check.
// "a\t\tb" gives "a", "" and "b".
std::vector<std::string_view> SplitTabFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// The first field alone decides whether the line is a header; when it does not match, *map stays
// untouched. With headers No, X, Y the line "No\tY\tZ" gives -1, 2, -1.
bool MapCopiedHeader(std::string_view line, const char* const* headers, int columns, std::vector<int>* map)
{
    std::vector<std::string_view> fields = SplitTabFields(line);
    if (TrimCell(fields[0]) != TrimCell(headers[0])) return false;
    map->assign(1, -1);
    for (size_t f = 1; f < fields.size(); ++f) {
        const std::string h = TrimCell(fields[f]);
        int col = -1;
        // The search runs to the end, so of two columns with the same header the later one wins.
        // An empty field matches none.
        for (int c = 1; c < columns; ++c)
            if (!h.empty() && h == TrimCell(headers[c])) col = c;
        map->push_back(col);
    }
    return true;
}
