// The XML pull-reader layer over libxml2's text reader, and the shared text
// routines of the XML readers.
#include "XmlBase.h"

#include "app/Report.h"
#include "platform/fs/FileStream.h"
#include "platform/text/Cp932.h"
#include "platform/text/Mbcs.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Node types of the text reader the layer acts on; all others are passed over.
constexpr int NODE_ELEMENT = XML_READER_TYPE_ELEMENT;
constexpr int NODE_TEXT = XML_READER_TYPE_TEXT;
constexpr int NODE_END_ELEMENT = XML_READER_TYPE_END_ELEMENT;

constexpr size_t PEEK_BYTES = 512;   // enough for any XML declaration we read

// Documents declared "Shift_JIS" use the Windows code page: glibc's plain
// Shift_JIS rejects its vendor characters (①, ～). The aliases are process-wide
// and set once, before the first reader is made.
void InitLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlAddEncodingAlias("CP932", "SHIFT_JIS");
        xmlAddEncodingAlias("CP932", "SHIFT-JIS");
    });
}

// libxml2 reports some errors (an unknown encoding) through the generic handler
// of the calling thread; the layer reports them itself, nothing goes to stderr.
void SilentGenericError(void*, const char*, ...) {}

// Words of text split at blanks, tabs and line ends (runs count once): a list
// of numbers wrapped over lines stays a list of numbers. In UTF-8 and in CP932
// no byte of a character of two or more bytes is one of them.
void SplitWords(const std::string& text, std::vector<std::string>* words)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t b = 0;
    const size_t e = text.size();
    while (b < e) {
        while (b < e && space(text[b]))
            ++b;
        size_t w = b;
        while (b < e && !space(text[b]))
            ++b;
        if (b > w)
            words->emplace_back(text, w, b - w);
    }
}

// UTF-8 from the reader to CP932, plain ASCII passed through as it stands.
bool ToCp932(const xmlChar* text, std::string& out)
{
    if (!text) {
        out.clear();
        return true;
    }
    const char* s = reinterpret_cast<const char*>(text);
    size_t n = std::strlen(s);
    size_t i = 0;
    while (i < n && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    if (i == n) {
        out.assign(s, n);
        return true;
    }
    bool ok = true;
    out = Utf8ToCp932(std::string_view(s, n), &ok);
    return ok;
}

// The XML declaration, read from the first bytes of the document in whatever
// of the usual encodings it comes (UTF-8 or a byte code page, UTF-16 either way
// round): its pseudo-attributes, or false when the document has none.
bool ParseDeclaration(const unsigned char* p, size_t n, std::vector<XmlAttribute>& out)
{
    std::string ascii;
    size_t start = 0;
    int step = 1;
    int offset = 0;
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        start = 2; step = 2; offset = 0;
    } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        start = 2; step = 2; offset = 1;
    } else if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        start = 3;
    } else if (n >= 2 && p[0] == '<' && p[1] == 0) {
        step = 2;
    } else if (n >= 2 && p[0] == 0 && p[1] == '<') {
        step = 2; offset = 1;
    }
    for (size_t i = start + offset; i < n; i += step) {
        ascii.push_back(static_cast<char>(p[i]));
        if (ascii.size() >= 2 && ascii.compare(ascii.size() - 2, 2, "?>") == 0)
            break;
    }
    if (ascii.compare(0, 6, "<?xml ") != 0 && ascii.compare(0, 6, "<?xml\t") != 0
        && ascii.compare(0, 6, "<?xml\r") != 0 && ascii.compare(0, 6, "<?xml\n") != 0)
        return false;
    size_t end = ascii.find("?>");
    if (end == std::string::npos)
        return false;
    out.clear();
    size_t i = 5;
    while (i < end) {
        while (i < end && std::strchr(" \t\r\n", ascii[i]))
            ++i;
        size_t nameStart = i;
        while (i < end && ascii[i] != '=' && !std::strchr(" \t\r\n", ascii[i]))
            ++i;
        std::string name = ascii.substr(nameStart, i - nameStart);
        while (i < end && ascii[i] != '=')
            ++i;
        if (i >= end || name.empty())
            break;
        ++i;
        while (i < end && std::strchr(" \t\r\n", ascii[i]))
            ++i;
        if (i >= end || (ascii[i] != '"' && ascii[i] != '\''))
            break;
        char quote = ascii[i++];
        size_t valueStart = i;
        while (i < end && ascii[i] != quote)
            ++i;
        out.push_back({name, ascii.substr(valueStart, i - valueStart)});
        ++i;
    }
    return true;
}

