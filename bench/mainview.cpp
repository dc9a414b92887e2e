// The main program on the 1,000,000-point terrain with its TIN, opened from the
// command line as a user opens it, with the Qt peer on an offscreen screen of
// 1920 x 1200 (or on the platform QT_QPA_PLATFORM names):
//   BM_OpenFromCommandLine   time until the main window is on the screen
//                            (shown and painted), and until the data are loaded;
//   BM_WheelNotch            one wheel notch over the view, through the view's
//                            paint path and the peer (the event, the redraw,
//                            the copy to the screen and the idle work after it),
//                            against DrawScene's full redraw of the same data
//                            at the same size on the same threads, measured in
//                            the same loop so that a busy machine weighs on both.
// Wall and process CPU time (every thread) are reported for both; the ratios
// are notch / full redraw.

#include "BenchTerrain.h"

#include "app/DataStore.h"
#include "app/TerravaApp.h"
#include "app/TerravaView.h"
#include "app/StartValues.h"
#include "frame/MainFrm.h"
#include "platform/kernel/Startup.h"
#include "platform/qt/QtPeer.h"
#include "platform/user/UiHost.h"
#include "render/Scene.h"
#include "render/ViewState.h"
#include "resources/ProgramResources.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <time.h>

namespace {

constexpr int SCREEN_WIDTH = 1920, SCREEN_HEIGHT = 1200;
constexpr int WHEEL_NOTCH = 120;

double Clock(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + 1e-6 * static_cast<double>(t.tv_nsec);
}
double WallMs() { return Clock(CLOCK_MONOTONIC); }
double CpuMs() { return Clock(CLOCK_PROCESS_CPUTIME_ID); }

// The Qt peer as the host, with message boxes answered by their default button
// (nobody is there to press it) and the moment the main window first reached
// the screen: the first event run after it became visible.
class BenchHost final : public IUiHost {
public:
    explicit BenchHost(IUiHost* peer) : m_peer(peer) {}

    double shownAt = 0.0;   // WallMs; 0 until the main window was shown and painted

    IWindowPeer* CreatePeer(HWND hwnd) override
    {
        IWindowPeer* inner = m_peer->CreatePeer(hwnd);
        if (!inner) return nullptr;
        m_inner[hwnd] = inner;
        return &m_watch;
    }
    void ProcessEvents() override
    {
        m_peer->ProcessEvents();
        NoteShown();
    }
    void WaitForEvents() override
    {
        m_peer->WaitForEvents();
        NoteShown();
    }
    void Wake() override { m_peer->Wake(); }
    void RunModalLoop(HWND modal, const std::function<bool()>& done) override { m_peer->RunModalLoop(modal, done); }
    int MessageBox(HWND, const std::string& text, const std::string&, UINT type) override
    {
        std::fprintf(stderr, "message box: %zu bytes of text\n", text.size());
        return MessageBoxDefaultButton(type);
    }
    FileDialogResult FileDialog(const FileDialogRequest&) override { return {}; }
    bool ChooseColor(HWND, COLORREF*, COLORREF*) override { return false; }
    bool BrowseFolder(const FolderDialogRequest&, std::string*) override { return false; }
    UINT TrackPopupMenu(HMENU, int, int, HWND) override { return 0; }
    void TimerSet(HWND hwnd, UINT_PTR id, UINT ms) override { m_peer->TimerSet(hwnd, id, ms); }
    void TimerKilled(HWND hwnd, UINT_PTR id) override { m_peer->TimerKilled(hwnd, id); }
    void CursorChanged(HCURSOR cursor) override { m_peer->CursorChanged(cursor); }
    void WarpCursor(int x, int y) override { m_peer->WarpCursor(x, y); }
    void ClipboardSet(const std::string& text) override { m_peer->ClipboardSet(text); }
    bool ClipboardGet(std::string* text, bool* held = nullptr) override { return m_peer->ClipboardGet(text, held); }
    SIZE ScreenSize() override { return m_peer->ScreenSize(); }
    int MenuBarHeight() override { return m_peer->MenuBarHeight(); }

private:
    // Hands every change on to the window's own peer and notes the main window shown.
    class Watch final : public IWindowPeer {
    public:
        explicit Watch(BenchHost& host) : m_host(host) {}
        void Changed(HWND hwnd, unsigned changes, const RECT* dirty) override
        {
            auto it = m_host.m_inner.find(hwnd);
            if (it != m_host.m_inner.end()) it->second->Changed(hwnd, changes, dirty);
        }
        void Detach(HWND hwnd) override
        {
            auto it = m_host.m_inner.find(hwnd);
            if (it == m_host.m_inner.end()) return;
            IWindowPeer* inner = it->second;
            m_host.m_inner.erase(it);
            inner->Detach(hwnd);
        }

    private:
        BenchHost& m_host;
    };

    void NoteShown()
    {
        if (shownAt == 0.0 && g_MainFrameHwnd && IsWindowVisible(g_MainFrameHwnd)) shownAt = WallMs();
    }

