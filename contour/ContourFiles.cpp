/*
 * Writes contour polylines to a stream file with an index file beside it, and reads the stream
 * back part by part. On the writing side, Open prepares temporary files, the part writers fill one
 * buffer per file, and Close flushes both and swaps them into place. The first failure is held in
 * m_failedPath and stops all further writing, so checking the result of Close is enough to learn
 * of it. The reader keeps count of the records left in the file and checks each part whole before
 * handing it out.
 */
#include "contour/ContourFiles.h"

#include "app/DocFileFormats.h"
#include "app/DocFileShared.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

static_assert(std::endian::native == std::endian::little, "the work files are written as the records lie in memory");
static_assert(sizeof(stContourIndexRec) == CONTOUR_LEVEL_RECORD_BYTES);
static_assert(CONTOUR_LEADING_RECORDS == CONTOUR_LEVEL_HEADER_RECORDS);

namespace {
// 131072 bytes hold 7281 records of 18 bytes, more than three full parts of 2000 points.
constexpr size_t WRITE_BUFFER_BYTES = 1 << 17;
} // namespace

// Destroyed without Close, the object throws its temporary files away and leaves the files named
// untouched.
CContourWorkFiles::~CContourWorkFiles() { CloseQuietly(); }

bool CContourWorkFiles::Open(const char* streamPath, const char* indexPath, bool append,
                             const double leading[CONTOUR_LEADING_RECORDS])
{
    CloseQuietly();
    m_failedPath.clear();
    m_parts = 0;
    m_offset = 0;
    m_stream.path = streamPath;
    m_index.path = indexPath;
    // Both files are written beside their names and replace them together at
    // Close: a run that fails leaves the contours held as they were. Parts added
    // to them go after a copy of what the files hold. They are the session's work
    // files, not the user's: no flush to the disk, which would cost more than the
    // run on a small TIN.
    const char* mode = append ? "ab" : "wb";
    for (stOutFile* f : {&m_stream, &m_index}) {
        f->temp = f->path + ".~run";
        // With append, a file that does not exist yet needs no copy, as mode "ab" creates it. The
        // FALSE lets the copy overwrite a temporary file left over from an earlier run.
        const bool copied = !append || GetFileAttributes(f->path.c_str()) == INVALID_FILE_ATTRIBUTES ||
                            CopyFile(f->path.c_str(), f->temp.c_str(), FALSE);
        f->fp = copied ? kfopen(f->temp.c_str(), mode) : nullptr;
        if (!f->fp) {
            Fail(*f);
            CloseQuietly();
            return false;
        }
        // The buffer is kept for later Opens; taking it without an exception turns lack of memory
        // into an ordinary failed Open.
        if (!f->buffer) f->buffer.reset(new (std::nothrow) char[WRITE_BUFFER_BYTES]);
        if (!f->buffer) {
            Fail(*f);
            CloseQuietly();
            return false;
        }
        f->used = 0;
    }
    // The seek is needed because an append stream need not report its end as the position before
    // the first write, and the offsets of the new index records start from it.
    if (append) {
        // New parts go after every part already in work file 1.
        if (std::fseek(m_stream.fp, 0, SEEK_END) != 0 || (m_offset = std::ftell(m_stream.fp)) < 0) {
            Fail(m_stream);
            CloseQuietly();
            return false;
        }
    } else {
        for (int i = 0; i < CONTOUR_LEADING_RECORDS; ++i) {
            const stContourIndexRec rec{leading[i], 0};
            Put(m_index, &rec, sizeof(rec));
        }
    }
    return !Failed();
}

bool CContourWorkFiles::WritePart(int16_t code, double level, const double* x, const double* y, int32_t count)
{
    if (Failed() || !m_stream.fp || count <= 0) return !Failed();
    int32_t next = 0;   // first point not written yet
    // For 4500 points the parts hold points 1 to 2000, 2000 to 3999 and 3999 to 4500. A further
    // part has at least two points, the repeated one and a new one, so the loop always advances.
    while (next < count && !Failed()) {
        // A part after the first repeats the last point written before it.
        const int32_t first = next == 0 ? 0 : next - 1;
        const int32_t n = std::min(count - first, CONTOUR_PART_MAX_POINTS);
        if (m_offset > INT32_MAX) return Fail(m_stream);   // the index cannot point this far
        const stContourIndexRec index{level, static_cast<int32_t>(m_offset)};
        const stContourRec header{code, level, static_cast<double>(n)};
        // If one of these writes fails, the index and the stream may disagree, but only in the
        // temporary files, which Close then discards.
        if (!Put(m_index, &index, sizeof(index)) || !Put(m_stream, &header, sizeof(header)) ||
            !PutPoints(x + first, y + first, n))
            return false;
        // The offset counts buffered bytes too, so it runs ahead of what is on disk. The extra
        // record is the header: 2000 points add 18 x 2001 = 36018 bytes.
        m_offset += static_cast<int64_t>(sizeof(stContourRec)) * (n + 1);
        ++m_parts;
        next = first + n;
    }
    return !Failed();
}

