/*
 * Wraps the platform's file handle calls in an object and builds the text shown when a save fails.
 * Open stores the handle that reads, writes and seeks then work on; without one they return their
 * failure value and do not call the system. Open and the destructor both close first, so an object
 * holds at most one handle.
 */
#include "platform/afx/AfxFile.h"

#include "platform/fs/FileApi.h"
#include "platform/kernel/KernelObject.h"

#include <algorithm>
#include <cerrno>

CString FileNameOf(const CString& path)
{
    // ReverseFind gives -1 for an absent separator, so the larger value is the last one of either
    // kind: in C:/a\b.txt it is 4, and the name is b.txt.
    int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return cut >= 0 ? path.Mid(cut + 1) : path;
}

CFile::~CFile() { Close(); }

BOOL CFile::Open(LPCSTR path, UINT flags)
{
    Close();
    DWORD access = GENERIC_READ;
    if (flags & modeWrite) access = GENERIC_WRITE;
    if (flags & modeReadWrite) access = GENERIC_READ | GENERIC_WRITE;
    DWORD disposition = OPEN_EXISTING;
    // modeNoTruncate counts only together with modeCreate: an existing file then keeps its
    // contents instead of being emptied.
    if (flags & modeCreate) disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    HANDLE h = CreateFile(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    m_hFile = h;
    m_path = path;
    return TRUE;
}

BOOL CFile::Close()
{
    const BOOL closed = m_hFile ? CloseHandle(m_hFile) : TRUE;
    // Cleared even when CloseHandle fails, so a second Close does nothing and returns TRUE.
    m_hFile = nullptr;
    return closed;
}

UINT CFile::Read(void* buffer, UINT count)
{
    DWORD read = 0;
    if (!m_hFile || !ReadFile(m_hFile, buffer, count, &read, nullptr)) return 0;
    return read;
}

BOOL CFile::Write(const void* buffer, UINT count)
{
    DWORD written = 0;
    // A write that stored fewer bytes than asked counts as failed.
    return m_hFile && WriteFile(m_hFile, buffer, count, &written, nullptr) && written == count;
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size{};
    if (!m_hFile || !GetFileSizeEx(m_hFile, &size)) return 0;
    return static_cast<ULONGLONG>(size.QuadPart);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    LARGE_INTEGER d{}, pos{};
    d.QuadPart = offset;
    if (!m_hFile || !SetFilePointerEx(m_hFile, d, &pos, from)) return static_cast<ULONGLONG>(-1);
    return static_cast<ULONGLONG>(pos.QuadPart);
}

CString CFile::GetFileName() const { return FileNameOf(m_path); }

const char PATH_TOO_LONG_TEXT[] = "\nパスまたはファイル名が、このシステムで扱える長さ（パスは 4095 バイト、"
                                 "ファイル名は 255 バイトまで）を超えています。";

CString SaveFailureText(LPCSTR path, int error)
{
    CString why;
    switch (error) {
    case ENAMETOOLONG:
        why = PATH_TOO_LONG_TEXT;
        why += "（保存の間の一時ファイルの名前は、ファイル名より長くなります。）";
        break;
    case EACCES:
    case EPERM: why = "\n書き込みが許可されていないか、読み取り専用のファイルです。"; break;
    case EISDIR: why = "\n同じ名前のフォルダーがあります。"; break;
    case EINVAL: why = "\n通常のファイルではありません。"; break;
    case ENOSPC:
    case EDQUOT: why = "\nディスクに空きがありません。"; break;
    case EROFS: why = "\n書き込みできないディスクです。"; break;
    default: break;
    }
    CString msg;
    msg.Format("%s に保存できませんでした。%s\n元のファイルはそのまま残っています。", path, why.GetString());
    return msg;
}
