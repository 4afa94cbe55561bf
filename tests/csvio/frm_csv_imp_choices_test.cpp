// The import window's choices as the user makes them: the options of ③ and ④ stay
// chosen under a second click and never untick each other, and the preview follows a
// path typed into the field.

#include "csvio_fixture.h"
#include "grid_cells.h"
#include "key_events.h"

#include "common/file_operations.h"
#include "common/settings_files.h"
#include "csvio/FrmCsvImp.h"
#include "platform/grid/spread_grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>

namespace frm_csv_imp_choices_test {

using testsupport::cellText;
using testsupport::click;
using testsupport::key;
void typeInto(QWidget* w, const QString& text)
{
    for (const QChar c : text) key(w, Qt::Key_unknown, QString(c));
}

class FrmCsvImpChoicesTest : public csviotest::CsvTest {
protected:
    void SetUp() override
    {
        CsvTest::SetUp();
        makeCodeMaster(3, {{1, 101, QStringLiteral("中央区")}});
        makeTitle();
    }
    void TearDown() override
    {
        if (window) {
            window->close();
            delete window;
        }
        CsvTest::TearDown();
    }

    FrmCsvImp* open()
    {
        window = new FrmCsvImp;
        window->Disp();
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    QString previewCell(int col, int row) const { return cellText(window->Spd[1], col, row); }

    static void clickOn(QRadioButton* b) { click(b, QPoint(6, b->height() / 2)); }

    QPointer<FrmCsvImp> window;
};

// A click on the chosen option leaves it chosen, in ③ and in ④, and a choice in one
// row never takes the choice of the other.
TEST_F(FrmCsvImpChoicesTest, AChosenOptionStaysChosenAndTheRowsKeepTheirOwn)
{
    open();
    struct Case {
        const char* name;
        QRadioButton* clicked;
    };
    clickOn(window->Opt_Hyokain[1]);
    ASSERT_TRUE(window->Opt_Hyokain[1]->isChecked());
    for (const Case& c : {Case{"③ 市区町村を指定", window->Opt[0]}, Case{"③ CSVから取込", window->Opt[1]},
                          Case{"④ ｺｰﾄﾞのみ", window->Opt_Hyokain[1]}, Case{"④ 表題入力", window->Opt_Hyokain[2]}}) {
        clickOn(c.clicked);
        EXPECT_TRUE(c.clicked->isChecked()) << c.name;
        clickOn(c.clicked);
        EXPECT_TRUE(c.clicked->isChecked()) << c.name << ": a second click unticked it";
        EXPECT_EQ(int(window->Opt[0]->isChecked()) + int(window->Opt[1]->isChecked()), 1) << c.name;
        EXPECT_EQ(int(window->Opt_Hyokain[0]->isChecked()) + int(window->Opt_Hyokain[1]->isChecked()) +
                      int(window->Opt_Hyokain[2]->isChecked()),
                  1)
            << c.name;
    }
    // The last choice of each row is the one the window runs with.
    EXPECT_TRUE(window->Opt[1]->isChecked());
    EXPECT_TRUE(window->Opt_Hyokain[2]->isChecked());
}

// A path typed into ① and left shows that file's first line; a path that names no
// file leaves no preview of the one before.
TEST_F(FrmCsvImpChoicesTest, ThePreviewFollowsATypedPath)
{
    const QString first = writeSource(QStringLiteral("first.csv"), QStringLiteral("番号,所在\r\nX-1,一丁目\r\n"));
    const QString typed = writeSource(QStringLiteral("typed.csv"), QStringLiteral("A-1,二丁目,2-2\r\n"));
    MduFileOperation::SaveAppSetting(QStringLiteral("FrmCsvImp"), QStringLiteral("CsvPath"), first);
    open();
    ASSERT_EQ(window->Spd[1]->MaxRows(), 2);
    ASSERT_EQ(previewCell(2, 1), QStringLiteral("番号"));

    QLineEdit* field = window->imTxt[0];
    field->setFocus();
    field->selectAll();
    typeInto(field, typed);
    key(field, Qt::Key_Return);
    ASSERT_EQ(window->Spd[1]->MaxRows(), 3);
    EXPECT_EQ(previewCell(2, 1), QStringLiteral("A-1"));
    EXPECT_EQ(previewCell(2, 3), QStringLiteral("2-2"));

    field->selectAll();
    typeInto(field, path(QStringLiteral("none.csv")));
    key(field, Qt::Key_Return);
    EXPECT_EQ(window->Spd[1]->MaxRows(), 0);
}

}  // namespace frm_csv_imp_choices_test
