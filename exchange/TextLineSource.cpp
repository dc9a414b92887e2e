// Block-wise line reading and line counting for the point text readers.

#include "exchange/TextLineSource.h"

#include "app/DocFileFormats.h"
#include "app/Feedback.h"
#include "platform/base/CString.h"
#include "platform/fs/FileStream.h"
#include "platform/text/Cp932.h"
#include "platform/text/Mbcs.h"

#include <climits>
#include <cstring>

namespace {

// Hands out the lines of a text file from one large buffer, converted from UTF-8 to CP932 on
// request, and also judges the encoding, counts lines and builds a numbered preview. Next cuts a
// line where FindLineEnd points, calls Fill when the buffer holds no whole line, and passes the
// result through Convert. A line pointer holds only until the next call of Next, since Fill moves
// the bytes and Convert reuses its string. The encoding should be settled before the first line,
// or by TakeLineAs on the line just read.
constexpr char COUNTING_TEXT[] = "ファイルサイズ 計算中...";
constexpr int PROGRESS_WIDTH_PERCENT = 40;
constexpr char CUT_MARK[] = "…";
constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";

// First CR or LF in [p, end), or end.
const char* FindLineEnd(const char* p, const char* end)
{
    // The CR is looked for only before the LF found. Otherwise a file without any CR would be
    // searched to the end of the buffer again for each line.
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* limit = lf ? lf : end;
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(limit - p)));
    return cr ? cr : limit;
}

