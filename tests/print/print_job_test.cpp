#include "data_file_fixture.h"
#include "no_trash.h"
#include "pdf_text.h"
#include "print_fixture.h"

#include "common/paper_settings.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "platform/fs/shell.h"
#include "platform/report/preview_view.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/error.h"
#include "print/kl_Ctl.h"
#include "print/kl_Preview.h"
#include "print/print_job_state.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <QToolButton>
#include <optional>

namespace print_job_test {

namespace {

using testsupport::findWord;
using testsupport::pdfWords;
using testsupport::toPoints;
using namespace MduPrint_V7;

// The first page of a job starts the preview document; later pages, and pages of a
// job begun while the preview holds two or more pages, are added.
TEST_F(PrintTest, PreviewPagesStartOrAppend)
{
    struct Case {
        int leftover;  // pages of an earlier preview job still loaded
        int pages;
        int expected;
    };
    const Case cases[] = {{0, 3, 3}, {2, 1, 3}, {3, 2, 5}, {1, 1, 1}, {1, 2, 2}};
    for (const Case& c : cases) {
        if (c.leftover > 0) {
            BeginPrint(kPreview);
            for (int i = 0; i < c.leftover; ++i) printPage(kPreview, QStringLiteral("前%1").arg(i + 1));
        }
        BeginPrint(kPreview);
        EXPECT_TRUE(FirstPagePending());
        for (int i = 0; i < c.pages; ++i) printPage(kPreview, QString::number(i + 1));
        ASSERT_NE(kl_Preview::Loaded(), nullptr);
        EXPECT_EQ(kl_Preview::Loaded()->VsP->pageCount(), c.expected) << c.leftover << " + " << c.pages;
        AbandonPrint();
        EXPECT_EQ(kl_Preview::Loaded(), nullptr);
    }
}

// EndPrint of a preview shows the window modally with the page row reset, and
// unloads everything once the user closes it.
TEST_F(PrintTest, PreviewEndShowsWindowModally)
{
    BeginPrint(kPreview);
    for (int i = 1; i <= 3; ++i) printPage(kPreview, QString::number(i));
    QString seenPage, seenMax, seenPaper;
    bool nextEnabled = false, shownModal = false;
    ui::modal::drive([&](QWidget& shown) {
        auto* w = qobject_cast<kl_Preview*>(&shown);
        if (!w) return;
        shownModal = w->isModal() && w->isVisible();
        seenPage = w->lblPage->text();
        seenMax = w->lblMaxPage->text();
        seenPaper = w->LblPaperInfo->text();
        nextEnabled = w->Command2->isEnabled();
        w->cmdClose->click();
    });
    EndPrint(kPreview);
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(seenPage, QStringLiteral("1"));
    EXPECT_EQ(seenMax, QStringLiteral("3"));
    EXPECT_EQ(seenPaper, QStringLiteral("A4 横"));
    EXPECT_TRUE(nextEnabled);
    EXPECT_EQ(kl_Preview::Loaded(), nullptr);
    EXPECT_EQ(kl_Ctl::Loaded(), nullptr);
}

TEST_F(PrintTest, ZoomTable)
{
    struct Case {
        const char* paper;
        const char* storedZoom;
        const char* expectPaper;
        int loaded;  // LoadPaperSettings
        int scaled;  // GetPaperScale
    };
    const Case cases[] = {
        {"A3", "50", "A3", 50, 70},      {"B4", "400", "B4", 400, 488}, {"A4", "250", "A4", 250, 250},
        {"B4", "100", "B4", 100, 122},   {"A3", "100", "A3", 100, 141}, {"B4", "75", "B4", 75, 92},
        {"B4", "125", "B4", 125, 152},   {"A3", "150", "A3", 150, 212}, {"b4", "100", "b4", 100, 100},
        {"", "49", "A4", 100, 100},      {"A4", "401", "A4", 100, 100}, {"A4", "100.5", "A4", 100, 100},
        {"A4", "101.5", "A4", 102, 102}, {"", "", "A4", 100, 100},      {"A4", "99999", "A4", 100, 100},
    };
    for (const Case& c : cases) {
        writeKelst(QStringLiteral("PaperSize"), QStringLiteral("kl_test"), QString::fromUtf8(c.paper));
        writeKelst(QStringLiteral("PaperScale"), QStringLiteral("kl_test"), QString::fromUtf8(c.storedZoom));
        QString paper;
        std::int16_t zoom = 0;
        double x = 9, y = 9;
        ZkGlobal::LoadPaperSettings(QStringLiteral("kl_test"), paper, zoom, x, y);
        EXPECT_EQ(paper, QString::fromUtf8(c.expectPaper)) << c.paper << " " << c.storedZoom;
        EXPECT_EQ(zoom, c.loaded) << c.paper << " " << c.storedZoom;
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        ZkGlobal::GetPaperScale(QStringLiteral("kl_test"), paper, zoom);
        EXPECT_EQ(zoom, c.scaled) << c.paper << " " << c.storedZoom;
    }
}

// One shift pair for every report; paper and zoom per report key; the section and
// key names are matched without regard to case.
TEST_F(PrintTest, PaperSettingsSaveAndShareTheShift)
{
    ZkGlobal::SavePaperSettings(QStringLiteral("kl_a"), QStringLiteral("B4"), 90, -5, 2.5);
    ZkGlobal::SavePaperSettings(QStringLiteral("kl_b"), QStringLiteral("A3"), 120, 3, -1);
    QString paper;
    std::int16_t zoom = 0;
    double x = 0, y = 0;
    ZkGlobal::LoadPaperSettings(QStringLiteral("KL_A"), paper, zoom, x, y);
    EXPECT_EQ(paper, QStringLiteral("B4"));
    EXPECT_EQ(zoom, 90);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -1);
    const QString ini = text::fromCp932(testsupport::readBytes(path(QStringLiteral("Kelst.ini"))));
    EXPECT_TRUE(ini.contains(QStringLiteral("[PaperXidou]\r\n=3\r\n"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("kl_b=A3\r\n")));
}

// The shift moves the page: −5 mm and 2.5 mm with 500, 500 give 0 and 750, and the
// texts move with it in the PDF.
TEST_F(PrintTest, PrintShiftMovesThePage)
{
    ZkGlobal::SavePaperSettings(QStringLiteral("kl_x"), QStringLiteral("A4"), 100, -5, 2.5);
    kelst::State().PdfOutputPath = path(QStringLiteral("shift.pdf"));
    BeginPrint(kPdf);
    auto f = LoadPageForm(QStringLiteral("sample"), kPdf);
    ASSERT_TRUE(f);
    SetupPage(kl_Ctl::Load().CrDraw1, *f, QStringLiteral("A4"), QStringLiteral("横"), 500, 500, 0, true, kPdf, 100);
    EXPECT_EQ(f->leftOffset(), 0);
    EXPECT_EQ(f->topOffset(), 750);
    f->item(QStringLiteral("所在1"))->setValue(QStringLiteral("移動"));
    const report::Item item = *f->item(QStringLiteral("所在1"));
    NextPage(*f, kPdf);
    ui::script::answer(ui::vbNo);
    EndPrint(kPdf);
    const auto words = pdfWords(kelst::State().PdfOutputPath);
    const auto* w = findWord(words, QStringLiteral("移動"));
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->xMin, toPoints(item.box.x + 0), 0.6);
    EXPECT_GT(w->yMin, toPoints(item.box.y + 750));
}

TEST_F(PrintTest, PdfJobAndTheOpenQuestion)
{
    struct Case {
        int answer;
        bool opened;
    };
    for (const Case c : {Case{ui::vbNo, false}, Case{ui::vbYes, true}}) {
        ui::script::reset();
        const QString pdf = path(QStringLiteral("一覧 %1.pdf").arg(c.answer));
        kelst::State().PdfOutputPath = pdf;
        QString openedPath;
        int opened = 0;
        fs::setShellHook([&](fs::ShellVerb verb, const QUrl& target) {
            if (verb == fs::ShellVerb::Open) {
                openedPath = target.toLocalFile();
                ++opened;
            }
            return true;
        });
        BeginPrint(kPdf);
        printPage(kPdf, QStringLiteral("１頁"));
        printPage(kPdf, QStringLiteral("２頁"));
        ui::script::answer(c.answer);
        EndPrint(kPdf);
        fs::setShellHook({});

        ASSERT_EQ(ui::script::shown().size(), 1u);
        const ui::Shown& box = ui::script::shown()[0];
        EXPECT_EQ(
            box.prompt,
            QStringLiteral("「") + pdf +
                QStringLiteral("」\r\n\r\nＰＤＦファイルを作成しました。\r\n\r\nこのまま、PDFファイルを開きますか？"
                               "\r\n※ＰＤＦ閲覧ソフト必須\r\n\r\n"));
        EXPECT_EQ(box.buttons, ui::vbYesNo + ui::vbDefaultButton2);
        EXPECT_EQ(box.title, QStringLiteral("kelst"));
        EXPECT_EQ(openedPath, c.opened ? pdf : QString());
        EXPECT_EQ(opened, c.opened ? 1 : 0);

        EXPECT_EQ(testsupport::pdfPageCount(pdf), 2);
        const auto words = pdfWords(pdf);
        ASSERT_NE(findWord(words, QStringLiteral("１頁"), 1), nullptr);
        ASSERT_NE(findWord(words, QStringLiteral("２頁"), 2), nullptr);
        EXPECT_EQ(findWord(words, QStringLiteral("２頁"), 1), nullptr);
        // Right-aligned page number ends at its item's right edge (21500 + 1600 + offset).
        EXPECT_NEAR(findWord(words, QStringLiteral("１頁"))->xMax, toPoints(23100 + 500), 0.6);
        EXPECT_EQ(kl_Ctl::Loaded(), nullptr);
    }
}

// An earlier PDF under the chosen name goes the way every replaced file of the user's
// goes: to the trash (through a link at the name: the file it names, the link kept);
// where no trash takes it, the one question of a file lost for good comes before the
// job, and いいえ ends the job with the earlier file as it was and nothing more said.
TEST_F(PrintTest, AnEarlierPdfGoesToTheTrashOrIsAskedForFirst)
{
    testsupport::OwnTrash own(appFolder());
    const QString trashFiles = appFolder() + QStringLiteral("/home/data/Trash/files");
    const QString elsewhere = path(QStringLiteral("別の場所/東牟婁郡那智勝浦町 鑑定評価価格一覧表.pdf"));
    const QByteArray earlier("%PDF-1.4 earlier list of 東牟婁郡那智勝浦町");
    enum class Earlier { None, File, Link };
    struct Case {
        const char* name;
        Earlier earlier;
        std::optional<testsupport::NoTrash> noTrash;
        int answer;  // to the question of a file lost for good; 0: not asked
        bool written;
        bool inTrash;
    };
    const Case cases[] = {
        {"no earlier file", Earlier::None, std::nullopt, 0, true, false},
        {"an earlier file", Earlier::File, std::nullopt, 0, true, true},
        {"a link at the name", Earlier::Link, std::nullopt, 0, true, true},
        {"no earlier file, no trash", Earlier::None, testsupport::NoTrash::None, 0, true, false},
        {"no trash, いいえ", Earlier::File, testsupport::NoTrash::None, ui::vbNo, false, false},
        {"no trash, はい", Earlier::File, testsupport::NoTrash::None, ui::vbYes, true, false},
        {"a trash that refuses, いいえ", Earlier::File, testsupport::NoTrash::Refusing, ui::vbNo, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = path(QStringLiteral("東牟婁郡那智勝浦町 鑑定評価価格一覧表.pdf"));
        QFile::remove(pdf);
        QFile::remove(elsewhere);
        QDir(appFolder() + QStringLiteral("/home/data/Trash")).removeRecursively();
        const QString written = c.earlier == Earlier::Link ? elsewhere : pdf;
        if (c.earlier != Earlier::None) {
            ASSERT_TRUE(testsupport::writeBytes(written, earlier));
        }
        if (c.earlier == Earlier::Link) {
            ASSERT_TRUE(QFile::link(elsewhere, pdf));
        }
        std::optional<testsupport::TrashTakesNothing> away;
        if (c.noTrash) {
            away.emplace(appFolder(), *c.noTrash);
            if (!away->ok()) continue;
        }
        ui::script::reset();
        kelst::State().PdfOutputPath = pdf;
        if (c.answer) ui::script::answer(c.answer);
        ui::script::answer(ui::vbNo);  // not opened
        BeginPrint(kPdf);
        if (!JobFailed()) {
            printPage(kPdf, QStringLiteral("１頁"));
            EndPrint(kPdf);
        } else {
            AbandonPrint();
        }
        std::vector<QString> asked;
        if (c.answer) asked.push_back(testsupport::permanentDeletionQuestion({pdf}));
        if (c.written)
            asked.push_back(
                QStringLiteral("「") + pdf +
                QStringLiteral("」\r\n\r\nＰＤＦファイルを作成しました。\r\n\r\nこのまま、PDFファイルを開きま"
                               "すか？\r\n※ＰＤＦ閲覧ソフト必須\r\n\r\n"));
        EXPECT_EQ(ui::script::prompts(), asked);
        EXPECT_EQ(JobFailed(), !c.written);
        if (c.written) {
            EXPECT_EQ(testsupport::pdfPageCount(written), 1);
        } else {
            EXPECT_EQ(testsupport::readBytes(written), earlier);
        }
        EXPECT_EQ(QFileInfo(pdf).isSymLink(), c.earlier == Earlier::Link);
        const QString kept = trashFiles + u'/' + QFileInfo(written).fileName();
        EXPECT_EQ(QFileInfo::exists(kept), c.inTrash);
        if (c.inTrash) {
            EXPECT_EQ(testsupport::readBytes(kept), earlier);
        }
        // Nothing but the PDF (and the link's file) is left of the job.
        EXPECT_EQ(
            QDir(path(QString()))
                .entryList({QStringLiteral("*.pdf*"), QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System),
            QStringList{QFileInfo(pdf).fileName()});
        if (away) {
            EXPECT_TRUE(away->nothingTaken());
        }
    }
}

// A PDF that cannot be made ends the job with one word to the user, and nothing is
// asked: the caller goes on without a job to finish.
TEST_F(PrintTest, PdfJobWithoutPathIsToldOnceAndAsksNothing)
{
    kelst::State().PdfOutputPath.clear();
    EXPECT_NO_THROW(BeginPrint(kPdf));
    EXPECT_TRUE(JobFailed());
    AbandonPrint();
    const std::vector<ui::Shown> shown = ui::script::shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, ui::Shown::Kind::Message);
    EXPECT_TRUE(shown[0].prompt.startsWith(QStringLiteral("PDFファイルを作成できません。")))
        << shown[0].prompt.toStdString();
    EXPECT_EQ(shown[0].buttons & 0x7, ui::vbOKOnly);
}

// Alignment 0 or 4 keeps the alignment of the previous text; a new page starts left.
TEST_F(PrintTest, AlignmentCarriesOver)
{
    kelst::State().PdfOutputPath = path(QStringLiteral("align.pdf"));
    BeginPrint(kPdf);
    auto f = LoadPageForm(QStringLiteral("sample"), kPdf);
    ASSERT_TRUE(f);
    SetupPage(kl_Ctl::Load().CrDraw1, *f, QStringLiteral("A4"), QStringLiteral("横"), 500, 500, 0, true, kPdf, 100);
    struct Step {
        std::int16_t alignment;
        report::Align expected;
    };
    const Step steps[] = {{0, report::Align::Left},  {2, report::Align::Right},  {0, report::Align::Right},
                          {4, report::Align::Right}, {3, report::Align::Center}, {7, report::Align::Center},
                          {1, report::Align::Left},  {4, report::Align::Left}};
    for (const Step& s : steps) PrintAlignedText(*f, 0, 1000, 5000, 1, s.alignment, QStringLiteral("x"));
    ASSERT_EQ(f->drawnTexts().size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(f->drawnTexts()[i].align, steps[i].expected) << i;
        EXPECT_EQ(f->drawnTexts()[i].h, 0);
    }
    PrintAlignedText(*f, 0, 1000, 5000, 1, 2, QStringLiteral("x"));
    NextPage(*f, kPdf);
    f = LoadPageForm(QStringLiteral("sample"), kPdf);
    SetupPage(kl_Ctl::Load().CrDraw1, *f, QStringLiteral("A4"), QStringLiteral("横"), 500, 500, 0, true, kPdf, 100);
    PrintAlignedText(*f, 0, 1000, 5000, 1, 0, QStringLiteral("x"));
    EXPECT_EQ(f->drawnTexts().back().align, report::Align::Left);
    QString name = QStringLiteral("Arial");
    SetFont(*f, 250.4, 280, name);
    EXPECT_EQ(name, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(f->font().width, 250);
    EXPECT_EQ(f->font().height, 280);
    SetFont(*f, 250.5, 251.5, name);  // halves to the even number
    EXPECT_EQ(f->font().width, 250);
    EXPECT_EQ(f->font().height, 252);
}

// An orientation other than 縦 and 横 keeps the one the page had; an unknown paper is
// handed on as given and the preview keeps its paper.
TEST_F(PrintTest, UnknownOrientationAndPaperAreKept)
{
    BeginPrint(kPreview);
    report::Control& c = kl_Ctl::Load().CrDraw1;
    printPage(kPreview, QStringLiteral("1"), QStringLiteral("A3"), QStringLiteral("横"), QStringLiteral("tate"));
    EXPECT_EQ(c.orientation(), report::Orientation::Landscape);
    printPage(kPreview, QStringLiteral("2"), QStringLiteral("B5"), QStringLiteral("斜め"), QStringLiteral("tate"));
    EXPECT_EQ(c.orientation(), report::Orientation::Portrait);  // as the form file has it
    EXPECT_EQ(c.paper(), QStringLiteral("B5"));
    printPage(kPreview, QStringLiteral("3"), QStringLiteral("B4"), QStringLiteral(""), QStringLiteral("sample"));
    EXPECT_EQ(c.orientation(), report::Orientation::Landscape);  // the sample form is landscape

    const report::PreviewView& vsp = *kl_Preview::Loaded()->VsP;
    ASSERT_EQ(vsp.pageCount(), 3);
    EXPECT_EQ(vsp.page(1).paper, QStringLiteral("A3"));
    EXPECT_EQ(vsp.page(1).orientation, report::Orientation::Landscape);
    EXPECT_EQ(vsp.page(2).paper, QStringLiteral("A3"));
    EXPECT_EQ(vsp.page(2).orientation, report::Orientation::Portrait);
    EXPECT_EQ(vsp.page(3).paper, QStringLiteral("B4"));
    EXPECT_EQ(vsp.page(3).width, 36400);
}

// A missing form file abandons the job: nothing stays loaded, a PDF begun is not
// left half written, and the user is told which form is missing.
TEST_F(PrintTest, MissingFormEndsTheJobCleanly)
{
    for (const PrintKind kind : {kPdf, kPreview}) {
        ui::script::reset();
        kelst::State().PdfOutputPath = path(QStringLiteral("missing.pdf"));
        BeginPrint(kind);
        printPage(kind, QStringLiteral("1"));
        auto f = LoadPageForm(QStringLiteral("kl_99"), kind);
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(kl_Ctl::Loaded(), nullptr);
        EXPECT_EQ(kl_Preview::Loaded(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(kelst::State().PdfOutputPath));
        ASSERT_EQ(ui::script::shown().size(), 1u);
        EXPECT_TRUE(ui::script::shown()[0].prompt.contains(QStringLiteral("kl_99.crf")));
        EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbExclamation);
    }
}

// With a collector of missing forms in place, a missing form still abandons the job
// but is noted instead of announced; each form is named once however often it was
// missed, and without the collector the message comes back.
TEST_F(PrintTest, MissingFormsAreNotedWhileACollectorIsInPlace)
{
    {
        MissingForms missing;
        for (const char* name : {"kl_98", "kl_99", "kl_98"}) {
            BeginPrint(kPreview);
            printPage(kPreview, QStringLiteral("1"));
            EXPECT_EQ(LoadPageForm(QString::fromUtf8(name), kPreview), nullptr);
            EXPECT_EQ(kl_Ctl::Loaded(), nullptr);
        }
        EXPECT_TRUE(ui::script::shown().empty());
        EXPECT_EQ(missing.misses(), 3);
        ASSERT_EQ(missing.paths().size(), 2);
        EXPECT_TRUE(missing.paths()[0].endsWith(QStringLiteral("kl_98.crf")));
        EXPECT_TRUE(missing.paths()[1].endsWith(QStringLiteral("kl_99.crf")));
    }
    BeginPrint(kPreview);
    EXPECT_EQ(LoadPageForm(QStringLiteral("kl_99"), kPreview), nullptr);
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_TRUE(ui::script::shown()[0].prompt.contains(QStringLiteral("kl_99.crf")));
}

// A text that fits its column is drawn as an aligned text in the column's width; a
// longer one wraps in the row's box so that it does not run into the next column.
TEST_F(PrintTest, ColumnTextWrapsOnlyWhenTooLongForItsColumn)
{
    auto f = report::Form::fromJson("{}");
    QString name;
    SetFont(*f, 250, 300, name);
    PrintAlignedText(*f, 0, 0, 9000, 0, 2, QStringLiteral("右"));
    struct Case {
        const char* text;
        bool wrapped;
    };
    const Case cases[] = {{"小田原市", false}, {"足柄上郡中井町", true}, {"ABCDEFGHIJ", true}, {"ABCDEFGH", false}};
    for (const Case& c : cases) {
        PrintColumnText(*f, 1400, 4600, 1000, 4450, 500, QString::fromUtf8(c.text));
        const report::TextBox& t = f->drawnTexts().back();
        EXPECT_EQ(t.text, QString::fromUtf8(c.text));
        EXPECT_EQ(t.wrap, c.wrapped) << c.text;
        EXPECT_EQ(t.align, report::Align::Left) << c.text;
        EXPECT_EQ(t.x, 1400) << c.text;
        EXPECT_EQ(t.y, c.wrapped ? 4450 : 4600) << c.text;
        EXPECT_EQ(t.w, 1000) << c.text;
        EXPECT_EQ(t.h, c.wrapped ? 500 : 0) << c.text;
    }
}

// Any kind other than preview and PDF prints and ends the printer job.
TEST_F(PrintTest, OtherKindsPrint)
{
    const QString out = path(QStringLiteral("printer.pdf"));
    report::Control::setPrintToFile(out);
    BeginPrint(3);
    printPage(3, QStringLiteral("印刷"));
    printPage(3, QStringLiteral("二枚目"));
    EndPrint(3);
    report::Control::setPrintToFile(QString());
    EXPECT_TRUE(ui::script::shown().empty());
    EXPECT_EQ(testsupport::pdfPageCount(out), 2);
    EXPECT_NE(findWord(pdfWords(out), QStringLiteral("二枚目"), 2), nullptr);
    EXPECT_EQ(kl_Ctl::Loaded(), nullptr);
}

}  // namespace

}  // namespace print_job_test
