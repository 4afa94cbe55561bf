// The site list's geocoding run (緯度経度取得) and its progress panel.

#include "platform/outside_headers.h"

#include "common/settings_files.h"
#include "data/table_names.h"
#include "kit/field_guard.h"
#include "sites/kl_02_0.h"

#include "common/database_access.h"
#include "common/geocoding.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "sites/site_record.h"
#include "sites/site_record_io.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// The panel is a child frame laid over the dialog, not a window of its own, and it is built
// hidden. GeocodeMarkedSites centres, raises and hides it. SetCommandsEnabled leaves it out of its
// list, so cmdBreak stays clickable while the rest of the dialog is off.
void kl_02_0::BuildProgressPanel()
{
    SSMsg = new QFrame(this);
    SSMsg->setObjectName(QStringLiteral("SSMsg"));
    SSMsg->setFrameShape(QFrame::Panel);
    SSMsg->setFrameShadow(QFrame::Raised);
    SSMsg->setStyleSheet(QStringLiteral("#SSMsg { background: rgb(192,192,192); }"));
    SSMsg->setFixedSize(6405 / 15, 1995 / 15);
    auto* v = new QVBoxLayout(SSMsg);
    v->setContentsMargins(12, 8, 12, 8);
    lblMsg[0] = new QLabel(QStringLiteral("ただいま処理中です．．．"), SSMsg);
    lblMsg[0]->setObjectName(QStringLiteral("lblMsg_0"));
    QFont bold = lblMsg[0]->font();
    bold.setBold(true);
    bold.setPointSize(12);
    lblMsg[0]->setFont(bold);
    lblMsg[0]->setAlignment(Qt::AlignCenter);
    lblMsg[1] = new QLabel(SSMsg);
    lblMsg[1]->setObjectName(QStringLiteral("lblMsg_1"));
    lblMsg[1]->setAlignment(Qt::AlignCenter);
    lblMsg[1]->setStyleSheet(QStringLiteral("color: rgb(0,128,0);"));
    CSMeter1 = new QProgressBar(SSMsg);
    CSMeter1->setObjectName(QStringLiteral("CSMeter1"));
    CSMeter1->setTextVisible(false);
    cmdBreak = kelst::LeavingButton(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), SSMsg));
    cmdBreak->setObjectName(QStringLiteral("cmdBreak"));
    cmdBreak->setAutoDefault(false);
    // A click only raises stopRequest_. CheckStopRequest reads it between two rows, so a row
    // already being worked on is finished first.
    connect(cmdBreak, &QPushButton::clicked, this, [this] { cmdBreak_Click(); });
    v->addWidget(lblMsg[0]);
    v->addWidget(lblMsg[1]);
    v->addWidget(CSMeter1);
    v->addWidget(cmdBreak, 0, Qt::AlignHCenter);
    SSMsg->hide();
}

// Calls must come in pairs, off and then on. Off notes each action's state and on puts that state
// back, so an action that was already disabled before the run is still disabled after it. A second
// off in a row would note every action as disabled and lose the real states.
void kl_02_0::SetCommandsEnabled(bool on)
{
    if (!on) {
        enabledBeforeRun_.clear();
        for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
            enabledBeforeRun_.emplace_back(a, a->isEnabled());
            a->setEnabled(false);
        }
    } else {
        for (const auto& [a, was] : enabledBeforeRun_) a->setEnabled(was);
        enabledBeforeRun_.clear();
    }
    // No earlier state is kept for these widgets: they simply follow the argument.
    for (QWidget* w :
         {static_cast<QWidget*>(vaSpread1), static_cast<QWidget*>(SSPanel1[0]), static_cast<QWidget*>(SSCommand1[0]),
          static_cast<QWidget*>(SSCommand1[1]), static_cast<QWidget*>(List1)})
        w->setEnabled(on);
    if (QWidget* bar = findChild<QWidget*>(QStringLiteral("SSActiveToolBars1"))) bar->setEnabled(on);
}