    IUiHost* m_peer;
    Watch m_watch{*this};
    std::map<HWND, IWindowPeer*> m_inner;
};

struct Session {
    std::string folder;      // private home, data set and offscreen screen file
    BenchHost* host = nullptr;
    CTerravaApp* app = nullptr;
};
Session g_session;

// The steps the program's event loop runs after an input: Qt's events (the
// copy of the painted view to the screen), then the idle work.
void RunEventLoopOnce()
{
    g_session.host->ProcessEvents();
    UserDispatchPosted();
    UserPaintPending();
    UserRunIdle();
}

void BM_OpenFromCommandLine(benchmark::State& state)
{
    for (auto _ : state) {
        const std::string data = g_session.folder + "/terrain.RND";
        const int32_t rndStart = g_RndCapacity, triStart = g_TriLineCapacity;
        if (!WriteBenchTerrain(data)) {
            state.SkipWithError("the terrain could not be written");
            return;
        }
        // The program starts as a user's does: small arrays, nothing loaded.
        FreeDocumentArrays();
        g_RndCapacity = rndStart;
        g_TriLineCapacity = triStart;
        g_RndCount = g_TriLineCount = 0;
        g_RndValid = g_TriValid = 0;
        g_session.app = new CTerravaApp;
        g_session.app->SetArguments({CString(data.c_str())});
        g_session.host->shownAt = 0.0;
        const double t0 = WallMs();
        if (!g_session.app->InitInstance()) {
            state.SkipWithError("the program did not start");
            return;
        }
        RunEventLoopOnce();
        const double loaded = WallMs() - t0;
        state.SetIterationTime(loaded / 1e3);
        state.counters["window_shown_ms"] = g_session.host->shownAt > 0.0 ? g_session.host->shownAt - t0 : -1.0;
        state.counters["loaded_ms"] = loaded;
        state.counters["points"] = g_RndCount;
        state.counters["lines"] = g_TriLineCount;
    }
}

void BM_WheelNotch(benchmark::State& state)
{
    const HWND view = g_MainViewHwnd;
    if (!g_session.app || !view || !g_RndValid) {
        state.SkipWithError("the program is not open on the terrain");
        return;
    }
    RECT client{};
    GetClientRect(view, &client);
    POINT centre{client.right / 2, client.bottom / 2};
    ClientToScreen(view, &centre);
    double notchWall = 0, notchCpu = 0, fullWall = 0, fullCpu = 0;
    int notches = 0;
    for (auto _ : state) {
        // In and out in turn, so that every frame shows the same part of the terrain.
        const int delta = (notches % 2 == 0) ? WHEEL_NOTCH : -WHEEL_NOTCH;
        const double w0 = WallMs(), c0 = CpuMs();
        UserInputWheel(view, delta, 0, centre.x, centre.y);
        RunEventLoopOnce();
        const double w1 = WallMs(), c1 = CpuMs();
        g_RedrawFlags = REDRAW_ALL;
        DrawScene(nullptr, nullptr);
        const double w2 = WallMs(), c2 = CpuMs();
        state.SetIterationTime((w1 - w0) / 1e3);
        notchWall += w1 - w0;
        notchCpu += c1 - c0;
        fullWall += w2 - w1;
        fullCpu += c2 - c1;
        ++notches;
    }
    if (notches == 0) return;
    state.counters["view_width"] = g_ViewWidth;
    state.counters["view_height"] = g_ViewHeight;
    state.counters["notch_wall_ms"] = notchWall / notches;
    state.counters["notch_cpu_ms"] = notchCpu / notches;
    state.counters["full_redraw_wall_ms"] = fullWall / notches;
    state.counters["full_redraw_cpu_ms"] = fullCpu / notches;
    state.counters["ratio_wall"] = notchWall / fullWall;
    state.counters["ratio_cpu"] = notchCpu / fullCpu;
}

// A private home (the program writes its settings and work folder there) and a
// screen file for the offscreen platform.
bool PrepareFolder()
{
    char pattern[] = "/tmp/terrava-mainview-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    g_session.folder = pattern;
    const std::string screens = g_session.folder + "/screens.json";
    std::ofstream(screens) << "{\"screens\":[{\"name\":\"bench\",\"x\":0,\"y\":0,\"width\":" << SCREEN_WIDTH
                           << ",\"height\":" << SCREEN_HEIGHT
                           << ",\"logicalDpi\":96,\"logicalBpi\":96,\"dpr\":1}]}\n";
    setenv("HOME", g_session.folder.c_str(), 1);
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(var);
    // A platform the caller chose (xcb on a virtual X server, say) is kept.
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str(), 0);
    return true;
}

} // namespace

BENCHMARK(BM_OpenFromCommandLine)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelNotch)->MinTime(3.0)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!PrepareFolder()) return 1;
    PlatformStartup(argc, argv);
    if (!StartQtPeer(argc, argv)) return 1;
    BenchHost host(GetQtUiHost());
    g_session.host = &host;
    SetUiHost(&host);
    RegisterTerravaResources();
    benchmark::RunSpecifiedBenchmarks();
    if (g_session.app) {
        if (g_session.app->m_pMainWnd && IsWindow(g_session.app->m_pMainWnd->m_hWnd))
            g_session.app->m_pMainWnd->DestroyWindow();
        delete g_session.app;
    }
    SetUiHost(nullptr);
    StopQtPeer();
    std::filesystem::remove_all(g_session.folder);
    benchmark::Shutdown();
    return 0;
}
