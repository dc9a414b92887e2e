#pragma once
// The fuzz input as a read-only stream.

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
