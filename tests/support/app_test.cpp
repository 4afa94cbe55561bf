/*
 * Points the program at the test's folder once the platform is set up, and clears that before the
 * platform is torn down.
 */
#include "test_support.h"

#include "common/app_folder.h"
#include "common/fatal_error_guard.h"
#include "common/runtime_state.h"
#include "common/work_records.h"

namespace testsupport {

void AppTest::SetUp()
{
    PlatformTest::SetUp();
    // A fatal assertion ends only the base's SetUp, so this one must stop itself.
    if (HasFatalFailure()) return;
    app::SetFolder(appFolder());
    kelst::work::RecordTemporaries(true);
    kelst::ResetState();
    ZkGlobal::ShowFatalErrorsFromTheEventLoop();
}

void AppTest::TearDown()
{
    kelst::work::RecordTemporaries(false);
    app::SetFolder(QString());
    PlatformTest::TearDown();
}

}  // namespace testsupport
