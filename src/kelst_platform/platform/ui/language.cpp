#include "platform/outside_headers.h"

#include "platform/ui/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

namespace {

// Texts Qt's shipped Japanese catalogue lacks: the type column of the file dialogs.
class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return QString();
        if (qstrcmp(source, "Folder") == 0 || qstrcmp(source, "File Folder") == 0) return QStringLiteral("フォルダー");
        if (qstrcmp(source, "Drive") == 0) return QStringLiteral("ドライブ");
        if (qstrcmp(source, "Alias") == 0 || qstrcmp(source, "Shortcut") == 0) return QStringLiteral("ショートカット");
        return QString();
    }
};

}  // namespace

void PreferJapaneseLocale()
{
    // LC_ALL wins over every other locale variable a user may have set.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LANGUAGE", "ja");
}

bool UseJapanese()
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    static QTranslator* translator = nullptr;
    if (translator) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(japanese, QStringLiteral("qt"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    // Installed last, asked first; it answers only the few texts it knows.
    QCoreApplication::installTranslator(new MissingTexts(QCoreApplication::instance()));
    translator = t;
    return true;
}

}  // namespace ui
