#pragma once
// The CSV windows' fixture (data and code folders of the test's own, code masters,
// source files in code page 932), with a trash of the test's own and the addresses
// handed to the desktop recorded instead of opened.

#include "../csvio/csvio_fixture.h"
#include "common/runtime_state.h"
#include "data_file_fixture.h"
#include "platform/fs/shell.h"
#include "platform/jet/jet.h"
#include "platform/text/cp932.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <optional>
#include <vector>

namespace mapexptest {

using csviotest::Code;

class MapExpTest : public csviotest::CsvTest {
protected:
    void SetUp() override
    {
        CsvTest::SetUp();
        trash_.emplace(appFolder());
        opened.clear();
        fs::setShellHook([this](fs::ShellVerb, const QUrl& target) {
            opened << target.toString();
            return true;
        });
    }
    void TearDown() override
    {
        fs::setShellHook({});
        trash_.reset();
        CsvTest::TearDown();
    }

    // The file's bytes as code page 932 text.
    static QString readCp932(const QString& file) { return text::fromCp932(testsupport::readBytes(file)); }

    QStringList opened;  // addresses handed to the desktop

private:
    std::optional<testsupport::OwnTrash> trash_;
};

}  // namespace mapexptest
