/*
 * Runs a modal window that copies standard-site group records between the local data folder and a
 * chosen folder, for the municipalities ticked in a grid. Disp fills the path field and the grid,
 * button clicks arrive at CSCmdBtn1_Click by index, and both directions end in run, which works
 * through the ticked rows. The exchange routines get the window itself, so their progress comes
 * back through SetStatus and the two meter methods. The grid's ticks are the shared state: they
 * choose the work, and a tick that remains marks a row still to be done.
 */
#include "platform/outside_headers.h"

#include "exchange/kl_fd2.h"

#include "common/app_folder.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/file_operations.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/text_code_page.h"
#include "common/value_conversion.h"
#include "exchange/exchange_archives.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_rows.h"
#include "exchange/group_exchange.h"
#include "exchange/municipality_grid.h"
#include "groups/group_records.h"
#include "kit/command_bars.h"
#include "maintenance/file_set_checks.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <vector>

namespace {

void warn(const QString& text) { ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly); }

// True for OK only, so Cancel stops whatever the question guards.
bool ask(const QString& text) { return ui::MsgBox(text, ui::vbOKCancel | ui::vbQuestion) == ui::vbOK; }

}  // namespace

kl_fd2::kl_fd2(QWidget* parent) : QDialog(parent), kit_(this, 2)
{
    setObjectName(QStringLiteral("kl_fd2"));
    setWindowTitle(QStringLiteral("データ授受"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);

    SSActiveToolBars1 = kelst::AddToolbar(this, {{u"戻る", u"ID_戻る"}},
                                          [this](const QString& toolId) { HandleToolbarCommand(toolId); });

    auto* title = new QLabel(QStringLiteral("データ授受"), this);
    title->setObjectName(QStringLiteral("Label4"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    title->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(title);

    // The index is both the button's slot in CSCmdBtn1 and the command number its click sends. The
    // click handler captures the index by value because it outlives this constructor.
    auto makeButton = [&](int index, const QString& caption) {
        CSCmdBtn1[static_cast<std::size_t>(index)] = new QPushButton(caption, this);
        QPushButton* b = CSCmdBtn1[static_cast<std::size_t>(index)];
        b->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(index));
        // QDialog makes its push buttons auto-default, so without this Enter in the path field
        // could press one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, index] { CSCmdBtn1_Click(index); });
        return b;
    };

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    auto* left = new QVBoxLayout;
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(makeButton(2, QStringLiteral("全ON")));
    ticks->addWidget(makeButton(3, QStringLiteral("全OFF")));
    ticks->addStretch();
    left->addLayout(ticks);
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    // The other methods rely on this column order: column 2 holds the municipality number and
    // column 3 its name, with rows counted from 1.
    exchange::SetUpMunicipalityGrid(vaSpread1);
    left->addWidget(vaSpread1, 1);
    body->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    auto* frame = new QGroupBox(QStringLiteral("対象ファイル"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* frameLayout = new QVBoxLayout(frame);
    Check1[0] = new QCheckBox(QStringLiteral("標 準 地 群 調 書"), frame);
    Check1[0]->setObjectName(QStringLiteral("Check1_0"));
    Check1[0]->setChecked(true);
    frameLayout->addWidget(Check1[0]);
    right->addWidget(frame);
    auto* placeRow = new QHBoxLayout;
    placeRow->addWidget(new QLabel(QStringLiteral("場所："), this));
    FD_Path = new QLineEdit(this);
    FD_Path->setObjectName(QStringLiteral("FD_Path"));
    placeRow->addWidget(FD_Path, 1);
    placeRow->addWidget(makeButton(6, QStringLiteral("参照")));
    right->addLayout(placeRow);
    auto* runs = new QHBoxLayout;
    runs->addWidget(makeButton(1, QStringLiteral("読込開始")));
    runs->addWidget(makeButton(0, QStringLiteral("複写開始")));
    right->addLayout(runs);
    right->addStretch();
    body->addLayout(right, 2);
    layout->addLayout(body, 1);

    // Buttons 4 and 5 have no place in this window.
    for (int i : {4, 5}) {
        // These get a hidden widget and no click handler. With them, slots 0 to 6 all hold a
        // button.
        CSCmdBtn1[static_cast<std::size_t>(i)] = new QPushButton(this);
        CSCmdBtn1[static_cast<std::size_t>(i)]->hide();
    }

    app::AddStatusLine(this, layout, Text1, CSMeter1);

    // A twip is 1/1440 inch, so this is about 7.3 by 5 inches. The size is set before centring,
    // which depends on it.
    resize(app::TwipsToPixels(10500), app::TwipsToPixels(7200));
    app::CentreOnScreen(this);
}

kl_fd2::~kl_fd2() = default;

void kl_fd2::Open()
{
    // The window lives on the stack and is destroyed when Disp returns, so Disp has to last as
    // long as the user works in it.
    kl_fd2 window(QApplication::activeWindow());
    window.Disp();
}

QString kl_fd2::AppIniPath() { return exchange::AppIniPath(); }

int kl_fd2::Disp()
{
    // The folder saved by closeEvent under the same section and key comes back here, before the
    // window is shown.
    FD_Path->setText(ZkGlobal::ReadIniString(QStringLiteral("FD"), QStringLiteral("Path"), AppIniPath()));
    load_kl_01();
    return kit_.Show();
}

void kl_fd2::closeEvent(QCloseEvent* event)
{
    // The folder is saved only when the kit's Unload returns true. The base handler runs either
    // way.
    if (kit_.Unload())
        ZkGlobal::WriteIniString(QStringLiteral("FD"), QStringLiteral("Path"), AppIniPath(), FD_Path->text());
    QDialog::closeEvent(event);
}

void kl_fd2::HandleToolbarCommand(const QString& toolId)
{
    // The id must match the one given to AddToolbar in the constructor. Using close() leads
    // through closeEvent, so the folder is saved on this way out too.
    if (toolId == u"ID_戻る") close();
}

void kl_fd2::load_kl_01() { exchange::LoadMunicipalities(vaSpread1); }

bool kl_fd2::ticked(int row) const { return exchange::IsTicked(vaSpread1, row); }

void kl_fd2::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0:
        // This question comes before any check; run asks a second one that names the folder once
        // the selection is known to be complete.
        if (ask(QStringLiteral("複写しても良いですか？"))) COPY_START();
        break;
    case 1:
        if (ask(QStringLiteral("データを読込んでも良いですか？"))) rest_start();
        break;
    case 2:
    // Both buttons share one call: index 2 passes true and ticks every row, index 3 passes false
    // and clears them.
    case 3: exchange::SetAllTicks(vaSpread1, index == 2); break;
    case 6: {
        const QString chosen = ZkGlobal::BrowseFolderFrom(this, QString(), FD_Path->text(), 0);
        // An empty result leaves the folder already entered untouched.
        if (!chosen.isEmpty()) FD_Path->setText(chosen);
        break;
    }
    default: break;
    }
}

void kl_fd2::COPY_START() { run(true); }
void kl_fd2::rest_start() { run(false); }

// Does the work of both directions. It checks ticks, file choice and folder, asks for
// confirmation, then handles the rows one by one. Exports untick each row at once; imports collect
// their files and untick only after Commit succeeds.
void kl_fd2::run(bool exporting)
{
    Text1->clear();
    int count = 0;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) count += ticked(r) ? 1 : 0;
    if (count == 0) {
        warn(QStringLiteral("複写したい市区町村に印をつけて下さい！"));
        return;
    }
    if (!Check1[0]->isChecked()) {
        warn(QStringLiteral("対象ファイルを選択して下さい！"));
        return;
    }
    const QString place = FD_Path->text();
    if (place.isEmpty()) {
        warn(QStringLiteral("場所を指定してください。"));
        // Opens the folder picker straight away, but the run still ends here: the user has to
        // press the start button again.
        CSCmdBtn1_Click(6);
        return;
    }
    if (exporting ? !ask(MduFileOperation::CopyToFolderQuestion(place))
                  : !ask(MduFileOperation::ReadFromFolderQuestion(place)))
        return;
    // A group file the user made read-only is named once, before anything is read.
    if (!exporting) {
        QStringList written;
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
            if (ticked(r))
                written << groups::GroupFilePath(exchange::DataFileFolder(),
                                                 vb::Val(exchange::GridText(vaSpread1, 2, r)));
        if (!kelst::maintenance::FilesTakeWrites(written)) return;
    }

    // The group files an import reads into take their places together at the end; its
    // rows are unticked once they stand.
    exchange::ImportSet files;
    // Rows read so far, kept as row numbers because Commit can still refuse. If it does, they keep
    // their ticks and the user can simply start again.
    std::vector<int> read;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        if (!ticked(r)) continue;
        const double number = vb::Val(exchange::GridText(vaSpread1, 2, r));
        const QString name = exchange::GridText(vaSpread1, 3, r);
        bool cancelled = false;
        bool failed = false;  // told why; the row keeps its tick
        // An export writes into the chosen place; an import into the data file's
        // folder, as much as the group file brings.
        const QString groupFile =
            ZkGlobal::AddTrailingBackslash(place) + exchange::MunicipalityCode(number) + QStringLiteral("_8.txt");
        // Declared outside the retry loop, so it covers every attempt at this row. A group file
        // that does not exist gives size 0.
        const MduFileOperation::WritingInto writing(exporting ? place : exchange::DataFileFolder(),
                                                    exporting ? 0 : QFileInfo(fs::resolve(groupFile)).size());
        // Repeats one row until it succeeds, is refused or is cancelled. Each break inside leaves
        // only this loop; the flags tell the row loop what happened.
        for (;;) {
            try {
                if (exporting) {
                    // FileExists gives -1 for a file that is there, so any other value means it is
                    // missing.
                    if (ZkGlobal::FileExists(groups::GroupFilePath(exchange::DataFileFolder(), number)) != -1) {
                        warn(name + QStringLiteral("の標準地群調書が有りません！"));
                    } else if (exchange::ExportGroupRecords(number, name, place, *this) ==
                               exchange::Outcome::Interrupted) {
                        cancelled = true;
                    }
                } else {
                    const QString file = ZkGlobal::AddTrailingBackslash(place) + exchange::MunicipalityCode(number) +
                                         QStringLiteral("_8.txt");
                    if (ZkGlobal::FileExists(file) != -1)
                        warn(name + QStringLiteral("の標準地群調書がフロッピーに有りません！"));
                    else if (exchange::ImportGroupRecords(
                                 number, name, place, *this,
                                 files.Writing(groups::GroupFilePath(exchange::DataFileFolder(), number))) ==
                             exchange::Outcome::Failed)
                        failed = true;
                }
                break;
            } catch (const textio::FileRefused& e) {
                // The file is not one to read: said, and the row keeps its tick.
                warn(e.description());
                // A refused file ends this row without offering a retry, and the run goes on with
                // the next one.
                failed = true;
                break;
            } catch (const vb::Error& e) {
                // A true answer falls through to the top of the loop and tries the same row again
                // from its existence check; false ends the whole run.
                if (!exchange::AskAfterError(e)) {
                    cancelled = true;
                    break;
                }
            }
        }
        // Later rows are not touched and keep their ticks. Commit below is still reached, so
        // imports finished before the cancel are put in place.
        if (cancelled) break;
        if (failed) continue;
        // A row whose file was missing also gets here, since the warning sets neither flag, and so
        // loses its tick like a finished one.
        if (exporting) exchange::SetTick(vaSpread1, r, false);
        else read.push_back(r);
    }
    // Exports come through here as well with nothing added to the set, so their closing message
    // depends on Commit returning true for an empty set.
    if (!files.Commit()) {
        Text1->setText(files.RefusedText());
        warn(files.RefusedText());
        return;
    }
    for (int r : read) exchange::SetTick(vaSpread1, r, false);
    Text1->setText(QStringLiteral("処理は終了しました。"));
}

void kl_fd2::SetStatus(const QString& text)
{
    Text1->setText(text);
    // The run keeps the event loop busy, so the text is painted at once instead of waiting for the
    // next paint event.
    Text1->repaint();
}

void kl_fd2::SetMeterRange(int maximum)
{
    // A QProgressBar with minimum and maximum both 0 turns into a busy indicator. With no records
    // to count, 0 becomes 1 and the bar stays an ordinary empty one.
    CSMeter1->setMaximum(std::max(maximum, 1));
    CSMeter1->setValue(0);
}

void kl_fd2::SetMeterPosition(int position)
{
    // QProgressBar ignores a value beyond its maximum. Position 12 of 10 is therefore cut to 10,
    // which fills the bar instead of leaving it where it was.
    CSMeter1->setValue(std::min(position, CSMeter1->maximum()));
    CSMeter1->repaint();
}
