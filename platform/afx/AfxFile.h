#pragma once
// Files and archives of the document model: a file opened through the layer's
// file API and the archive a document is read from or written through. No
// window code: the computations link this without the windows.

#include "platform/afx/AfxCore.h"
#include "platform/base/CString.h"

class CDocument;
class CSaveSet;

// ---- ----------------------------------------------------------------

class CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyWrite = 0x0020,
        shareDenyNone = 0x0040,
        modeNoTruncate = 0x10000,
        modeCreate = 0x1000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    CFile() = default;
    ~CFile() override;
    BOOL Open(LPCSTR path, UINT flags);
    // FALSE when the system reported an error as the file closed.
    BOOL Close();
    UINT Read(void* buffer, UINT count);
    BOOL Write(const void* buffer, UINT count);
    ULONGLONG GetLength() const;
    ULONGLONG Seek(LONGLONG offset, UINT from);
    CString GetFilePath() const { return m_path; }
    // The name the file reports (a save writes a temporary file under the
    // target's name).
    void SetFilePath(LPCSTR path) { m_path = path; }
    CString GetFileName() const;
    HANDLE m_hFile = nullptr;

private:
    CString m_path;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    CArchive(CFile* file, UINT mode) : m_file(file), m_mode(mode) {}
    BOOL IsStoring() const { return m_mode == store; }
    BOOL IsLoading() const { return m_mode == load; }
    CFile* GetFile() const { return m_file; }
    // Serialize marks a write or read that did not complete (after its own
    // message): a save then keeps the files that were there before, an open
    // fails and the document keeps its name.
    void SetFailed() { m_failed = true; }
    bool Failed() const { return m_failed; }
    CDocument* m_pDocument = nullptr;
    // While storing: the save set of the document's file. Companion files join
    // it (platform/fs/SaveSet.h) and are put in place with the file, or not at
    // all. Null while loading.
    CSaveSet* m_pSaveSet = nullptr;

private:
    CFile* m_file;
    UINT m_mode;
    bool m_failed = false;
};

// The file name after the last separator of a path.
CString FileNameOf(const CString& path);
// "<path> に保存できませんでした。" with the reason an errno gives (0: none) and
// that the old files are unchanged.
CString SaveFailureText(LPCSTR path, int error);
// The reason added when a file could not be opened because its path or name is
// longer than the system takes (ERROR_FILENAME_EXCED_RANGE).
extern const char PATH_TOO_LONG_TEXT[];
