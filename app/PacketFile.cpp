/*
 * Records are gathered in, or handed out of, a buffer inside each object, with a cursor and a
 * count that move together. The writer empties its buffer when a packet is full; a last part
 * packet reaches the file only through Flush, so call it before closing the handle. The reader
 * fills its buffer when no record remains. The write hook is one global shared by every writer.
 */
#include "app/PacketFile.h"

#include "platform/fs/FileApi.h"

#include <cstring>
#include <utility>

namespace {

constexpr uint32_t PACKET_MAX_BYTES = 65535;
constexpr uint32_t PACKET_SPARE_RECORDS = 10;   // left free when more than this fit

PacketWriteHook g_WriteHook;

} // namespace

uint32_t PacketRecords(uint32_t recordSize)
{
    if (recordSize == 0 || recordSize > PACKET_MAX_BYTES) return 0;
    const uint32_t fit = PACKET_MAX_BYTES / recordSize;
    // The step is abrupt: 6,000-byte records fit 10 times and keep 10, while 5,957-byte records
    // fit 11 times and get 1.
    return fit > PACKET_SPARE_RECORDS ? fit - PACKET_SPARE_RECORDS : fit;
}

void SetPacketWriteHook(PacketWriteHook hook) { g_WriteHook = std::move(hook); }

// ---- Writer ----------------------------------------------------------------

CPacketFileOut::CPacketFileOut(HANDLE file, uint32_t recordSize)
    : m_cursor(m_buffer), m_recordSize(recordSize), m_recordsPerPacket(PacketRecords(recordSize)), m_file(file)
{
}

bool CPacketFileOut::Put(const void* record)
{
    if (m_recordsPerPacket == 0) return false;
    // The buffer is full on entry only after a failed write; emptying it first keeps the copy
    // below inside the buffer.
    if (m_buffered >= m_recordsPerPacket && !WriteBuffered()) return false;
    std::memcpy(m_cursor, record, m_recordSize);
    m_cursor += m_recordSize;
    if (++m_buffered < m_recordsPerPacket) return true;
    // On false the record is already buffered, so putting it again would store it twice.
    return WriteBuffered();
}

bool CPacketFileOut::Flush() { return m_buffered == 0 || WriteBuffered(); }

bool CPacketFileOut::WriteBuffered()
{
    const DWORD bytes = m_buffered * m_recordSize;
    if (g_WriteHook) g_WriteHook(bytes);
    LARGE_INTEGER zero{}, start{};
    // A move by zero bytes from the current position just reads that position, for the way back
    // after a failure.
    if (!SetFilePointerEx(m_file, zero, &start, FILE_CURRENT)) return false;
    DWORD written = 0;
    if (!WriteFile(m_file, m_buffer, bytes, &written, nullptr) || written != bytes) {
        SetFilePointerEx(m_file, start, nullptr, FILE_BEGIN);   // bytes written before the failure are written again
        return false;
    }
    m_buffered = 0;
    m_cursor = m_buffer;
    return true;
}

// ---- Reader ----------------------------------------------------------------

CPacketFileIn::CPacketFileIn(HANDLE file, uint32_t recordSize)
    : m_cursor(m_buffer), m_recordSize(recordSize),
      m_recordsPerPacket(static_cast<int32_t>(PacketRecords(recordSize))), m_file(file)
{
}

bool CPacketFileIn::Get(void* record)
{
    if (m_remaining == 0) {
        if (m_recordsPerPacket == 0) return false;
        DWORD read = 0;
        if (!ReadFile(m_file, m_buffer, static_cast<DWORD>(m_recordsPerPacket) * m_recordSize, &read, nullptr))
            return false;
        // A trailing part record is dropped: 150 bytes read with 64-byte records give 2 records,
        // and the last 22 bytes are ignored.
        m_remaining = static_cast<int32_t>(read / m_recordSize);
        m_cursor = m_buffer;
        if (m_remaining == 0) return false;
    }
    std::memcpy(record, m_cursor, m_recordSize);
    m_cursor += m_recordSize;
    --m_remaining;
    return true;
}

// The file position runs ahead of the records handed out by up to a packet, so after a move the
// buffered ones must go.
void CPacketFileIn::Reset()
{
    m_remaining = 0;
    m_cursor = m_buffer;
}
