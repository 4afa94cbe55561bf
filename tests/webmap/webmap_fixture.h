/*
 * Gives the web-map tests a small set of databases to run on. Each write helper has a creator make
 * the file, opens it again by path and adds rows one at a time, so the columns come from the
 * program's own creators and the field names here must match them. The helpers work on folders
 * that SetUp prepares, and addRows may be called repeatedly on one file because it appends. The
 * last two helpers go the other way and take written text apart for comparison.
 */
#pragma once
// A data file 0001 of prefecture 13 with a title, site records, memo prices,
// boundary pairs and the use-class master, for the web-map data and upload tests.

#include "data_file_fixture.h"
#include "test_support.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "masters/master_files.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class WebMapTest : public testsupport::DataFileTest {
protected:
    using Values = std::map<QString, vb::Variant>;

    void SetUp() override
    {
        // The base comes first because the calls below take their folders from it.
        DataFileTest::SetUp();
        kelst::RuntimeState& s = kelst::State();
        s.MasterFolder = path(QStringLiteral("MST"));
        // The two year fields must agree: 令和1 is 2019, so 令和9 is 2019 + 9 - 1 = 2027.
        s.TitleYear = 2027;
        s.TitleYearText = QStringLiteral("令和9");
        QDir().mkpath(s.MasterFolder);
        // What the runs replace or remove goes to a trash of the test's own.
        trash_.emplace(appFolder());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order. Without the reset the trash would last until the fixture
        // is destroyed, after the base has already torn down.
        trash_.reset();
        DataFileTest::TearDown();
    }

    // The use-class master: (行番号, 項目) rows.
    void writeUseClasses(const std::vector<std::pair<double, QString>>& rows)
    {
        const QString p = kl_mst::NumberMasterPath(2);
        jet::DatabasePtr slot;
        std::int16_t size = 255;
        kl_mst::CreateNumberMasterDatabase(size, p, slot);
        // Drops the handle passed to the creator before the file is opened again by path.
        slot.reset();
        auto db = jet::OpenDatabase(p);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const auto& [number, item] : rows) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), number);
            rs->SetValue(QStringLiteral("項目"), item);
            rs->Update();
        }
    }

    // One municipality of the title. With only number and name given, the row gets 分科会№ 0 and an
    // empty 分科会.
    struct TitleLine {
        double number;
        QString name;
        double block = 0;
        QString blockName{};
    };
    // Writes one head row for page 1, then one row per entry of lines and one per entry of blocks.
    // The two lists are independent: a block named in a line is not added to サブテーブル２ by itself.
    void writeTitle(double prefecture, const QString& prefectureName, double appraiser,
                    const std::vector<TitleLine>& lines, const std::vector<QString>& blocks = {})
    {
        const QString p = titleFile();
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, p, slot);
        slot.reset();
        auto db = jet::OpenDatabase(p);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), 1.0);
        rs->SetValue(QStringLiteral("県コード№"), prefecture);
        rs->SetValue(QStringLiteral("県コード"), prefectureName);
        rs->SetValue(QStringLiteral("担当不動産鑑定士№"), appraiser);
        rs->SetValue(QStringLiteral("担当不動産鑑定士"), QStringLiteral("鑑定 太郎"));
        rs->Update();
        auto sub = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        double row = 0;
        for (const TitleLine& l : lines) {
            sub->AddNew();
            // Incremented before use, so rows count from 1 in the order of the list.
            sub->SetValue(QStringLiteral("行番号"), ++row);
            sub->SetValue(QStringLiteral("市区町村№"), l.number);
            sub->SetValue(QStringLiteral("市区町村"), l.name);
            sub->SetValue(QStringLiteral("分科会№"), l.block);
            sub->SetValue(QStringLiteral("分科会"), l.blockName);
            sub->Update();
        }
        auto blocksTable = db->OpenRecordset(QStringLiteral("サブテーブル２"), jet::dbOpenTable);
        // The second sub-table has its own numbering, which starts again at 1.
        row = 0;
        for (const QString& b : blocks) {
            blocksTable->AddNew();
            blocksTable->SetValue(QStringLiteral("行番号"), ++row);
            blocksTable->SetValue(QStringLiteral("分科会"), b);
            blocksTable->Update();
        }
    }

    // Pads the number with zeros to three digits: 5 with "_h" gives kl_005_h.MDB, 101 with "_m"
    // gives kl_101_m.MDB. A fraction is cut off by the cast.
    QString municipalityFile(double number, const QString& suffix) const
    {
        return file(QStringLiteral("kl_%1%2.MDB").arg(static_cast<int>(number), 3, 10, QLatin1Char('0')).arg(suffix));
    }

    // Adds rows to 主テーブル of a municipality's site (_h) or memo (_m) file,
    // creating it when missing.
    void addRows(double number, const QString& suffix, const std::vector<Values>& rows)
    {
        const QString p = municipalityFile(number, suffix);
        if (!QFileInfo::exists(p)) {
            // The slot ends with this block, so it is released before the file is opened below.
            jet::DatabasePtr slot;
            const QString key = QFileInfo(p).fileName();
            // Any suffix other than _h gets the memo-price layout.
            if (suffix == u"_h") kelst::CreateSiteRecordDatabase(1, p, slot, key);
            else kelst::CreateMemoPriceDatabase(1, p, slot, key);
        }
        auto db = jet::OpenDatabase(p);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const Values& row : rows) {
            rs->AddNew();
            // Only the fields named in the map are set; the others keep what a new record starts
            // with.
            for (const auto& [field, value] : row) rs->SetValue(field, value);
            rs->Update();
        }
    }

    // Builds one row for addRows. The named arguments overwrite the same fields in more, while the
    // coordinates are only filled in when absent: more with 緯度 36.0 keeps 36.0 and gets 経度 139.5.
    static Values site(double municipality, const QString& name, const QString& number, double first, double second,
                       Values more = {})
    {
        more[QStringLiteral("市区町村№")] = municipality;
        more[QStringLiteral("市区町村")] = name;
        more[QStringLiteral("標準宅地番号")] = number;
        more[QStringLiteral("標準宅地番号１")] = first;
        more[QStringLiteral("標準宅地番号２")] = second;
        more.try_emplace(QStringLiteral("緯度"), 35.5);
        more.try_emplace(QStringLiteral("経度"), 139.5);
        return more;
    }

    // One boundary pair, side A against side B. The Variant members let a test store something
    // other than a plain number or text, such as Null.
    struct Pair {
        double prefecture;
        double municipalityA;
        double row;
        vb::Variant textA, firstA, secondA;
        vb::Variant municipalityB;
        vb::Variant textB, firstB, secondB;
    };
    void writePairs(const std::vector<Pair>& pairs)
    {
        const QString p = file(QStringLiteral("kl_ken_03.MDB"));
        jet::DatabasePtr slot;
        kelst::CreateBorderAdjustmentDatabase(1, p, slot, QStringLiteral("kl_ken_03.MDB"), 0);
        slot.reset();
        auto db = jet::OpenDatabase(p);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const Pair& x : pairs) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("県コード"), x.prefecture);
            rs->SetValue(QStringLiteral("市町村№A"), x.municipalityA);
            // Taken from the test as given, not counted here as in writeTitle, so a test can
            // choose its own numbering.
            rs->SetValue(QStringLiteral("行番号"), x.row);
            rs->SetValue(QStringLiteral("標準宅地番号A"), x.textA);
            rs->SetValue(QStringLiteral("標準宅地番号1A"), x.firstA);
            rs->SetValue(QStringLiteral("標準宅地番号2A"), x.secondA);
            rs->SetValue(QStringLiteral("市町村№B"), x.municipalityB);
            rs->SetValue(QStringLiteral("標準宅地番号B"), x.textB);
            rs->SetValue(QStringLiteral("標準宅地番号1B"), x.firstB);
            rs->SetValue(QStringLiteral("標準宅地番号2B"), x.secondB);
            rs->Update();
        }
    }

    // The file decoded by iconv from CP932, an independent reader; "" with a
    // failure recorded when iconv is missing or refuses the bytes.
    static QString readWithIconv(const QString& path)
    {
        const QString iconv = QStandardPaths::findExecutable(QStringLiteral("iconv"));
        if (iconv.isEmpty()) {
            ADD_FAILURE() << "iconv is missing";
            return QString();
        }
        QProcess p;
        p.start(iconv,
                {QStringLiteral("-f"), QStringLiteral("CP932"), QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
        // The wait also returns false when the process did not start or needs more than 30
        // seconds.
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << "iconv failed on " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
            return QString();
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The quoted items of one line (no quote inside an item: they are written as ＂).
    static QStringList items(QString line)
    {
        // The line end has to go first, or the closing quote would not be the last character.
        if (line.endsWith(QStringLiteral("\r\n"))) line.chop(2);
        // Too short to hold both outer quotes, so there are no items.
        if (line.size() < 2) return {};
        // Strips the outer quotes and splits at the inner ones: "a","b" becomes a","b and then a
        // and b. A line of just two quotes gives one empty item.
        return line.mid(1, line.size() - 2).split(QStringLiteral("\",\""));
    }

private:
    // Optional because it can only be built once SetUp knows the application folder.
    std::optional<testsupport::OwnTrash> trash_;
};