// processEvents delivers the waiting click on cmdBreak, so the flag has to be tested after it. A
// refusal clears the flag, otherwise the question would come back at the next row. A confirmed
// stop leaves it set, and the next run resets it.
bool kl_02_0::CheckStopRequest()
{
    QApplication::processEvents();
    if (!stopRequest_) return false;
    if (ui::MsgBox(QStringLiteral("処理を中止します。よろしいですか？"), ui::vbQuestion | ui::vbYesNo) == ui::vbYes)
        return true;
    stopRequest_ = false;
    return false;
}

// The grid holds only the municipality's number, so its name is looked up in the current
// prefecture's code master. Without that file or without a row for the number, the name stays
// empty and the address is built from the other parts.
QString kl_02_0::BuildRowAddress(int row) const
{
    auto cell = [this, row](int col) {
        vb::Variant v;
        vaSpread1->GetText(col, row, v);
        return v.toText();
    };
    QString name;
    const QString codes = kl_mst::CodeMasterPath(3, kelst::State().CurrentPrefectureCode);
    if (ZkGlobal::FileExists(codes)) {
        const double municipality = DAV_EVI::NullToNumber(vb::Variant(cell(sites::kListMunicipalityNo))).numberValue();
        DAV_EVI::WithDatabase(codes, [&](jet::Database& db) {
            auto rs = db.OpenRecordset(QStringLiteral("SELECT 項目２ FROM %1 WHERE コード = ?").arg(schema::kMainTable),
                                       jet::dbOpenSnapshot, {vb::Variant(municipality)});
            if (!rs->IsEOF()) name = DAV_EVI::NullToEmpty(rs->Value(0)).toText();
        });
    }
    return MduMap::BuildAddressText(kelst::State().CurrentPrefectureName, name, cell(sites::kListAddress),
                                    cell(sites::kListLocation));
}

