#pragma once
// The document: decides by extension which readers and writers run when a data
// set is opened, saved or made new, reads the companion files of a data set in
// their order, and titles the main window. The data themselves live in the
// global arrays.

#include "app/UnsavedParts.h"
#include "platform/afx/Afx.h"

#include <cstdint>

class CTerravaDoc : public CDocument {
    DECLARE_DYNCREATE(CTerravaDoc)
public:
    CTerravaDoc();
    ~CTerravaDoc() override;

    void Serialize(CArchive& ar) override;
    void SetTitle(LPCSTR title) override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCSTR path) override;
    BOOL OnSaveDocument(LPCSTR path) override;
    // Writes the alignment set as a copy to path (ending in ".alg"), for others
    // to read: the document's own set stays the one it holds, and what is
    // unsaved in it stays unsaved. True when written (a failure is named).
    bool WriteAlignmentCopy(const char* path);
    BOOL DoSave(LPCSTR path, BOOL replace = TRUE) override;
    // Commands change the data (the TIN, the outline, point edits) by marking
    // the parts they changed (app/UnsavedParts.h), not the framework's flag:
    // both count, so closing or opening another data set asks before such
    // changes are lost.
    BOOL IsModified() override;
    // The question before the data held give way (quit, close, open, new):
    // "<name> への変更を保存しますか?" naming the unsaved parts. Yes saves them
    // (SaveParts), No lets them go, Cancel (or a save not made) keeps them: FALSE.
    // Then the questions about unsaved text flags and shifted sections, as below.
    BOOL SaveModified() override;
    // The framework's open of path comes next (null: none, the data held all
    // go): the question before it (SaveModified) asks about what it replaces
    // alone. An alignment set replaces the alignment and its sections (the
    // points, the TIN, the mesh, the drawing and the text flags stay); another
    // data set all but the mesh.
    void NoteFileToOpen(LPCSTR path);
    // The same before a new data set: the point set, the drawing and the text
    // flags go; the alignment set and the mesh stay.
    void NoteNewSetToMake();
    // The same for the unsaved among parts only (an alignment read asks about
    // the alignment set alone). When parts hold the whole point set, a change
    // no part names goes with it and is asked about as before an open (Yes
    // saves the point set). When parts hold the whole data set, the text
    // flags read with it go too: the question about unsaved flags follows
    // (tools/TextFlagDlg.h), and a save of them not made keeps the data: FALSE.
    // When parts hold the sections, the shifted sections made from them go too:
    // the shift window's question follows (sections/ShiftWindow.h), likewise.
    BOOL SaveModifiedParts(uint32_t parts);
    // Saves parts each through its own save: the point set (the document's
    // point file, or a name asked for), the alignment set (the document's
    // ".ALG", or the alignment save dialog), the mesh and the drawing made with
    // the vector tools (their save dialogs). A part that holds nothing is only
    // unmarked. FALSE when a save was cancelled or failed.
    BOOL SaveParts(uint32_t parts);
    // The alignment save dialog (縦横断データ保存) and the save of the
    // alignment set under the chosen name; FALSE when cancelled or not saved.
    BOOL SaveAlignmentAs();
    // Names the data set by a path the program made up, not one the user chose
    // (a LandXML surface read as the data set, a SIMA file opened, the points
    // cleared): a plain save there asks before it replaces a file already
    // there, No choosing the name in the save dialog.
    void SetMadeUpPathName(LPCSTR path, BOOL addToMru = FALSE);
    // True while the document is named by the path SetMadeUpPathName gave: no
    // data set held was read from or saved there, so the files beside it are
    // none of the data's.
    bool PathIsMadeUp() const;

protected:
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnUpdateFileSave(CCmdUI* ui);
    void OnFileSaveAlg();
    void OnUpdateFileSaveAlg(CCmdUI* ui);

    DECLARE_MESSAGE_MAP()

