// The viewer left alone on the demo site: once its start-up messages and
// paints have run, nothing is left to do (tests/support/IdleChecks.h), no
// timer polls the partner channel (it is watched), and a partner's request
// still reaches the viewer and is answered.
// Headless; tests/x11/idle.sh measures the program itself on a display.

#include "tests/viewer/ViewerProgramFixture.h"

#include "platform/fs/LocalChannel.h"
#include "tests/support/IdleChecks.h"
#include "tests/support/ScopedEnv.h"
#include "viewer/PartnerHandOff.h"

#include <sys/stat.h>
#include <unistd.h>

TEST_F(ViewerProgramTest, NothingRunsWhileNobodyCallsAndAPartnerStillGetsItsAnswer)
{
    // A channel of this test's own, where no other viewer listens.
    TestTempDir runtime;
    ASSERT_EQ(chmod(runtime.Path().c_str(), 0700), 0);
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.Path().c_str());
    DropLeftMessages();
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    ASSERT_NE(app.Partner(), nullptr) << "the viewer does not listen for partners";
    ExpectNothingLeftToDo(ui, app);

    // Twice: the watch is set again after each request.
    for (int request = 1; request <= 2; ++request) {
        SCOPED_TRACE(request);
        const int connection = CLocalChannel::SendRequest(PARTNER_CHANNEL_NAME, 99);
        ASSERT_GE(connection, 0);
        ui.Pump();
        int32_t answer = 12345;
        EXPECT_TRUE(CLocalChannel::ReadAnswer(connection, &answer, 1000)) << "no answer";
        close(connection);
        EXPECT_NE(answer, 12345);
    }
}
