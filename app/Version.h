#pragma once
// Name and version of the programs, as "--version" prints them.

constexpr const char* TERRAVA_VERSION = "0.1.0";