bool CContourWorkFiles::WriteEmptyPart(int16_t code, double level)
{
    if (Failed() || !m_stream.fp) return !Failed();
    if (m_offset > INT32_MAX) return Fail(m_stream);
    const stContourIndexRec index{level, static_cast<int32_t>(m_offset)};
    const stContourRec header{code, level, 0.0};
    if (!Put(m_index, &index, sizeof(index)) || !Put(m_stream, &header, sizeof(header))) return false;
    m_offset += static_cast<int64_t>(sizeof(stContourRec));
    ++m_parts;
    return true;
}

bool CContourWorkFiles::Close()
{
    for (stOutFile* f : {&m_stream, &m_index}) {
        if (!f->fp) continue;
        // After a failure nothing more is flushed, but both streams are still closed.
        const bool flushed = Failed() || Flush(*f);
        FILE* fp = f->fp;
        // Cleared before the close, so that CloseQuietly cannot close the same stream a second
        // time.
        f->fp = nullptr;
        if (!CloseWrittenStream(fp) && flushed && !Failed()) Fail(*f);
    }
    // No temporary name means there is nothing to put in place: Open was not called or failed, or
    // an earlier Close has finished.
    if (m_stream.temp.empty()) return !Failed();
    if (Failed() || !PutInPlace()) {
        CloseQuietly();
        return false;
    }
    return true;
}

