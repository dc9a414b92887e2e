// A stand-in for the scanner plug-in: its reader objects take their points and
// their behaviour from the file they open, one instruction a line:
//   point x y z intensity r g b   one point (".rxp" takes x y z and intensity)
//   gen n                         n more points: x = i, y = 2i, z = 3i, intensity i, grey i
//   count n                       the count a ".rdbx" announces (default: the points)
//   batch k                       points a batch hands out at most (default: the maximum)
//   claim k                       each batch says it delivered k (writing no more than it holds)
//   progress p                    the percent reported after every batch (default 100)
//   ready 0 / open 0              IsReady or Open fail
// FakeScanlinkLive tells how many objects are not released yet;
// FakeScanlinkFailInitialize(1) makes Initialize fail until it is called with 0.

#include "exchange/ScanlinkApi.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

int g_live = 0;
bool g_initFails = false;

struct FakePoint {
    double x, y, z;
    float intensity;
    uint8_t r, g, b;
};

struct Script {
    std::vector<FakePoint> points;
    long long count = -1, batch = -1, claim = -1;
    unsigned progress = 100;
    bool ready = true, open = true;

    // The plug-in stands outside the program and its file layer: plain POSIX reads.
    bool Load(const char* path)
    {
        const int fd = ::open(path, O_RDONLY);
        if (fd < 0) return false;
        std::string text;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        ::close(fd);
        std::istringstream in(text);
        std::string w;
        while (in >> w) {
            if (w == "point") {
                FakePoint p{};
                unsigned r = 0, g = 0, b = 0;
                if (!(in >> p.x >> p.y >> p.z >> p.intensity >> r >> g >> b)) break;
                p.r = static_cast<uint8_t>(r), p.g = static_cast<uint8_t>(g), p.b = static_cast<uint8_t>(b);
                points.push_back(p);
                continue;
            }
            long long v = 0;
            if (!(in >> v)) break;
            if (w == "gen") {
                for (long long i = 1; i <= v; ++i) {
                    const auto c = static_cast<uint8_t>(i & 0xFF);
                    points.push_back({double(i), 2.0 * i, 3.0 * i, float(i), c, c, c});
                }
            } else if (w == "count") count = v;
            else if (w == "batch") batch = v;
            else if (w == "claim") claim = v;
            else if (w == "progress") progress = static_cast<unsigned>(v);
            else if (w == "ready") ready = v != 0;
            else if (w == "open") open = v != 0;
        }
        return open;
    }
    // The next batch of at most maximum points from next; what it claims.
    int32_t Next(size_t* next, int32_t maximum, size_t* first, size_t* taken) const
    {
        long long k = std::min<long long>(maximum, static_cast<long long>(points.size() - *next));
        if (batch >= 0) k = std::min(k, batch);
        *first = *next;
        *taken = static_cast<size_t>(k);
        *next += *taken;
        if (k == 0) return 0;
        return static_cast<int32_t>(claim >= 0 ? claim : k);
    }
};

// What both stand-ins share: the script with its position, the progress and the release.
template <class Reader>
class FakeReader : public Reader {
public:
    FakeReader() { ++g_live; }
    uint32_t GetProgress() override { return m_script.progress; }
    void Release() override
    {
        --g_live;
        delete this;
    }

protected:
    virtual ~FakeReader() = default;
    Script m_script;
    size_t m_next = 0;
};

class FakeRdbx final : public FakeReader<CRdbxReader> {
public:
    bool Initialize() override { return !g_initFails; }
    bool Open(const char* path) override { return m_script.Load(path); }
    uint64_t GetPointCount() override
    {
        return static_cast<uint64_t>(m_script.count >= 0 ? m_script.count : static_cast<long long>(m_script.points.size()));
    }
    void SetBuffers(int32_t capacity, double* xyz, float* intensity, uint8_t* rgba) override
    {
        m_capacity = capacity, m_xyz = xyz, m_intensity = intensity, m_rgba = rgba;
    }
    int32_t ReadPoints(int32_t maximum) override
    {
        size_t first = 0, taken = 0;
        const int32_t said = m_script.Next(&m_next, std::min(maximum, m_capacity), &first, &taken);
        for (size_t i = 0; i < taken; ++i) {
            const FakePoint& p = m_script.points[first + i];
            m_xyz[3 * i] = p.x, m_xyz[3 * i + 1] = p.y, m_xyz[3 * i + 2] = p.z;
            m_intensity[i] = p.intensity;
            m_rgba[4 * i] = p.r, m_rgba[4 * i + 1] = p.g, m_rgba[4 * i + 2] = p.b, m_rgba[4 * i + 3] = 0xEE;
        }
        return said;
    }

private:
    int32_t m_capacity = 0;
    double* m_xyz = nullptr;
    float* m_intensity = nullptr;
    uint8_t* m_rgba = nullptr;
};

class FakeRxp final : public FakeReader<CRxpReader> {
public:
    bool IsReady() override { return m_script.ready; }
    bool Open(const char* path) override { return m_script.Load(path); }
    int32_t ReadPoints(int32_t maximum, float* xyz, uint8_t* attributes) override
    {
        size_t first = 0, taken = 0;
        const int32_t said = m_script.Next(&m_next, maximum, &first, &taken);
        for (size_t i = 0; i < taken; ++i) {
            const FakePoint& p = m_script.points[first + i];
            xyz[3 * i] = float(p.x), xyz[3 * i + 1] = float(p.y), xyz[3 * i + 2] = float(p.z);
            std::memcpy(&attributes[SCANLINK_RXP_ATTRIBUTE_BYTES * i], &p.intensity, sizeof p.intensity);
        }
        return said;
    }
};

} // namespace

extern "C" {
__attribute__((visibility("default"))) CRdbxReader* CreateRdbxInstance() { return new FakeRdbx; }
__attribute__((visibility("default"))) CRxpReader* CreateRxpInstance() { return new FakeRxp; }
__attribute__((visibility("default"))) int FakeScanlinkLive() { return g_live; }
__attribute__((visibility("default"))) void FakeScanlinkFailInitialize(int fail) { g_initFails = fail != 0; }
}
