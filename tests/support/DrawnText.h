#pragma once
// The text runs a paint drew, as the text log (platform/gdi/TextLog.h) holds them.

#include "platform/gdi/TextLog.h"

#include <string>

// The last run drawn that starts with prefix; "" when none did.
inline std::string LastDrawnTextStarting(const std::string& prefix)
{
    std::string text;
    for (const TextLogEntry& e : TextLogEntries())
        if (e.text.rfind(prefix, 0) == 0) text = e.text;
    return text;
}
