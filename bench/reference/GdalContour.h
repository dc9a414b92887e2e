#pragma once
// GDAL's contour generation as a reference timing: compiled apart, without the
// program's character set, and only when GDAL's development files are installed.

// Seconds of GDALContourGenerateEx over a cols x rows grid of heights (row 0 the
// northern row, 1 m cells) at the interval, into an in-memory layer; also the
// number of lines it made and the processor time of the calling thread over
// the same span.
double GdalContourSeconds(const double* heights, int cols, int rows, double interval, long* lines,
                          double* cpuSeconds = nullptr);
