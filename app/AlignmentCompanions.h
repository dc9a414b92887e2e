#pragma once
// The companions of an alignment file (".ALG"), by extension: the files of the
// same base name the alignment data set reads and writes with it.

inline constexpr const char* ALG_COMPANIONS[] = {".RSN", ".YSO", ".RUT", ".ODN", ".JDN", ".QDN"};
