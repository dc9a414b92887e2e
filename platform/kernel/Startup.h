#pragma once
// Start-up of the layer: locale, program folder and the other process-wide
// settings every program and test sets before it does anything else.

// Takes the character classes from the environment but keeps numbers in the C
// locale, so that no file or label is ever written with a decimal comma.
void PlatformStartup(int argc, char** argv);
// Sets LC_NUMERIC back to "C" after a library (Qt) has changed it.
void ResetNumericLocale();
