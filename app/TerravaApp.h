#pragma once
// The application: the document template that ties the document, the main
// frame and the view together, the command line, a lone viewer snapshot in the
// program folder, the full repaint after a drag, About and Help.

#include "platform/afx/Afx.h"

#include <string>
#include <vector>

constexpr UINT ID_APP_HELP = 57667;
constexpr UINT ID_APP_ABOUT_BOX = 57664;

class CTerravaApp : public CWinApp {
public:
    CTerravaApp();

    // The arguments after the program name, in the program's character set.
    void SetArguments(std::vector<CString> arguments) { m_Arguments = std::move(arguments); }

    BOOL InitInstance() override;
    // The framework's open, whose question before the data held give way asks
    // about what the file replaces (CTerravaDoc::NoteFileToOpen).
    CDocument* OpenDocumentFile(LPCSTR path) override;
    // The framework's new document, whose question asks about what a new data
    // set replaces (CTerravaDoc::NoteNewSetToMake).
    void OnFileNew();
    BOOL OnIdle(LONG count) override;
    // Unloads the point-cloud library before the framework's own exit.
    int ExitInstance() override;

    void OnAppAbout();
    void OnHelp();

    // The first argument that is not an option: the document to open.
    CString DocumentArgument() const;
    // Opens that document, or a new one without it; false when neither could be had.
    BOOL OpenStartDocument();
    // The build stamp "-verbose" shows.
    static CString BuildStamp();

    std::vector<CString> m_Arguments;

    DECLARE_MESSAGE_MAP()
};

// Names (without folder) of the plain, visible files of folder that match
// pattern, in the order the folder lists them. Empty when the folder cannot
// be listed.
std::vector<CString> ListFolderFiles(const char* folder, const char* pattern);
// Runs the program: the arguments (argv[1..]) handed over, InitInstance, then
// the message loop; a failed start destroys what it made. The exit status.
int RunProgram(CTerravaApp& app, int argc, char** argv);
// A command-line argument (UTF-8) in the program's character set into *out; a
// file name becomes an absolute path first, since the program changes its
// current folder. False when it has no CP932 spelling of its own (Cp932PathOf):
// *out then shows it, '?' where a character cannot be held.
bool ProgramArgument(const char* utf8, CString* out);
// The help file: the program folder, the program's name without extension
// and without any "_d", and ".pdf".
CString HelpFilePath(const char* programFolder, const char* programFile);
