/*
 * Gives each platform test a fresh temporary folder, and puts the process-wide message script,
 * shell hook and secret store into a known state before and after its body. The folder lives from
 * SetUp to TearDown, so appFolder and path may be called only between them. The free functions
 * need no fixture.
 */
#include "test_support.h"
#include "kelst_build_paths.h"

#include "platform/fs/shell.h"
#include "platform/secrets/secret_store.h"
#include "platform/ui/message.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Stands in the global namespace, as QString does, so that GoogleTest finds it by
// argument-dependent lookup.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace testsupport {

void PlatformTest::SetUp()
{
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    ui::script::enable(true);
    ui::script::reset();
    // Nothing is handed to the desktop under test; tests that look at the
    // hand-over install their own hook.
    fs::setShellHook([](fs::ShellVerb, const QUrl&) { return false; });
    // Secrets stay in this process: no test reads or fills the desktop's store.
    secrets::useMemoryStore();
}

void PlatformTest::TearDown()
{
    secrets::useMemoryStore();
    // Replaces a hook the test installed, which may refer to objects that end with the test.
    fs::setShellHook([](fs::ShellVerb, const QUrl&) { return false; });
    ui::script::reset();
    dir_.reset();
}

QString PlatformTest::appFolder() const { return dir_->path(); }

QString PlatformTest::path(const QString& relative) const { return dir_->path() + u'/' + relative; }

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // An unopenable file and an empty one give the same result.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

QString fixturesFolder() { return QStringLiteral(KELST_TEST_FIXTURES); }

QString jetFixture(const QString& name) { return fixturesFolder() + QStringLiteral("/jet/") + name; }

long errorOf(const std::function<void()>& f)
{
    try {
        // An exception of another type passes through to the caller.
        f();
    } catch (const vb::Error& e) {
        return e.number();
    }
    return 0;
}

}  // namespace testsupport
