#include "test_support.h"

#include "common/app_folder.h"
#include "common/fatal_error_guard.h"
#include "common/runtime_state.h"

namespace testsupport {

void AppTest::SetUp()
{
    PlatformTest::SetUp();
    if (HasFatalFailure()) return;
    app::SetFolder(appFolder());
    kelst::ResetState();
    ZkGlobal::ShowFatalErrorsFromTheEventLoop();
}

void AppTest::TearDown()
{
    app::SetFolder(QString());
    PlatformTest::TearDown();
}

}  // namespace testsupport
