/*
 * Writes debug text to standard error, deciding once, on the first call, whether output is
 * enabled; later changes to the variable have no effect.
 */
#include "DebugOutput.h"

#include "platform/text/Cp932.h"

#include <cstdio>
#include <cstdlib>

void OutputDebugString(const char* text)
{
    static const bool enabled = [] {
        const char* v = std::getenv("TERRAVA_DEBUG_OUTPUT");
        return v && *v;
    }();
    if (!enabled || !text) return;
    const std::string utf8 = Cp932ToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    if (utf8.empty() || utf8.back() != '\n') std::fputc('\n', stderr);
}
