/*
 * Gives window tests a common base with short forms for building a site key, reading an ini value
 * and listing the prompts shown so far. A second fixture on top of it stores a small set of sites
 * before each test. The free functions send key events straight to a given widget, synchronously,
 * so any effect is there when they return.
 */
#pragma once
// The site-record window's fixtures and key helpers, shared by kl_02_test.cpp
// and its neighbours (map in kl_02_test.cpp).

#include "sites_fixture.h"

#include "common/form_utilities.h"
#include "common/settings_files.h"
#include "data/schema.h"
#include "kit/work_windows.h"
#include "masters/frmListBox.h"
#include "sites/depth_correction.h"
#include "sites/site_list.h"
#include "sites/site_record.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>

#include <sqlite3.h>

namespace kl_02_window_fixture {

using namespace sitesfixture;

class SiteWindowTest : public SitesTest {
protected:
    static kelst::SiteKey chuo(double n1 = 12, double n2 = 0)
    {
        return Key(201, QStringLiteral("中央区"), QStringLiteral(""), n1, n2);
    }
    static QString ini(const char* section, const char* key, const QString& file)
    {
        return ZkGlobal::ReadIniString(QString::fromUtf8(section), QString::fromUtf8(key), file);
    }
    static std::vector<QString> prompts() { return ui::script::prompts(); }
};

class SiteListTest : public SiteWindowTest {
protected:
    void SetUp() override
    {
        SiteWindowTest::SetUp();
        // 整理番号 runs against the site number (site 1 gets 4, site 4 gets 1), so an ordering by one
        // cannot pass for the other.
        for (int i = 1; i <= 4; ++i)
            addSite(Key(201, QStringLiteral("中央区"), QStringLiteral("中央"), i),
                    {{QStringLiteral("整理番号"), vb::Variant(double(5 - i))},
                     {QStringLiteral("略称"), vb::Variant(QStringLiteral("第%1").arg(i))}});
        // Another code and ward, with no field values given.
        addSite(Key(305, QStringLiteral("北区"), QStringLiteral("北"), 1));
    }
};

// Takes digits only: '7' gives Qt::Key_0 + 7, but digitValue() is -1 for a non-digit and would
// give another key.
inline void typeDigits(QWidget* field, const QString& digits)
{
    for (QChar ch : digits) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &release);
    }
}

// The events carry no text, so this suits keys that act by their code, not typed characters.
inline void pressKey(QWidget* field, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(field, &release);
}

}  // namespace kl_02_window_fixture
