#pragma once
// The chosen item of a LandXML file converted into the program's own files:
// the reader's full pass into a private work folder, its notices told, and
// which file it wrote for the load to open (LandXmlLoad.h loads it).

#include "xml/LandXml.h"

#include <cstdint>
#include <string>

// A fresh folder of this process under the private temporary folder, removed
// with everything in it when the object goes. Path() ends in '/', empty when
// the folder could not be made.
class CLandXmlWorkFolder {
public:
    CLandXmlWorkFolder();
    ~CLandXmlWorkFolder();
    CLandXmlWorkFolder(const CLandXmlWorkFolder&) = delete;
    CLandXmlWorkFolder& operator=(const CLandXmlWorkFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// What the full pass made of the chosen item.
struct stLandXmlOutput {
    int32_t kind = 0;       // LANDXML_ kind of the first selected item (0: none)
    std::string produced;   // the first file written, as the reader names it
    std::string full;       // its path (contours are named by their full path)
    std::string shown;      // the produced name in the folder of the user's file
};

// The full pass over path with the reader's items (its work folder set); each
// notice of the reader is shown. False when the document broke off (it has
// said so, naming file and line: nothing of it is to be loaded) or the reader
// wrote nothing ("File io error." shown).
bool ConvertLandXmlItems(const char* pathCp932, landxml& reader, stLandXmlOutput* out);
