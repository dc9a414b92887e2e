/*
 * Times a full read of a drawing through OGR: opening, fetching each feature of each layer, and
 * closing. Driver registration happens before the clock starts.
 */
#include "OgrDxf.h"

#include <gdal.h>
#include <ogr_api.h>

#include <time.h>

namespace {

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

} // namespace

double OgrDxfFeatureLoopSeconds(const char* path, int64_t* features)
{
    GDALAllRegister();
    // Restricting the open to this one driver keeps GDAL from probing others.
    const char* const drivers[] = {"DXF", nullptr};
    *features = 0;
    const double t0 = Now();
    GDALDatasetH ds = GDALOpenEx(path, GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
    if (!ds) return 0.0;
    for (int i = 0; i < GDALDatasetGetLayerCount(ds); ++i) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, i);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            ++*features;
            // The caller owns each fetched feature, so memory stays flat only if it is freed here.
            OGR_F_Destroy(f);
        }
    }
    GDALClose(ds);
    return Now() - t0;
}
