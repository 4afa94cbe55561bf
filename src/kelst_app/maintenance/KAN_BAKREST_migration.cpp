// The migration from the earlier edition's installation: its data-file list, one
// data file into the list row the window was opened for, and the masters, sentence
// masters, code masters and templates. Files of the old database engine are
// converted into the system's own files on the way; every other file is copied.

#include "platform/outside_headers.h"

#include "common/data_file_folder.h"
#include "data/table_names.h"
#include "maintenance/KAN_BAKREST.h"

#include "common/app_folder.h"
#include "common/file_operations.h"
#include "common/folder_settings.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/trash_question.h"
#include "common/value_conversion.h"
#include "data/jet_conversion.h"
#include "maintenance/maintenance_files.h"
#include "masters/master_remake.h"
#include "masters/sentence_masters.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

using namespace kelst::maintenance;

QString sep() { return ZkGlobal::AddTrailingBackslash(QString()); }

// Folders of the old installation, as the earlier edition wrote them.
QString oldPlace(const QString& oldFolder, const QString& sub) { return fs::resolve(fs::join(oldFolder, sub)); }

// A file named as a database that is not one of the old engine (it lacks the
// signature) and that the system cannot open as its own either: damaged, so it is
// named and never copied over the file of the same name.
bool IsUnreadableDatabase(const QString& file)
{
    if (QFileInfo(file).suffix().compare(QStringLiteral("mdb"), Qt::CaseInsensitive) != 0) return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return true;
    if (f.read(16) != QByteArray("SQLite format 3", 16)) return true;
    f.close();
    try {
        jet::DatabasePtr db = jet::OpenDatabase(file, false, true);
        db->TableNames();
        db->Close();
        return false;
    } catch (const vb::Error&) {
        return true;
    }
}

}  // namespace

