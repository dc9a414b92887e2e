#pragma once
// The scan pass of a LandXML file on a worker thread, and what the content tree
// makes of its items: a root per offered kind with the items of that kind as
// children, the item a chosen child stands for, and the message an empty result
// gives. The tree window itself shows these; nothing here touches a window.

#include "xml/LandXml.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// A reader whose messages wait until the thread that owns the windows shows
// them (the scan runs on a worker thread).
class CDeferredLandXml : public landxml {
public:
    std::vector<std::string> deferredMessages;

protected:
    void ShowXmlMessage(const std::string& textCp932) override { deferredMessages.push_back(textCp932); }
};

// One scan at a time on its own thread. The items and every other field of the
// reader belong to the worker until Finish or Cancel has joined it.
class CLandXmlScan {
public:
    explicit CLandXmlScan(CDeferredLandXml& reader) : m_reader(reader) {}
    ~CLandXmlScan() { Cancel(); }
    CLandXmlScan(const CLandXmlScan&) = delete;
    CLandXmlScan& operator=(const CLandXmlScan&) = delete;

    // False when a scan runs already. done, when given, runs on the worker
    // after its last touch of the reader (a window posts itself a message there).
    bool Start(const std::string& pathCp932, std::function<void()> done = {});
    // True once the worker has returned (Finish then does not wait).
    bool IsDone() const { return m_done.load(); }
    bool IsStarted() const { return m_thread.joinable(); }
    // Waits for the worker; the scan's result (items were registered).
    bool Finish();
    // Stops the worker and waits for it, then empties the items: a cancelled
    // scan offers nothing. True when a scan was running.
    bool Cancel();
    bool WasCancelled() const { return m_cancelled; }

private:
    CDeferredLandXml& m_reader;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cancelRequested{false};
    bool m_result = false;
    bool m_cancelled = false;
};

// Tests hold a scan before it reads: the worker runs the gate first and waits
// for it to return; the gate is told when the scan is cancelled meanwhile (it
// must return then). Empty: no gate.
void SetLandXmlScanGateForTesting(std::function<void(const std::atomic<bool>& cancelled)> gate);

// ---- The content tree --------------------------------------------------------------

struct LandXmlTreeRoot {
    int32_t kind = 0;
    std::string text;               // category caption
    std::vector<size_t> items;      // positions in the item list, in list order
    std::vector<std::string> names; // child captions: item names without the file extensions
};

// Roots in the fixed order surface, points, alignment, contours, for the kinds
// that are offered and have items; outlines are never offered.
std::vector<LandXmlTreeRoot> BuildLandXmlTree(const std::vector<LandXmlImportItem>& items,
                                              const std::vector<int32_t>& offeredKinds);
// Marks the item that child `child` of root `root` stands for (child -1: the
// root itself, which stands for none) and clears all others; the number marked.
int ApplyLandXmlSelection(std::vector<LandXmlImportItem>& items, const std::vector<LandXmlTreeRoot>& tree, int root,
                          int child);
// The message that ends a scan whose tree is empty, or null: none when the scan
// was cancelled, or when the reader has reported an error of its own already.
const char* LandXmlEmptyResultMessage(bool treeEmpty, bool isLandXml, bool cancelled, bool xmlError);

constexpr char LANDXML_NO_TARGET[] = "対象データがありません。";
constexpr char LANDXML_NOT_LANDXML[] = "LandXMLデータではありません。";
constexpr char LANDXML_CHOOSE_ITEM[] = "対象データをクリックで選択してください。";