// Measures by seeking to the end, then rewinds so that reading starts at the first byte; -1 when
// the seek fails.
int64_t FileSize(FILE* fp)
{
    if (std::fseek(fp, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(fp);
    std::rewind(fp);
    return size;
}

} // namespace

// ---- Lines ------------------------------------------------------------------------

CTextLineSource::CTextLineSource(const char* path) : m_path(path ? path : "")
{
    m_fp = kfopen(path, "rb");
    if (!m_fp) return;
    m_fileBytes = FileSize(m_fp);
    // Fill is called with at most IMPORT_LINE_MAX_BYTES unread, so a full block still fits behind
    // them; the extra byte takes the NUL of a last line without an end. Only an opened file gets a
    // buffer, so Next needs Opened() to be true.
    m_buf.resize(IMPORT_BLOCK_BYTES + IMPORT_LINE_MAX_BYTES + 1);
}

CTextLineSource::~CTextLineSource()
{
    if (m_fp) std::fclose(m_fp);
}

// Moves the unread bytes to the front and reads behind them, so pointers into the buffer go stale.
// True when bytes came. A short read sets m_eof, after which further calls return at once;
// m_failed tells an error from the plain end.
bool CTextLineSource::Fill()
{
    if (m_eof || m_failed) return false;
    if (m_begin > 0) {
        std::memmove(m_buf.data(), m_buf.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    const size_t room = m_buf.size() - 1 - m_end;
    const size_t got = std::fread(m_buf.data() + m_end, 1, room, m_fp);
    m_end += got;
    m_consumed += got;
    if (got < room) {
        if (std::ferror(m_fp)) m_failed = true;
        m_eof = true;
    }
    return got > 0;
}

bool CTextLineSource::Next(char** line, size_t* length)
{
    m_overlong = false;
    bool discarding = false;   // inside the rest of an overlong line
    for (;;) {
        char* b = m_buf.data() + m_begin;
        char* e = m_buf.data() + m_end;
        // The line before ended with a CR as the last byte of the buffer. An LF that comes first
        // now belongs to it; without this step, CR and LF split over two blocks would give an
        // extra empty line.
        if (m_skipLf && b < e) {
            m_skipLf = false;
            if (*b == '\n') {
                ++m_begin;
                continue;
            }
        }
        if (b == e) {
            if (m_skipLf && !m_eof) {
                if (!Fill()) m_skipLf = false;
                continue;
            }
            if (!Fill()) {
                if (discarding) {
                    // The overlong line was the last one.
                    *line = m_long.data();
                    *length = IMPORT_LINE_MAX_BYTES;
                    m_overlong = true;
                    m_ended = false;
                    Convert(line, length);
                    return true;
                }
                return false;
            }
            continue;
        }
        const char* end = FindLineEnd(b, e);
        if (end == e && !m_eof) {
            if (discarding) {
                m_begin = m_end;
                continue;
            }
            if (static_cast<size_t>(e - b) > IMPORT_LINE_MAX_BYTES) {
                // Keep the first bytes aside and drop the rest as it comes.
                m_long.assign(b, b + IMPORT_LINE_MAX_BYTES);
                m_long.push_back('\0');
                m_begin = m_end;
                discarding = true;
                // Counted here, because the branch that hands out the kept bytes returns before
                // the other increment.
                ++m_line;
                continue;
            }
            // When nothing more comes, Fill has set m_eof, and the next pass hands out the bytes
            // left as a last line without an end.
            if (!Fill() && m_begin == m_end) return false;
            continue;
        }
        size_t len = static_cast<size_t>(end - b);
        size_t ending = 0;
        if (end < e) {
            ending = 1;
            if (*end == '\r') {
                if (end + 1 < e) {
                    if (end[1] == '\n') ending = 2;
                } else {
                    m_skipLf = true;   // an LF may start the next block
                }
            }
        }
        m_begin += len + ending;
        m_ended = ending > 0;
        if (discarding) {
            *line = m_long.data();
            *length = IMPORT_LINE_MAX_BYTES;
            m_overlong = true;
            Convert(line, length);
            return true;
        }
        ++m_line;
        // A long line whose end is already in the buffer never goes through m_long and is cut
        // here. With the normal sizes, 65536 of 70000 bytes are kept, and m_begin already stands
        // behind the whole line.
        if (len > IMPORT_LINE_MAX_BYTES) {
            len = IMPORT_LINE_MAX_BYTES;
            m_overlong = true;
        }
        b[len] = '\0';
        *line = b;
        *length = len;
        Convert(line, length);
        return true;
    }
}

// Keeps the line as the file has it in m_raw, so TakeLineAs can start again from it. The UTF-8
// mark is noted even without conversion, as conversion may still be asked for this same line.
void CTextLineSource::Convert(char** line, size_t* length)
{
    m_unheld = false;
    m_raw = *line;
    m_rawLength = *length;
    std::string_view text(*line, *length);
    if (m_line == 1) m_marked = text.substr(0, 3) == UTF8_MARK;
    if (!m_utf8) return;
    if (m_marked && m_line == 1) text.remove_prefix(3);
    bool held = true;
    m_converted = Utf8ToCp932(text, &held);
    m_unheld = !held;
    if (m_unheld && m_unheldLines++ == 0) m_firstUnheld = m_line;
    *line = m_converted.data();
    *length = m_converted.size();
}

// Does nothing before the first line or when the choice stays the same. Call it before writing
// inside the line: changes made in the buffer would be converted too.
void CTextLineSource::TakeLineAs(bool utf8, char** line, size_t* length)
{
    if (utf8 == m_utf8 || !m_raw) return;
    m_utf8 = utf8;
    // Takes back what the conversion now given up added to the count.
    if (m_unheld && --m_unheldLines == 0) m_firstUnheld = 0;
    *line = m_raw;
    *length = m_rawLength;
    Convert(line, length);
}

// Judges the file through a handle of its own, so the reading position here stays. A "no" does not
// undo an earlier ConvertFromUtf8.
bool CTextLineSource::ConvertIfUtf8()
{
    if (m_fp && IsUtf8Text(m_path.c_str())) m_utf8 = true;
    return m_utf8;
}

// ---- Encoding -----------------------------------------------------------------------

std::string Utf8UnheldText(const char* path, int64_t lines, int64_t firstLine)
{
    if (lines <= 0) return {};
    return (path ? StringPrintf("%s\nは ", path) : std::string()) + "UTF-8 のテキストとして読みました。"
        + StringPrintf("%lld 行に CP932 で表せない文字があり、「?」に置き換えました（最初: %lld 行目）。\n",
                       static_cast<long long>(lines), static_cast<long long>(firstLine));
}

constexpr size_t UTF8_SNIFF_BYTES = size_t{4} << 20;

// Runs two checks over the same bytes: pending follows UTF-8 sequences, lead and cp932 follow
// CP932 pairs. Text that is whole in both is not taken as UTF-8.
bool IsUtf8Text(const char* path)
{
    FILE* fp = kfopen(path, "rb");
    if (!fp) return false;
    std::vector<unsigned char> block(IMPORT_BLOCK_BYTES);
    bool utf8 = true, multiByte = false, cp932 = true, first = true;
    int pending = 0;     // UTF-8 continuation bytes still to come
    bool lead = false;   // a CP932 lead byte waits for its trail byte
    size_t got, seen = 0;
    // The bytes of a long file are judged by its first UTF8_SNIFF_BYTES (its
    // mark, or its first characters): no pass of its own over the whole file.
    while (utf8 && seen < UTF8_SNIFF_BYTES && (got = std::fread(block.data(), 1, block.size(), fp)) > 0) {
        seen += got;
        if (first && got >= UTF8_MARK.size() && std::memcmp(block.data(), UTF8_MARK.data(), UTF8_MARK.size()) == 0) {
            std::fclose(fp);
            return true;
        }
        first = false;
        for (size_t i = 0; i < got && utf8; ++i) {
            const unsigned char c = block[i];
            // ASCII may be skipped only between characters: inside one it breaks a UTF-8 sequence,
            // yet can be a valid CP932 trail byte.
            if (c < 0x80 && pending == 0 && !lead) continue;
            if (pending > 0) {
                utf8 = (c & 0xC0) == 0x80;
                --pending;
            } else if (c >= 0x80) {
                multiByte = true;
                // -1 marks a byte that cannot start a character: a stray continuation byte, C0,
                // C1, or F5 and above.
                pending = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
                utf8 = pending > 0;
            }
            if (lead)
                cp932 = cp932 && IsSjisTrailByte(c);
            else if (!IsSjisLeadByte(c) && (c == 0x80 || c == 0xA0 || c >= 0xFD))
                cp932 = false;
            lead = !lead && IsSjisLeadByte(c);
        }
    }
    const bool whole = std::feof(fp) != 0;
    std::fclose(fp);
    // Cut short, a character may be cut at the end of what was judged.
    if (!whole) return utf8 && multiByte && !cp932;
    // At the real end, a lead byte still waiting rules out CP932. A file of just "あ" (E3 81 82)
    // reads as the pair E3 81 and a lone lead byte 82, so it is UTF-8.
    return utf8 && pending == 0 && multiByte && (!cp932 || lead);
}

// ---- Counting -----------------------------------------------------------------------

int64_t CountLineEnds(const char* data, size_t bytes, bool* lastWasCr)
{
    // *lastWasCr carries over between blocks and must be false before the first. An empty block
    // leaves it alone, and end[-1] below needs at least one byte.
    if (bytes == 0) return 0;
    int64_t count = 0;
    const char* end = data + bytes;
    // Every CR ends a line; an LF does unless a CR stands just before it.
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p))));
         ++p)
        ++count;
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))));
         ++p) {
        const bool afterCr = p == data ? *lastWasCr : p[-1] == '\r';
        if (!afterCr) ++count;
    }
    *lastWasCr = end[-1] == '\r';
    return count;
}

