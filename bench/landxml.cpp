// Reading a large LandXML surface (about 1.2 M points and 1.3 M faces, 100 MB by
// default; TERRAVA_BENCH_LANDXML_MB scales it) from the page cache: the scan
// pass against `xmllint --stream --noout` over the same file, and the full pass
// that converts the surface and writes its ".rnd" and ".tri".

#include "tests/xml/LandXmlGen.h"
#include "xml/LandXml.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <time.h>
#include <unistd.h>

namespace {

// One generated surface file is parsed twice by the same reader: a scan that lists the items, then
// a full pass over those marked as selected. Each step is timed with the monotonic clock, which
// changes of the system time do not disturb. All files live in one folder named after the process,
// removed as a whole at the end.
double Seconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

std::string TempDir()
{
    // An empty TMPDIR counts as unset, so the path falls back to /tmp.
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/terrava-bench-landxml-" + std::to_string(getpid());
    std::filesystem::create_directories(path + "/work");
    return path;
}

class QuietReader : public landxml {
protected:
    // Messages go to stderr, apart from the figures printed on stdout.
    void ShowXmlMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
};

void BM_LandXmlSurface(benchmark::State& state)
{
    const char* v = std::getenv("TERRAVA_BENCH_LANDXML_MB");
    // Unset, non-numeric or non-positive values fall back to 100 MB, a scale of 1.
    const double scale = (v && std::atof(v) > 0 ? std::atof(v) : 100.0) / 100.0;
    LandXmlGenOptions opt;
    // Points grow with the product of both sides, so each side takes the square root: 25 MB gives
    // scale 0.25, 550 points a side and 302,500 in all, a quarter of 1,210,000. The cell count
    // below scales linearly.
    opt.nx = opt.ny = static_cast<int>(1100 * std::sqrt(scale));
    opt.faceCells = static_cast<int64_t>(650000 * scale);
    opt.alignment = opt.contours = opt.cgPoints = false;
    const std::string dir = TempDir(), xml = dir + "/surface.xml";
    LandXmlGenResult gen;
    if (!WriteLandXmlFixture(xml, opt, &gen)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    const double mb = double(gen.bytes) / (1 << 20);
    // A non-zero status means the tool cannot be run; the comparison is then skipped and its rate
    // stays 0.
    const bool haveXmllint = std::system("xmllint --version >/dev/null 2>&1") == 0;
    for (auto _ : state) {
        double lintRate = 0;
        if (haveXmllint) {
            // Reading the file once beforehand brings it into the page cache, so xmllint is not
            // charged for disk access.
            std::system(("cat '" + xml + "' >/dev/null").c_str());
            double t0 = Seconds();
            std::system(("xmllint --stream --noout '" + xml + "'").c_str());
            lintRate = mb / (Seconds() - t0);
        }
        QuietReader scan;
        double t0 = Seconds();
        bool scanned = scan.Parse(xml.c_str(), false);
        double scanSeconds = Seconds() - t0;
        // The selection has to sit between the passes: the scan fills items, and the second Parse
        // works from the flags set here.
        for (LandXmlImportItem& it : scan.items)
            it.selected = it.kind == LANDXML_SURFACE;
        scan.workFolder = dir + "/work/";
        t0 = Seconds();
        bool full = scan.Parse(xml.c_str(), true);
        double fullSeconds = Seconds() - t0;
        std::printf("file %.1f MB, %zu points, %zu faces\n", mb, gen.points.size(), gen.faces.size() / 3);
        std::printf("xmllint --stream: %.1f MB/s\n", lintRate);
        std::printf("scan pass: %.2f s, %.1f MB/s (%s)\n", scanSeconds, mb / scanSeconds, scanned ? "ok" : "FAILED");
        // The one generated surface must leave exactly one entry in createdFiles, so a parse that
        // succeeds but creates nothing still prints FAILED.
        std::printf("full pass with TIN conversion and .rnd/.tri: %.2f s (%s)\n", fullSeconds,
                    full && scan.createdFiles.size() == 1 ? "ok" : "FAILED");
        state.counters["scan_MBps"] = mb / scanSeconds;
        state.counters["xmllint_MBps"] = lintRate;
        state.counters["full_s"] = fullSeconds;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_LandXmlSurface)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
