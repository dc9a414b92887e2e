#pragma once
// Command lines split into argument lists the way Windows programs split their
// own, so that arguments reach a started program as its Windows form received
// them. Text is UTF-8: convert CP932 first, because a CP932 trail byte may be
// 0x5C, the backslash.

#include <string>
#include <string_view>
#include <vector>

// Spaces and tabs separate arguments outside quotes; a double quote opens or
// closes a quoted part; "" inside quotes is one literal quote; 2n backslashes
// before a quote give n backslashes (the quote then opens or closes), 2n+1 give
// n backslashes and a literal quote; other backslashes are literal. Nothing
// else is special: no variables, wildcards, redirections or separators.
std::vector<std::string> SplitCommandLineArguments(std::string_view args);

// The program name at the front of a command line: up to the closing quote if
// it starts with one, else up to white space; backslashes are literal there.
// *rest receives the text after it.
std::string SplitProgramName(std::string_view cmdLine, std::string_view* rest);
