#pragma once
// Lines of a point text file for the import readers: large block reads, line
// ends LF, CR LF or a lone CR, and lines of any length. A line longer than the
// longest a reader takes is handed out once, flagged, with only its first bytes,
// so it can be counted as one bad line and never turns into several points.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The fuzz build makes both small, so that its short inputs cross every block boundary.
#ifdef TERRAVA_FUZZ_SMALL_BLOCKS
constexpr size_t IMPORT_BLOCK_BYTES = 64;
constexpr size_t IMPORT_LINE_MAX_BYTES = 300;
#else
constexpr size_t IMPORT_BLOCK_BYTES = 4 << 20;      // bytes read from the file at once
constexpr size_t IMPORT_LINE_MAX_BYTES = 64 << 10;  // bytes of a line a reader sees
#endif

class CTextLineSource {
public:
    // Opens path as bytes; Opened() tells whether that worked.
    explicit CTextLineSource(const char* path);
    ~CTextLineSource();
    CTextLineSource(const CTextLineSource&) = delete;
    CTextLineSource& operator=(const CTextLineSource&) = delete;

    bool Opened() const { return m_fp != nullptr; }
    // The next line without its end, NUL-terminated in place (the caller may
    // write inside it up to its length). False at the end or after a read error.
    bool Next(char** line, size_t* length);
    // The line Next gave last was longer than IMPORT_LINE_MAX_BYTES: it holds
    // only the first of them.
    bool Overlong() const { return m_overlong; }
    // The line Next gave last ended with a line end (false only for a last
    // line the file cuts off).
    bool LineEnded() const { return m_ended; }
    bool Failed() const { return m_failed; }
    // From now on each line is taken as UTF-8 and handed out in CP932 (the
    // UTF-8 mark before the first line dropped); a character CP932 lacks
    // becomes '?', and Unheld() tells of it.
    void ConvertFromUtf8() { m_utf8 = true; }
    // ConvertFromUtf8 when the file is UTF-8 text (IsUtf8Text); whether it is.
    bool ConvertIfUtf8();
    // For a file whose text names its encoding: the line Next gave last, and
    // those after it, taken as UTF-8 (as ConvertFromUtf8 takes them) or as they
    // are; the line comes back in line and length as Next gives it.
    void TakeLineAs(bool utf8, char** line, size_t* length);
    // The first line began with the UTF-8 mark.
    bool Utf8Marked() const { return m_marked; }
    // The line Next gave last held a character CP932 lacks.
    bool Unheld() const { return m_unheld; }
    // The lines so far that held a character CP932 lacks, and the first of them.
    int64_t UnheldLines() const { return m_unheldLines; }
    int64_t FirstUnheldLine() const { return m_firstUnheld; }
    // 1-based number of the line Next gave last.
    int64_t LineNumber() const { return m_line; }
    // Bytes of the file taken so far (for the progress bar).
    uint64_t BytesDone() const { return m_consumed; }
    int64_t FileBytes() const { return m_fileBytes; }

private:
    bool Fill();
    // The line [*line, *line + *length) in CP932, when ConvertFromUtf8 was asked.
    void Convert(char** line, size_t* length);
    FILE* m_fp = nullptr;
    std::string m_path;
    std::string m_converted;   // the line last converted
    char* m_raw = nullptr;     // the line Next gave last as the file has it
    size_t m_rawLength = 0;
    int64_t m_unheldLines = 0, m_firstUnheld = 0;
    bool m_utf8 = false, m_unheld = false, m_marked = false;
    std::vector<char> m_buf;
    std::vector<char> m_long;   // the first bytes of an overlong line
    size_t m_begin = 0, m_end = 0;
    uint64_t m_consumed = 0;
    int64_t m_fileBytes = 0;
    int64_t m_line = 0;
    bool m_eof = false, m_failed = false, m_overlong = false, m_ended = false;
    bool m_skipLf = false;   // the last line ended with CR at the block end: an LF may follow
};

// Whether the file is UTF-8 text: it begins with the UTF-8 mark, or its bytes
// are UTF-8 with at least one character of more than one byte and are no CP932
// (a lead byte without its trail byte, or a byte CP932 never uses), judged by
// its first 4 MiB. A CP932 file, or one of ASCII only, is not. False when the
// file cannot be read.
bool IsUtf8Text(const char* path);
// The message of a file read as UTF-8 whose lines held characters CP932 lacks:
// how many lines, and the first; empty when there were none. It names path
// first unless path is null (a message that names the file already).
std::string Utf8UnheldText(const char* path, int64_t lines, int64_t firstLine);

// Every line of the file: each LF, CR LF or lone CR ends one, and a last line
// without an end counts too. -1 when the file cannot be opened or read. Counts
// beyond int32 give INT32_MAX. Shows the "ファイルサイズ 計算中..." progress.
int32_t CountTextLines(const char* path);
// The same over bytes in memory (no progress); the two share the rules.
int64_t CountLineEnds(const char* data, size_t bytes, bool* lastWasCr);

// The first maxLines lines of the file for a dialog's preview, each as "001|"
// and its text with CR LF after it, numbered as the readers number them (the
// same line ends; the UTF-8 mark before the first line is not shown). A line
// longer than lineBytes shows its first bytes, whole characters only, and "…".
// *lines (when given) gets the count of all the file's lines. False when the
// file cannot be opened.
bool NumberedLinesPreview(const char* path, int maxLines, size_t lineBytes, std::string* text, int64_t* lines = nullptr);
