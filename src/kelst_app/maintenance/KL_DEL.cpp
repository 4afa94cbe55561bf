#include "platform/outside_headers.h"

#include "maintenance/KL_DEL.h"

#include "common/data_file_folder.h"
#include "common/form_utilities.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/window_positions.h"
#include "kit/field_guard.h"
#include "maintenance/file_set_checks.h"
#include "maintenance/file_set_run.h"
#include "maintenance/maintenance_files.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/grid/spread_grid.h"
#include "platform/grid/spread_model.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Whether the folder takes a change of its entries: nothing is deleted from one that
// does not (no right to write, a medium mounted read-only), trash or no trash.
bool folderTakesWriting(const QString& folder) { return QFileInfo(folder).isWritable(); }

QString unwritableFolderText(const QString& folder)
{
    return QStringLiteral("フォルダに書き込めないため、データは削除できません。\r\n【Path】： ") +
           fs::toNative(QDir::cleanPath(folder)) +
           QStringLiteral("\r\nフォルダへの書き込みを許可してから行ってください。");
}

struct KindRow {
    bool heading;
    const char16_t* name;
    QString files[2];
};

// Built on first use, never while the program starts: the names come from other
// files.
const std::array<KindRow, KL_DEL::kRows>& kinds()
{
    static const std::array<KindRow, KL_DEL::kRows> rows = {{
        {true, u"■　基本データ", {}},
        {false, u"表題入力", {kelst::kTitleFileName.toUpper(), {}}},
        {false,
         u"標準宅地調書",
         {QStringLiteral("KL_***") + kelst::MunicipalityFileEnding(kelst::SiteRecordFile).toUpper(), {}}},
        {false,
         u"メモ価格",
         {QStringLiteral("KL_***") + kelst::MunicipalityFileEnding(kelst::MemoPriceFile).toUpper(),
          QStringLiteral("KL_***") + kelst::MunicipalityFileEnding(kelst::FreeColumnFile).toUpper()}},
        {false,
         u"時点修正率",
         {QStringLiteral("KL_***") + kelst::MunicipalityFileEnding(kelst::CorrectionRateFile).toUpper(), {}}},
        {true, u"■　価格分析", {}},
        {false, u"市町村境界付近の価格調整一覧表", {kelst::kBoundaryPairsName.toLower(), {}}},
    }};
    return rows;
}

}  // namespace