// Takes the rows from top to bottom, and for each marked, unconfirmed one asks the service, stores
// the answer and removes the mark. The checks that return early stand before running_ is set, so
// they have no panel or commands to restore.
void kl_02_0::GeocodeMarkedSites()
{
    // The run lets window events through between rows, so a second call could arrive while the
    // first is still going.
    if (running_) return;
    if (MduMap::GeocodeServiceSetting().url.isEmpty()) {
        ui::MsgBox(QStringLiteral("緯度経度を取得するサービスのアドレスが設定されていません。") +
                       QStringLiteral("\r\n") +
                       QStringLiteral("%1 の [Geocode] Url を設定してください。").arg(kelst::kSystemSettingsFileName),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // Uses the municipality of the listed rows, since the number in the filter panel may have been
    // changed after the search.
    const QString path = sites::SiteRecordPath(listed_.number[0]);
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("データが存在しません！"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    running_ = true;
    notFound_ = 0;
    lblMsg[0]->setText(QStringLiteral("ただいま緯度経度を取得しています..."));
    lblMsg[1]->setText(QString());
    const int rows = vaSpread1->MaxRows();
    // A QProgressBar with the range 0 to 0 shows a busy animation, so an empty list still gets a
    // maximum of 1.
    CSMeter1->setRange(0, std::max(rows, 1));
    CSMeter1->setValue(0);
    SSMsg->move((width() - SSMsg->width()) / 2, (height() - SSMsg->height()) / 2);
    SSMsg->show();
    SSMsg->raise();
    // Has to come before the first CheckStopRequest, which lets clicks through.
    SetCommandsEnabled(false);
    stopRequest_ = false;
    bool stopped = false;

    auto cell = [this](int col, int row) {
        vb::Variant v;
        vaSpread1->GetText(col, row, v);
        return v.toText();
    };
    // An empty cell counts as 0, so a site with a blank confirmed column is treated as not
    // confirmed.
    auto number = [&](int col, int row) {
        const QString t = cell(col, row);
        return t.isEmpty() ? 0.0 : DAV_EVI::NullToNumber(vb::Variant(t)).numberValue();
    };
    // The file is opened for each write only: the run waits on the service between
    // rows, and the file is not held while it does.
    for (int r = 1; r <= rows; ++r) {
        // A stop undoes nothing: rows already handled keep their new coordinates and have lost
        // their marks, so starting again goes on with the marked rows that are left.
        if (CheckStopRequest()) {
            stopped = true;
            break;
        }
        CSMeter1->setValue(r);
        if (!IsMarked(r) || number(sites::kListConfirmed, r) != 0) continue;
        const kelst::SiteKey key = sites::SiteListRowKey(vaSpread1, r);
        // A row with a blank site number and 0 in both further numbers names no site. It is passed
        // over with its mark kept.
        if (vb::Trim(key.SiteNumber).isEmpty() && key.SiteNumber1 == 0 && key.SiteNumber2 == 0) continue;
        const QString address = BuildRowAddress(r);
        QString latitude, longitude, status;
        // With an empty address the service is not asked; the three texts stay empty and nothing
        // is stored.
        if (!address.isEmpty()) {
            lblMsg[1]->setText(key.SiteNumber + u' ' + vb::CStr(vb::Variant(key.SiteNumber1)) + QStringLiteral(" - ") +
                               vb::CStr(vb::Variant(key.SiteNumber2)));
            // Paints the site's number at once, because no events are handled until the service
            // call returns.
            lblMsg[1]->repaint();
            MduMap::GeocodeAddressRetry(address, latitude, longitude, status);
        }
        if (!latitude.isEmpty() && !longitude.isEmpty()) {
            // A text of 0 in either coordinate means that there is no point. An empty text is a
            // different case: it changes nothing and is not counted in notFound_.
            if (latitude == u"0" || longitude == u"0") {
                // No point found: the stored coordinates stay.
                ++notFound_;
            } else {
                DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
                    auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
                    // Seek works on the current index, so IDX1 is chosen first and the five key
                    // values follow in the index's order.
                    rs->SetIndex(QStringLiteral("IDX1"));
                    rs->Seek(QStringLiteral("="),
                             {vb::Variant(key.MunicipalityNo), vb::Variant(key.Municipality),
                              vb::Variant(key.SiteNumber), vb::Variant(key.SiteNumber1), vb::Variant(key.SiteNumber2)});
                    // Without a match there is no current record that Edit could open.
                    if (rs->NoMatch()) return;
                    rs->Edit();
                    rs->SetValue(QStringLiteral("緯度"), vb::Variant(latitude.toDouble()));
                    rs->SetValue(QStringLiteral("経度"), vb::Variant(longitude.toDouble()));
                    rs->Update();
                });
                vaSpread1->SetText(sites::kListLatitude, r, vb::Variant(latitude));
                vaSpread1->SetText(sites::kListLongitude, r, vb::Variant(longitude));
            }
        }
        // The mark goes whether or not a point was found, so sites without one are reported only
        // as a number in the closing message.
        SetMark(r, false);
    }

    // The site-record window shows what was written, and no later save puts the old
    // coordinates back.
    kelst::State().SiteAutoSaveSuppressed = 1;
    // Also done after a stop, since the rows before it are already in the file.
    kelst::LoadSiteRecord();
    QString message = stopped ? QStringLiteral("処理を中止しました。") : QStringLiteral("終了しました。");
    if (notFound_ > 0)
        message += QStringLiteral("\r\n\r\n") + QStringLiteral("位置が見つからなかった標準宅地：%1件").arg(notFound_) +
                   QStringLiteral("\r\n") + QStringLiteral("（これらの緯度経度は変更していません。）");
    ui::MsgBox(message, ui::vbInformation | ui::vbOKOnly);
    CSMeter1->setValue(0);
    SSMsg->hide();
    // The commands come back only after the closing message has been answered, so no other command
    // starts behind it.
    SetCommandsEnabled(true);
    running_ = false;
}
