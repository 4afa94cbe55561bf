#include "platform/outside_headers.h"

#include "common/fatal_error_guard.h"
#include "common/file_operations.h"
#include "common/form_utilities.h"

#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/ui/guarded_application.h"
#include "platform/ui/message.h"
#include "platform/ui/user_act.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QListWidget>
#include <QScreen>
#include <QWidget>

#include <iterator>

namespace ZkGlobal {

QString FatalErrorText(long number, const QString& description)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("このﾒｯｾｰｼﾞの内容を") + crlf + QStringLiteral("ｵｽﾃﾗｿﾌﾄｳｪｱ迄ご連絡ください。") + crlf + crlf +
           QStringLiteral("ｴﾗｰ番号：") + QString::number(number) + crlf + QStringLiteral("ｴﾗｰ原因：") + description +
           crlf;
}

namespace {

// The file a failure names: the last file fault's where it is this failure, else the
// path the engine's words of a file's fault begin with ("'<path>': …"), as a failure
// carried over from a run of another thread gives it.
QString faultFileOf(long number, const QString& description)
{
    const vb::Error fault = jet::LastFileFault();
    if (fault.number() == number && fault.description() == description) return jet::LastFileFaultFile();
    if (!description.startsWith(u'\'')) return {};
    const qsizetype end = description.indexOf(QStringLiteral("': "), 1);
    return end > 1 ? description.mid(1, end - 1) : QString();
}

}  // namespace

QString FileStateText(long number, const QString& file)
{
    if (file.isEmpty() || (number != jet::err::CannotOpenFile && number != jet::err::NotUpdatable)) return {};
    const QFileInfo info(fs::resolve(file));
    const QString folder = info.absolutePath();
    if (QFileInfo(folder).isDir() && jet::FolderRefusesWriting(info.absoluteFilePath()))
        return QStringLiteral("フォルダに書き込めないため、ファイルを作成・変更できません。\r\n【Path】： ") +
               fs::toNative(folder) +
               QStringLiteral(
                   "\r\nフォルダへの書き込みを許可するか、データを書き込めるフォルダに移してから"
                   "行ってください。\r\n");
    if (number == jet::err::NotUpdatable && info.isFile() && !info.isWritable())
        return QStringLiteral("ファイルが読み取り専用のため、変更できません。\r\n【Path】： ") +
               fs::toNative(info.absoluteFilePath()) +
               QStringLiteral("\r\nファイルの読み取り専用を解除してから行ってください。\r\n");
    return {};
}

namespace {

// The name of a file named in either system's way, without its folder.
QString nameOf(const QString& file) { return file.section(u'/', -1).section(u'\\', -1); }

// The names of the files whose fault each act going on has told. An act in a box
// another act showed has its own, and the first act keeps its own meanwhile.
QHash<quint64, QStringList>& toldByAct()
{
    static QHash<quint64, QStringList> told;
    return told;
}

// Whether the text names the file: its name, not a part of a longer one.
bool names(const QString& text, const QString& name)
{
    for (qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        const QChar before = at > 0 ? text.at(at - 1) : QChar(u' ');
        const qsizetype end = at + name.size();
        const QChar after = end < text.size() ? text.at(end) : QChar(u' ');
        if (!before.isLetterOrNumber() && before != u'_' && !after.isLetterOrNumber() && after != u'_') return true;
    }
    return false;
}

}  // namespace

namespace {
int& faultsToTheQuestion()
{
    static int depth = 0;
    return depth;
}
}  // namespace

FileFaultsToTheQuestion::FileFaultsToTheQuestion() { ++faultsToTheQuestion(); }
FileFaultsToTheQuestion::~FileFaultsToTheQuestion() { --faultsToTheQuestion(); }
bool FileFaultsGoToTheQuestion() { return faultsToTheQuestion() > 0; }

bool TellInThisAct(long number, const QString& description)
{
    const vb::Error fault = jet::LastFileFault();
    const QString name = nameOf(jet::LastFileFaultFile());
    const bool fileFault = fault.number() == number && fault.description() == description && !name.isEmpty();
    // On the way out the question that follows the refused save names the cause.
    const bool toTheQuestion = fileFault && FileFaultsGoToTheQuestion();
    const quint64 act = ui::CurrentAct();
    if (act == 0) return !toTheQuestion;
    QHash<quint64, QStringList>& told = toldByAct();
    // The lists of acts that ended go when a new act begins to tell.
    if (!told.contains(act))
        for (auto it = told.begin(); it != told.end();) it = ui::ActGoingOn(it.key()) ? std::next(it) : told.erase(it);
    QStringList& files = told[act];
    for (const QString& n : files)
        if (names(description, n)) return false;
    if (fileFault) files << name;
    return !toTheQuestion;
}

