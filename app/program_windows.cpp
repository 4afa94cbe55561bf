// One line per window that opens by name: the name and its static Open (see
// kit/work_windows.h). A name not listed here is offered disabled.

#include "platform/outside_headers.h"

#include "program_windows.h"

#include "boundary/kl_Ken_03.h"
#include "csvio/FrmCsvExp.h"
#include "csvio/FrmCsvImp.h"
#include "exchange/kl_02_rest.h"
#include "exchange/kl_fd2.h"
#include "exchange/kl_fd_2027.h"
#include "exchange/legacy/kl_fd.h"
#include "groups/kl_08.h"
#include "kit/work_windows.h"
#include "maintenance/KAN_BAKREST.h"
#include "maintenance/KAN_COPY.h"
#include "maintenance/KL_DEL.h"
#include "maintenance/frmDlgFileRemake.h"
#include "map/FrmMapDisp.h"
#include "map/FrmValosLogin.h"
#include "map/web_maps.h"
#include "mapexp/FrmMapExp.h"
#include "masters/SET_001.h"
#include "masters/kl_bun.h"
#include "masters/kl_code1.h"
#include "masters/kl_mst1.h"
#include "memoprice/kl_03.h"
#include "memoprice/kl_03_san.h"
#include "neighbour/kl_opt1.h"
#include "neighbour/kl_opt2.h"
#include "neighbour/kl_opt3.h"
#include "prefecture/kl_Ken_01.h"
#include "prefecture/kl_Ken_02.h"
#include "pricelist/kl_prn_03.h"
#include "pricelist/kl_prn_03_2.h"
#include "pricelist/price_list_export.h"
#include "ranking/kl_05.h"
#include "ranking/kl_06.h"
#include "ranking/kl_07.h"
#include "ranking/kl_072.h"
#include "ranking/kl_10.h"
#include "records/kl_prn_02.h"
#include "rename/Kl_Rename.h"
#include "representative/kl_09.h"
#include "representative/report_hooks.h"
#include "shell/kl_01.h"
#include "shell/kl_file.h"
#include "shell/kl_main.h"
#include "sites/kl_02.h"
#include "sites/kl_02_0.h"
#include "sites/kl_02_Conv.h"
#include "sites/kl_02_Hyo.h"
#include "sites/kl_02_IK.h"
#include "trend/kl_04.h"
#include "webmap/Kl_MakeData.h"
#include "webmap/Kl_Upload.h"

