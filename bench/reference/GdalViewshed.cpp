/*
 * Puts a square float grid into an in-memory GDAL raster and times one viewshed computation on it.
 * Copying the heights in and closing the datasets stay outside the span, and a failure at any
 * checked step returns 0.
 */
#include "GdalViewshed.h"

#include <gdal.h>
#include <gdal_alg.h>

#include <time.h>

namespace {

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);   // GDAL runs on this thread; the machine may be shared
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

} // namespace

double GdalViewshedSeconds(const float* heights, int n, double cell, double column, double row, double eyeHeight,
                           double targetHeight)
{
    GDALAllRegister();
    GDALDatasetH raster = GDALCreate(GDALGetDriverByName("MEM"), "", n, n, 1, GDT_Float32, nullptr);
    if (!raster) return 0.0;
    double transform[6] = {0.0, cell, 0.0, n * cell, 0.0, -cell};
    GDALSetGeoTransform(raster, transform);
    GDALRasterBandH band = GDALGetRasterBand(raster, 1);
    if (GDALRasterIO(band, GF_Write, 0, 0, n, n, const_cast<float*>(heights), n, n, GDT_Float32, 0, 0) != CE_None) {
        GDALClose(raster);
        return 0.0;
    }
    const double t0 = Now();
    // The observer is passed in map coordinates, and y grows northward while rows count from the
    // north: with n = 100, cell = 2 and row = 10, y = 200 - 20 = 180. Visible cells become 255,
    // hidden ones 0; a maximum distance of 0 sets no limit.
    GDALDatasetH out = GDALViewshedGenerate(band, "MEM", "", nullptr, column * cell, n * cell - row * cell, eyeHeight,
                                            targetHeight, 255, 0, 0, -1, 1.0, GVM_Edge, 0.0, nullptr, nullptr,
                                            GVOT_NORMAL, nullptr);
    const double seconds = Now() - t0;
    if (out) GDALClose(out);
    GDALClose(raster);
    return out ? seconds : 0.0;
}