// The line where the node at hand starts. A node keeps lines up to 65535
// itself and larger ones only through its text, so an element asks its first
// child while that is there (at its start); with none the parser's line stands
// in, which may lie a little past the node (the reader parses ahead).
int NodeLine(xmlTextReaderPtr reader)
{
    const xmlNodePtr node = xmlTextReaderCurrentNode(reader);
    const long line = node ? xmlGetLineNo(node) : -1;
    if (line > 0 && line <= INT_MAX)
        return static_cast<int>(line);
    return xmlTextReaderGetParserLineNumber(reader);
}

}  // namespace

// ---- Input of one load ------------------------------------------------------

struct xmlbase::Input {
    FILE* file = nullptr;
    const char* data = nullptr;
    size_t size = 0;
    unsigned char peek[PEEK_BYTES];
    size_t peekCount = 0;
    size_t peekPos = 0;
    // The first error libxml2 reported, with its line.
    std::string error;
    int errorLine = 0;

    static int Read(void* self, char* buffer, int len)
    {
        auto* in = static_cast<Input*>(self);
        size_t want = static_cast<size_t>(len);
        size_t given = 0;
        if (in->peekPos < in->peekCount) {
            given = std::min(want, in->peekCount - in->peekPos);
            std::memcpy(buffer, in->peek + in->peekPos, given);
            in->peekPos += given;
        }
        if (given < want) {
            given += std::fread(buffer + given, 1, want - given, in->file);
            if (std::ferror(in->file))
                return -1;
        }
        return static_cast<int>(given);
    }
    static int Close(void*) { return 0; }
    static void OnError(void* self, xmlErrorPtr err)
    {
        auto* in = static_cast<Input*>(self);
        if (!err || !in->error.empty() || err->level < XML_ERR_ERROR)
            return;
        in->error = err->message ? err->message : "error";
        while (!in->error.empty() && (in->error.back() == '\n' || in->error.back() == '\r'))
            in->error.pop_back();
        in->errorLine = err->line;
    }
};

// ---- xmlbase ----------------------------------------------------------------

xmlbase::xmlbase()
{
    Reset();
}

xmlbase::~xmlbase() = default;

void xmlbase::Abort()
{
    abortFlag.store(true);
}

void xmlbase::Reset()
{
    line = 0;
    attributes.clear();
    tokens.clear();
    path.assign(XML_MAX_DEPTH, std::string());
    prefix.clear();
    localName.clear();
    endName.clear();
    parentName.clear();
    depth = 0;
}

void xmlbase::ShowXmlMessage(const std::string& textCp932)
{
    ReportMessage(textCp932.c_str(), MB_OK);
}

void xmlbase::RefuseNumber(eNumberFault fault)
{
    if (refusedReason || fault == NUMBER_OK)
        return;
    refusedReason = NumberFaultText(fault);
    refusedLine = line;
}

void xmlbase::RefuseDocument(const std::string& text)
{
    if (refusedText.empty())
        refusedText = text;
}

bool xmlbase::Fail(const std::string& text)
{
    ShowXmlMessage(text);
    errorFlag = true;
    return false;
}

bool xmlbase::LoadFile(const char* pathCp932)
{
    return Load(pathCp932 ? pathCp932 : "", nullptr, 0);
}

bool xmlbase::LoadBuffer(const char* data, size_t size)
{
    if (!data || size == 0)
        return false;
    return Load(nullptr, data, size);
}

