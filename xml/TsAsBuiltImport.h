#pragma once
// Total-station as-built files: one XML document with the survey's control
// points and benchmarks, one or more road alignments (PIs, element points,
// intermediate points, geometric elements) and the cross-section sets. Control
// points, benchmarks, PIs, element points and intermediate points become random
// points kept out of the calculations; every alignment goes into the other
// alignments' tables, and one of them (asked for when there are several) becomes
// the alignment: IP table, route stations, name, start chainage and number, and
// the plus stations at every intermediate point and cross section.

#include "xml/MapStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ProgressFeedback;
namespace tsasbuilt {
class CTsReader;
}

// One file in the steps its command drives (TsAsBuiltImportRun.h): loaded,
// read into the tables, the alignment chosen among several, finished.
class CTsAsBuiltFile {
public:
    CTsAsBuiltFile();
    ~CTsAsBuiltFile();
    CTsAsBuiltFile(const CTsAsBuiltFile&) = delete;
    CTsAsBuiltFile& operator=(const CTsAsBuiltFile&) = delete;

    // The file's text; false when it cannot be opened or read.
    bool Load(const char* path);
    // The text's size for a progress bar (at least 1).
    uint64_t Bytes() const;
    // Empties the alignment and section tables and reads the text into them,
    // feedback ticked with the bytes read. False when a station array could not
    // grow (reported; what was read stays, and there is nothing to finish), or
    // when a number the reader takes is no number of its kind: Fault() says
    // where, and the tables and points are as they were (every number is read
    // before the first is stored).
    bool Read(ProgressFeedback& feedback);
    const stMapNumberFault& Fault() const { return m_fault; }
    // The alignments read, in file order.
    std::vector<std::string> AlignmentNames() const;
    // The alignment and plus stations: with several alignments, chosen
    // (1-based; 0 none) becomes the alignment.
    void Finish(int32_t chosen);

private:
    std::string m_text;
    std::unique_ptr<tsasbuilt::CTsReader> m_reader;
    stMapNumberFault m_fault;
};

// "路線データが<count>個あります。\n[その<index>][<name>]を読込ますか？"
std::string TsAsBuiltRouteQuestion(int32_t count, int32_t index, const std::string& name);