void KAN_BAKREST::ListOldDataFiles()
{
    Combo1->clear();
    Combo1->addItem(QStringLiteral("（ファイルを選択してください）"), 0);
    Combo1->setCurrentIndex(0);
    const QString listPath = oldPlace(ImTxtPath->text(), QStringLiteral("data/") + kelst::kFileListName);
    if (ImTxtPath->text().isEmpty() || !ZkGlobal::FileExists(listPath)) return;

    // A folder of this system, pointed at by mistake, is no damaged earlier edition:
    // its list opens as the system's own database.
    if (!jet::HasForeignSignature(listPath) && !IsUnreadableDatabase(listPath)) {
        ui::MsgBox(QStringLiteral("「") + QDir::toNativeSeparators(ImTxtPath->text()) +
                       QStringLiteral("」は旧システムのフォルダではなく、このシステムのフォルダです。\r\n"
                                      "旧システムのインストールフォルダを指定してください。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    jetread::Database old;
    const jetread::Result read = kelst::jetconv::Read(listPath, old);
    if (!read.ok) {
        ui::MsgBox(read.report, ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    const jetread::Table* t = old.table(schema::kMainTable);
    if (!t) return;
    const int cNo = t->columnIndex(QStringLiteral("行番号"));
    const int cEra = t->columnIndex(QStringLiteral("和暦"));
    const int cYear = t->columnIndex(QStringLiteral("年"));
    const int cTitle = t->columnIndex(QStringLiteral("タイトル"));
    if (cNo < 0) return;
    auto at = [](const std::vector<vb::Variant>& row, int c) {
        return c >= 0 ? row[static_cast<size_t>(c)] : vb::Variant::null();
    };
    // In 行番号 order, as the list's index gives them.
    std::vector<const std::vector<vb::Variant>*> rows;
    for (const auto& row : t->rows) rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(), [&](const auto* a, const auto* b) {
        return DAV_EVI::NullToNumber(at(*a, cNo)).numberValue() < DAV_EVI::NullToNumber(at(*b, cNo)).numberValue();
    });
    for (const auto* row : rows) {
        const double n = DAV_EVI::NullToNumber(at(*row, cNo)).numberValue();
        if (n <= 0) continue;
        const double year = DAV_EVI::NullToNumber(at(*row, cYear)).numberValue();
        const QString yearLabel = year != 0 ? QStringLiteral("［") + DAV_EVI::NullToEmpty(at(*row, cEra)).toText() +
                                                  vb::Format(vb::Variant(year), u"##") + QStringLiteral("年］")
                                            : QString();
        const QString title = DAV_EVI::NullToEmpty(at(*row, cTitle)).toText();
        if (title.isEmpty() && yearLabel.isEmpty()) continue;
        const auto number = static_cast<std::int32_t>(n);
        Combo1->addItem(vb::Format(vb::Variant(number), u"0000") + QStringLiteral(" ") + title + yearLabel, number);
    }
}

int KAN_BAKREST::IKOU_Copy(const QString& source, const QString& target)
{
    int failed = 0;
    SetStatus(QStringLiteral("ただ今、移行中・・・"));
    repaint();
    const QString to = fs::resolve(target);
    if (!ZkGlobal::FolderExists(to)) ZkGlobal::CreateFolderTree(to);
    std::int32_t selector = kelst::jetconv::SelectorOfFolder(to);
    if (selector == 0 && QDir::cleanPath(to) == QDir::cleanPath(fs::resolve(kelst::State().CodeFolder))) selector = -1;

    // Plain files first: a settings file of the old data file must not bring its
    // old stamps back over those the converted databases write.
    QStringList databases;
    QStringList failures;
    for (const QString& file : OrdinaryFiles(source)) {
        if (jet::HasForeignSignature(file)) {
            databases << file;
            continue;
        }
        if (IsUnreadableDatabase(file)) {
            failures << QFileInfo(file).fileName() +
                            QStringLiteral(" はデータベースとして読み込めないため、移行しませんでした。\r\n") + file;
            continue;
        }
        if (DAV_EVI::CopyFileWithPrompt(file, fs::join(to, QFileInfo(file).fileName()), 0) == 0) ++failed;
    }
    for (const QString& file : databases) {
        const kelst::jetconv::Outcome done =
            kelst::jetconv::ConvertFile(file, fs::join(to, QFileInfo(file).fileName()), selector);
        if (!done.ok) failures << done.report;
    }
    if (!failures.isEmpty()) ui::MsgBox(failures.join(QStringLiteral("\r\n\r\n")), ui::vbExclamation | ui::vbOKOnly);
    failed += static_cast<int>(failures.size());
    // The status line claims no success for a folder some of whose files stayed behind.
    SetStatus(failed == 0 ? QStringLiteral("移行しました。")
                          : QStringLiteral("%1件のファイルを移行できませんでした。").arg(failed));
    repaint();
    return failed;
}

void KAN_BAKREST::ReinstallCodeTable001()
{
    const QString codeFolder = fs::resolve(kelst::State().CodeFolder);
    const QString installed = fs::resolve(ZkGlobal::AddTrailingBackslash(app::Folder()) + app::kBaseMastersFolderName +
                                          sep() + app::kCodeSetName + sep() + kelst::CodeMasterFileName(1));
    const QString target = fs::resolve(fs::join(codeFolder, kelst::CodeMasterFileName(1).toLower()));
    // The installed copy goes in beside the old one under a hidden temporary name,
    // written down before the file is made, and takes its place in one step, so a
    // failed copy leaves the code folder with its table and a cut leaves nothing the
    // next start cannot find. A file of the user's that looks like it stays.
    const QString temp = fs::makeTemporaryFor(target);
    if (temp.isEmpty()) return;
    if (fs::copyFile(installed, temp) != fs::FileError::None) {
        fs::removeWrittenDown(temp);
        return;
    }
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    fs::replaceFile(temp, target);
}

void KAN_BAKREST::IKOU_START()
{
    const QString oldFolder = ImTxtPath->text();
    if (oldFolder.isEmpty()) {
        ui::MsgBox(QStringLiteral("『参照』ﾎﾞﾀﾝを押して復元元を指定してください。"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // Nothing ticked is nothing to migrate: said so, instead of a run reported as done.
    bool anyTicked = KanDataCheck->isChecked();
    for (QCheckBox* tick : KanMstCheck) anyTicked = anyTicked || tick->isChecked();
    if (!anyTicked) {
        ui::MsgBox(QStringLiteral("移行する項目にチェックを入れてください。"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    const kelst::RuntimeState& s = kelst::State();
    int failed = 0;
    struct Step {
        QCheckBox* tick;
        QString sub;
        QString target;
        void (*after)(KAN_BAKREST&);
    };
    const Step steps[] = {
        {KanMstCheck[0], kelst::kDefaultMasterFolderName, s.MasterFolder,
         [](KAN_BAKREST&) { kelst::UpgradeMasters2025(nullptr); }},
        {KanMstCheck[1], kelst::kDefaultSentenceMasterFolderName, s.TextMasterFolder,
         [](KAN_BAKREST&) { DAV_EVI::UpgradeSentenceMasters(); }},
        {KanMstCheck[2], kelst::kDefaultCodeFolderName, s.CodeFolder,
         [](KAN_BAKREST& w) { w.ReinstallCodeTable001(); }},
    };
    const QString& templates = app::kCsvTemplateFolderName;
    const QStringList templateFolders{templates, templates + QStringLiteral("/Exp"), templates + QStringLiteral("/Imp"),
                                      templates + QStringLiteral("/ZeVed")};
    // The files of the user's that the copies replace go to the trash (IKOU_Copy);
    // where no trash takes them, one question names them all before the first copy,
    // and いいえ migrates nothing.
    {
        QStringList replaced;
        auto gather = [&](const QString& source, const QString& target) {
            if (!ZkGlobal::FolderExists(source)) return;
            for (const QString& file : OrdinaryFiles(source)) {
                if (jet::HasForeignSignature(file) || IsUnreadableDatabase(file)) continue;
                const QString there = fs::join(fs::resolve(target), QFileInfo(file).fileName());
                if (QFileInfo(there).isFile()) replaced << there;
            }
        };
        for (const Step& step : steps)
            if (step.tick->isChecked()) gather(oldPlace(oldFolder, step.sub), step.target);
        if (KanMstCheck[3]->isChecked())
            for (const QString& sub : templateFolders) gather(oldPlace(oldFolder, sub), fs::join(s.RootFolder, sub));
        if (!kelst::MayReplaceWithoutTrash(replaced)) {
            ui::MsgBox(QStringLiteral("処理がｷｬﾝｾﾙされました。"), ui::vbExclamation | ui::vbOKOnly);
            return;
        }
    }
    auto noSource = [] {
        ui::MsgBox(QStringLiteral("読込元が指定されていないか、正しくありません。"), ui::vbExclamation | ui::vbOKOnly);
    };

    if (KanDataCheck->isChecked()) {
        const std::int32_t oldNumber = Combo1->currentIndex() >= 0 ? Combo1->currentData().toInt() : 0;
        const QString source = oldPlace(oldFolder, QStringLiteral("data/") + kelst::DataFileFolderName(oldNumber));
        const std::int32_t row = DataFileNumber;
        const QString target = kelst::DataFileFolder(row) + sep();
        if (!ZkGlobal::FolderExists(source)) {
            noSource();
            return;
        }
        if (CheckFileByPath(target) == -1) {
            ui::MsgBox(QStringLiteral("復元先には既にデータが入っています。\r\n"
                                      "以下のいずれかの方法をとって復元しなおしてください。処理を中断します。\r\n\r\n"
                                      "1.データが入っていない場所を復元先とする。\r\n"
                                      "2.現在指定の行を [ﾃﾞｰﾀ削除] する。"),
                       ui::vbExclamation | ui::vbOKOnly);
            return;
        }
        if (QDir::cleanPath(fs::resolve(ZkGlobal::AddTrailingBackslash(source))) ==
            QDir::cleanPath(fs::resolve(target))) {
            ui::MsgBox(QStringLiteral("コピー先とコピー元が同じです。"), ui::vbExclamation | ui::vbOKOnly);
            return;
        }
        const QString ask = QStringLiteral("旧 ") + vb::Format(vb::Variant(oldNumber), u"##0") +
                            QStringLiteral("行目のデーターを") + vb::Format(vb::Variant(row), u"##0") +
                            QStringLiteral("行目にデーターを移行しても良いですか？");
        if (ui::MsgBox(ask, ui::vbQuestion | ui::vbOKCancel) == ui::vbOK) {
            failed += IKOU_Copy(source, target);
            zpfConvert();
        }
    }

    for (const Step& step : steps) {
        if (!step.tick->isChecked()) continue;
        const QString source = oldPlace(oldFolder, step.sub);
        if (!ZkGlobal::FolderExists(source)) {
            noSource();
            return;
        }
        failed += IKOU_Copy(source, step.target);
        step.after(*this);
    }
    if (KanMstCheck[3]->isChecked()) {
        for (const QString& sub : templateFolders) {
            const QString source = oldPlace(oldFolder, sub);
            if (!ZkGlobal::FolderExists(source)) continue;
            failed += IKOU_Copy(source, fs::join(s.RootFolder, sub));
        }
    }
    if (failed > 0) {
        ui::MsgBox(QStringLiteral("移行処理は終了しましたが、") + QString::number(failed) +
                       QStringLiteral("件のファイルを移行できませんでした。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    ui::MsgBox(QStringLiteral("移行処理は終了しました。\r\n\r\n"), ui::vbExclamation | ui::vbOKOnly);
}
