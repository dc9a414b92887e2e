// The surface exports as the frame's commands run them: the writers of
// SurfaceExport.h with the status-bar bar of the windows and the data centre
// of the view's extents.

#include "exchange/SurfaceExport.h"

#include "render/DataExtents.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

namespace {

// The bar made with an empty text; its text goes in at once but shows from the
// first update on, which also makes the bar visible again.
class CSurfaceExportBar final : public ProgressFeedback {
public:
    CSurfaceExportBar(const char* text, int sizePercent, uint64_t maximum)
        : m_bar("", sizePercent, maximum), m_pace(&m_bar)
    {
        m_bar.m_strMessage = text;
    }
    bool Tick(uint64_t done) override
    {
        if (!m_pace.Tick(done)) return false;
        if (IsWindow(m_bar.GetSafeHwnd())) m_bar.ShowWindow(SW_SHOW);
        return true;
    }
    void ShowNow(uint64_t done) override { m_pace.ShowNow(done); }
    bool AbortKey(int vk) const override { return m_pace.AbortKey(vk); }
    bool QuitSeen() const override { return m_pace.QuitSeen(); }

private:
    CProgressBar m_bar;
    CProgressPacer m_pace;
};

std::unique_ptr<ProgressFeedback> MakeSurfaceExportBar(const char* text, int sizePercent, uint64_t maximum)
{
    return std::make_unique<CSurfaceExportBar>(text, sizePercent, maximum);
}

} // namespace

int WriteObjFile(const char* path, int millimetres) { return WriteObjSurface(path, millimetres, MakeSurfaceExportBar); }

int WriteStlFile(const char* path, int walls) { return WriteStlSurface(path, walls, MakeSurfaceExportBar); }

int WriteDirectXFile(const char* path, double alpha)
{
    return WriteDirectXSurface(path, alpha, g_DataCenterX, g_DataCenterY, MakeSurfaceExportBar);
}
