// A second copy of the program for the tests of two programs on one data set
// and of saves killed part way: the application headless in its own process,
// driven by the steps on its command line, saying on stdout what it was asked
// and what it holds. Private program and work folders; the environment (home,
// offscreen platform) is the test's.
//
//   data_set_program step...
//     start:PATH       the program starts on the data set at PATH (none when empty)
//     open:PATH        the document opens PATH (a point file or an ".ALG"); "opened 1"
//                      or "opened 0" on stdout
//     answers:6,7      answers to the next message boxes (IDYES 6, IDNO 7, IDCANCEL 2)
//     edit             the first point rises by 0.5 m
//     tin              the TIN command
//     save             the save command on the document's name
//     signal:FILE      FILE is made (the test waits for it)
//     wait:FILE        waits until FILE is there (60 s at most, then exit 3)
//     mark:N           the points, TIN, outline, alignment, stations and sections take
//                      variant N (0 or 1) of a small mark each
//     saveset:RND:ALG  the point set saved as RND, then the alignment set as ALG
//     loop:RND:ALG     saves the two sets with marks 0, 1, 0, ... until killed; FILE
//                      RND + ".cycle" is made after the first round
//     report           "counts points lines ips stations sections crossings" on stdout
// Every message box is written as "box ANSWER TEXT" with "\n" for line ends.
// Exit 0 when every step ran, 2 for a step that failed, 3 for a wait that ran out.

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaApp.h"
#include "app/TerravaDoc.h"
#include "app/UnsavedParts.h"
#include "frame/MainFrm.h"
#include "platform/kernel/Module.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "sections/SectionStore.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int WAIT_STEPS = 6000;            // of 10 ms: a minute
constexpr useconds_t WAIT_STEP_US = 10000;

std::string OneLine(std::string text)
{
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.replace(at, 1, "\\n");
    return text;
}

class CScriptedProgram {
public:
    CScriptedProgram()
    {
        RegisterTerravaResources();
        SetProgramFolderForTesting((m_programFolder.Path() + "/").c_str());
        std::snprintf(g_WorkFolder, MAX_PATH, "%s/", m_workFolder.Path().c_str());
        WriteWorkFolderFile();
        m_ui.ExpectProblems();   // unanswered boxes are the test's to judge, from the transcript
    }
    ~CScriptedProgram()
    {
        if (m_app.m_pMainWnd && IsWindow(m_app.m_pMainWnd->m_hWnd)) m_app.m_pMainWnd->DestroyWindow();
        m_app.m_pMainWnd = nullptr;
        m_app.ExitInstance();
        SetProgramFolderForTesting(nullptr);
    }

    // Runs one step; false when it failed.
    bool Run(const std::string& step)
    {
        const size_t colon = step.find(':');
        const std::string verb = step.substr(0, colon);
        const std::string arg = colon == std::string::npos ? "" : step.substr(colon + 1);
        bool ok = true;
        if (verb == "start") {
            m_app.SetArguments({CString(arg.c_str())});
            ok = m_app.InitInstance() != FALSE;
            m_ui.Pump();
        } else if (verb == "open") {
            std::printf("opened %d\n", g_MainDoc && g_MainDoc->OnOpenDocument(arg.c_str()) ? 1 : 0);
            m_ui.Pump();
        } else if (verb == "answers") {
            std::vector<int> answers;
            for (size_t at = 0; at < arg.size();) {
                answers.push_back(std::atoi(arg.c_str() + at));
                const size_t comma = arg.find(',', at);
                at = comma == std::string::npos ? arg.size() : comma + 1;
            }
            m_ui.AnswerMessageBoxes(answers);
        } else if (verb == "edit") {
            g_RndPoints[1].Z += 0.5;
            MarkModified(DATA_PART_POINTS);
        } else if (verb == "save") {
            m_app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_SAVE);
            m_ui.Pump();
        } else if (verb == "tin") {
            m_app.m_pMainWnd->SendMessage(WM_COMMAND, ID_TIN_CALC);
            m_ui.Pump();
            ok = g_TriValid != 0;
        } else if (verb == "signal") {
            ok = WriteFileBytes(arg, "");
        } else if (verb == "wait") {
            for (int k = 0; access(arg.c_str(), F_OK) != 0; ++k) {
                if (k == WAIT_STEPS) std::exit(3);
                usleep(WAIT_STEP_US);
            }
        } else if (verb == "mark") {
            Mark(std::atoi(arg.c_str()));
        } else if (verb == "saveset" || verb == "loop") {
            const size_t split = arg.find(':');
            const std::string rnd = arg.substr(0, split), alg = arg.substr(split + 1);
            for (int round = 0;; ++round) {
                if (verb == "loop") Mark(round % 2);
                ok = g_MainDoc->OnSaveDocument(rnd.c_str()) && g_MainDoc->OnSaveDocument(alg.c_str());
                if (verb == "saveset" || !ok) break;
                if (round == 0) WriteFileBytes(rnd + ".cycle", "");
            }
        } else if (verb == "report") {
            std::printf("counts %d %d %d %d %d %d\n", g_RndCount, g_TriLineCount, g_IpCount, g_RsnStationCount,
                        g_OdnCount, g_ProfilePointCount);
        } else {
            ok = false;
        }
        Transcript();
        return ok;
    }

private:
    // Variant n of one small mark in each file of the two sets.
    static void Mark(int n)
    {
        g_RndPoints[1].Z = 10.0 + n;
        g_TriFlag = n;
        // The outline starts n places after its smallest point.
        if (const int32_t count = g_BndList ? g_BndList[0] : 0; count > 1) {
            std::vector<int32_t> ring(g_BndList + 1, g_BndList + 1 + count);
            const auto first = std::min_element(ring.begin(), ring.end()) - ring.begin();
            std::rotate(ring.begin(), ring.begin() + (first + n) % count, ring.end());
            std::copy(ring.begin(), ring.end(), g_BndList + 1);
            g_BndList[count + 1] = g_BndList[1];
        }
        g_IpPoints[2].x = 300.0 + n;
        g_RsnStations[2].leftX = -10.0 - n;
        COdnBlockLock lock(g_OdnBlockMem);
        const std::vector<const stOdnStation*> sections = ListOdnStations(lock.Block());
        if (!sections.empty()) const_cast<stOdnStation*>(sections[0])->groundHeight = 30.0 + n;
        MarkModified(DATA_PARTS_POINT_SET | DATA_PARTS_ALIGNMENT_SET);
    }

    void Transcript()
    {
        for (size_t k = m_shown; k < m_ui.MessageBoxes().size(); ++k) {
            const MessageBoxRecord& box = m_ui.MessageBoxes()[k];
            std::printf("box %d %s\n", box.answer, OneLine(box.text).c_str());
        }
        m_shown = m_ui.MessageBoxes().size();
        std::fflush(stdout);
    }

    TestTempDir m_programFolder;
    TestTempDir m_workFolder;
    HeadlessUi m_ui;
    CTerravaApp m_app;
    size_t m_shown = 0;
};

} // namespace

int main(int argc, char** argv)
{
    int result = 0;
    {
        CScriptedProgram program;
        for (int i = 1; i < argc && result == 0; ++i)
            if (!program.Run(argv[i])) result = 2;
    }
    return result;
}
