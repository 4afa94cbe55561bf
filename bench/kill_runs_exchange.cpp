#include "kill_runs_exchange.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "exchange/exchange_runs.h"
#include "exchange/site_exchange.h"
#include "platform/jet/jet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace killexchange {

namespace {

constexpr int kSender = 5;  // the data file that writes the exchange files
constexpr int kReceiver = 1;

QString place() { return app::Folder() + QStringLiteral("/place"); }

struct Town {
    double number;
    const char16_t* name;
};
constexpr Town kOwn{101, u"千代田区"};            // the receiver holds it already
constexpr Town kNew{102, u"東牟婁郡那智勝浦町"};  // the receiver has nothing of it

// The town's site records and memo prices: sites Ａ1 … Ａn, the area and price given
// by the site and the data file, so that the sender's rows differ from the receiver's.
void addTown(const Town& t, int sites, double scale)
{
    const QString name = QString::fromUtf16(t.name);
    const int dataFile = kelst::State().CurrentDataFileNumber;
    for (exchange::Kind kind : {exchange::Kind::h, exchange::Kind::m}) {
        const QString path = exchange::MunicipalityDatabasePath(t.number, kind);
        {
            jet::DatabasePtr slot;
            if (kind == exchange::Kind::h)
                kelst::CreateSiteRecordDatabase(dataFile, path, slot, QFileInfo(path).fileName());
            else kelst::CreateMemoPriceDatabase(dataFile, path, slot, QFileInfo(path).fileName());
        }
        auto db = jet::OpenDatabase(path);
        db->BeginTrans();
        for (const QString& table : kind == exchange::Kind::h
                                        ? QStringList{QStringLiteral("主テーブル"), QStringLiteral("サブテーブル")}
                                        : QStringList{QStringLiteral("主テーブル")}) {
            auto rs = db->OpenRecordset(table, jet::dbOpenTable);
            for (int i = 1; i <= sites; ++i) {
                rs->AddNew();
                rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(t.number));
                rs->SetValue(QStringLiteral("市区町村"), vb::Variant(name));
                rs->SetValue(QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("Ａ")));
                rs->SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(double(i)));
                rs->SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(0.0));
                if (table == u"主テーブル" && kind == exchange::Kind::h)
                    rs->SetValue(QStringLiteral("地積"), vb::Variant(scale * (100 + i)));
                if (kind == exchange::Kind::m)
                    rs->SetValue(QStringLiteral("今回標準価格A"), vb::Variant(scale * 1000000 * (100 + i)));
                rs->Update();
            }
        }
        db->CommitTrans();
        db->Close();
    }
}

exchange::Choices choices()
{
    exchange::Choices c;
    for (const Town& t : {kOwn, kNew}) c.municipalities.push_back({t.number, QString::fromUtf16(t.name), true});
    c.kinds[static_cast<std::size_t>(exchange::Kind::h)] = true;
    c.kinds[static_cast<std::size_t>(exchange::Kind::m)] = true;
    c.ownDataOnly = false;
    c.prefectureCode = 13;
    c.appraiserNumber = 42;
    c.appraiserName = QStringLiteral("山田太郎");
    c.place = place();
    return c;
}

}  // namespace

bool IsKind(const QString& kind) { return kind == u"exchange"; }

int Prepare(const QString& dir, const std::function<QString(const QString&)>& dump)
{
    kelst::RuntimeState& s = kelst::State();
    s.CurrentDataFileNumber = kSender;
    addTown(kOwn, 40, 3);
    addTown(kNew, 20, 2);
    QDir().mkpath(place());
    exchange::View view;
    if (exchange::ExportRun(choices(), view, false) != exchange::RunEnd::Completed) return 2;
    s.CurrentDataFileNumber = kReceiver;
    addTown(kOwn, 20, 1);
    QFile before(dir + QStringLiteral("/before.txt"));
    return before.open(QIODevice::WriteOnly) && before.write(dump(kelst::CurrentDataFileFolder()).toUtf8()) >= 0 ? 0
                                                                                                                 : 2;
}

void Drive()
{
    exchange::View view;
    exchange::ImportRun(choices(), view, false);
}

}  // namespace killexchange