private:
    // SaveModifiedParts with the data set's own questions named: textFlagsGo
    // asks about unsaved text flags, unnamedGoes names a change no part names.
    BOOL SavePartsThatGo(uint32_t parts, bool textFlagsGo, bool unnamedGoes);
    // The question about the parts alone (and a change no part names, when unnamedGoes).
    BOOL AskAboutUnsavedParts(uint32_t parts, bool unnamedGoes);

    CString m_madeUpPath;   // the path SetMadeUpPathName gave, until a save there
    uint32_t m_partsToOpenOver = DATA_PARTS_ALL;   // what the file NoteFileToOpen named replaces
};

constexpr UINT ID_FILE_SAVE_ALG = 2269;   // 縦横断データ保存

// The document while it exists.
extern CTerravaDoc* g_MainDoc;
// Non-zero while the document reads a data set into the arrays, which are not
// whole meanwhile: the view draws none of them until the read has ended.
extern int32_t g_DataSetLoading;

// The windows that work on the points held and outlive a change of mode,
// closed as their own close does: the tunnel window and the region editor put
// the points they hold unfolded or turned back to their measured coordinates,
// the editor of valid points shows its hidden points again and forgets its
// range points. Called before other points replace those held or they are
// cleared: what such a window keeps of the points would otherwise be put back
// over, or name, the points that came after.
void CloseWindowsOfHeldPoints();
// What a data set read over the points drops of the alignment: its IPs and
// stations, and the sections and quick sections made on the ground before.
void DropAlignmentForNewData();

// Which companions of a data set are read: the background image kind (0 none,
// 1 TIF, 2 BMP, 3 PNG, 4 JPG), the background drawing, the contour files, the
// slice contours (never set) and the display file.
class CReadFile {
public:
    int32_t m_ImageKind = 0;
    int32_t m_Dxf = 0;
    int32_t m_Contours = 0;
    int32_t m_SliceContours = 0;
    int32_t m_DisplayFile = 0;
};

// True when an image of the data's name (".tif", ".jpg", ".bmp", ".png") has a
// world file beside it.
bool HasWorldFileImage(const char* dataPath);
// The companions beside g_DataFilePath: the image kind (looked for only with an
// ".MPI" placement or a world-file image) and the ".DXF", ".CT1" and ".CDF" flags.
void ProbeCompanionFiles(int32_t* imageKind, int32_t* dxf, int32_t* contours, int32_t* display);
// The save dialog of an unnamed point file (proposes No_Name.RND); TRUE with
// the chosen path when the user confirmed it.
BOOL PromptRndSaveName(CString& path);

// The background drawing emptied; the label, grid and image switches off; the
// main image unplaced and its pixels freed.
void ResetDrawingAndSwitches();
// The data extents with a fitted view, the start tilt and an empty history.
void RefitView();
// The elevation colouring off with its start keys (scheme, band text, shading,
// inclined reference) and its image unplaced.
void SetColoringStartKeys();

// What a new data set replaces before its companions are read: the section
// blocks of the alignment, tool windows, contour work files, picked points,
// contours and slice contours, the drawing, the display switches and the
// background image.
void ResetLayersForNewData();
// Reads the companions beside g_DataFilePath: the text flags, and what the probe
// found of the background image, the contours and the drawing; then sets the
// elevation-colouring keys to their start values.
void LoadProbedCompanions(const CReadFile& found);
// After the points of a data set were read for g_DataFilePath: contours and
// slice contours dropped, the companions probed and read, the view fitted with
// an empty history, the 3D viewing program told to end, the display file read
// with the colouring chosen, the 3D controls of the bars updated and the
// legend of the colouring opened. True when a display file was read.
bool LoadDataSetCompanions();
// The display file at path read with all its keys, then the colouring chosen
// (ChooseColouringAfterLoad) and the 3D controls of the bars updated. True
// when the file was read.
bool ApplyDisplayFileAfterLoad(const char* path);
// After a data set was read: without view and palette keys (viewMask 0) the
// data are seen in 3D with the TIN and the points hidden; with a background
// image or a TIN the colour table is built, and without a display file the
// colouring is switched on in the bird's-eye scheme (planned surfaces only over
// a colour image); without a TIN the points are shown.
void ChooseColouringAfterLoad(bool displayFileRead, uint32_t viewMask);
