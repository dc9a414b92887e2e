#pragma once
// The hundreds form of a chainage in station names ("3+20", "3+205.500"). The
// chainage is rounded first and split after, so a rest that rounds up to 100 m
// carries into the hundreds ("2+00", never "1+100"), and a chainage before the
// zero point has one sign in front of the magnitude ("-0+20" for -20 m).

struct stChainageHundreds {
    bool negative = false;   // a minus sign goes in front (never on a zero)
    long long hundreds = 0;  // whole hundreds of metres of |chainage|
    long long rest = 0;      // the rest in units of 1 / (scale 10^decimals) metre, below 100 m
};

// |x| scale 10^decimals rounded half up and split at 100 m; false when x is not
// a number or too large to count in whole units (out then holds zeros).
bool SplitChainage(double x, double scale, int decimals, stChainageHundreds* out);

// The distance of x past the interval position at or before it, rounded to
// decimals (0..6) before it is split: a distance that reads the whole interval
// is the next position, 0 past it, and *carried (when given) says so. Never -0.
double RestPastInterval(double x, double interval, int decimals, bool* carried = nullptr);
