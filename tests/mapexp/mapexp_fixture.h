#pragma once
// The CSV windows' fixture (data and code folders of the test's own, code masters,
// source files in code page 932), with a trash of the test's own and the addresses
// handed to the desktop recorded instead of opened.

#include "../csvio/csvio_fixture.h"
#include "common/runtime_state.h"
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

#include <vector>

namespace mapexptest {

using csviotest::Code;

class MapExpTest : public csviotest::CsvTest {
protected:
    void SetUp() override
    {
        CsvTest::SetUp();
        // A trash of the test's own.
        oldHome_ = qgetenv("HOME");
        oldData_ = qgetenv("XDG_DATA_HOME");
        QDir().mkpath(path(QStringLiteral("home/data")));
        qputenv("HOME", path(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("home/data")).toLocal8Bit());
        opened.clear();
        fs::setShellHook([this](fs::ShellVerb, const QUrl& target) {
            opened << target.toString();
            return true;
        });
    }
    void TearDown() override
    {
        fs::setShellHook({});
        qputenv("HOME", oldHome_);
        if (oldData_.isEmpty()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", oldData_);
        CsvTest::TearDown();
    }

    // The file's bytes as code page 932 text.
    static QString readCp932(const QString& file) { return text::fromCp932(testsupport::readBytes(file)); }

    QStringList opened;  // addresses handed to the desktop

private:
    QByteArray oldHome_;
    QByteArray oldData_;
};

}  // namespace mapexptest
