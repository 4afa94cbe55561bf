#include "platform/outside_headers.h"

#include "csvio/template_list.h"

#include "common/app_folder.h"
#include "common/file_dialogs.h"
#include "common/paths.h"
#include "common/text_code_page.h"
#include "common/trash_question.h"
#include "platform/fs/bounded_read.h"
#include "platform/fs/path.h"
#include "platform/ini/ini.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QComboBox>

namespace csvio {

QStringList FillTemplateList(QComboBox* list, const QString& folder)
{
    list->clear();
    list->setEditText(QString());
    const QStringList names = ListTemplates(folder);
    for (int i = 0; i < names.size(); ++i) list->addItem(names[i], i + 1);
    list->setCurrentIndex(-1);
    list->setEditText(QString());
    return names;
}

TemplateChoice ChooseTemplate(const QString& name, QString& loaded)
{
    if (vb::Trim(name).isEmpty()) return TemplateChoice::Nothing;
    if (loaded.isEmpty()) return TemplateChoice::Read;
    if (name == loaded) return TemplateChoice::Nothing;
    const int answer =
        ui::MsgBox(QStringLiteral("現在のデータを破棄して読み込みますか？"), ui::vbQuestion | ui::vbYesNoCancel);
    if (answer == ui::vbCancel) return TemplateChoice::Reselect;
    if (answer == ui::vbNo) {
        // The mapping on screen now counts as the chosen template's.
        loaded = name;
        return TemplateChoice::Nothing;
    }
    return TemplateChoice::Read;
}

bool SaveOrDeleteTemplateFile(int mode, const QString& folder, const QString& name, const QString& automaticName,
                              const QStringList& values)
{
    if (vb::Trim(name).isEmpty()) {
        ui::MsgBox(QStringLiteral("設定リストを指定して下さい。"), ui::vbInformation);
        return false;
    }
    if (!IsUsableTemplateName(name)) {
        ui::MsgBox(UnusableNameMessage(), ui::vbExclamation);
        return false;
    }
    if (mode == 1) {
        if (name == automaticName) {
            ui::MsgBox(u'[' + name + QStringLiteral("]は削除できません！"), ui::vbExclamation);
            return false;
        }
        DeleteTemplate(folder, name);
        return true;
    }
    WriteTemplate(folder, name, values);
    return true;
}

QString TemplateFileRefusal(const QString& file)
{
    // A settings file is code page 932, and some kilobytes. It is read within the
    // bound, not sized by what it reports: a device (a link to one) reports nothing and
    // never ends.
    QString refusal =
        textio::checkCodePage932(file, textio::kCrLf | textio::kCr | textio::kLf, QStringLiteral("設定ファイル"));
    if (!refusal.isEmpty()) return refusal;
    const fs::BoundedRead read = fs::readBounded(fs::resolve(file), ini::kFileLimit);
    if (read.status == fs::BoundedRead::Status::TooLarge)
        return fs::tooLargeText(file, ini::kFileLimit,
                                QStringLiteral("設定ファイルがこの大きさになることはありません。"));
    // The head said code page 932; a line further on in UTF-8 would be taken garbled.
    if (read.status == fs::BoundedRead::Status::Read)
        if (const qint64 line = textio::firstUtf8Line(read.bytes); line > 0)
            return textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("設定ファイル"), file, line);
    return QString();
}

QString CopyTemplateFile(QWidget* owner, int index, const QString& folder, const QString& listedName)
{
    QString name;
    if (index == 3) {
        if (vb::Trim(listedName).isEmpty()) {
            ui::MsgBox(QStringLiteral("設定リストを指定して下さい。"), ui::vbInformation);
            return QString();
        }
        const QString target = ZkGlobal::SelectFolder(owner);
        if (vb::Trim(target).isEmpty()) return QString();
        // A file of that name there goes to the trash; where none takes it, the one
        // question of a file lost for good comes first, and いいえ copies nothing.
        if (!kelst::MayReplaceWithoutTrash({TemplateCopyTarget(target, listedName + QStringLiteral(".ini"))}))
            return QString();
        if (CopyTemplateOut(folder, listedName, target)) name = listedName;
    } else {
        QString start = app::Folder();
        QString title = QStringLiteral("iniファイルを指定して下さい。");
        const QString file = DAV_EVI::ShowOpenFileDialog(
            owner, QStringLiteral("iniﾌｧｲﾙ(*.ini)|*.ini|すべてのﾌｧｲﾙ(*.*)|*.*"), start, title);
        if (vb::Trim(file).isEmpty()) return QString();
        const QString refusal = TemplateFileRefusal(file);
        if (!refusal.isEmpty()) {
            ui::MsgBox(refusal, ui::vbExclamation);
            return QString();
        }
        if (!kelst::MayReplaceWithoutTrash({TemplateCopyTarget(folder, MduFileOperation::GetFileName(file))}))
            return QString();
        name = CopyTemplateIn(folder, file);
    }
    if (name.isEmpty()) {
        ui::MsgBox(QStringLiteral("設定ファイルのコピーに失敗しました。"), ui::vbOKOnly);
        return QString();
    }
    ui::MsgBox(QStringLiteral("設定ファイルのコピーが完了しました。"), ui::vbInformation);
    return name;
}

}  // namespace csvio
