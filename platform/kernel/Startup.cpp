/*
 * Adopts the environment's locale, then puts numbers back to "C"; the order matters because LC_ALL
 * also sets LC_NUMERIC.
 */
#include "Startup.h"

#include <clocale>

void PlatformStartup(int, char**)
{
    std::setlocale(LC_ALL, "");
    ResetNumericLocale();
}

void ResetNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
