#pragma once
// What the document-file routines share: the busy state around a long read or
// write, the progress bar their readers step, companion names and messages.

#include "app/DocFileFormats.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

// Wait cursor and a disabled main frame while it lives; both restored on every exit.
class CDocFileBusy {
public:
    CDocFileBusy();
    ~CDocFileBusy();
    CDocFileBusy(const CDocFileBusy&) = delete;
    CDocFileBusy& operator=(const CDocFileBusy&) = delete;
};

// The status-bar progress bar of one read or write, stepped through Progress():
// at most one update per 110 ms.
class CFileProgress {
public:
    CFileProgress(const char* message, uint64_t maximum);
    stFileProgress Progress() { return {&CFileProgress::Step, this}; }
    CProgressBar& Bar() { return m_bar; }
    CProgressPacer& Pacer() { return m_pace; }

private:
    static void Step(void* self, uint64_t done);
    CProgressBar m_bar;
    CProgressPacer m_pace;
};

// Drive, folder and name of path with ext ("." included) into out (MAX_PATH bytes).
void CompanionPath(const char* path, const char* ext, char* out);

// Messages of the document files; path may be null (a stream without a name).
void ShowFileRefused(const char* path, const stFileCheck& why);
void ShowWriteFailed(const char* path);
void ShowNoMemory();
// "三角網用のメモリを確保できませんでした。": the TIN-line array cannot grow for a file.
void ShowTinNoMemory();

// fclose of a written stream: true when everything written reached the file.
bool CloseWrittenStream(FILE* fp);

// Records the point block holds (0 without a block).
int32_t RndBlockRecords();
