#pragma once
// The trash of a test's own, so that what a test replaces or deletes never reaches the
// trash of the user who runs the tests.

#include <QByteArray>
#include <QDir>
#include <QString>

namespace testsupport {

// While it lives, HOME is <folder>/home and XDG_DATA_HOME <folder>/home/data (made
// at once), so that the trash is <folder>/home/data/Trash; the old values come back
// when it goes (HOME as it was, XDG_DATA_HOME unset when it was empty).
class OwnTrash {
public:
    explicit OwnTrash(const QString& folder) : oldHome_(qgetenv("HOME")), oldData_(qgetenv("XDG_DATA_HOME"))
    {
        QDir().mkpath(folder + QStringLiteral("/home/data"));
        qputenv("HOME", (folder + QStringLiteral("/home")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (folder + QStringLiteral("/home/data")).toLocal8Bit());
    }
    ~OwnTrash()
    {
        qputenv("HOME", oldHome_);
        if (oldData_.isEmpty()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", oldData_);
    }
    OwnTrash(const OwnTrash&) = delete;
    OwnTrash& operator=(const OwnTrash&) = delete;

private:
    QByteArray oldHome_;
    QByteArray oldData_;
};

}  // namespace testsupport
