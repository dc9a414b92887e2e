#pragma once
// Fixed-size records streamed to and from an open file through a 64 KB buffer,
// one whole packet of records per file call.
//
// Neither object opens, positions or closes the file: the user creates it, sets
// its position (past a header, say) and closes it. Records lie back to back in
// the file; a packet is only the unit of one write or read and leaves no mark.
// Packet size for r-byte records: q = floor(65,535 / r) records, less 10 when q
// is above 10 (64 bytes: 1,013 records, 64,832 bytes a packet). Record sizes of
// 0 or above 65,535 bytes get no packet: every call is refused.

#include "platform/base/WinError.h"

#include <cstdint>
#include <functional>

constexpr uint32_t PACKET_BUFFER_BYTES = 65536;

// Records per packet for records of recordSize bytes (0 when none fit).
uint32_t PacketRecords(uint32_t recordSize);

// Called before every file write of a packet writer with the bytes it is about to
// write; tests count writes through it and can make a chosen one fail. Empty in
// the program.
using PacketWriteHook = std::function<void(DWORD bytes)>;
void SetPacketWriteHook(PacketWriteHook hook);

class CPacketFileOut {
public:
    CPacketFileOut(HANDLE file, uint32_t recordSize);
    CPacketFileOut(const CPacketFileOut&) = delete;
    CPacketFileOut& operator=(const CPacketFileOut&) = delete;

    // Appends one record; a full packet is written at once. False when the packet
    // cannot be written (disk full, handle closed): the records, this one
    // included, stay buffered and the file position is where it was, so a later
    // Flush may still write them. A full buffer left by such a failure is written
    // before a new record is taken; while that fails the record is refused.
    bool Put(const void* record);
    // Writes the records still buffered; true when there were none.
    bool Flush();
    uint32_t Buffered() const { return m_buffered; }

private:
    bool WriteBuffered();

    unsigned char m_buffer[PACKET_BUFFER_BYTES];
    unsigned char* m_cursor;
    uint32_t m_recordSize;
    uint32_t m_buffered = 0;
    uint32_t m_recordsPerPacket;
    HANDLE m_file;
};

class CPacketFileIn {
public:
    CPacketFileIn(HANDLE file, uint32_t recordSize);
    virtual ~CPacketFileIn() = default;
    CPacketFileIn(const CPacketFileIn&) = delete;
    CPacketFileIn& operator=(const CPacketFileIn&) = delete;

    // Hands out the next record into record (recordSize bytes). False when the
    // read fails or the file has no whole record left.
    virtual bool Get(void* record);
    // Forgets the packet read so far; for a caller that moved the file position.
    void Reset();

private:
    unsigned char m_buffer[PACKET_BUFFER_BYTES];
    const unsigned char* m_cursor;
    uint32_t m_recordSize;
    int32_t m_remaining = 0;
    int32_t m_recordsPerPacket;
    HANDLE m_file;
};
