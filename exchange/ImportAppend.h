#pragma once
// What the point readers of exchange/ share inside the folder: appending to the
// point array with its growth rules, and the progress bar of a read.

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/Feedback.h"
#include "exchange/PointImport.h"

#include <cstdint>
#include <memory>

constexpr int32_t IMPORT_MIN_FREE = 50;          // fewer free records: grow
constexpr int32_t IMPORT_GROW_STEP = 500000;     // records a growth during the read adds
constexpr int32_t IMPORT_PRESIZE_MARGIN = 1000;  // records added to a counted size

// Where a text read spends its time, for the benchmark: filled when
// g_ImportTimings is set (seconds; growths counts resizes of the point array).
struct stImportTimings {
    double count = 0, memory = 0, parse = 0, classes = 0;
    int growths = 0;
};
extern stImportTimings* g_ImportTimings;

// Most points the array takes: IMPORT_POINT_LIMIT, or the lower limit a test
// set (ImportTestSwitches.h).
int32_t ImportPointLimit();

// The message that the point limit stopped the read of path: the points after
// it were not read.
void ReportPointLimit(const char* path);

// Appends points at g_RndCount + 1. Room(n) grows the array once for n more
// points; Add() gives the cleared record of the next point (null when the array
// cannot grow: nothing is counted then); Drop() takes the last point back.
class CPointAppender {
public:
    CPointAppender();
    // Room for n more points plus margin; false when the array cannot grow.
    bool Room(int64_t n, int32_t margin);
    stRndPoint* Add();
    void Drop();
    // Points added since construction.
    int32_t Added() const { return g_RndCount - m_first + 1; }
    int32_t First() const { return m_first; }
    bool Full() const { return g_RndCount >= ImportPointLimit(); }

private:
    bool Grow(int64_t capacity);
    int32_t m_first;
};

// The bar of one read: the caption, a blank and what the reader counts.
class CImportProgress {
public:
    CImportProgress(const char* caption, uint64_t maximum);
    // Moves the bar to done and shows count with separators behind the caption
    // (only when the feedback's interval has passed).
    void Step(uint64_t done, int64_t count);

private:
    std::unique_ptr<ProgressFeedback> m_feedback;
    CString m_caption;
};

// The colour name "#RRGGBB" of a point (upper-case digits; the eighth byte,
// the intensity class, is left as it is).
void WriteRgbName(uint8_t red, uint8_t green, uint8_t blue, char* name);

// The four bytes of a float in an int32 work slot and back.
int32_t FloatSlot(float v);
float SlotFloat(int32_t slot);

// The added error of a point: k alternates 1, 2, 1, ... over a file's points.
struct stAddedError {
    double step;
    int k = 1;
    explicit stAddedError(int32_t digits);
    void Apply(double* x, double* y);
};

// The rules of a text read that differ between the readers.
struct stTextReadRules {
    bool hashLinesIgnored = false;   // custom layouts: lines starting with '#'
    bool alwaysClasses = false;      // intensity classes even without an intensity field
    bool classes = true;             // intensity classes at all
    bool colourNames = true;         // colour digits written
    int headerLines = 0;             // lines skipped at the start
    bool headingLine = false;        // a first line with text where numbers belong is a heading
    bool tabLayout = false;          // the file's tabs are looked at first (CTabLayoutScan)
    const char* statusFormat = "%s 点";   // the point count in the status bar
};

// The parser of one line of a text reader: the line (it may be changed in
// place), the file's tab layout, and the point it gives.
using TextLineParser = eLineParse (*)(void* context, char* line, size_t length, const stTabLayout& tabs,
                                      stParsedPoint* p);
// Reads the lines of path through parse and appends the points by the
// options. A last line without its line end that has fewer fields than the
// point lines before it (they all have one number of fields) is refused as
// cut off (LINE_FAULT_CUT).
int ReadPointText(const char* path, const stImportOptions& options, const char* caption,
                  stImportFileReport* report, const stTextReadRules& rules, TextLineParser parse, void* context);

// Fills rec from a parsed point (name cut, work slots, flags) for the text readers.
void StoreParsedPoint(const stParsedPoint& p, double z, int16_t plotMode, stRndPoint* rec);
