// The windows whose rows are a municipality's, called up by the number in their
// municipality field and saved under it, as one table: the memo prices (kl_03), the trend
// table (kl_04), the site groups (kl_08), the contact-point pairs (kl_opt1), the price
// list's volumes (kl_opt3), the boundary pairs (kl_Ken_03) and the site record (kl_02);
// and the site-file reader (kl_02_rest), whose rows shown are saved by its import.
// municipality_key_windows.h names them, and the walk over every window
// (code_fields_test.cpp) finds no other municipality key.
//
// - A municipality merged away since its rows were stored (the master dropped 219, the
//   data file holds its rows under 219 大野城市) is called up by its number, shows its
//   rows under the name they carry, and its rows are saved back under that key.
// - Rows changed, then a number typed in the municipality field and not left (one the
//   master does not hold, or another municipality): closing saves the rows shown under
//   the municipality they belong to, and the window goes; the number typed loads and
//   writes nothing.
//
// Each municipality's rows are first stored by the window itself; after the close the
// rows stored are read back field by field: the one the user changed holds the change,
// every other row and field is as it was, and the other municipalities' rows too.

#include "code_fields_data.h"
#include "code_fields_fixture.h"
#include "data_file_fixture.h"
#include "municipality_key_windows.h"
#include "test_support.h"

#include "grid_cells.h"
#include "key_events.h"

#include "boundary/boundary_pairs.h"
#include "boundary/kl_Ken_03.h"
#include "common/data_file_folder.h"
#include "common/municipality_files.h"
#include "exchange/exchange_file.h"
#include "exchange/kl_02_rest.h"
#include "groups/kl_08.h"
#include "kit/work_windows.h"
#include "masters/code_field.h"
#include "masters/code_pair.h"
#include "neighbour/side_tables.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "program_windows.h"
#include "shell/kl_main.h"
#include "sites/kl_02.h"
#include "trend/kl_04.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace municipalitykeys {