// The files written replace the files named, both or neither: the old ones are
// moved aside first and put back when a new one cannot take its place.
bool CContourWorkFiles::PutInPlace()
{
    stOutFile* const files[] = {&m_stream, &m_index};
    bool aside[2] = {false, false}, placed[2] = {false, false};
    bool ok = true;
    for (int i = 0; i < 2 && ok; ++i) {
        const stOutFile& f = *files[i];
        // A file that does not exist yet has nothing to move aside; undoing the swap then only
        // deletes the new one.
        if (GetFileAttributes(f.path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        aside[i] = MoveFileEx(f.path.c_str(), (f.path + ".~old").c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
        ok = aside[i] || Fail(f);
    }
    for (int i = 0; i < 2 && ok; ++i) {
        const stOutFile& f = *files[i];
        placed[i] = MoveFileEx(f.temp.c_str(), f.path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
        ok = placed[i] || Fail(f);
    }
    // If the index cannot take its place after the stream did, the new stream is deleted and the
    // old files moved aside return. The temporary names are cleared only on success, so that
    // CloseQuietly can still delete what is left.
    for (int i = 0; i < 2; ++i) {
        stOutFile& f = *files[i];
        const std::string old = f.path + ".~old";
        if (ok) {
            if (aside[i]) DeleteFile(old.c_str());
        } else {
            if (placed[i]) DeleteFile(f.path.c_str());
            if (aside[i]) MoveFileEx(old.c_str(), f.path.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
        if (ok) f.temp.clear();
    }
    return ok;
}

// True means buffered, not yet on disk; a disk error may show only at a later Put or at Close. The
// size must not exceed the buffer, as a flush makes no more room than that.
bool CContourWorkFiles::Put(stOutFile& f, const void* bytes, size_t size)
{
    if (Failed()) return false;
    if (f.used + size > WRITE_BUFFER_BYTES && !Flush(f)) return false;
    std::memcpy(f.buffer.get() + f.used, bytes, size);
    f.used += size;
    return true;
}

// Point records of x[0..count-1], y[0..count-1] into work file 1, as many at a
// time as the buffer holds.
bool CContourWorkFiles::PutPoints(const double* x, const double* y, int32_t count)
{
    constexpr size_t RECORD = sizeof(stContourRec);
    stOutFile& f = m_stream;
    for (int32_t i = 0; i < count;) {
        // Past this test at least one record fits, so each round writes something and the loop
        // ends.
        if (Failed() || (f.used + RECORD > WRITE_BUFFER_BYTES && !Flush(f))) return false;
        const auto fit = static_cast<int32_t>(std::min<size_t>(count - i, (WRITE_BUFFER_BYTES - f.used) / RECORD));
        char* out = f.buffer.get() + f.used;
        for (int32_t k = 0; k < fit; ++k, ++i, out += RECORD) {
            // The fields are copied bytewise because packed 18-byte records put the doubles at
            // unaligned addresses.
            std::memcpy(out + offsetof(stContourRec, code), &CONTOUR_CODE_POINT, sizeof(int16_t));
            std::memcpy(out + offsetof(stContourRec, levelOrX), x + i, sizeof(double));
            std::memcpy(out + offsetof(stContourRec, countOrY), y + i, sizeof(double));
        }
        f.used += static_cast<size_t>(fit) * RECORD;
    }
    return true;
}

bool CContourWorkFiles::Flush(stOutFile& f)
{
    if (f.used == 0) return true;
    const size_t written = std::fwrite(f.buffer.get(), 1, f.used, f.fp);
    const bool ok = written == f.used;
    // Emptied even after a failed write, so the same bytes are not written again.
    f.used = 0;
    return ok || Fail(f);
}

bool CContourWorkFiles::Fail(const stOutFile& f)
{
    // Only the first failure is kept, since later ones may just follow from it; the constant false
    // lets callers return the call directly.
    if (m_failedPath.empty()) m_failedPath = f.path;
    return false;
}

void CContourWorkFiles::CloseQuietly()
{
    for (stOutFile* f : {&m_stream, &m_index}) {
        if (f->fp) std::fclose(f->fp);
        f->fp = nullptr;
        f->used = 0;
        // What was written goes; the files named stay as they were.
        if (!f->temp.empty()) DeleteFile(f->temp.c_str());
        f->temp.clear();
    }
}

// ---- Reading work file 1 -------------------------------------------------------------------

bool CContourPartReader::Open(const char* path)
{
    Close();
    m_check = stFileCheck{};
    m_part = 0;
    m_fp = kfopen(path, "rb");
    if (!m_fp) return false;
    long bytes = -1;
    if (std::fseek(m_fp, 0, SEEK_END) == 0) bytes = std::ftell(m_fp);
    // A size that cannot be found counts as damage, not as a failed Open: the result is still
    // true, and Check tells of it.
    if (bytes < 0 || std::fseek(m_fp, 0, SEEK_SET) != 0) {
        m_check = {FILE_READ_ERROR, 0};
        bytes = 0;
    }
    m_remaining = static_cast<int64_t>(bytes) / static_cast<int64_t>(sizeof(stContourRec));
    // A file of 100 bytes has 5 whole records and 10 bytes over; it is marked truncated at part 0,
    // and Next then gives no part at all, not even the whole ones.
    if (m_check.Sound() && bytes % static_cast<long>(sizeof(stContourRec)) != 0) m_check = {FILE_TRUNCATED, 0};
    return true;
}

bool CContourPartReader::Next(double* level, std::vector<double>& x, std::vector<double>& y)
{
    if (!m_fp || !m_check.Sound() || m_remaining <= 0) return false;
    ++m_part;
    stContourRec header{};
    if (std::fread(&header, sizeof(header), 1, m_fp) != 1) {
        m_check = {std::ferror(m_fp) ? FILE_READ_ERROR : FILE_TRUNCATED, m_part};
        return false;
    }
    --m_remaining;
    const double count = header.countOrY;
    // The negated test catches NaN, and the comparison with the records left catches infinity. A
    // count of 2000 with 1500 records left is refused here, before memory is taken for it.
    if (!(count >= 0.0) || count != std::trunc(count) || count > static_cast<double>(m_remaining)) {
        m_check = {FILE_BAD_COUNT, m_part};
        return false;
    }
    const auto n = static_cast<size_t>(count);
    m_records.resize(n);
    if (n > 0 && std::fread(m_records.data(), sizeof(stContourRec), n, m_fp) != n) {
        m_check = {std::ferror(m_fp) ? FILE_READ_ERROR : FILE_TRUNCATED, m_part};
        return false;
    }
    m_remaining -= static_cast<int64_t>(n);
    // Checked before any output is written, so on damage the caller's level and vectors stay as
    // they were.
    bool finite = std::isfinite(header.levelOrX);
    for (size_t i = 0; i < n && finite; ++i)
        finite = std::isfinite(m_records[i].levelOrX) && std::isfinite(m_records[i].countOrY);
    if (!finite) {
        m_check = {FILE_BAD_VALUE, m_part};
        return false;
    }
    *level = header.levelOrX;
    m_code = header.code;
    x.resize(n);
    y.resize(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = m_records[i].levelOrX;
        y[i] = m_records[i].countOrY;
    }
    return true;
}

// The check result is left alone, so it can still be asked for after closing.
void CContourPartReader::Close()
{
    if (m_fp) std::fclose(m_fp);
    m_fp = nullptr;
}