KL_DEL::KL_DEL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KL_DEL"));
    setWindowTitle(QStringLiteral("一括削除"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QVBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("データファイルごとに削除したい場合に有効です。"), this));
    // The window says what a deletion will do: where no trash takes the data file's
    // files (none there, or one that refuses), they go for good; a folder that cannot
    // be written gives up nothing, whatever the trash.
    Label2_1 = new QLabel(!folderTakesWriting(TargetFolder())
                              ? QStringLiteral("フォルダに書き込めないため、データは削除できません。")
                          : fs::trashTakesTried(TargetFolder())
                              ? QStringLiteral("削除したデータはごみ箱へ移動します。")
                              : QStringLiteral("ごみ箱が使用できないため、削除したデータは完全に削除され、"
                                               "元に戻すことはできません。"),
                          this);
    top->addWidget(Label2_1);
    outer->addLayout(top);

    ssHyotaku = new grid::SpreadGrid(this);
    outer->addWidget(ssHyotaku, 1);
    auto* buttons = new QHBoxLayout;
    Command2[0] = new QPushButton(QStringLiteral("全ON"), this);
    Command2[1] = new QPushButton(QStringLiteral("全OFF"), this);
    cmdGetAll = new QPushButton(QStringLiteral("削除開始(&G)"), this);
    cmdCancel = kelst::LeavingButton(new QPushButton(QStringLiteral("閉じる(&C)"), this));
    buttons->addWidget(Command2[0]);
    buttons->addWidget(Command2[1]);
    buttons->addStretch();
    buttons->addWidget(cmdGetAll);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    CSMeter2 = new QProgressBar(this);
    CSMeter2->setRange(0, kRows);
    CSMeter2->setValue(0);
    lblMsg = new QLabel(this);
    outer->addWidget(CSMeter2);
    outer->addWidget(lblMsg);

    connect(Command2[0], &QPushButton::clicked, this, [this] { Command2_Click(7); });
    connect(Command2[1], &QPushButton::clicked, this, [this] { Command2_Click(8); });
    connect(cmdGetAll, &QPushButton::clicked, this, [this] { cmdGetAll_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    connect(ssHyotaku, &grid::SpreadGrid::ButtonClicked, this,
            [this](int col, int row, int) { ssHyotaku_ButtonClicked(col, row); });

    spread_.StartObject(ssHyotaku);
    FillList();
    resize(760, 330);
    ZkGlobal::CenterForm(this);
    MduWnd::RestoreFormPosition(this);
}

KL_DEL::~KL_DEL() { spread_.EndObject(); }

void KL_DEL::FillList()
{
    grid::SpreadGrid& g = *ssHyotaku;
    g.SetMaxCols(kCols);
    g.SetMaxRows(kRows);
    g.SetHeaderText(1, 0, QStringLiteral("印"));
    g.SetHeaderText(2, 0, QStringLiteral("ファイル種類"));
    for (int c = 3; c <= kCols; ++c) g.SetHeaderText(c, 0, QStringLiteral(" "));
    // Wide enough for the longest kind and file name, and for the heading buttons.
    static const double widths[] = {5, 31, 14, 14.61, 12.75, 12.75};
    for (int c = 1; c <= 6; ++c) g.SetColWidth(c, widths[c - 1]);
    for (int r = 1; r <= kRows; ++r) {
        const KindRow& k = kinds()[r - 1];
        g.SetCol(1);
        g.SetRow(r);
        if (k.heading) {
            g.SetCellType(grid::kTypeButton);
            g.SetButtonText(QStringLiteral("ON"));
        } else {
            g.SetCellType(grid::kTypeCheck);
            g.SetText(QStringLiteral("0"));
        }
        g.SetText(2, r, vb::Variant(QString::fromUtf16(k.name)));
        for (int f = 0; f < 2; ++f)
            if (!k.files[f].isEmpty()) g.SetText(3 + f, r, vb::Variant(k.files[f]));
        for (int c = 2; c <= kCols; ++c) {
            g.SetCol(c);
            g.SetRow(r);
            g.SetLock(true);
        }
        if (k.heading) {
            g.SetBlockMode(true);
            g.SetCol(1);
            g.SetCol2(kCols);
            g.SetRow(r);
            g.SetRow2(r);
            g.SetBackColor(0x808080);
            g.SetForeColor(0x80FFFF);
            g.SetBlockMode(false);
            // The button keeps dark text on its own face.
            g.SetCol(1);
            g.SetRow(r);
            g.SetButtonTextColor(0x000000);
        }
    }
}

void KL_DEL::Open(int nMode)
{
    KL_DEL window;
    window.Disp(static_cast<std::int16_t>(nMode));
}

void KL_DEL::Disp(std::int16_t) { ui::ShowModal(this); }

QString KL_DEL::TargetFolder() { return ZkGlobal::AddTrailingBackslash(kelst::CurrentDataFileFolder()); }

void KL_DEL::cmdGetAll_Click()
{
    grid::SpreadGrid& g = *ssHyotaku;
    auto ticked = [&](int r) {
        g.SetCol(1);
        g.SetRow(r);
        return g.CellType() == grid::kTypeCheck && vb::Val(spread_.CellValue(1, r).toText()) != 0;
    };
    // Nothing ticked is nothing to delete: said so, instead of a run reported as done.
    bool anyTicked = false;
    for (int r = 1; r <= g.MaxRows() && !anyTicked; ++r) anyTicked = ticked(r);
    if (!anyTicked) {
        ui::MsgBox(QStringLiteral("削除するファイルにチェックを入れてください。"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    const QString folder = TargetFolder();
    if (!folderTakesWriting(folder)) {
        ui::MsgBox(unwritableFolderText(folder), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // Only the open data file's own folder is ever emptied.
    const bool folderSound = kelst::maintenance::IsDataFileFolder(folder);
    QStringList files;
    if (folderSound) {
        for (int r = 1; r <= g.MaxRows(); ++r) {
            if (!ticked(r)) continue;
            for (int c = 3; c <= g.MaxCols(); ++c) {
                const QString name = spread_.CellText(c, r).toText();
                if (!name.isEmpty()) files << fs::matchingEntries(folder + name, true);
            }
        }
    }
    // One question before anything goes. Where the trash takes the files, it says so;
    // where no trash takes them (none there, or one that refuses), the one question
    // of files lost for good names every one of them.
    const bool forGood = !fs::refusedByTrash(files).isEmpty();
    if (forGood) {
        if (!kelst::maintenance::MayDeleteWithoutTrash(files)) return;
    } else {
        const QString ask =
            QStringLiteral("注意!\r\n\r\n□チェックの入っているファイルを削除しても良いですか？\r\n\r\n") +
            QStringLiteral("(データファイルは、ごみ箱へ移動します。)\r\n\r\n");
        if (ui::MsgBox(ask, ui::vbYesNo | ui::vbQuestion) != ui::vbYes) return;
    }
    // A file the user made read-only stays, and so does every other: named once,
    // before anything goes.
    if (const QString kept = kelst::maintenance::FileRefusingWrites(files); !kept.isEmpty()) {
        ui::MsgBox(
            QStringLiteral("ファイルを削除できなかったため、削除を中止しました。ファイルは削除前のままです。\r\n\r\n") +
                kelst::maintenance::RefusedRemovalText(kept),
            ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    cmdGetAll->setEnabled(false);
    cmdGetAll->repaint();
    CSMeter2->setRange(0, kRows);
    CSMeter2->setValue(0);
    // The files of every ticked kind go in one step: the run writes down which, then
    // sets them aside together, so that a run cut anywhere leaves the folder with
    // all of them or none, which the next start settles and says.
    using kelst::maintenance::FileSetRun;
    std::unique_ptr<FileSetRun> run;
    if (!files.isEmpty())
        run = std::make_unique<FileSetRun>(folder, kelst::maintenance::FileSetKind::BulkDelete, /*trashEarlier=*/true);
    QString stopped;
    if (run && !*run) stopped = QStringLiteral("削除を開始できませんでした。ファイルは削除前のままです。");
    for (int r = 1; r <= g.MaxRows() && stopped.isEmpty(); ++r) {
        CSMeter2->setValue(CSMeter2->value() + 1);
        if (!ticked(r)) continue;
        if (!run) continue;
        for (int c = 3; c <= g.MaxCols(); ++c) {
            const QString name = spread_.CellText(c, r).toText();
            if (name.isEmpty()) continue;
            lblMsg->setText(QStringLiteral("'") + name + QStringLiteral("'を削除しています..."));
            lblMsg->repaint();
            for (const QString& path : fs::matchingEntries(folder + name, true))
                run->Remove(QFileInfo(path).fileName());
        }
    }
    if (stopped.isEmpty() && run && !run->Commit()) {
        // Nothing went: whatever stopped one file brought every one back.
        stopped = QStringLiteral("ファイルを削除できなかったため、削除を中止しました。ファイルは削除前のままです。");
        if (const QString why = kelst::maintenance::FirstStuck(files); !why.isEmpty())
            stopped += QStringLiteral("\r\n\r\n") + why;
        if (!run->UnfinishedText().isEmpty()) stopped = run->UnfinishedText();
    }
    // A file the run did not take (one that is not a plain file) is named, not
    // reported as deleted.
    QStringList left;
    if (stopped.isEmpty())
        for (const QString& path : files)
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) left << QFileInfo(path).fileName();
    // The files the trash stopped taking after the question stand beside the data,
    // named: the user agreed to the trash, not to losing them.
    QStringList keptAside;
    if (stopped.isEmpty() && run)
        for (const QString& k : run->Kept()) keptAside << QDir::toNativeSeparators(k);
    if (!stopped.isEmpty()) {
        ui::MsgBox(stopped, ui::vbExclamation | ui::vbOKOnly);
    } else if (left.isEmpty() && keptAside.isEmpty()) {
        ui::MsgBox(QStringLiteral("完了しました！"), ui::vbInformation | ui::vbOKOnly);
    } else {
        QString text = left.isEmpty() ? QStringLiteral("完了しました！")
                                      : QStringLiteral("削除できなかったファイルがあります。\r\n\r\n") +
                                            left.join(QStringLiteral("\r\n"));
        if (!keptAside.isEmpty())
            text += QStringLiteral("\r\n\r\nごみ箱へ移動できなかったため、削除したデータは次の場所に残しました。\r\n") +
                    keptAside.join(QStringLiteral("\r\n"));
        ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly);
    }
    lblMsg->clear();
    CSMeter2->setValue(0);
    cmdGetAll->setEnabled(true);
    cmdGetAll->repaint();
}

void KL_DEL::Command2_Click(int index)
{
    grid::SpreadGrid& g = *ssHyotaku;
    for (int r = 1; r <= g.MaxRows(); ++r) {
        g.SetCol(1);
        g.SetRow(r);
        if (g.CellType() == grid::kTypeCheck) g.SetText(index == 7 ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void KL_DEL::ssHyotaku_ButtonClicked(int col, int row)
{
    grid::SpreadGrid& g = *ssHyotaku;
    if (col != 1) return;
    g.SetCol(1);
    g.SetRow(row);
    if (g.CellType() != grid::kTypeButton) return;
    for (int r = row + 1; r <= g.MaxRows(); ++r) {
        g.SetRow(r);
        if (g.CellType() != grid::kTypeCheck) break;
        g.SetText(QStringLiteral("1"));
    }
}
