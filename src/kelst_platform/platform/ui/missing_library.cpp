/*
 * Turns a failed library load into a sentence for the caller and, once per file name in a run, a
 * message box. The loader is asked on each call, so a repeated failure still gives false and the
 * reason; only the box is held back.
 */
#include "platform/outside_headers.h"

#include "platform/ui/missing_library.h"

#include "platform/ui/message.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSet>
#include <QThread>

#include <mutex>

namespace ui {

namespace {

QString withoutIt(fs::Library library)
{
    switch (library) {
    case fs::Library::Curl: return QStringLiteral("インターネットとの通信（情報の取得、ファイルの送信）ができません。");
    case fs::Library::Archive: return QStringLiteral("圧縮ファイル（zip、lzh）を展開できません。");
    case fs::Library::XlsxWriter: return QStringLiteral("Excel形式（.xlsx）のファイルを保存できません。");
    case fs::Library::MeCab: return QStringLiteral("読み仮名を付けることができません。");
    }
    return QString();
}

// True the first time a library file is found missing in this run.
bool firstTime(const QString& file)
{
    // The lock covers both the lookup and the insert, so two threads failing on one file at once
    // still give one box.
    static std::mutex lock;
    static QSet<QString> said;
    const std::lock_guard<std::mutex> guard(lock);
    if (said.contains(file)) return false;
    said.insert(file);
    return true;
}

}  // namespace

bool LibraryReady(fs::Library library, QString* reason)
{
    if (fs::loadLibrary(library)) return true;
    const QString file = fs::libraryFileName(library);
    const QString text =
        QStringLiteral("ライブラリ「%1」が見つからないか、壊れています。\r\n").arg(file) + withoutIt(library);
    if (reason) *reason = text;
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object firstTime isn't called, so the file's one box stays available
    // for a later check.
    if (application && firstTime(file)) {
        // Another thread only queues the box and returns without waiting for it, hence the text
        // captured by value.
        if (QThread::currentThread() == application->thread()) MsgBox(text, vbExclamation);
        else
            QMetaObject::invokeMethod(
                application, [text] { MsgBox(text, vbExclamation); }, Qt::QueuedConnection);
    }
    return false;
}

}  // namespace ui
