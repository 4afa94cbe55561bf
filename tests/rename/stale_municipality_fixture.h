#pragma once
// The conversion window over a master that changed under the stored data: data file 1
// with 203 久留米市's three sites, their memo prices and a neighbour price, and the
// window on its municipality panel, as the tests and the picture tool use it.

#include "rename_fixture.h"

#include "../masters/master_fixtures.h"
#include "key_events.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "rename/Kl_Rename.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

#include <map>
#include <memory>
#include <vector>

namespace stalefixture {

using namespace renamefixture;
using renaming::Kind;

const QString kMain = QStringLiteral("主テーブル");
const QString kPriceA = QStringLiteral("今回標準価格A");
const QString kKurume = QStringLiteral("久留米市");
const QString kNakagawa = QStringLiteral("那珂川市");

class StaleMunicipalityTest : public RenameTest {
protected:
    void SetUp() override
    {
        RenameTest::SetUp();
        // 203 久留米市's data: three sites with their memo prices, a neighbour price.
        const double prices[] = {1200000, 2500000, 2222600};
        const QString numbers[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        for (int i = 0; i < 3; ++i) {
            const kelst::SiteKey key = Key(203, kKurume, numbers[i], i + 1, 0);
            addSite(key, QStringLiteral("略%1").arg(i + 1), i + 1);
            addRow(203, Kind::MemoPrices, kMain, key, {{kPriceA, vb::Variant(prices[i])}});
        }
        jet::DatabasePtr slot;
        kelst::CreateOpt3Database(1, side("kl_opt3.MDB"), slot, QStringLiteral("kl_opt3.MDB"));
        slot.reset();
        addRowTo(side("kl_opt3.MDB"), kMain, Key(203, kKurume, QStringLiteral("A"), 1, 0));
        stored_ = folderFiles();
    }
    void TearDown() override
    {
        w.reset();
        QApplication::processEvents();
        delete kl_main::Loaded();
        RenameTest::TearDown();
    }

    // The window on its municipality panel, as the menu opens it.
    void open()
    {
        w = std::make_unique<Kl_Rename>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1366, 740);
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        w->SSCommand1[2]->click();  // 市区町村一括変換
    }
    // The data file as SetUp stored it, the trash empty.
    void restore()
    {
        w.reset();
        for (const QString& f : QDir(folder()).entryList(QDir::Files)) QFile::remove(folder() + u'/' + f);
        for (const auto& [name, bytes] : stored_) {
            QFile f(folder() + u'/' + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QDir(path(QStringLiteral("home/data/Trash"))).removeRecursively();
    }

    static void master(const std::vector<masterfixtures::CodeRow>& rows)
    {
        const QString p = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
        QFile::remove(p);
        masterfixtures::MakeCodeMaster(p, 3, rows);
    }
    // Types the number into the field and leaves it by Tab for its name.
    void typeCode(int field, int name, const QString& digits)
    {
        controls::NumberField* f = w->ImNumber1[field];
        f->setFocus(Qt::MouseFocusReason);
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(f, &in);
        f->selectAll();
        for (QChar c : digits) testsupport::key(f, Qt::Key_0 + c.digitValue(), QString(c));
        w->ImText1[name]->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    void typeName(int name, const QString& text)
    {
        auto* edit = w->ImText1[name]->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        testsupport::key(edit, Qt::Key_unknown, text);
        ASSERT_EQ(w->ImText1[name]->Text(), text);
    }
    void start()
    {
        w->CSCmdBtn1[5]->setFocus(Qt::MouseFocusReason);
        testsupport::click(w->CSCmdBtn1[5]);  // ③変換開始
        QApplication::processEvents();
    }
    // The files of the data file's folder with their bytes.
    static std::map<QString, QByteArray> folderFiles()
    {
        std::map<QString, QByteArray> out;
        for (const QString& name : QDir(folder()).entryList(QDir::Files | QDir::Hidden)) {
            QFile f(folder() + u'/' + name);
            if (f.open(QIODevice::ReadOnly)) out[name] = f.readAll();
        }
        return out;
    }
    std::vector<QString> prompts() const { return ui::script::prompts(); }

    std::unique_ptr<Kl_Rename> w;
    std::map<QString, QByteArray> stored_;
};

}  // namespace stalefixture
