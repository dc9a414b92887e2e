/*
 * Loads a height grid into an in-memory GDAL raster, prepares an in-memory line layer with two
 * fields, and times only the contour generation between them. Wall time is returned, and the
 * calling thread's processor time on request.
 */
#include "GdalContour.h"

#include <cpl_string.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>

#include <cstdio>
#include <time.h>

namespace {

double Clock(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

} // namespace

double GdalContourSeconds(const double* heights, int cols, int rows, double interval, long* lines, double* cpuSeconds)
{
    GDALAllRegister();
    GDALDatasetH raster = GDALCreate(GDALGetDriverByName("MEM"), "", cols, rows, 1, GDT_Float64, nullptr);
    if (!raster) return 0.0;
    // North-up placement: the top left corner lies at (0, rows) and y falls by 1 per row, so with
    // 100 rows the last one ends at y = 0.
    double transform[6] = {0.0, 1.0, 0.0, static_cast<double>(rows), 0.0, -1.0};
    GDALSetGeoTransform(raster, transform);
    GDALRasterBandH band = GDALGetRasterBand(raster, 1);
    // GF_Write only reads from the buffer; the cast is there because the parameter is not const.
    if (GDALRasterIO(band, GF_Write, 0, 0, cols, rows, const_cast<double*>(heights), cols, rows, GDT_Float64, 0, 0) !=
        CE_None) {
        GDALClose(raster);
        return 0.0;
    }
    GDALDatasetH memory = GDALCreate(GDALGetDriverByName("Memory"), "contours", 0, 0, 0, GDT_Unknown, nullptr);
    OGRLayerH layer = GDALDatasetCreateLayer(memory, "contour", nullptr, wkbLineString, nullptr);
    OGRFieldDefnH id = OGR_Fld_Create("ID", OFTInteger);
    OGRFieldDefnH elev = OGR_Fld_Create("elev", OFTReal);
    OGR_L_CreateField(layer, id, FALSE);
    OGR_L_CreateField(layer, elev, FALSE);
    // The layer keeps its own copy of a field definition, so these are freed here.
    OGR_Fld_Destroy(id);
    OGR_Fld_Destroy(elev);
    char interval_text[64];
    // Seventeen significant digits carry a double through text unchanged.
    std::snprintf(interval_text, sizeof(interval_text), "%.17g", interval);
    char** options = CSLSetNameValue(nullptr, "LEVEL_INTERVAL", interval_text);
    // Fields are named by index, so "0" and "1" depend on ID being created before elev.
    options = CSLSetNameValue(options, "ID_FIELD", "0");
    options = CSLSetNameValue(options, "ELEV_FIELD", "1");
    const double t0 = Clock(CLOCK_MONOTONIC), c0 = Clock(CLOCK_THREAD_CPUTIME_ID);
    const CPLErr done = GDALContourGenerateEx(band, layer, options, nullptr, nullptr);
    const double seconds = Clock(CLOCK_MONOTONIC) - t0;
    if (cpuSeconds) *cpuSeconds = Clock(CLOCK_THREAD_CPUTIME_ID) - c0;
    *lines = done == CE_None ? static_cast<long>(OGR_L_GetFeatureCount(layer, TRUE)) : -1;
    CSLDestroy(options);
    GDALClose(memory);
    GDALClose(raster);
    // A failed run gives 0 seconds, with the line count set to -1 above.
    return done == CE_None ? seconds : 0.0;
}
