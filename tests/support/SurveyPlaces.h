#pragma once
// Places far from the origin where survey sets lie, for the checks that a job
// done there gives what the same job gives at the origin: plane rectangular
// coordinates, UTM in the north and in the south (northings up to 10,000,000 m),
// whole and with odd decimals. X northing, Y easting, as the records hold them.

struct SurveyPlace {
    const char* name;
    double x, y;
};

inline constexpr SurveyPlace SURVEY_PLACES[] = {
    {"plane rectangular", -34567.891, 123456.789},
    {"UTM north", 4000000.0, 500000.0},
    {"UTM south", 10000000.0, 0.0},
    {"UTM south, odd metres", 9876543.219, 654321.987},
};
