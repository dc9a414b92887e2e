#pragma once
// The run of the heights dialog: the reference terrain and the coordinate list
// loaded with their messages, the search with its progress bar, abort key and
// questions, the output file and the append to the document's points. The
// computations it calls are in HeightCalc.h.

#include "mesh/HeightCalc.h"
#include "tin/TinHeight.h"
#include "platform/afx/Afx.h"

#include <atomic>

// The work data and the run of the heights dialog. The dialog fills the three
// paths and the two options, calls RunHeightCalc and shows m_StatusText.
class CHeightCalcRun {
public:
    CHeightCalcRun() = default;
    virtual ~CHeightCalcRun() { ReleaseReference(); }

    void ReleaseReference();
    // Messages shown here; true when at least 3 points and 3 lines loaded.
    bool LoadReferenceTerrain(const char* path);
    // Messages shown here; true when at least one coordinate was read.
    bool ReadInputPoints(const char* path);
    // True when the run ended normally (also when nothing was written); the output
    // file is put in place only then, and an existing one stays as it was
    // otherwise. outputCount: coordinates written.
    bool RunHeightCalc(int32_t* outputCount);

    CString m_ReferencePath;
    CString m_CoordinatePath;
    CString m_OutputPath;
    stHeightReference m_Ref;
    std::vector<stHeightCalcPoint> m_Input;
    double m_InMinX = 0.0, m_InMinY = 0.0, m_InMaxX = 0.0, m_InMaxY = 0.0;
    bool m_ReferenceFromFile = true;
    bool m_OutputUncomputed = false;   // check box 1132
    bool m_AppendToRandom = false;     // check box 1102
    std::atomic<bool> m_Abort{false};
    CString m_StatusText;              // the dialog's status line

protected:
    // The status line; the dialog also shows it.
    virtual void SetStatus(const char* text) { m_StatusText = text; }
    // The dialog window to disable during the run (null: none).
    virtual CWnd* RunWindow() { return nullptr; }

private:
    bool Search(bool* aborted);
    bool WriteAndAppend(int32_t* outputCount);
};
