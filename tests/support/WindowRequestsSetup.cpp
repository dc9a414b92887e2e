// The window tests run with the windows' answers installed from the start, as
// the programs do, whether or not a test makes a main frame or a view.

#include "frame/WindowRequests.h"

#include <gtest/gtest.h>

namespace {

class WindowRequestsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InstallWindowRequests(); }
};

const auto* const g_windowRequests = ::testing::AddGlobalTestEnvironment(new WindowRequestsEnvironment);

} // namespace
