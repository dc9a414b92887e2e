#pragma once
// The scanner plug-in (libScanlink.so in the program folder, which none of
// our packages ships): two creation entry points, each giving a reader object
// whose virtual operations hand out the points of one scanner file in batches.
// The plug-in is built with the same compiler as the program; the objects
// live until their Release.

#include <cstdint>

constexpr int32_t SCANLINK_BATCH = 1000000;        // points a batch holds at most
constexpr float SCANLINK_NO_INTENSITY = -32768.0f; // a ".rdbx" point without intensity
constexpr int SCANLINK_RXP_ATTRIBUTE_BYTES = 16;   // the first 4 are the float intensity

// The point database reader (".rdbx").
class CRdbxReader {
public:
    virtual void Reserved0() {}
    virtual bool Initialize() = 0;
    // path in UTF-8.
    virtual bool Open(const char* path) = 0;
    virtual uint64_t GetPointCount() = 0;
    // xyz: three doubles a point; intensity: one float; rgba: red, green, blue, unused.
    virtual void SetBuffers(int32_t capacity, double* xyz, float* intensity, uint8_t* rgba) = 0;
    // Points delivered into the buffers, 0 at the end.
    virtual int32_t ReadPoints(int32_t maximum) = 0;
    // Percent of the file read.
    virtual uint32_t GetProgress() = 0;
    virtual void Reserved1() {}
    // Closes and destroys the object.
    virtual void Release() = 0;

protected:
    ~CRdbxReader() = default;
};

// The scan stream reader (".rxp").
class CRxpReader {
public:
    virtual void Reserved0() {}
    virtual bool IsReady() = 0;
    // path in the program's code page.
    virtual bool Open(const char* path) = 0;
    // xyz: three floats a point; attributes: 16 bytes a point.
    virtual int32_t ReadPoints(int32_t maximum, float* xyz, uint8_t* attributes) = 0;
    virtual uint32_t GetProgress() = 0;
    virtual void Reserved1() {}
    virtual void Release() = 0;

protected:
    ~CRxpReader() = default;
};

extern "C" {
using PFN_CreateRdbxInstance = CRdbxReader* (*)();
using PFN_CreateRxpInstance = CRxpReader* (*)();
}