void ShowFatalError(long number, const QString& description)
{
    if (!TellInThisAct(number, description)) return;
    // A full disk where a run writes is no fault to report: it is said as such, with
    // the place and what is free, and the user can make room. The engine's own words
    // come first where it has any: they name the file that could not be written.
    if (QString full = MduFileOperation::NoRoomReason(number); !full.isEmpty()) {
        if (!description.isEmpty()) full = description + full.mid(full.indexOf(QStringLiteral("\r\n")));
        ui::MsgBox(full, ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // A folder or file the user can put right is no fault to report: its state is said.
    if (const QString state = FileStateText(number, faultFileOf(number, description)); !state.isEmpty()) {
        ui::MsgBox(state + QStringLiteral("\r\nｴﾗｰ番号：") + QString::number(number) + QStringLiteral("\r\nｴﾗｰ原因：") +
                       description + QStringLiteral("\r\n"),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    ui::MsgBox(FatalErrorText(number, description), ui::vbExclamation | ui::vbOKOnly, QStringLiteral("致命的ｴﾗｰ"));
}

void ShowFatalError(const vb::Error& error) { ShowFatalError(error.number(), error.description()); }

void ShowFatalErrorsFromTheEventLoop()
{
    ui::setUncaughtFailureHandler([](long number, const QString& description) { ShowFatalError(number, description); });
}

vb::Variant RemoveLineBreaks(vb::Variant& value)
{
    if (value.isNull() || value.isEmpty() || (value.isString() && value.stringRef().isEmpty())) return value;
    QString t = value.toText();
    t.remove(QStringLiteral("\r\n"));
    value = t;
    return value;
}

void UnloadForm(QWidget* form)
{
    if (!form) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == form) {
            w->close();
            return;
        }
    }
}

void SelectComboByItemData(QComboBox* box, const QString& valueText)
{
    box->setCurrentIndex(-1);
    if (valueText.isEmpty()) return;
    double wanted = 0;
    try {
        wanted = vb::Val(valueText);
    } catch (const vb::Error&) {
        return;
    }
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i, Qt::UserRole).toInt() == wanted) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

void SelectComboByText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(-1);
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == text) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

qint32 GetComboItemData(const QComboBox* box)
{
    const int i = box->currentIndex();
    return i < 0 ? 0 : box->itemData(i, Qt::UserRole).toInt();
}

qint32 GetComboItemData(const QListWidget* box)
{
    const QListWidgetItem* it = box->currentRow() < 0 ? nullptr : box->item(box->currentRow());
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

QString GetComboText(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QString() : box->itemText(box->currentIndex());
}

QString GetComboText(const QListWidget* box)
{
    const QListWidgetItem* it = box->currentRow() < 0 ? nullptr : box->item(box->currentRow());
    return it ? it->text() : QString();
}

void FocusFormControl(QWidget* form, QWidget* control)
{
    if (form) form->activateWindow();
    // Straight to the control: a pass through the form would take the focus from the
    // control that has it, and a field left that way acts as if the user had left it.
    if (control && control->isVisible() && control->isEnabled()) {
        control->setFocus();
        return;
    }
    if (form) form->setFocus();
}

void SafeSetFocus(QWidget* control)
{
    if (control && control->isVisible() && control->isEnabled()) control->setFocus();
}

namespace {

void fillTwo(QComboBox* box, const QString& first, const QString& second)
{
    if (!box) return;
    box->clear();
    box->addItem(first, 0);
    box->addItem(second, 1);
}

}  // namespace

void FillSearchDirectionCombo(QComboBox* box) { fillTwo(box, QStringLiteral("上へ"), QStringLiteral("下へ")); }

void FillSearchScopeCombo(QComboBox* box) { fillTwo(box, QStringLiteral("現在の列"), QStringLiteral("全体")); }

void CenterForm(QWidget* form)
{
    if (!form) return;
    QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    const QRect f = form->frameGeometry();
    form->move(s.left() + (s.width() - f.width()) / 2, s.top() + (s.height() - f.height()) / 2);
}

}  // namespace ZkGlobal
