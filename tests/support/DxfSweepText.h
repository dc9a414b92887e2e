#pragma once
// A small good drawing the DXF reader sweeps start from: a point, a line and a
// light-weight polyline of two vertices.

#include <string>

inline const std::string DXF_SWEEP_TEXT = "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
                                          "0\r\nPOINT\r\n8\r\nP\r\n10\r\n100.125\r\n20\r\n200.250\r\n30\r\n10.500\r\n"
                                          "0\r\nLINE\r\n8\r\nL\r\n10\r\n101.000\r\n20\r\n201.000\r\n30\r\n11.250\r\n"
                                          "11\r\n102.500\r\n21\r\n-202.750\r\n31\r\n12.000\r\n"
                                          "0\r\nLWPOLYLINE\r\n8\r\nL\r\n90\r\n2\r\n38\r\n5.500\r\n"
                                          "10\r\n103.250\r\n20\r\n203.750\r\n10\r\n104.000\r\n20\r\n204.125\r\n"
                                          "0\r\nENDSEC\r\n0\r\nEOF\r\n";
