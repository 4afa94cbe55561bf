#pragma once
// What every walk over the program's windows starts from: an application folder with
// the code-field data set, the program's windows registered, a trash of its own, the
// map window over a page that only records (no web engine in this program) and the
// update check at rest; each test ends with every file condition lifted and what the
// windows posted handled.

#include "code_fields_data.h"
#include "data_file_fixture.h"
#include "test_support.h"

#include "map/FrmMapDisp.h"
#include "platform/jet/open_observer.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "program_windows.h"
#include "shell/MduFtpVer.h"

#include "../map/recording_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace codefields {

class WindowsTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        trash_.emplace(appFolder());
        ui::modal::reset();
        MduFtpVer::ResetForTests();
        FrmMapDisp::SetPageFactory([](QWidget*) { return std::make_unique<RecordingPage>(); });
        QDir().mkpath(QFileInfo(FrmMapDisp::PagePath()).absolutePath());
        testsupport::writeBytes(FrmMapDisp::PagePath(), "<html></html>");
        app::RegisterProgramWindows();
        codefieldsdata::Make(appFolder());
    }
    void TearDown() override
    {
        jet::SetFileConditions({});
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        FrmMapDisp::SetPageFactory(nullptr);
        MduFtpVer::ResetForTests();
        ui::modal::reset();
        ui::script::reset();
        trash_.reset();
        AppTest::TearDown();
    }

private:
    std::optional<testsupport::OwnTrash> trash_;
};

}  // namespace codefields
