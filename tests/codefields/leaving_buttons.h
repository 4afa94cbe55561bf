#pragma once
// Every button the program shows, looked at as it is shown: a button whose caption
// says it leaves its window (戻る, 閉じる, キャンセル, 終了, 中止, in either width) must
// be declared as leaving where it is made (kelst::LeavingButton), or the fields'
// guard would hold the user in a window with a code its master lacks. Qt's own boxes
// and dialogs (a message box, a file dialog) are not the program's and are left out.

#include "kit/field_guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QRegularExpression>
#include <QWidget>

#include <set>

namespace leavingbuttons {

// The caption as the user reads it: the accelerator ("閉じる(&Q)") left out, half-width
// katakana as full-width ones ("ｷｬﾝｾﾙ" is キャンセル).
inline QString Read(const QString& caption)
{
    QString text = caption;
    static const QRegularExpression accelerator(QStringLiteral("\\(&.\\)"));
    if (text.contains(u'&')) text.remove(accelerator);
    text.remove(u'&');
    return text.normalized(QString::NormalizationForm_KC);
}

// A caption that is a word of leaving, nothing more ("登録して戻る" saves first: its
// window's fields are settled before it acts).
inline bool SaysLeaving(const QString& caption)
{
    const QString text = Read(caption).trimmed();
    for (const char16_t* word : {u"戻る", u"閉じる", u"キャンセル", u"終了", u"中止"})
        if (text == QString::fromUtf16(word)) return true;
    return false;
}

class Watch : public QObject {
public:
    Watch() { qApp->installEventFilter(this); }
    ~Watch() override { qApp->removeEventFilter(this); }

    // The buttons seen: "<window class> 「<caption>」".
    const std::set<QString>& Seen() const { return seen_; }
    // Those that say they leave, and of them those not declared so.
    const std::set<QString>& Leaving() const { return leaving_; }
    const std::set<QString>& Undeclared() const { return undeclared_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || button->text().isEmpty()) return false;
        if (OwnClass(button->window()).isEmpty()) return false;
        // The program's window or dialog the button belongs to (a hosted window lies in
        // the main frame).
        QString owner;
        for (const QWidget* w = button->parentWidget(); w && owner.isEmpty(); w = w->parentWidget())
            owner = OwnClass(w);
        const QString entry = owner + QStringLiteral(" 「") + button->text() + QStringLiteral("」");
        seen_.insert(entry);
        if (!SaysLeaving(button->text())) return false;
        leaving_.insert(entry);
        if (!kelst::IsLeavingButton(button)) undeclared_.insert(entry);
        return false;
    }

private:
    // The class of a widget of the program's own ("" for Qt's: its names begin with Q).
    static QString OwnClass(const QWidget* w)
    {
        const QString name = QString::fromLatin1(w->metaObject()->className());
        return name.startsWith(u'Q') ? QString() : name;
    }

    std::set<QString> seen_;
    std::set<QString> leaving_;
    std::set<QString> undeclared_;
};

}  // namespace leavingbuttons
