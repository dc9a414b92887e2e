// The folder watch: its descriptor becomes readable once a file is put in
// place in the folder (renamed in, written in place), not when one is only
// read or another folder changes; Drain lets it rest until the next change.
// No window: the descriptor is polled.

#include "platform/fs/FolderWatch.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <poll.h>

namespace {

bool Readable(const CFolderWatch& watch)
{
    pollfd p{watch.Descriptor(), POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

} // namespace

TEST(FolderWatch, ReadableOnceAFileIsPutInPlace)
{
    TestTempDir dir, other;
    ASSERT_TRUE(WriteFileBytes(dir.File("snapshot"), "old"));
    CFolderWatch watch;
    ASSERT_TRUE(watch.Start(dir.Path()));
    EXPECT_EQ(watch.Folder(), dir.Path());
    ReadFileBytes(dir.File("snapshot"));
    ASSERT_TRUE(WriteFileBytes(other.File("elsewhere"), "x"));
    EXPECT_FALSE(Readable(watch));
    EXPECT_FALSE(watch.Drain());

    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"renamed in", [&] {
             ASSERT_TRUE(WriteFileBytes(other.File("new"), "new"));
             ASSERT_EQ(std::rename(other.File("new").c_str(), dir.File("snapshot").c_str()), 0);
         }},
        {"written in place", [&] { ASSERT_TRUE(WriteFileBytes(dir.File("snapshot"), "newer")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_TRUE(Readable(watch));
        EXPECT_TRUE(watch.Drain());
        EXPECT_FALSE(Readable(watch));
    }
    // No folder there: no watch, and the one before has ended.
    EXPECT_FALSE(watch.Start(dir.File("snapshot")));
    EXPECT_EQ(watch.Descriptor(), -1);
    EXPECT_EQ(watch.Folder(), "");
}