namespace app {

void RegisterProgramWindows()
{
    // One line a window, kept as a table (name, opener, arguments and how it is shown).
    // clang-format off
    RegisterWorkWindow(QStringLiteral("kl_file"), &kl_file::Open);        // (int data-file number), hosted
    RegisterWorkWindow(QStringLiteral("kl_main"), &kl_main::Open);        // (), hosted; the main menu a closing window brings back
    RegisterWorkWindow(QStringLiteral("kl_01"), &kl_01::Open);            // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_02"), &kl_02::Open);            // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_02_0"), &kl_02_0::Open);        // (int copy mode, -1 on), modal over kl_02
    RegisterWorkWindow(QStringLiteral("kl_02_IK"), &kl_02_IK::Open);      // (municipality number, name), modal
    RegisterWorkWindow(QStringLiteral("kl_02_Hyo"), &kl_02_Hyo::Open);    // (municipality number, name), modal
    RegisterWorkWindow(QStringLiteral("kl_02_Conv"), &kl_02_Conv::Open);  // (), modal
    RegisterWorkWindow(QStringLiteral("kl_03"), &kl_03::Open);            // (QString, int, int; not used), hosted
    RegisterWorkWindow(QStringLiteral("kl_04"), &kl_04::Open);            // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_05"), &kl_05::Open);            // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_06"), &kl_06::Open);            // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_07"), &kl_07::Open);            // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_072"), &kl_072::Open);          // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_10"), &kl_10::Open);            // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_prn_03"), &kl_prn_03::Open);    // (), modal
    RegisterWorkWindow(QStringLiteral("kl_prn_03_2"), &kl_prn_03_2::Open);  // (QPointer<kl_03> memo-price window), modal
    RegisterWorkWindow(QStringLiteral("kl_prn_02"), &kl_prn_02::Open);    // (SheetRequest), modal over its caller
    RegisterWorkWindow(QStringLiteral("SET_001"), &SET_001::Open);        // (), modal
    RegisterWorkWindow(QStringLiteral("kl_mst1"), &kl_mst1::Open);        // (int master number), modal
    RegisterWorkWindow(QStringLiteral("kl_code1"), &kl_code1::Open);      // (), on its own
    RegisterWorkWindow(QStringLiteral("kl_bun"), &kl_bun::Open);          // (SentencePick), on its own
    RegisterWorkWindow(QStringLiteral("kl_fd_2027"), &kl_fd_2027::Open);  // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_fd"), &kl_fd::Open);            // (), hosted; the main menu's "データ授受【旧形式】"
    RegisterWorkWindow(QStringLiteral("kl_08"), &kl_08::Open);            // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_fd2"), &kl_fd2::Open);          // (), modal
    RegisterWorkWindow(QStringLiteral("kl_02_rest"), &kl_02_rest::Open);  // (), modal
    RegisterWorkWindow(QStringLiteral("kl_opt1"), &kl_opt1::Open);        // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_opt2"), &kl_opt2::Open);        // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_opt3"), &kl_opt3::Open);        // (), hosted
    RegisterWorkWindow(QStringLiteral("KAN_BAKREST"), &KAN_BAKREST::Open);            // (mode, kind, data file), modal
    RegisterWorkWindow(QStringLiteral("KAN_COPY"), &KAN_COPY::Open);                  // (kind, source, destination), modal
    RegisterWorkWindow(QStringLiteral("frmDlgFileRemake"), &frmDlgFileRemake::Open);  // (), modal
    RegisterWorkWindow(QStringLiteral("KL_DEL"), &KL_DEL::Open);                      // (int mode), modal
    RegisterWorkWindow(QStringLiteral("kl_03_san"), &kl_03_san::Open);  // (memoprice::ReviewSite), modal
    RegisterWorkWindow(QStringLiteral("FrmCsvImp"), &FrmCsvImp::Open);  // (), hosted over the main menu
    RegisterWorkWindow(QStringLiteral("FrmCsvExp"), &FrmCsvExp::Open);  // (), hosted over the main menu
    RegisterWorkWindow(QStringLiteral("kl_Ken_01"), &kl_Ken_01::Open);                // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_Ken_02"), &kl_Ken_02::Open);                // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_Ken_03"), &kl_Ken_03::Open);                // (), hosted
    RegisterWorkWindow(QStringLiteral("kl_09"), &kl_09::Open);                        // (), hosted
    RegisterWorkWindow(QStringLiteral("FrmMapDisp"), &FrmMapDisp::Open);  // (caller name, reload), through ShowMapDisplay
    FrmMapDisp::InstallLoader();
    RegisterWorkWindow(QStringLiteral("FrmValosLogin"), &FrmValosLogin::Open);  // (), modal
    // (login ID, password, latitude, longitude, address): the web map service in the browser
    RegisterWorkWindow(QStringLiteral("MduZkValos"), &MduZkValos::OpenValosMapPage);
    // (latitude, longitude, address parts 1–3): the outside web-map search in the browser
    RegisterWorkWindow(QStringLiteral("mduPointMap"), &mduPointMap::ShowAddressOnWebMap);
    RegisterWorkWindow(QStringLiteral("Kl_MakeData"), &Kl_MakeData::Open);            // (), hosted
    RegisterWorkWindow(QStringLiteral("Kl_Upload"), &Kl_Upload::OpenForDataFile);     // (), hosted; the main menu's "ファイルアップロード"
    RegisterWorkWindow(QStringLiteral("Kl_Rename"), &Kl_Rename::Open);                // (), hosted, modeless
    RegisterWorkWindow(QStringLiteral("FrmMapExp"), &FrmMapExp::Open);                // (), hosted beside the data-file list
    // The correction-rate and study-object lists the memo-price print dialog starts.
    representative::RegisterMunicipalityReports();
    // The memo-price print dialog's spreadsheet export.
    pricelist::InstallPriceListExport();
    // clang-format on
}

}  // namespace app
