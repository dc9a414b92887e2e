#pragma once
// The pull-reader layer every element-by-element XML reader builds on: it walks
// a document node by node (libxml2's text reader), keeps the state of the
// element at hand in CP932 strings (depth, open-element path, parent, attributes,
// the words of its text) and hands the document to a derived reader through three
// callbacks. Beside it the small text routines those readers share.

#include "app/DocFileFormats.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct XmlAttribute {
    std::string name;    // local name; a prefixed attribute stands under its local name
    std::string value;
};

constexpr int XML_MAX_DEPTH = 50;   // path entries: elements at depths 0 to 49

class xmlbase {
public:
    xmlbase();
    virtual ~xmlbase();
    xmlbase(const xmlbase&) = delete;
    xmlbase& operator=(const xmlbase&) = delete;

    virtual void OnBeginLoad() {}
    virtual void OnStartElement() {}
    virtual void OnEndElement() {}
    // May be called from another thread while a load runs; the load then stops
    // before its next node and returns false.
    virtual void Abort();

    // Reads a whole document. True only when it was read to its end: a
    // malformed or truncated document shows a message naming the file and line
    // and gives false, so a caller never takes a half-read document for whole.
    bool LoadFile(const char* pathCp932);
    // The same over bytes in memory (a resource text, or a test's document).
    bool LoadBuffer(const char* data, size_t size);
    void Reset();

    bool IsBusy() const { return busy.load(); }
    bool IsAborted() const { return abortFlag.load(std::memory_order_relaxed); }

    uint32_t depth = 0;
    std::vector<std::string> path;
    bool errorFlag = false;
    int32_t elementCount = 0;
    int32_t line = 0;          // line of the document the node at hand ends on (0 unknown)
    std::string fileName;
    std::string prefix;
    std::string localName;
    std::string endName;
    std::string parentName;
    std::vector<XmlAttribute> attributes;
    std::vector<std::string> tokens;
    // Names, values and texts of the last load that CP932 cannot spell: each was
    // passed over (an element with its contents, an attribute; in a text, each
    // word CP932 cannot spell stands as "?"); the first one's line. The reader
    // tells them: a name left out is no name.
    int64_t unspelledCount = 0;
    int32_t unspelledLine = 0;

protected:
    // A number of the element at hand is no number of its kind: the load stops
    // before the next node, names the document with the element's line and the
    // reason ("…は壊れているため読み込みませんでした。"), and gives false.
    void RefuseNumber(eNumberFault fault);
    // The document is one this reader cannot read whole (text names the
    // document, the line and why): the load stops before the next node, shows
    // text and gives false. The first refusal stands.
    void RefuseDocument(const std::string& text);
    // Every message of a load goes through here (by default the program's OK
    // message box, through the report service, so a load needs no windows);
    // a reader run on a worker thread passes it on to its window instead.
    virtual void ShowXmlMessage(const std::string& textCp932);

private:
    struct Input;
    bool Load(const char* pathCp932, const char* data, size_t size);
    bool ReadLoop(Input& in);
    void EndElement();
    bool Fail(const std::string& text);

    std::atomic<bool> busy{false};
    std::atomic<bool> abortFlag{false};
    const char* refusedReason = nullptr;   // set by RefuseNumber
    int32_t refusedLine = 0;
    std::string refusedText;               // set by RefuseDocument
    friend struct XmlLoadAccess;
};

// Value of the first attribute whose name equals `name` ignoring case (ASCII
// letters; double-byte characters compared as they stand); "" when none.
std::string XmlGetAttribute(const char* name, const std::vector<XmlAttribute>& attributes);
// Appends every maximal run of bytes not in `delimiters` to `out` (which is not
// cleared); returns the number appended.
unsigned SplitTokens(const std::string& text, std::vector<std::string>& out, const std::string& delimiters);
std::string TrimRight(const std::string& text, const std::string& set);
std::string TrimLeft(const std::string& text, const std::string& set);
// Trailing blanks and tabs, then leading blanks, tabs and line feeds (a trailing
// line feed stays).
std::string Trim(const std::string& text);