// One load: refused at once while another runs on this object, so the running
// load keeps its file name, error and abort state.
bool xmlbase::Load(const char* pathCp932, const char* data, size_t size)
{
    if (busy.exchange(true))
        return false;
    elementCount = 0;
    errorFlag = false;
    unspelledCount = 0;
    unspelledLine = 0;
    refusedReason = nullptr;
    refusedText.clear();
    abortFlag.store(false);
    fileName = pathCp932 ? pathCp932 : "";

    Input in;
    in.data = data;
    in.size = size;
    bool result;
    if (pathCp932) {
        in.file = kfopen(pathCp932, "rb");
        if (!in.file) {
            result = Fail("xml 解析に失敗しました (2)");
            Reset();
            busy.store(false);
            return result;
        }
        in.peekCount = std::fread(in.peek, 1, PEEK_BYTES, in.file);
    }
    OnBeginLoad();
    result = ReadLoop(in);
    if (in.file)
        std::fclose(in.file);
    Reset();
    elementCount = 0;
    abortFlag.store(false);
    busy.store(false);
    return result;
}

bool xmlbase::ReadLoop(Input& in)
{
    InitLibxml();
    xmlSetGenericErrorFunc(nullptr, SilentGenericError);
    path.reserve(100);
    attributes.reserve(50);
    tokens.reserve(1000);

    const int options =
        XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_COMPACT | XML_PARSE_BIG_LINES;
    xmlTextReaderPtr reader;
    if (in.file)
        reader = xmlReaderForIO(&Input::Read, &Input::Close, &in, nullptr, nullptr, options);
    else
        reader = xmlReaderForMemory(in.data, static_cast<int>(std::min<size_t>(in.size, INT32_MAX)), nullptr,
                                    nullptr, options);
    if (!reader)
        return Fail("xml 解析に失敗しました (1)");
    xmlTextReaderSetStructuredErrorHandler(reader, &Input::OnError, &in);
    struct ReaderGuard {
        xmlTextReaderPtr r;
        ~ReaderGuard() { xmlFreeTextReader(r); }
    } guard{reader};

    // The declaration stands first as a pseudo-element "xml" at depth 0, with
    // no end of its own; the root element then takes its place in the path.
    const unsigned char* head = in.file ? in.peek : reinterpret_cast<const unsigned char*>(in.data);
    size_t headCount = in.file ? in.peekCount : std::min(in.size, PEEK_BYTES);
    std::vector<XmlAttribute> declaration;
    if (ParseDeclaration(head, headCount, declaration)) {
        depth = 0;
        attributes = declaration;
        tokens.clear();
        prefix.clear();
        localName = "xml";
        path[0] = localName;
        parentName.clear();
        ++elementCount;
        OnStartElement();
        attributes.clear();
        localName.clear();
    }

    std::string text;
    // The document and a line of it, as messages name them.
    auto where = [this](int at) {
        std::string text = fileName.empty() ? std::string("(memory)") : fileName;
        if (at > 0)
            text += " (" + std::to_string(at) + " 行目)";
        return text;
    };
    // A name or text CP932 cannot spell is counted where it is passed over.
    auto Spelled = [this](bool ok) {
        if (!ok && unspelledCount++ == 0)
            unspelledLine = line;
        return ok;
    };
    std::vector<int32_t> startLines(XML_MAX_DEPTH, 0);   // line of the open element at each depth
    for (;;) {
        if (!refusedText.empty())
            return Fail(refusedText);
        if (refusedReason)
            return Fail((fileName.empty() ? std::string("(memory)") : fileName) + "\nは壊れているため読み込みませんでした。\n"
                        + std::to_string(refusedLine) + " 行目: " + refusedReason);
        int status = xmlTextReaderRead(reader);
        if (status == 0)
            return true;
        if (status < 0) {
            // A malformed or cut-off document: the caller must not take what
            // came before for the whole.
            std::string msg = "xml 解析に失敗しました\n" + where(in.errorLine);
            if (!in.error.empty())
                msg += "\n" + in.error;
            return Fail(msg);
        }
        if (abortFlag.load(std::memory_order_relaxed))
            return false;
        int type = xmlTextReaderNodeType(reader);
        if (type != NODE_ELEMENT && type != NODE_TEXT && type != NODE_END_ELEMENT)
            continue;
        int d = xmlTextReaderDepth(reader);
        // An end takes the line of its start: its text is gone by then.
        line = type == NODE_END_ELEMENT && d >= 0 && d < XML_MAX_DEPTH ? startLines[d] : NodeLine(reader);
        if (type == NODE_ELEMENT && d >= 0 && d < XML_MAX_DEPTH)
            startLines[d] = line;
        if (d > XML_MAX_DEPTH || (type == NODE_ELEMENT && d >= XML_MAX_DEPTH))
            return Fail("xml 階層エラー\n" + where(line) + "\n要素の入れ子が " + std::to_string(XML_MAX_DEPTH)
                        + " 段を超えています。");
        depth = static_cast<uint32_t>(d);

        if (type == NODE_ELEMENT) {
            bool empty = xmlTextReaderIsEmptyElement(reader) == 1;
            if (!Spelled(ToCp932(xmlTextReaderConstPrefix(reader), prefix)))
                continue;
            if (!Spelled(ToCp932(xmlTextReaderConstLocalName(reader), localName)))
                continue;
            attributes.clear();
            tokens.clear();
            if (xmlTextReaderMoveToFirstAttribute(reader) == 1) {
                do {
                    XmlAttribute a;
                    if (Spelled(ToCp932(xmlTextReaderConstLocalName(reader), a.name)
                                && ToCp932(xmlTextReaderConstValue(reader), a.value)))
                        attributes.push_back(std::move(a));
                } while (xmlTextReaderMoveToNextAttribute(reader) == 1);
                xmlTextReaderMoveToElement(reader);
            }
            if (!localName.empty()) {
                path[depth] = localName;
                parentName = depth > 0 ? path[depth - 1] : std::string();
                ++elementCount;
                OnStartElement();
            }
            if (empty) {
                endName = localName;
                EndElement();
            }
        } else if (type == NODE_TEXT) {
            const xmlChar* value = xmlTextReaderConstValue(reader);
            tokens.clear();
            if (Spelled(ToCp932(value, text))) {
                SplitWords(text, &tokens);
            } else {
                // A text CP932 cannot spell keeps its words, and each word it
                // cannot spell stands as "?", a word that is no number: a list
                // of numbers holding one is refused or left out by its reader,
                // never read as an empty or shorter list.
                std::vector<std::string> words;
                SplitWords(value ? reinterpret_cast<const char*>(value) : "", &words);
                for (const std::string& w : words) {
                    std::string spelled;
                    tokens.push_back(ToCp932(reinterpret_cast<const xmlChar*>(w.c_str()), spelled) ? spelled : "?");
                }
            }
        } else {
            if (!Spelled(ToCp932(xmlTextReaderConstPrefix(reader), prefix)))
                continue;
            if (!Spelled(ToCp932(xmlTextReaderConstLocalName(reader), endName)))
                continue;
            EndElement();
        }
    }
}