int32_t CountTextLines(const char* path)
{
    FILE* fp = kfopen(path, "rb");
    if (!fp) return -1;
    const int64_t size = FileSize(fp);
    const std::unique_ptr<ProgressFeedback> progress =
        StartBarFeedback("", PROGRESS_WIDTH_PERCENT, size > 0 ? static_cast<uint64_t>(size) : 1);
    std::vector<char> block(IMPORT_BLOCK_BYTES);
    int64_t count = 0, done = 0;
    bool lastWasCr = false;
    // Starts as a line end so that an empty file counts 0 lines.
    char last = '\n';
    size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), fp)) > 0) {
        count += CountLineEnds(block.data(), got, &lastWasCr);
        last = block[got - 1];
        done += static_cast<int64_t>(got);
        if (progress->Tick(static_cast<uint64_t>(done))) progress->SetMessage(COUNTING_TEXT);
    }
    const bool failed = std::ferror(fp) != 0;
    std::fclose(fp);
    if (failed) return -1;
    if (last != '\n' && last != '\r') ++count;   // a last line without its end
    return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

// ---- Preview ------------------------------------------------------------------------

bool NumberedLinesPreview(const char* path, int maxLines, size_t lineBytes, std::string* text, int64_t* lines)
{
    text->clear();
    CTextLineSource source(path);
    if (!source.Opened()) return false;
    char* line;
    size_t length;
    while (source.Next(&line, &length)) {
        const int64_t number = source.LineNumber();
        // Past maxLines, reading goes on only to count the lines for the caller.
        if (number > maxLines) {
            if (!lines) break;
            continue;
        }
        const char* shown = line;
        // Dropped before the length is measured, so the mark takes nothing from lineBytes.
        SkipUtf8Mark(number, &shown, &length);
        const bool cut = length > lineBytes || source.Overlong();
        if (length > lineBytes) {
            length = lineBytes;
            // With lineBytes 5, three two-byte characters are cut to 5 bytes, then to 4, and two
            // are shown.
            if (!MbcsIsBoundary(shown, length)) --length;
        }
        *text += StringPrintf("%03d|", static_cast<int>(number));
        text->append(shown, length);
        if (cut) *text += CUT_MARK;
        *text += "\r\n";
    }
    // Next has run to the end here, so the last number is the count.
    if (lines) *lines = source.LineNumber();
    return true;
}
