/*
 * Splits command line text in one left-to-right pass over an index, without copying the input
 * first. SplitProgramName takes the program off the front under its own simpler quoting rule, and
 * the text it leaves can go straight to SplitCommandLineArguments, which skips leading blanks.
 */
#include "CommandLine.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(std::string_view s, size_t i)
{
    while (i < s.size() && IsBlank(s[i])) ++i;
    return i;
}

// Reads one argument from s[i]; returns the index after it.
size_t ReadArgument(std::string_view s, size_t i, std::string* arg)
{
    bool quoted = false;
    while (i < s.size() && (quoted || !IsBlank(s[i]))) {
        const char c = s[i];
        if (c == '\\') {
            size_t j = i;
            while (j < s.size() && s[j] == '\\') ++j;
            const size_t count = j - i;
            if (j < s.size() && s[j] == '"') {
                arg->append(count / 2, '\\');
                // Three backslashes and a quote give one backslash and a literal quote, stepped
                // over here. With two, the quote is left for the next round to open or close the
                // quoted part.
                if (count % 2) {
                    arg->push_back('"');
                    ++j;
                }
            } else {
                arg->append(count, '\\');
            }
            i = j;
        } else if (c == '"') {
            // The quoted part stays open after a doubled quote, so "a""b c" is one argument.
            if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
                arg->push_back('"');
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        } else {
            arg->push_back(c);
            ++i;
        }
    }
    return i;
}

} // namespace

std::vector<std::string> SplitCommandLineArguments(std::string_view args)
{
    std::vector<std::string> out;
    for (size_t i = SkipBlanks(args, 0); i < args.size(); i = SkipBlanks(args, i)) {
        std::string arg;
        i = ReadArgument(args, i, &arg);
        // An argument written as "" is kept as an empty string.
        out.push_back(std::move(arg));
    }
    return out;
}

std::string SplitProgramName(std::string_view cmdLine, std::string_view* rest)
{
    size_t i = SkipBlanks(cmdLine, 0);
    size_t begin = i, end;
    if (i < cmdLine.size() && cmdLine[i] == '"') {
        begin = ++i;
        while (i < cmdLine.size() && cmdLine[i] != '"') ++i;
        end = i;
        if (i < cmdLine.size()) ++i;
    } else {
        while (i < cmdLine.size() && !IsBlank(cmdLine[i])) ++i;
        end = i;
    }
    // The view points into cmdLine's text, so it is valid only as long as that text.
    if (rest) *rest = cmdLine.substr(i);
    return std::string(cmdLine.substr(begin, end - begin));
}