namespace {

using codefieldsdata::kMergedAway;

// A stored row, field by field (a Null shown as such).
using Row = std::map<QString, QString>;
using Rows = std::vector<Row>;

QString ValueText(const vb::Variant& v) { return v.isNull() ? QStringLiteral("(Null)") : v.toText(); }

// Every row of table stored under the municipality (keyField = number) in the file.
Rows StoredRows(const QString& path, const QString& keyField, double number)
{
    Rows rows;
    if (!QFileInfo::exists(path)) return rows;
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル WHERE %1 = ?").arg(keyField),
                                jet::dbOpenSnapshot, {vb::Variant(number)});
    for (; !rs->IsEOF(); rs->MoveNext()) {
        Row row;
        for (int i = 0; i < rs->FieldCount(); ++i) row[rs->FieldAt(i).Name] = ValueText(rs->Value(i));
        rows.push_back(std::move(row));
    }
    rs.reset();
    db->Close();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString RowsText(const Rows& rows)
{
    QString text;
    for (const Row& row : rows) {
        for (const auto& [field, value] : row) text += field + u'=' + value + u' ';
        text += u'\n';
    }
    return text;
}

// What the user changed in one row: the stored row it belongs to (fields that find it)
// and the values its fields hold once saved.
struct Edited {
    Row row;
    Row values;
};

// The rows stored before with the user's change: the one row it belongs to takes its values.
Rows Applied(Rows rows, const Edited& edited)
{
    int found = 0;
    for (Row& row : rows) {
        const bool match = std::all_of(edited.row.begin(), edited.row.end(), [&](const auto& field) {
            const auto at = row.find(field.first);
            return at != row.end() && at->second == field.second;
        });
        if (!match) continue;
        ++found;
        for (const auto& [field, value] : edited.values) row[field] = value;
    }
    EXPECT_EQ(found, 1) << "the row changed among those stored: " << RowsText({edited.row}).toStdString();
    std::sort(rows.begin(), rows.end());
    return rows;
}

struct KeyWindow {
    const char* name;
    const char* grid;  // the grid of the rows shown (nullptr: a record in fields)
    // Where the rows are stored: the file holding a municipality's rows, and the fields of
    // its main table that key them by the municipality's number and name.
    std::function<QString(double number)> file;
    const char* keyField;
    const char* nameField;
    // After Enter in the number field: what the user does to have the rows shown.
    std::function<void(QWidget*)> callUp;
    // What the window says when a municipality is called up, beside the rows.
    std::function<std::vector<QString>(const QString& name)> saidOnCallUp;
    // The user changes a row of those shown (n: a value of the change, another each time).
    std::function<Edited(QWidget*, grid::SpreadGrid*, int n)> edit;
    // What closing with rows changed says (はい answered to a question).
    std::function<std::vector<QString>(const QString& name)> saidOnClose;
    // The answer to a question the window asks as it opens (0: none asked).
    int answerOnOpen = 0;
    // A window whose rows are shown on the municipality's site records: with its rows in
    // its own file alone it takes the number and says the sites are missing, showing no
    // rows (nullptr: its rows stand alone, shown and saved back as with the sites).
    std::vector<QString> (*saidWithoutSites)(const QString& name) = nullptr;
};

QString InDataFile(kelst::MunicipalityFileKind kind, double number)
{
    return kelst::MunicipalityFilePath(kelst::DataFileFolder(1), number, kind);
}

std::vector<QString> AskedAndSaved(const QString& name)
{
    return {name + QStringLiteral("を保存しますか？"), name + QStringLiteral("を保存しました！")};
}

std::vector<QString> Nothing(const QString&) { return {}; }

std::vector<QString> SitesMissing(const QString& name)
{
    return {name + QStringLiteral("の標準宅地調書は存在しません！")};
}

QString Cell(grid::SpreadGrid* g, int col, int row)
{
    vb::Variant v;
    g->GetText(col, row, v);
    return v.toText();
}

// The stored row of the site a grid row shows, its number in col and the two after it.
Row SiteAt(grid::SpreadGrid* g, int col, int row)
{
    auto number = [&](int c) { return QString::number(Cell(g, c, row).toDouble()); };
    return {{QStringLiteral("標準宅地番号"), Cell(g, col, row)},
            {QStringLiteral("標準宅地番号１"), number(col + 1)},
            {QStringLiteral("標準宅地番号２"), number(col + 2)}};
}

const std::vector<KeyWindow>& KeyWindows()
{
    static const std::vector<KeyWindow> windows = {
        {"kl_03", "vaSpread1", [](double n) { return InDataFile(kelst::MemoPriceFile, n); }, "市区町村№", "市区町村",
         nullptr, &Nothing,
         // 備考 of the first site.
         [](QWidget*, grid::SpreadGrid* g, int n) {
             const Row site = SiteAt(g, 3, 1);
             testsupport::typeInCell(g, 12, 1, QStringLiteral("備考%1").arg(n));
             return Edited{site, {{QStringLiteral("代表不動産鑑定士意見"), QStringLiteral("備考%1").arg(n)}}};
         },
         &AskedAndSaved, 0, &SitesMissing},
        {"kl_04", "vaSpread1", [](double n) { return InDataFile(kelst::CorrectionRateFile, n); }, "市区町村№",
         "市区町村", nullptr, &Nothing,
         // The change rate B of the first site.
         [](QWidget*, grid::SpreadGrid* g, int n) {
             const Row site = SiteAt(g, kl_04::kColSite, 1);
             testsupport::typeInCell(g, kl_04::kColRateB, 1, QString::number(90 + n));
             return Edited{site, {{QStringLiteral("変動率B"), QString::number(90 + n)}}};
         },
         &AskedAndSaved, 0, &SitesMissing},
        {"kl_08", "vaSpread1", [](double n) { return InDataFile(kelst::GroupFile, n); }, "市区町村№", "市区町村",
         nullptr, &Nothing,
         // The group class of the first row.
         [](QWidget* w, grid::SpreadGrid* g, int n) {
             g->ClearSelection();
             EXPECT_TRUE(g->userMoveTo(6, 1));
             static_cast<kl_08*>(w)->SetGroupClass(1 + n % 3);
             return Edited{{{QStringLiteral("行番号"), QStringLiteral("1")}},
                           {{QStringLiteral("群区分"), QString::number(1 + n % 3)}}};
         },
         &AskedAndSaved, 0, &SitesMissing},
        {"kl_opt1", "vaSpread2", [](double) { return neighbour::Opt1Path(kelst::DataFileFolder(1)); }, "市区町村№",
         "市区町村", nullptr, &Nothing,
         // The contact point of the first pair.
         [](QWidget*, grid::SpreadGrid* g, int n) {
             testsupport::typeInCell(g, 5, 1, QStringLiteral("接点%1").arg(n));
             return Edited{{{QStringLiteral("行番号"), QStringLiteral("1")}},
                           {{QStringLiteral("主要接点"), QStringLiteral("接点%1").arg(n)}}};
         },
         // Closing saves the pairs shown without asking.
         [](const QString& name) { return std::vector<QString>{name + QStringLiteral("を保存しました！")}; }},
        {"kl_opt3", "vaSpread2", [](double) { return neighbour::Opt3Path(kelst::DataFileFolder(1)); }, "市区町村№",
         "市区町村", nullptr,
         // The price list reads the groups as well; the data set has none.
         [](const QString& name) {
             return std::vector<QString>{name + QStringLiteral("の群調書のファイルが存在しません!")};
         },
         // The volume of the first site.
         [](QWidget*, grid::SpreadGrid* g, int n) {
             const Row site = SiteAt(g, 3, 1);
             testsupport::typeInCell(g, 11, 1, QString::number(2 + n));
             return Edited{site, {{QStringLiteral("分冊"), QString::number(2 + n)}}};
         },
         &AskedAndSaved, 0, &SitesMissing},
        {"kl_Ken_03", "vaSpread1", [](double) { return boundary::BoundaryFilePath(); }, "市町村№A", "市町村A",
         // 呼出, and its question.
         [](QWidget* w) {
             ui::script::answer(ui::vbYes);
             testsupport::click(static_cast<kl_Ken_03*>(w)->CSCmdBtn1_0);
         },
         [](const QString& name) {
             return std::vector<QString>{name + QStringLiteral("のﾃﾞｰﾀを呼び出しても良いですか？")};
         },
         // The remark of the first pair.
         [](QWidget*, grid::SpreadGrid* g, int n) {
             testsupport::typeInCell(g, 28, 1, QStringLiteral("備考%1").arg(n));
             return Edited{{{QStringLiteral("行番号"), QStringLiteral("1")}},
                           {{QStringLiteral("備考"), QStringLiteral("備考%1").arg(n)}}};
         },
         [](const QString& name) { return std::vector<QString>{name + QStringLiteral("のﾃﾞｰﾀを保存しますか？")}; },
         // The prefecture's file the pairs' sites are read from is made.
         ui::vbYes},
        {"kl_02", nullptr, [](double n) { return InDataFile(kelst::SiteRecordFile, n); }, "市区町村№", "市区町村",
         // The site 1-1 of the municipality: its number and 番, Enter in 号.
         [](QWidget* w) {
             auto* s = static_cast<kl_02*>(w);
             s->ImText1[1]->SetText(QStringLiteral("1"));
             s->ImNumber1[2]->SetValue(1);
             s->ImNumber1[3]->SetValue(0);
             int enter = 13;
             s->ImNumber1_KeyPress(3, enter);
         },
         &Nothing,
         // Its abbreviation.
         [](QWidget* w, grid::SpreadGrid*, int n) {
             controls::TextField* abbreviation = static_cast<kl_02*>(w)->ImText1[2];
             abbreviation->lineEdit()->selectAll();
             abbreviation->userType(QStringLiteral("略%1").arg(n));
             return Edited{{{QStringLiteral("標準宅地番号"), QStringLiteral("1")}},
                           {{QStringLiteral("略称"), QStringLiteral("略%1").arg(n)}}};
         },
         &Nothing},
    };
    return windows;
}

// An old-layout site file <ccc>_h.txt of the municipality (H27, 163 values a record),
// one record a site: its number, 番 and 略称.
struct OldSite {
    const char* site;
    int n1;
    const char16_t* abbreviation;
};

void WriteOldSiteFile(const QString& folder, double code, const QString& name, const std::vector<OldSite>& sites)
{
    QStringList lines{QStringLiteral("\"H27\",%1").arg(sites.size())};
    for (const OldSite& site : sites) {
        const QString number = QString::number(code);
        const QString n1 = QString::number(site.n1);
        // The key, its copy at 140-145, and the abbreviation.
        const std::map<int, QString> values{{1, number},
                                            {2, name},
                                            {4, QString::fromUtf8(site.site)},
                                            {5, n1},
                                            {7, QString::fromUtf16(site.abbreviation)},
                                            {140, number},
                                            {141, name},
                                            {143, QString::fromUtf8(site.site)},
                                            {144, n1}};
        QStringList parts;
        for (const exchange::SitePosition& p : exchange::SiteLayout()) {
            const auto v = values.find(p.position);
            if (p.kind == exchange::ValueKind::Text) parts << u'"' + (v != values.end() ? v->second : QString()) + u'"';
            else parts << (v != values.end() ? v->second : QStringLiteral("0"));
        }
        lines << parts.join(u',');
    }
    QDir().mkpath(folder);
    ASSERT_TRUE(testsupport::writeBytes(folder + QStringLiteral("/%1_h.txt").arg(code, 3, 'f', 0, u'0'),
                                        text::toCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
}

class MunicipalityKeysTest : public codefields::WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        codefieldsdata::StoreMergedAway();
        // The data file as made, for each window to start from.
        const QDir folder(kelst::DataFileFolder(1));
        for (const QString& file : folder.entryList(QDir::Files))
            madeFiles_[file] = testsupport::readBytes(folder.filePath(file));
    }
    void TearDown() override
    {
        closeAll();
        WindowsTest::TearDown();
    }

    static void settle()
    {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }

    void closeAll()
    {
        if (window_) delete window_.data();
        delete kl_main::Loaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Opens the window by its name; its municipality key and grid.
    void open(const KeyWindow& k)
    {
        const QWidgetList before = QApplication::allWidgets();
        ui::script::reset();
        if (k.answerOnOpen != 0) ui::script::answer(k.answerOnOpen);
        if (QString::fromLatin1(k.name) == u"kl_03") app::OpenWorkWindow(QStringLiteral("kl_03"), QString(), 0, 0);
        else app::OpenWorkWindow(QString::fromLatin1(k.name));
        settle();
        for (QWidget* w : QApplication::allWidgets())
            if (!before.contains(w) && QString::fromLatin1(w->metaObject()->className()) == QString::fromLatin1(k.name))
                window_ = w;
        ASSERT_TRUE(window_) << k.name;
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        window_->show();
        window_->activateWindow();
        QApplication::setActiveWindow(window_);
        findKey();
        if (HasFatalFailure()) return;
        grid_ = k.grid ? window_->findChild<grid::SpreadGrid*>(QString::fromLatin1(k.grid)) : nullptr;
        ASSERT_TRUE(grid_ || !k.grid) << k.name;
        ui::script::reset();
    }

    // The window's municipality key: its municipality field that takes a number the master
    // dropped with the name the data file stores for it.
    void findKey()
    {
        key_ = nullptr;
        for (kl_mst::CodeField* f : window_->findChildren<kl_mst::CodeField*>())
            if (f->Kind() == kl_mst::CodeKind::Municipality && f->TakesStoredNames()) key_ = f;
        ASSERT_TRUE(key_) << window_->metaObject()->className() << ": no municipality key";
    }

    // The user types the number into the municipality field, and Enter when asked.
    void type(double code, bool enter)
    {
        QWidget* n = key_->NumberControl();
        n->setFocus(Qt::TabFocusReason);
        settle();
        if (auto* s = qobject_cast<QAbstractSpinBox*>(n)) s->clear();
        else if (auto* t = qobject_cast<controls::TextField*>(n)) t->lineEdit()->clear();
        else if (auto* e = qobject_cast<QLineEdit*>(n)) e->clear();
        for (QChar d : QString::number(code))
            testsupport::key(QApplication::focusWidget(), Qt::Key_0 + d.digitValue(), QString(d));
        if (enter) testsupport::key(QApplication::focusWidget(), Qt::Key_Return);
        settle();
    }

    void callUp(const KeyWindow& k, double code)
    {
        type(code, true);
        if (k.callUp) k.callUp(window_);
        settle();
    }

    void closeWindow()
    {
        window_->close();
        settle();
    }

    void prime(const KeyWindow& k, double number, const QString& name);

    // Each window over the data set as made, nothing another window stored.
    void freshData()
    {
        QDir folder(kelst::DataFileFolder(1));
        for (const QString& file : folder.entryList(QDir::Files))
            if (!madeFiles_.count(file)) {
                ASSERT_TRUE(folder.remove(file)) << file.toStdString();
            }
        for (const auto& [file, bytes] : madeFiles_) ASSERT_TRUE(testsupport::writeBytes(folder.filePath(file), bytes));
    }

    std::map<QString, QByteArray> madeFiles_;

    QPointer<QWidget> window_;
    kl_mst::CodeField* key_ = nullptr;
    grid::SpreadGrid* grid_ = nullptr;
};

// Each municipality's rows as the window stores them: called up, a row changed, closed
// with はい. The rows are then the window's own, every field as it writes it.
void MunicipalityKeysTest::prime(const KeyWindow& k, double number, const QString& name)
{
    SCOPED_TRACE("stored first: " + std::to_string(static_cast<int>(number)));
    open(k);
    if (HasFatalFailure()) return;
    callUp(k, number);
    ASSERT_EQ(key_->ShownName().trimmed(), name);
    if (grid_) {
        ASSERT_GE(grid_->MaxRows(), 1);
    }
    k.edit(window_, grid_, 0);
    if (HasFatalFailure()) return;
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    closeWindow();
    ASSERT_FALSE(window_ && window_->isVisible());
    const Rows rows = StoredRows(k.file(number), QString::fromUtf8(k.keyField), number);
    ASSERT_FALSE(rows.empty());
    for (const Row& row : rows) ASSERT_EQ(row.at(QString::fromUtf8(k.nameField)), name) << RowsText(rows).toStdString();
    closeAll();
}

// The municipality merged away is reached wherever the window's own rows are: with its
// sites and memo prices stored, and with its rows in the window's own file alone (the
// pairs, the trend, the groups, the side tables), its sites and memo prices gone; a
// window that shows its rows on the sites then says they are missing.
TEST_F(MunicipalityKeysTest, AMunicipalityMergedAwayIsCalledUpByItsNumberAndSavedBackUnderItsStoredKey)
{
    const QString stored = QString::fromUtf16(kMergedAway.name);
    for (const bool ownFileAlone : {false, true})
        for (const KeyWindow& k : KeyWindows()) {
            SCOPED_TRACE(std::string(k.name) + (ownFileAlone ? ", its rows in its own file alone" : ""));
            freshData();
            prime(k, kMergedAway.code, stored);
            if (HasFatalFailure()) return;
            if (ownFileAlone) {
                const QString own = QFileInfo(k.file(kMergedAway.code)).absoluteFilePath();
                for (const auto kind : {kelst::SiteRecordFile, kelst::MemoPriceFile}) {
                    const QString other = QFileInfo(InDataFile(kind, kMergedAway.code)).absoluteFilePath();
                    if (other != own && QFileInfo::exists(other)) {
                        ASSERT_TRUE(QFile::remove(other)) << other.toStdString();
                    }
                }
                ASSERT_EQ(kl_mst::StoredMunicipalityName(kMergedAway.code).isEmpty(),
                          own != QFileInfo(InDataFile(kelst::SiteRecordFile, kMergedAway.code)).absoluteFilePath() &&
                              own != QFileInfo(InDataFile(kelst::MemoPriceFile, kMergedAway.code)).absoluteFilePath());
            }
            const Rows before = StoredRows(k.file(kMergedAway.code), QString::fromUtf8(k.keyField), kMergedAway.code);
            open(k);
            if (HasFatalFailure()) return;
            callUp(k, kMergedAway.code);
            const bool sitesLacking = ownFileAlone && k.saidWithoutSites;
            EXPECT_EQ(ui::script::prompts(), sitesLacking ? k.saidWithoutSites(stored) : k.saidOnCallUp(stored));
            EXPECT_EQ(key_->ShownName().trimmed(), stored);
            EXPECT_FALSE(key_->Holding());
            if (sitesLacking) {
                // Nothing to show without the sites: nothing asked on the close, and the
                // window's own rows stay as stored.
                EXPECT_EQ(grid_ ? grid_->MaxRows() : 0, 0);
                ui::script::reset();
                closeWindow();
                EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
                EXPECT_FALSE(window_ && window_->isVisible());
                EXPECT_EQ(
                    RowsText(StoredRows(k.file(kMergedAway.code), QString::fromUtf8(k.keyField), kMergedAway.code)),
                    RowsText(before));
                closeAll();
                continue;
            }
            if (grid_ && grid_->MaxRows() < 1) {
                ADD_FAILURE() << "no rows shown";
                closeAll();
                continue;
            }
            const Edited edited = k.edit(window_, grid_, 1);
            if (HasFatalFailure()) return;
            ui::script::reset();
            ui::script::answer(ui::vbYes);
            closeWindow();
            EXPECT_EQ(ui::script::prompts(), k.saidOnClose(stored));
            EXPECT_FALSE(window_ && window_->isVisible());
            const Rows after = StoredRows(k.file(kMergedAway.code), QString::fromUtf8(k.keyField), kMergedAway.code);
            EXPECT_EQ(RowsText(after), RowsText(Applied(before, edited)));
            closeAll();
        }
}

TEST_F(MunicipalityKeysTest, ClosingWithANumberTypedSavesTheRowsShownUnderTheirOwnMunicipality)
{
    const QString kurume = QStringLiteral("久留米市");
    for (const KeyWindow& k : KeyWindows()) {
        SCOPED_TRACE(k.name);
        const QString keyField = QString::fromUtf8(k.keyField);
        freshData();
        prime(k, 203, kurume);
        prime(k, 216, QStringLiteral("小郡市"));
        if (HasFatalFailure()) return;
        // Typed and not left: a number no master or data file knows, and another municipality.
        int n = 0;
        for (const double typed : {998.0, 216.0}) {
            SCOPED_TRACE(static_cast<int>(typed));
            ++n;
            const Rows before = StoredRows(k.file(203), keyField, 203);
            const Rows other = StoredRows(k.file(216), keyField, 216);
            // A file of the other municipality's own stays as it was, byte for byte.
            const bool ownFiles = k.file(216) != k.file(203);
            const QByteArray otherFile = ownFiles ? testsupport::readBytes(k.file(216)) : QByteArray();
            open(k);
            if (HasFatalFailure()) return;
            callUp(k, 203);
            ASSERT_EQ(key_->ShownName().trimmed(), kurume);
            if (grid_) {
                ASSERT_GE(grid_->MaxRows(), 1);
            }
            const Edited edited = k.edit(window_, grid_, n);
            if (HasFatalFailure()) return;
            type(typed, false);
            ui::script::reset();
            ui::script::answer(ui::vbYes);
            closeWindow();
            EXPECT_EQ(ui::script::prompts(), k.saidOnClose(kurume));
            EXPECT_FALSE(window_ && window_->isVisible());
            if (ownFiles) {
                EXPECT_TRUE(testsupport::readBytes(k.file(216)) == otherFile)
                    << "the number typed had its file written";
                EXPECT_FALSE(QFileInfo::exists(k.file(998)));
            }
            EXPECT_EQ(RowsText(StoredRows(k.file(203), keyField, 203)), RowsText(Applied(before, edited)));
            // The number typed writes nothing.
            EXPECT_EQ(RowsText(StoredRows(k.file(216), keyField, 216)), RowsText(other));
            EXPECT_EQ(StoredRows(k.file(998), keyField, 998), Rows{});
            closeAll();
        }
    }
}

// The reader of old-layout site files lists a municipality's file and imports the sites
// marked there. A municipality merged away is listed by its number and its sites go into
// its own site records; a number typed after the listing is no part of the import: the
// sites listed are read from the file listed and go into the municipality it was listed
// for. (A number no master holds is said by the button, as every button of a window says
// it, and nothing is imported.)
TEST_F(MunicipalityKeysTest, TheSiteFileReaderImportsTheSitesListedIntoTheMunicipalityTheyWereListedFor)
{
    const QString in = appFolder() + QStringLiteral("/in");
    WriteOldSiteFile(in, 203, QStringLiteral("久留米市"), {{"9", 9, u"久九"}});
    WriteOldSiteFile(in, 216, QStringLiteral("小郡市"), {{"8", 8, u"小八"}});
    WriteOldSiteFile(in, kMergedAway.code, QString::fromUtf16(kMergedAway.name), {{"7", 7, u"大七"}});
    auto* reader = new kl_02_rest;
    window_ = reader;
    reader->show();
    reader->activateWindow();
    QApplication::setActiveWindow(reader);
    findKey();
    if (HasFatalFailure()) return;
    reader->FD_Path->setText(in);
    auto list = [&](double code) {
        type(code, true);
        ui::script::reset();
        ui::script::answer(ui::vbOK);  // read from the folder
        testsupport::click(reader->CSCmdBtn1[0]);
        settle();
        ASSERT_EQ(reader->vaSpread1->MaxRows(), 1);
        reader->vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
    };
    auto import = [&] {
        ui::script::reset();
        testsupport::click(reader->CSCmdBtn1[1]);
        settle();
    };
    // The site rows stored with the one imported, as the file gives its key and 略称.
    auto withSite = [](Rows rows, double code, const QString& name, const OldSite& site) {
        rows.push_back({});
        for (Row& row : rows) {
            if (!row.empty()) continue;
            row = {{QStringLiteral("市区町村№"), QString::number(code)},
                   {QStringLiteral("市区町村"), name},
                   {QStringLiteral("標準宅地番号"), QString::fromUtf8(site.site)},
                   {QStringLiteral("標準宅地番号１"), QString::number(site.n1)},
                   {QStringLiteral("標準宅地番号２"), QStringLiteral("0")},
                   {QStringLiteral("略称"), QString::fromUtf16(site.abbreviation)}};
        }
        return rows;
    };
    // Of the rows stored, the fields withSite names.
    auto keyed = [](const Rows& rows) {
        Rows out;
        for (const Row& row : rows) {
            Row r;
            for (const char16_t* f :
                 {u"市区町村№", u"市区町村", u"標準宅地番号", u"標準宅地番号１", u"標準宅地番号２", u"略称"})
                r[QString::fromUtf16(f)] = row.at(QString::fromUtf16(f));
            out.push_back(r);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    auto sorted = [](Rows rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const auto siteFile = [](double code) { return InDataFile(kelst::SiteRecordFile, code); };
    const QString key = QStringLiteral("市区町村№");

    {
        SCOPED_TRACE("merged away");
        const QString stored = QString::fromUtf16(kMergedAway.name);
        const Rows before = StoredRows(siteFile(kMergedAway.code), key, kMergedAway.code);
        list(kMergedAway.code);
        if (HasFatalFailure()) return;
        EXPECT_EQ(key_->ShownName().trimmed(), stored);
        import();
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
        const Rows after = StoredRows(siteFile(kMergedAway.code), key, kMergedAway.code);
        ASSERT_EQ(after.size(), before.size() + 1);
        // The sites stored before are as they were, field by field.
        Rows kept;
        for (const Row& row : after)
            if (row.at(QStringLiteral("標準宅地番号")) != u"7") kept.push_back(row);
        EXPECT_EQ(RowsText(kept), RowsText(before));
        EXPECT_EQ(keyed(after), sorted(withSite(keyed(before), kMergedAway.code, stored, {"7", 7, u"大七"})));
    }
    {
        SCOPED_TRACE("a number typed after the listing");
        const QString kurume = QStringLiteral("久留米市");
        const Rows before = StoredRows(siteFile(203), key, 203);
        const QByteArray kurumeFile = testsupport::readBytes(siteFile(203));
        const QByteArray ogoriFile = testsupport::readBytes(siteFile(216));
        list(203);
        if (HasFatalFailure()) return;
        // A number no master holds: the button says it and imports nothing.
        type(998, false);
        import();
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 998)});
        EXPECT_TRUE(testsupport::readBytes(siteFile(203)) == kurumeFile) << "the listed municipality's sites written";
        EXPECT_EQ(Cell(reader->vaSpread1, 1, 1), QStringLiteral("1"));
        // Another municipality: the sites listed go into their own.
        type(216, false);
        import();
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
        EXPECT_TRUE(testsupport::readBytes(siteFile(216)) == ogoriFile) << "the number typed had its sites written";
        EXPECT_FALSE(QFileInfo::exists(siteFile(998)));
        const Rows after = StoredRows(siteFile(203), key, 203);
        ASSERT_EQ(after.size(), before.size() + 1);
        Rows kept;
        for (const Row& row : after)
            if (row.at(QStringLiteral("標準宅地番号")) != u"9") kept.push_back(row);
        EXPECT_EQ(RowsText(kept), RowsText(before));
        EXPECT_EQ(keyed(after), sorted(withSite(keyed(before), 203, kurume, {"9", 9, u"久九"})));
    }
}

}  // namespace

QStringList WindowsSavingRows()
{
    QStringList names;
    for (const KeyWindow& k : KeyWindows()) names << QString::fromLatin1(k.name);
    // Its rows shown are saved by its import (the test of the site-file reader above).
    names << QStringLiteral("kl_02_rest");
    return names;
}

std::vector<std::pair<QString, QString>> WindowsSavingNoRows()
{
    return {
        {QStringLiteral("FrmCsvExp"), QStringLiteral("writes the municipality's stored rows out to a CSV file")},
        {QStringLiteral("FrmCsvImp"),
         QStringLiteral("writes a CSV file's records into the municipality named when the run starts; it shows none")},
        {QStringLiteral("kl_02_0"),
         QStringLiteral("lists a municipality's sites; its commands act on the sites marked, by the keys listed")},
        {QStringLiteral("kl_06"), QStringLiteral("ranks a municipality's sites; it stores nothing")},
        {QStringLiteral("kl_10"), QStringLiteral("ranks a municipality's sites; it stores nothing")},
    };
}

}  // namespace municipalitykeys
