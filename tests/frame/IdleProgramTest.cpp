// The program left alone, without data and on the demo site: once its start-up
// messages and paints have run and the idle work has had its turn, nothing is
// left to do (tests/support/IdleChecks.h). Headless; tests/x11/idle.sh
// measures the program itself on a display.

#include "tests/frame/ProgramFixture.h"

#include "tests/support/IdleChecks.h"

namespace {

// The parameter: started on the demo site rather than without data.
class IdleProgramTest : public ProgramTest, public ::testing::WithParamInterface<bool> {};

} // namespace

TEST_P(IdleProgramTest, NothingIsLeftToDoOnceTheQueueDrains)
{
    DropLeftMessages();
    ASSERT_TRUE(GetParam() ? Start({CopyDemo().c_str()}) : Start());
    ExpectNothingLeftToDo(ui, app);
}

INSTANTIATE_TEST_SUITE_P(Program, IdleProgramTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OnTheDemoSite" : "WithoutData";
                         });
