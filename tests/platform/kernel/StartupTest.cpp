// Start-up of the layer keeps numbers in the C locale whatever the
// environment's locale, so files and labels never get decimal commas.

#include "platform/base/CString.h"
#include "platform/kernel/Startup.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

TEST(Startup, NumbersKeepTheirPointUnderAnyLocale)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"de_DE.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(locale);
        // The locales are installed by the test script; a missing one is a
        // broken machine, not a reason to skip.
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << "locale not installed";
        if (std::string(locale).rfind("de", 0) == 0)
            EXPECT_EQ(StringPrintf("%.2f", 1234.5), "1234,50");   // the locale really uses a comma
        setenv("LC_ALL", locale, 1);
        PlatformStartup(0, nullptr);
        EXPECT_EQ(StringPrintf("%.2f", 1234.5), "1234.50");
        EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
        // Character classes still follow the environment.
        EXPECT_STRNE(std::setlocale(LC_CTYPE, nullptr), "C");
    }
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, before.c_str());
}
