#pragma once
// The fuzz input as a read-only stream, or as a file for readers that open a path.

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CFuzzStream {
public:
    CFuzzStream(const uint8_t* data, size_t size)
        : m_fp(size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : nullptr)
    {
    }
    ~CFuzzStream()
    {
        if (m_fp) std::fclose(m_fp);
    }
    CFuzzStream(const CFuzzStream&) = delete;
    CFuzzStream& operator=(const CFuzzStream&) = delete;
    FILE* get() const { return m_fp; }

private:
    FILE* m_fp;
};

// Writes the bytes to path (a file on a memory file system keeps this quick).
inline bool WriteFuzzFile(const char* path, const void* data, size_t size)
{
    FILE* fp = std::fopen(path, "wb");
    if (!fp) return false;
    const bool ok = std::fwrite(data, 1, size, fp) == size;
    return std::fclose(fp) == 0 && ok;
}
