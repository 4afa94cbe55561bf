// The folder, open and save dialogs, answered by script.

#include "common/file_dialogs.h"

#include "platform/ui/file_dialog.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QRegularExpression>
#include <QTimer>

namespace file_dialogs_test {

namespace {

using Kind = ui::FileDialogRequest::Kind;

class FileDialogsTest : public testsupport::AppTest {
protected:
    // back() on an empty list is undefined, so a dialog must have been requested before this is
    // called. Each call looks again and gives the newest request.
    static const ui::FileDialogRequest& last() { return ui::script::dialogs().back(); }
};

TEST_F(FileDialogsTest, CancelGivesEmptyTextInEveryDialog)
{
    QString title, dir, folderTitle;
    // No answer is scripted, so each dialog counts as cancelled. Braced initialisers run in order,
    // so the save call receives dir and title as the open call left them.
    const std::vector<QString> answers = {
        ZkGlobal::BrowseFolderFrom(nullptr, QString(), path(QStringLiteral("a")), -1),
        ZkGlobal::BrowseFolder(nullptr, folderTitle, QString()),
        ZkGlobal::SelectFolder(nullptr),
        DAV_EVI::ShowOpenFileDialog(nullptr, QStringLiteral("CSV (*.csv)|*.csv"), dir, title),
        MduFileOperation::ShowSaveFileDialog(nullptr, QString(), dir, title, QStringLiteral("x.xlsx")),
        MduFileOperation::AskPdfFileName(nullptr),
    };
    for (const QString& a : answers) EXPECT_EQ(a, QString());
    // A cancelled dialog is still recorded. A call that returned empty text without asking would
    // pass the loop above but fail this count.
    EXPECT_EQ(ui::script::dialogs().size(), answers.size());
}

TEST_F(FileDialogsTest, FolderDialogsCarryPromptsAndHandBackTheDefaultTitle)
{
    ui::script::answerPath(path(QStringLiteral("chosen")));
    EXPECT_EQ(ZkGlobal::BrowseFolderFrom(nullptr, QString(), path(QStringLiteral("start")), -1),
              path(QStringLiteral("chosen")));
    EXPECT_EQ(last().kind, Kind::Folder);
    // An empty prompt is replaced by this default; the call further down shows that a given prompt
    // is kept.
    EXPECT_EQ(last().title, QStringLiteral("該当のﾌｫﾙﾀﾞを選択して下さい。"));
    EXPECT_EQ(last().initialSelection, path(QStringLiteral("start")));
    EXPECT_TRUE(last().statusLine);
    EXPECT_TRUE(last().newStyle);

    ZkGlobal::BrowseFolderFrom(nullptr, QStringLiteral("出力先"), QString(), 0);
    EXPECT_EQ(last().title, QStringLiteral("出力先"));
    // The last argument picks the dialog style: -1 gave newStyle true above, 0 gives false here.
    EXPECT_FALSE(last().newStyle);

    QString title;
    ZkGlobal::BrowseFolder(nullptr, title, QString());
    // The title is passed by reference, so the caller sees the default that was filled in.
    EXPECT_EQ(title, QStringLiteral("ﾌｫﾙﾀﾞを選択してください"));
    EXPECT_EQ(last().title, title);
    EXPECT_FALSE(last().statusLine);

    ZkGlobal::SelectFolder(nullptr);
    EXPECT_EQ(last().title, QStringLiteral("ﾌｫﾙﾀﾞを選択してください"));
    EXPECT_TRUE(last().initialSelection.isEmpty());
}

TEST_F(FileDialogsTest, OpenAndSaveFillEmptyTitleAndFolder)
{
    // A folder of blanks only must be treated like an empty one.
    QString dir = QStringLiteral("   ");
    QString title;
    ui::script::answerPath(path(QStringLiteral("in.csv")));
    EXPECT_EQ(DAV_EVI::ShowOpenFileDialog(nullptr, QStringLiteral("CSV (*.csv)|*.csv|"), dir, title),
              path(QStringLiteral("in.csv")));
    EXPECT_EQ(title, QStringLiteral("ファイルを開く"));
    // The replacement shows both in the caller's variable and in the request's initial folder.
    EXPECT_EQ(dir, appFolder());
    EXPECT_EQ(last().kind, Kind::Open);
    EXPECT_TRUE(last().fileMustExist);
    EXPECT_EQ(last().initialFolder, appFolder());

    QString saveDir, saveTitle = QStringLiteral("書き出し");
    ui::script::answerPath(path(QStringLiteral("a.xlsx")));
    EXPECT_EQ(MduFileOperation::ShowSaveFileDialog(nullptr, QString(), saveDir, saveTitle,
                                                   QStringLiteral("とても長い既定のファイル名.xlsx")),
              path(QStringLiteral("a.xlsx")));
    // Only an empty title is replaced, as emptyTitle shows below; this one comes back unchanged.
    EXPECT_EQ(saveTitle, QStringLiteral("書き出し"));
    EXPECT_EQ(saveDir, appFolder());
    EXPECT_EQ(last().kind, Kind::Save);
    EXPECT_TRUE(last().confirmOverwrite);
    EXPECT_FALSE(last().fileMustExist);

    QString emptyTitle, d2;
    MduFileOperation::ShowSaveFileDialog(nullptr, QString(), d2, emptyTitle, QString());
    EXPECT_EQ(emptyTitle, QStringLiteral("ファイルを保存する"));
}

TEST_F(FileDialogsTest, PdfDialogRemembersTheLastFolder)
{
    // First use: application folder, default name, the PDF filter.
    const QString other = path(QStringLiteral("reports/"));
    QDir().mkpath(other);
    ui::script::answerPath(other + QStringLiteral("価格表.pdf"));
    EXPECT_EQ(MduFileOperation::AskPdfFileName(nullptr), other + QStringLiteral("価格表.pdf"));
    EXPECT_EQ(last().title, QStringLiteral("PDF保存場所"));
    EXPECT_EQ(last().initialFolder, appFolder());
    EXPECT_EQ(last().defaultName, QStringLiteral("新しいﾌｧｲﾙ.pdf"));

    // Next time it opens in the chosen folder; a cancel keeps that folder.
    MduFileOperation::AskPdfFileName(nullptr);
    // The folder is compared as text, closing slash included: it is the chosen path without the
    // file name.
    EXPECT_EQ(last().initialFolder, other);
    MduFileOperation::AskPdfFileName(nullptr);
    EXPECT_EQ(last().initialFolder, other);
}

TEST(NameFilters, PatternsMatchEitherLetterCase)
{
    // Description and pattern are parted by a null character here, by "|" in the last check. The
    // pattern is in capitals only, so a.pdf tests the added letter case.
    const QString pdf = QStringLiteral("PDFﾌｧｲﾙ (*.pdf)") + QChar(0) + QStringLiteral("*.PDF");
    const QStringList filters = ui::NameFilters(pdf);
    ASSERT_EQ(filters.size(), 1);
    // The dialog's own rule: the patterns are the words inside the brackets.
    const QString inside = filters[0].section(u'(', -1).chopped(1);
    for (const QString& name : {QStringLiteral("a.pdf"), QStringLiteral("B.PDF")}) {
        bool matched = false;
        // The expression is case-sensitive by default, so "*.PDF" alone would miss a.pdf. One
        // matching pattern is enough.
        for (const QString& p : inside.split(u' '))
            matched |= QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch();
        EXPECT_TRUE(matched) << name.toStdString();
    }
    // Four parts make two description and pattern pairs; the ";" inside a pattern does not start
    // another filter.
    EXPECT_EQ(ui::NameFilters(QStringLiteral("CSV (*.csv)|*.csv;*.txt|全て|*.*")).size(), 2);
}

}  // namespace

namespace {

// Outside the script the real dialog comes up; cancelling it gives "".
TEST_F(FileDialogsTest, RealDialogCancelledGivesEmptyText)
{
    ui::script::enable(false);
    bool closed = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Until the dialog is up there is no modal widget and the tick does nothing; the repeating
        // timer tries again 20 ms later.
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (auto* dlg = qobject_cast<QDialog*>(w)) {
                closed = true;
                dlg->reject();
            }
        }
    });
    // Must start before the call below, which blocks until the dialog closes; the timer fires from
    // the dialog's own event loop.
    closer.start(20);
    const QString chosen = ZkGlobal::BrowseFolderFrom(nullptr, QString(), appFolder(), -1);
    closer.stop();
    ui::script::enable(true);
    // Empty text alone could also mean that no dialog appeared, so the flag proves one was really
    // rejected.
    EXPECT_TRUE(closed);
    EXPECT_EQ(chosen, QString());
    // The request is recorded even while the script is off.
    EXPECT_EQ(ui::script::dialogs().size(), 1u);
}

}  // namespace

}  // namespace file_dialogs_test
