#pragma once
// What the LandXML tests share: a reader that keeps its messages and the
// records the reader itself empties at element ends, inline documents, and the
// scan-then-full-pass sequence of an import.

#include "xml/LandXml.h"

#include "tests/support/TestSupport.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

class TestReader : public landxml {
public:
    std::vector<std::string> messages;
    std::vector<stLandXmlIp> lastIps;
    std::vector<stLandXmlStation> lastStations;
    std::vector<stLandXmlFace> lastFaces;
    std::vector<stLandXmlLinePoint> lastLinePoints;

    void OnEndElement() override
    {
        if (endName == "CoordGeom")
            lastIps = ipRecords;
        if (endName == "Faces")
            lastFaces = surfaceFaces;
        if (endName == "Contours")
            lastLinePoints = linePoints;
        landxml::OnEndElement();
        if (endName == "CoordGeom" || endName == "ProfSurf" || endName == "CrossSect")
            lastStations = stationRecords;
    }

protected:
    void ShowXmlMessage(const std::string& text) override { messages.push_back(text); }
};

inline std::string Doc(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LandXML version=\"1.2\">" + inner + "</LandXML>\n";
}

// Scan, choose the n-th item of a kind (all items with kind 0), then the full
// pass into a work folder of its own.
struct TwoPasses {
    TestTempDir dir;
    std::string xml = dir.File("site.xml");
    std::string work = dir.File("work") + "/";
    TestReader reader;

    TwoPasses() { std::filesystem::create_directory(dir.File("work")); }
    explicit TwoPasses(const std::string& text) : TwoPasses() { WriteFileBytes(xml, text); }
    bool Scan() { return reader.Parse(xml.c_str(), false); }
    bool Full(int kind, int nth = 0)
    {
        for (LandXmlImportItem& it : reader.items)
            if (kind == 0 || (it.kind == kind && nth-- == 0))
                it.selected = true;
        reader.workFolder = work;
        return reader.Parse(xml.c_str(), true);
    }
    bool Both(int kind = 0)
    {
        Scan();
        return Full(kind);
    }
    std::string Out(const std::string& name) { return ReadFileBytes(work + name); }
};

// Lines of a text without their CR LF ends.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}