// The end callback of the element in endName, then its state cleared; the
// path keeps its name until another element starts at its depth.
void xmlbase::EndElement()
{
    if (!endName.empty()) {
        parentName = depth > 0 ? path[depth - 1] : std::string();
        OnEndElement();
    }
    attributes.clear();
    tokens.clear();
    prefix.clear();
    localName.clear();
    endName.clear();
}

// ---- Text routines ----------------------------------------------------------

std::string XmlGetAttribute(const char* name, const std::vector<XmlAttribute>& attributes)
{
    const size_t n = std::strlen(name);
    for (const XmlAttribute& a : attributes)
        if (a.name.size() == n && MbcsCompareNoCase(a.name.c_str(), name) == 0)
            return a.value;
    return std::string();
}

unsigned SplitTokens(const std::string& text, std::vector<std::string>& out, const std::string& delimiters)
{
    unsigned count = 0;
    size_t i = 0, n = text.size();
    while (i < n) {
        while (i < n && delimiters.find(text[i]) != std::string::npos)
            ++i;
        size_t start = i;
        while (i < n && delimiters.find(text[i]) == std::string::npos)
            ++i;
        if (i > start) {
            out.emplace_back(text, start, i - start);
            ++count;
        }
    }
    return count;
}

std::string TrimRight(const std::string& text, const std::string& set)
{
    if (set.empty())
        return text;
    size_t end = text.find_last_not_of(set);
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string TrimLeft(const std::string& text, const std::string& set)
{
    if (set.empty())
        return text;
    size_t start = text.find_first_not_of(set);
    return start == std::string::npos ? std::string() : text.substr(start);
}

std::string Trim(const std::string& text)
{
    return TrimLeft(TrimRight(text, " \t"), " \t\n");
}
