// The LandXML scan on a worker thread and the content tree's rules.
#include "xml/LandXmlScan.h"

#include <algorithm>

namespace {

struct RootSpec {
    int32_t kind;
    const char* text;
};
// Tree order follows this table, not the order of the offered kinds; a kind without a row here
// gets no root.
constexpr RootSpec ROOTS[] = {
    {LANDXML_SURFACE, "面データ"},
    {LANDXML_POINTS, "点データ"},
    {LANDXML_ALIGNMENT, "路線データ"},
    {LANDXML_CONTOURS, "等高線データ   (ベクトルデータ)"},
};

// The item name without every ".alg", ".dxf", ".rnd", ".tri" and ".bn2".
std::string ChildCaption(std::string name)
{
    for (const char* ext : {".alg", ".dxf", ".rnd", ".tri", ".bn2"}) {
        size_t at;
        // Matches anywhere in the name, case-sensitively, and searches again after each removal:
        // "a.alg.tri" becomes "a", while "a.ALG" stays. The erase length of 4 fits because each
        // listed extension has four characters.
        while ((at = name.find(ext)) != std::string::npos)
            name.erase(at, 4);
    }
    return name;
}

std::function<void(const std::atomic<bool>&)>& ScanGate()
{
    static std::function<void(const std::atomic<bool>&)> gate;
    return gate;
}

}  // namespace

void SetLandXmlScanGateForTesting(std::function<void(const std::atomic<bool>& cancelled)> gate)
{
    ScanGate() = std::move(gate);
}

bool CLandXmlScan::Start(const std::string& pathCp932, std::function<void()> done)
{
    // A finished worker stays joinable until Finish or Cancel joins it, so a new scan is refused
    // until then.
    if (m_thread.joinable())
        return false;
    m_done = false;
    m_cancelled = false;
    m_cancelRequested = false;
    m_result = false;
    // The gate is copied into the worker, so replacing it later does not affect a scan already
    // started.
    m_thread = std::thread([this, pathCp932, gate = ScanGate(), done = std::move(done)] {
        if (gate)
            gate(m_cancelRequested);
        // A cancel before the load began would be lost: the load clears the abort flag.
        if (!m_cancelRequested)
            m_result = m_reader.Parse(pathCp932.c_str(), false);
        // Set before done runs, so the callback already sees IsDone as true. Finish still waits
        // for done to return, so done must not call Finish or Cancel: the worker would join
        // itself.
        m_done = true;
        if (done)
            done();
    });
    return true;
}

bool CLandXmlScan::Finish()
{
    // The join makes the plain bool m_result safe to read; a repeated call skips it and returns
    // the same result.
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}

bool CLandXmlScan::Cancel()
{
    if (!m_thread.joinable())
        return false;
    m_cancelled = true;
    m_cancelRequested = true;
    m_reader.Abort();
    m_thread.join();
    // Only after the join, since the worker may add items until then.
    m_reader.items.clear();
    return true;
}

std::vector<LandXmlTreeRoot> BuildLandXmlTree(const std::vector<LandXmlImportItem>& items,
                                              const std::vector<int32_t>& offeredKinds)
{
    std::vector<LandXmlTreeRoot> tree;
    for (const RootSpec& spec : ROOTS) {
        if (std::find(offeredKinds.begin(), offeredKinds.end(), spec.kind) == offeredKinds.end())
            continue;
        LandXmlTreeRoot root;
        root.kind = spec.kind;
        root.text = spec.text;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].kind == spec.kind) {
                // Stores positions, not copies, so the tree fits only the unchanged item list.
                root.items.push_back(i);
                root.names.push_back(ChildCaption(items[i].name));
            }
        if (!root.items.empty())
            tree.push_back(std::move(root));
    }
    return tree;
}

int ApplyLandXmlSelection(std::vector<LandXmlImportItem>& items, const std::vector<LandXmlTreeRoot>& tree, int root,
                          int child)
{
    for (LandXmlImportItem& it : items)
        it.selected = false;
    // Negative values are ruled out before the casts, which would turn -1 into a huge index.
    if (root < 0 || static_cast<size_t>(root) >= tree.size() || child < 0
        || static_cast<size_t>(child) >= tree[root].items.size())
        return 0;
    items[tree[root].items[child]].selected = true;
    return 1;
}

const char* LandXmlEmptyResultMessage(bool treeEmpty, bool isLandXml, bool cancelled, bool xmlError)
{
    if (!treeEmpty || cancelled)
        return nullptr;
    if (isLandXml)
        return LANDXML_NO_TARGET;
    return xmlError ? nullptr : LANDXML_NOT_LANDXML;
}
