/*
 * Writes web-map site records and neighbour pairs of the ticked municipalities to text files in
 * the data file's folder and sends them to the host by FTP. Open builds the window, fills the grid
 * from a Setup and shows it. The start button leads to Upload_Start, which checks the ticks, the
 * settings, the stored pairs and the older files before the first file is made. UploadRole and
 * UploadMode then choose between one site file per municipality, one for the row's appraiser, or
 * one per appraiser number found. The Make_ methods gather the text and pass it to writeAndPut,
 * sharing the session that Upload_Start sets up and takes down.
 */
#include "platform/outside_headers.h"

#include "webmap/Kl_Upload.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/file_operations.h"
#include "common/grid_helpers.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/trash_question.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "masters/master_files.h"
#include "masters/stored_pairs.h"
#include "neighbour/list_grids.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "webmap/web_map_records.h"
#include "webmap/window_parts.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <map>
#include <set>

namespace {

// Section and key are looked up by this exact spelling, half-width kana included; a changed
// character would leave an already stored upload time unfound.
constexpr kelst::StoredName kStampSection = u"ｱｯﾌﾟﾛｰﾄﾞ日付";
constexpr kelst::StoredName kStampKey = u"日付";
// Used both to write the stamp and to read it back. Disp also takes the first ten characters as
// the day, so the format has to keep starting with yyyy/MM/dd.
constexpr kelst::StoredName kStampFormat = u"yyyy/MM/dd H:mm:ss";

QString zkKelstIni() { return kelst::ProgramSettingsFilePath(app::Folder()); }

QString dataFilePath(const QString& name)
{
    // The folder is asked for at each call and not kept, so a path built here belongs to the data
    // file that is current at that moment.
    return ZkGlobal::AddTrailingBackslash(kelst::CurrentDataFileFolder()) + name;
}

// These three pad with zeros to a fixed width but never cut: three(7) gives 007, while three(1234)
// stays 1234. The padded parts make up the file names, so the widths must be the same wherever a
// name is built.
QString three(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
QString five(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

QString sitesPath(int municipality)
{
    return kelst::MunicipalityFilePath(kelst::CurrentDataFileFolder(), municipality, kelst::SiteRecordFile);
}
QString memoPath(int municipality)
{
    return kelst::MunicipalityFilePath(kelst::CurrentDataFileFolder(), municipality, kelst::MemoPriceFile);
}

// A database null becomes an empty text here, so callers can trim, compare or show the result
// without a null check of their own.
QString storedText(const vb::Variant& v) { return DAV_EVI::NullToEmpty(v).toText(); }

// The site file of one appraiser number of a municipality, as the run of every
// appraiser names it (an empty number counts as 0).
QString appraiserFileName(int prefecture, int municipality, double appraiser)
{
    // Takes the number as a double because it comes straight from the site records. With
    // prefecture 40, municipality 101 and appraiser 12 the code 12 is padded to 00012 and the name
    // is 4010100012.txt; a code of five or more characters is used as it is.
    const QString code = vb::Variant(appraiser).toText();
    const QString digits = code.size() >= 5 ? code : QString(5 - code.size(), u'0') + code;
    return two(prefecture) + three(municipality) + digits + QStringLiteral(".txt");
}

}  // namespace

Kl_Upload::Kl_Upload(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Kl_Upload"));
    setWindowTitle(QStringLiteral("ファイルアップロード"));
    // Open creates the window with new and keeps no pointer, so closing it is what frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    kelst::AddToolbar(this, {{u"戻る", u"ID_戻る"}}, [this](const QString& toolId) { HandleToolbarCommand(toolId); });

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(12, 6, 12, 6);
    auto* title = new QLabel(QStringLiteral("ファイルアップロード"), this);
    title->setObjectName(QStringLiteral("Label4"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    titleRow->addWidget(title);
    titleRow->addStretch();
    layout->addLayout(titleRow);

    auto* panel = new QGridLayout;
    panel->setContentsMargins(12, 6, 12, 6);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(makeButton(5, QStringLiteral("全ON")));
    ticks->addWidget(makeButton(6, QStringLiteral("全OFF")));
    ticks->addStretch();
    ticks->addWidget(makeButton(8, QStringLiteral("隣接地全ON")));
    ticks->addWidget(makeButton(9, QStringLiteral("隣接地全OFF")));
    panel->addLayout(ticks, 0, 0);

    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    // The order fixes the column numbers used in the rest of the code: 1 is the tick, 2 the
    // municipality number, 4 the appraiser code and 7 the neighbour-pair tick. Column 7 starts as
    // a static cell; Prepare turns it into a check box for the rows that may send pairs.
    static const kelst::TickListColumn columns[] = {{u"印", 4, grid::kTypeCheck},
                                                    {u"ｺｰﾄﾞ", 6, grid::kTypeNumber},
                                                    {u"市区町村", 20, grid::kTypeEdit},
                                                    {u"評価員ｺｰﾄﾞ", 10, grid::kTypeNumber},
                                                    {u"鑑定評価員", 18, grid::kTypeEdit},
                                                    {u"役職", 14, grid::kTypeEdit},
                                                    {u"隣接地アップロード", 18, grid::kTypeStatic}};
    kelst::SetupTickList(vaSpread1, columns);
    panel->addWidget(vaSpread1, 1, 0);

    // The side panel goes into column 1 beside the list. Only the list's column and row stretch,
    // so a larger window gives its extra room to the grid.
    BuildSidePanel(panel);
    panel->setColumnStretch(0, 1);
    panel->setRowStretch(1, 1);
    layout->addLayout(panel, 1);

    BuildStatusLines(layout);
}

// The prefecture, the hints, the start button and the time of the last upload.
void Kl_Upload::BuildSidePanel(QGridLayout* panel)
{
    auto* side = new QVBoxLayout;
    side->setContentsMargins(24, 0, 0, 0);
    auto* prefecture = new QHBoxLayout;
    lblKenNo = new QLabel(this);
    lblKenNo->setObjectName(QStringLiteral("lblKenNo"));
    lblKenName = new QLabel(this);
    lblKenName->setObjectName(QStringLiteral("lblKenName"));
    prefecture->addWidget(lblKenNo);
    prefecture->addWidget(new QLabel(QStringLiteral("："), this));
    prefecture->addWidget(lblKenName);
    prefecture->addStretch();
    side->addLayout(prefecture);
    side->addSpacing(16);
    const QString blue = QStringLiteral("color: #000080;");
    for (const char16_t* text :
         {u"アップロード開始ボタンをクリックしてください。", u"データは、1時間後に反映されます。"}) {
        auto* l = new QLabel(QString::fromUtf16(text), this);
        l->setStyleSheet(blue);
        side->addWidget(l);
    }
    side->addSpacing(16);
    QPushButton* start = makeButton(0, QStringLiteral("アップロード開始"));
    start->setMinimumSize(180, 44);
    side->addWidget(start, 0, Qt::AlignLeft);
    side->addSpacing(16);
    auto* stamp = new QHBoxLayout;
    lblUpload4 = new QLabel(QStringLiteral("最終アップロード："), this);
    lblUpload4->setObjectName(QStringLiteral("lblUpload_4"));
    lblDate = new QLabel(this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    stamp->addWidget(lblUpload4);
    stamp->addWidget(lblDate);
    stamp->addStretch();
    side->addLayout(stamp);
    side->addStretch();
    panel->addLayout(side, 1, 1);
}

// The message line and the progress bar.
void Kl_Upload::BuildStatusLines(QVBoxLayout* layout)
{
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(12, 6, 12, 6);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setStyleSheet(QStringLiteral("background: #C0C0C0;"));
    bottom->addWidget(Text1);
    CSMeter1 = new QProgressBar(this);
    CSMeter1->setObjectName(QStringLiteral("CSMeter1"));
    // A range of 0 to 0 would make Qt show a moving busy bar, so the idle bar gets a maximum of 1
    // with the value 0.
    CSMeter1->setRange(0, 1);
    CSMeter1->setValue(0);
    bottom->addWidget(CSMeter1);
    layout->addLayout(bottom);
}

// The index is both the slot in CSCmdBtn1 and the number that CSCmdBtn1_Click switches on, so a
// new button needs a free slot and a case there. Prepare and Upload_Start use slots 0, 8 and 9
// without a null check, which relies on the constructor having made them.
QPushButton* Kl_Upload::makeButton(int index, const QString& caption)
{
    CSCmdBtn1[index] = new QPushButton(caption, this);
    CSCmdBtn1[index]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(index));
    connect(CSCmdBtn1[index], &QPushButton::clicked, this, [this, index] { CSCmdBtn1_Click(index); });
    return CSCmdBtn1[index];
}

Kl_Upload::~Kl_Upload() = default;

// Prepare has to run before Disp, since Disp shows the window and Prepare fills the grid and hides
// the columns and buttons that the role does not use.
void Kl_Upload::Open(const Setup& setup)
{
    auto* window = new Kl_Upload;
    app::HostWindow(window);
    window->Prepare(setup);
    window->Disp();
}

void Kl_Upload::OpenForDataFile() { Open(DataFileSetup()); }

// Builds the setup from the title file: the prefecture from the main table and one row per
// municipality line. The role is not set here, so it keeps the default of Setup, and the appraiser
// fields of the rows stay at their defaults as well.
Kl_Upload::Setup Kl_Upload::DataFileSetup()
{
    Setup setup;
    const QString title = dataFilePath(kelst::kTitleFileName);
    if (!ZkGlobal::FileExists(title)) {
        ui::MsgBox(QStringLiteral("表題入力を先に行ってください！"), ui::vbInformation);
        return setup;
    }
    DAV_EVI::WithDatabase(title, [&](jet::Database& db) {
        auto head = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        // Seek works on the current index of a table-type recordset, so the index must be chosen
        // first. If record 1 is not found, the prefecture fields keep their defaults.
        head->SetIndex(QStringLiteral("IDX1"));
        head->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        if (!head->NoMatch()) {
            setup.prefectureCode = vb::CInt(DAV_EVI::NullToNumber(head->Value(QStringLiteral("県コード№"))));
            setup.prefectureName = vb::RTrim(storedText(head->Value(QStringLiteral("県コード"))));
        }
        auto lines = db.OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
        lines->SetIndex(QStringLiteral("IDX1"));
        for (; !lines->IsEOF(); lines->MoveNext()) {
            const double number = DAV_EVI::NullToNumber(lines->Value(QStringLiteral("市区町村№"))).numberValue();
            // Unused lines of the title have an empty or zero municipality number; NullToNumber
            // turns both into 0 and they get no row.
            if (number == 0) continue;
            Row row;
            row.municipality = static_cast<int>(number);
            row.municipalityName = storedText(lines->Value(QStringLiteral("市区町村")));
            setup.rows.push_back(row);
        }
    });
    return setup;
}

// Copies the setup into the window and fills the grid. UploadRole must be set before the rows are
// written, because it decides whether column 4 gets a code and whether column 7 gets a check box.
void Kl_Upload::Prepare(const Setup& setup)
{
    PrefectureCode = setup.prefectureCode;
    PrefectureName = setup.prefectureName;
    UploadRole = setup.role;
    // Matters only when the role is not 1. Mode 1 sends the sites of the row's own appraiser; mode
    // 2, chosen for prefecture code 40, sends a file for each appraiser number that the
    // municipality's sites hold.
    UploadMode = PrefectureCode == 40 ? 2 : 1;
    lblKenNo->setText(QString::number(PrefectureCode));
    lblKenName->setText(PrefectureName);
    vaSpread1->SetMaxRows(static_cast<int>(setup.rows.size()));
    int r = 0;
    for (const Row& row : setup.rows) {
        // Grid rows count from 1, so the counter goes up before the row is written.
        ++r;
        vaSpread1->SetRowValues(r,
                                {vb::Variant(QStringLiteral("0")), vb::Variant(static_cast<double>(row.municipality)),
                                 vb::Variant(row.municipalityName),
                                 UploadRole == 2 ? vb::Variant(static_cast<double>(row.appraiserCode)) : vb::Variant(),
                                 vb::Variant(row.appraiserName), vb::Variant(row.position)});
        // Only a row with this position under role 2 gets an unlocked check box for the pairs. The
        // 0 set last gives it a defined unticked state, as Upload_Start compares the cell with 1.
        if (UploadRole == 2 && row.position == u"市区町村幹事") {
            vaSpread1->SetCol(7);
            vaSpread1->SetRow(r);
            vaSpread1->SetCellType(grid::kTypeCheck);
            vaSpread1->SetTypeCenter(true);
            vaSpread1->SetLock(false);
            vaSpread1->SetText(7, r, vb::Variant(QStringLiteral("0")));
        }
    }
    const bool perAppraiser = UploadRole == 2;
    // Columns 4 to 7 concern single appraisers and are hidden for the other roles; so are the two
    // buttons that tick column 7.
    for (int c = 4; c <= 7; ++c) {
        vaSpread1->SetCol(c);
        vaSpread1->SetRow(-1);
        vaSpread1->SetColHidden(!perAppraiser);
    }
    CSCmdBtn1[8]->setVisible(perAppraiser);
    CSCmdBtn1[9]->setVisible(perAppraiser);
}

// Shows the stored upload time and then the window. The day is tested first: if it is valid but
// the whole text does not fit kStampFormat, the day alone is shown. An empty text, or one whose
// month or day has a single digit, fails the first test and hides both labels.
void Kl_Upload::Disp()
{
    LastUploadText = ZkGlobal::ReadIniString(kStampSection, kStampKey, zkKelstIni());
    const QDate day = QDate::fromString(LastUploadText.left(10), QStringLiteral("yyyy/MM/dd"));
    if (day.isValid()) {
        const QDateTime stamp = QDateTime::fromString(LastUploadText, kStampFormat);
        lblDate->setText(stamp.isValid() ? stamp.toString(kStampFormat) : day.toString(QStringLiteral("yyyy/MM/dd")));
        lblUpload4->setVisible(true);
        lblDate->setVisible(true);
    } else {
        lblDate->clear();
        lblUpload4->setVisible(false);
        lblDate->setVisible(false);
    }
    show();
}

// Returns -1 for yes and 0 for no, so compare with 0 and not with 1. Only column 1 counts: a row
// ticked just for its neighbour pairs does not start a run.
int Kl_Upload::HasTickedRow() const
{
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (neighbour::CellText(*vaSpread1, 1, r) == u"1") return -1;
    return 0;
}

void Kl_Upload::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0: Upload_Start(0); break;
    case 5:
    case 6: webmap::SetTicks(*vaSpread1, 1, index == 5); break;
    case 8:
    case 9: webmap::SetTicks(*vaSpread1, 7, index == 8); break;
    default: break;
    }
}

// During a run this returns the session Upload_Start has made. The creation here serves a call
// outside a run, so that callers never meet a null pointer.
MduFtpVer::UploadSession& Kl_Upload::session()
{
    if (!session_) session_ = std::make_unique<MduFtpVer::UploadSession>(MduFtpVer::ReadUploadSettings());
    return *session_;
}

// Runs the whole upload on the calling thread. The checks come first and each can end the run
// before a file is written or sent; after them each ticked row goes through the Make_ methods for
// its role. A file that fails does not stop the loop, but a declined password does.
void Kl_Upload::Upload_Start(int iKbn)
{
    // Message boxes opened during a run process events, so a second start could arrive while the
    // first is still on the stack.
    if (running_) return;
    if (HasTickedRow() == 0) {
        ui::MsgBox(QStringLiteral("選択されたデータが有りません。"), ui::vbExclamation | ui::vbOKOnly,
                   QStringLiteral("ファイルアップロード"));
        return;
    }
    // The settings are read anew for each run, and the session is built from the same copy that is
    // checked here. Both remote folders must be set, the one for sites (false) and the one for
    // pairs (true), even if the run will send no pairs.
    const MduFtpVer::UploadSettings settings = MduFtpVer::ReadUploadSettings();
    if (settings.host.isEmpty() || settings.user.isEmpty() || MduFtpVer::RemoteFolder(settings, false).isEmpty() ||
        MduFtpVer::RemoteFolder(settings, true).isEmpty()) {
        ui::MsgBox(QStringLiteral("アップロード先が設定されていません。"), ui::vbExclamation | ui::vbOKOnly,
                   QStringLiteral("ファイルアップロード"));
        return;
    }
    if (!StoredPairsMaySend() || !OlderFilesMayGo()) return;
    // From here to the end of the loop closeEvent refuses to close the window. Any new exit
    // between these points has to reset the flag, the session and the button, or the window could
    // be neither closed nor used again.
    running_ = true;
    session_ = std::make_unique<MduFtpVer::UploadSession>(settings);
    CSCmdBtn1[0]->setEnabled(false);
    const int n = vaSpread1->MaxRows();
    for (int row = 1; row <= n; ++row) {
        // The user declined the password: the run stopped, as its box said once.
        if (session_->Declined()) break;
        if (neighbour::CellText(*vaSpread1, 1, row) != u"1") continue;
        // Named before the run as left out: no file.
        if (!webmap::MunicipalityFault(vb::Variant(neighbour::CellText(*vaSpread1, 2, row))).isEmpty()) continue;
        const int municipality = static_cast<int>(vb::Val(neighbour::CellText(*vaSpread1, 2, row)));
        // Role 1 sends one site file and one pair file per municipality. Otherwise the mode picks
        // the site files, and pairs go only for rows with a tick in column 7.
        if (UploadRole == 1) {
            Make_Data(municipality, iKbn);
            Make_Neighbor_Data(municipality, iKbn);
        } else {
            const int appraiser = static_cast<int>(vb::Val(neighbour::CellText(*vaSpread1, 4, row)));
            if (UploadMode == 1) Make_Data_HyokaCD(municipality, appraiser, iKbn);
            else Make_Data_All(municipality, iKbn);
            if (neighbour::CellText(*vaSpread1, 7, row) == u"1")
                Make_Neighbor_Data_HyokaCD(municipality, appraiser, iKbn);
        }
    }
    // Dropping the session makes the next run start with fresh settings and a cleared declined
    // state.
    session_.reset();
    CSCmdBtn1[0]->setEnabled(true);
    running_ = false;
}

// Returns false when a database could not be read or the user chose not to send; Upload_Start then
// stops with nothing written.
bool Kl_Upload::StoredPairsMaySend()
{
    // Every record the run would send, read before anything is sent: those whose stored
    // pairs the masters no longer give are named once, sent as stored or not at all.
    kl_mst::StoredPairList stale;
    const int n = vaSpread1->MaxRows();
    for (int row = 1; row <= n; ++row) {
        if (neighbour::CellText(*vaSpread1, 1, row) != u"1") continue;
        // A municipality whose number the service cannot key on gets no file (the number
        // is part of the file's name): it is named as left out with the records.
        const QString number = neighbour::CellText(*vaSpread1, 2, row);
        if (const QString fault = webmap::MunicipalityFault(vb::Variant(number)); !fault.isEmpty()) {
            stale.Leave(QStringLiteral("市区町村 ") + number + u' ' + neighbour::CellText(*vaSpread1, 3, row), fault);
            continue;
        }
        const int municipality = static_cast<int>(vb::Val(number));
        const double appraiser = vb::Val(neighbour::CellText(*vaSpread1, 4, row));
        // Both flags repeat the choices of Upload_Start, so that the records examined are the ones
        // the run would send. A change to the routing there has to be made here too.
        const bool oneAppraiser = UploadRole != 1 && UploadMode == 1;
        const bool pairs = UploadRole == 1 || neighbour::CellText(*vaSpread1, 7, row) == u"1";
        // A missing site file is passed over without a word at this point; startSiteText reports
        // it when the run reaches the municipality.
        if (ZkGlobal::FileExists(sitesPath(municipality)) &&
            !DAV_EVI::WithDatabase(sitesPath(municipality), [&](jet::Database& db) {
                webmap::AddSitePairs(stale, db, PrefectureCode, [&](const jet::Recordset& site) {
                    return !oneAppraiser ||
                           DAV_EVI::NullToNumber(site.Value(QStringLiteral("担当鑑定士№"))).numberValue() == appraiser;
                });
            }))
            return false;
        const QString pairFile = dataFilePath(kelst::kBoundaryPairsName);
        if (pairs && ZkGlobal::FileExists(pairFile) && !DAV_EVI::WithDatabase(pairFile, [&](jet::Database& db) {
                webmap::AddNeighbourPairs(stale, db, PrefectureCode, {municipality});
            }))
            return false;
    }
    return stale.AskToSend(QStringLiteral("送信"));
}

// Collects the paths the run may write and asks once for all of them whether existing files may be
// replaced. The names must match those the Make_ methods build, otherwise a file would be
// overwritten without having been part of the question.
bool Kl_Upload::OlderFilesMayGo()
{
    QStringList targets;
    const int n = vaSpread1->MaxRows();
    for (int row = 1; row <= n; ++row) {
        if (neighbour::CellText(*vaSpread1, 1, row) != u"1") continue;
        if (!webmap::MunicipalityFault(vb::Variant(neighbour::CellText(*vaSpread1, 2, row))).isEmpty()) continue;
        const int municipality = static_cast<int>(vb::Val(neighbour::CellText(*vaSpread1, 2, row)));
        const QString place = two(PrefectureCode) + three(municipality);
        if (UploadRole == 1) {
            targets << dataFilePath(place + QStringLiteral(".txt"))
                    << dataFilePath(QStringLiteral("n_") + place + QStringLiteral(".txt"));
            continue;
        }
        const int appraiser = static_cast<int>(vb::Val(neighbour::CellText(*vaSpread1, 4, row)));
        // Mode 1 knows its file from the row alone. Mode 2 has to read the sites for their
        // appraiser numbers; the set keeps each number once, and null and 0 fall together as 0, as
        // they do in Make_Data_All.
        if (UploadMode == 1) {
            targets << dataFilePath(place + five(appraiser) + QStringLiteral(".txt"));
        } else if (ZkGlobal::FileExists(sitesPath(municipality))) {
            // One file per appraiser number the sites hold.
            std::set<double> numbers;
            if (!DAV_EVI::WithDatabase(sitesPath(municipality), [&](jet::Database& db) {
                    auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
                    for (; !rs->IsEOF(); rs->MoveNext())
                        numbers.insert(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("担当鑑定士№"))).numberValue());
                }))
                return false;
            for (const double number : numbers)
                targets << dataFilePath(appraiserFileName(PrefectureCode, municipality, number));
        }
        if (neighbour::CellText(*vaSpread1, 7, row) == u"1")
            targets << dataFilePath(QStringLiteral("n_") + place + five(appraiser) + QStringLiteral(".txt"));
    }
    return kelst::MayReplaceWithoutTrash(targets, kelst::Links::WrittenThrough);
}

// Writes the local file and then sends it; true means that both steps worked. If writing fails,
// the user sees the path and the error and no transfer is tried, so an older local file is not
// sent in its place. pairFile selects the remote folder.
bool Kl_Upload::writeAndPut(webmap::RemadeFile& file, const QString& name, const QString& content, bool pairFile)
{
    QString error;
    if (!file.write(content, &error)) {
        ui::MsgBox(QStringLiteral("ファイルを作成できませんでした。\r\n") + dataFilePath(name) +
                       QStringLiteral("\r\n") + error,
                   ui::vbExclamation | ui::vbOKOnly);
        return false;
    }
    return MduFtpVer::PutFileByFtp(name, MduFtpVer::RemoteFolder(session().settings(), pairFile), session());
}

// Ends one municipality's site upload. On failure the message line is cleared and the earlier
// stamp stays, on screen and in the settings file. On success the current time goes to both. Pair
// files do not pass through here, so their outcome has no effect on the stamp.
void Kl_Upload::finishSiteUpload(bool allArrived)
{
    CSMeter1->setValue(0);
    if (!allArrived) {
        Text1->clear();
        return;
    }
    Text1->setText(QStringLiteral("アップロード終了しました！"));
    LastUploadText = QDateTime::currentDateTime().toString(kStampFormat);
    ZkGlobal::WriteIniString(kStampSection, kStampKey, zkKelstIni(), LastUploadText);
    lblDate->setText(LastUploadText);
    lblUpload4->setVisible(true);
    lblDate->setVisible(true);
}

// False means the site file is missing and the user has been told, so the caller just returns.
bool Kl_Upload::startSiteText(int intSikuNo)
{
    Text1->setText(QStringLiteral("ただ今、データ作成中・・・・"));
    // The work that follows blocks the event loop, so without a direct repaint the message would
    // not appear until it is over.
    Text1->repaint();
    if (ZkGlobal::FileExists(sitesPath(intSikuNo))) return true;
    Text1->clear();
    ui::MsgBox(QStringLiteral("市区町村 ") + QString::number(intSikuNo) +
                   QStringLiteral(" の標準宅地調書が存在しませんでした。"),
               ui::vbOKOnly);
    return false;
}

// Turns the records of rs into web-map lines and hands each to take together with its record,
// which lets Make_Data_All sort the lines by appraiser. It starts at the current position, so rs
// must stand on its first record.
void Kl_Upload::readSiteLines(jet::Recordset& rs, int intSikuNo,
                              const std::function<void(const jet::Recordset&, const QString&)>& take)
{
    // For a dynaset or snapshot RecordCount covers only the records visited so far; going to the
    // end and back makes it complete. A table-type recordset knows its count already, and MoveLast
    // would fail on an empty one, hence the test for EOF.
    if (!rs.IsEOF() && rs.Type() != jet::dbOpenTable) {
        rs.MoveLast();
        rs.MoveFirst();
    }
    // The maximum is kept at 1 or more because an empty table would otherwise give the range 0 to
    // 0, the busy display.
    CSMeter1->setRange(0, std::max<int>(1, static_cast<int>(rs.RecordCount())));
    CSMeter1->setValue(0);
    // Both lookups are set up once per municipality and serve all of its records.
    const webmap::UseClassCodes useClasses(kl_mst::NumberMasterPath(2));
    webmap::MemoPrices memo(memoPath(intSikuNo));
    int done = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        // The meter steps before the fault test, so records that are left out count too and the
        // bar still reaches its maximum.
        webmap::StepMeter(CSMeter1, ++done);
        // Named before the run as left out: never sent.
        if (!webmap::SiteFault(rs).isEmpty()) continue;
        take(rs, webmap::WebMapRecordLine(rs, memo.Find(rs), PrefectureCode, webmap::SiteLocationText(rs),
                                          useClasses.CodeOf(storedText(rs.Value(QStringLiteral("用途区分")))),
                                          std::nullopt));
    }
}

// Makes the single site file of a municipality for role 1, with the records in the order of index
// IDX1. The lines are appended with nothing between them, so any line break has to be part of the
// line itself. If the read fails, the && keeps the partial content from being written or sent.
void Kl_Upload::Make_Data(int intSikuNo, int iKbn)
{
    const QString name = two(PrefectureCode) + three(intSikuNo) + QStringLiteral(".txt");
    webmap::RemadeFile remade(dataFilePath(name));
    if (!startSiteText(intSikuNo)) return;
    QString content;
    const bool read = DAV_EVI::WithDatabase(sitesPath(intSikuNo), [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        readSiteLines(*rs, intSikuNo, [&](const jet::Recordset&, const QString& line) { content += line; });
    });
    // An empty site table gives an empty file, so the host's copy is emptied too.
    finishSiteUpload(read && writeAndPut(remade, name, content, false));
}

// Makes the site file of one appraiser, with the number passed as a query parameter.
void Kl_Upload::Make_Data_HyokaCD(int intSikuNo, int intHyokaCd, int iKbn)
{
    const QString name = two(PrefectureCode) + three(intSikuNo) + five(intHyokaCd) + QStringLiteral(".txt");
    webmap::RemadeFile remade(dataFilePath(name));
    if (!startSiteText(intSikuNo)) return;
    QString content;
    bool noSite = false;
    const bool read = DAV_EVI::WithDatabase(sitesPath(intSikuNo), [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * From %1 WHERE %1.担当鑑定士№ = ?").arg(schema::kMainTable),
                                   jet::dbOpenDynaset, {vb::Variant(static_cast<double>(intHyokaCd))});
        // Set inside the callback and acted on after the database work is over. It stays false
        // when the read fails, so that case ends in finishSiteUpload(false) and not in the message
        // that no sites exist.
        noSite = rs->IsEOF();
        if (!noSite)
            readSiteLines(*rs, intSikuNo, [&](const jet::Recordset&, const QString& line) { content += line; });
    });
    if (noSite) {
        ui::MsgBox(QStringLiteral("市区町村 ") + QString::number(intSikuNo) + QStringLiteral(" には評価員コード ") +
                       QString::number(intHyokaCd) + QStringLiteral(" の標準宅地調書が存在しませんでした。"),
                   ui::vbOKOnly);
        return;
    }
    finishSiteUpload(read && writeAndPut(remade, name, content, false));
}

void Kl_Upload::Make_Data_All(int intSikuNo, int iKbn)
{
    if (!startSiteText(intSikuNo)) return;
    // The lines of each appraiser number, in ascending order of the number; an empty
    // number counts as 0.
    std::map<double, QString> files;
    const bool read = DAV_EVI::WithDatabase(sitesPath(intSikuNo), [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * From %1 ORDER BY %1.担当鑑定士№ ").arg(schema::kMainTable),
                                   jet::dbOpenSnapshot);
        readSiteLines(*rs, intSikuNo, [&](const jet::Recordset& row, const QString& line) {
            // The first line of a number creates its entry with an empty text, to which this and
            // later lines are added.
            files[DAV_EVI::NullToNumber(row.Value(QStringLiteral("担当鑑定士№"))).numberValue()] += line;
        });
    });
    if (!read) {
        finishSiteUpload(false);
        return;
    }
    // No entry means that readSiteLines passed on no line, so there is no file to write and the
    // stamp stays as it was.
    if (files.empty()) {
        finishSiteUpload(false);
        ui::MsgBox(QStringLiteral("市区町村 ") + QString::number(intSikuNo) +
                       QStringLiteral(" には標準宅地調書が登録されていません。"),
                   ui::vbOKOnly);
        return;
    }
    // One file that fails leaves the others to be uploaded; the stamp is made only
    // when every file arrived.
    bool allArrived = true;
    for (const auto& [appraiser, content] : files) {
        const QString name = appraiserFileName(PrefectureCode, intSikuNo, appraiser);
        webmap::RemadeFile remade(dataFilePath(name));
        if (!writeAndPut(remade, name, content, false)) allArrived = false;
    }
    finishSiteUpload(allArrived);
}

// Makes the pair file of a whole municipality; the nullopt means that no appraiser is given.
// Unlike a site file, an empty result is neither written nor sent.
void Kl_Upload::Make_Neighbor_Data(int intSikuNo, int iKbn)
{
    const QString name = QStringLiteral("n_") + two(PrefectureCode) + three(intSikuNo) + QStringLiteral(".txt");
    webmap::RemadeFile remade(dataFilePath(name));
    const QString pairs = dataFilePath(kelst::kBoundaryPairsName);
    if (!ZkGlobal::FileExists(pairs)) {
        ui::MsgBox(QStringLiteral("隣接地データは存在しませんでした。"), ui::vbOKOnly);
        return;
    }
    QStringList lines;
    if (!DAV_EVI::WithDatabase(pairs, [&](jet::Database& db) {
            lines = webmap::NeighbourPairLines(db, PrefectureCode, intSikuNo, std::nullopt);
        }))
        return;
    if (lines.isEmpty()) return;
    writeAndPut(remade, name, lines.join(QString()), true);
}

// Works as Make_Neighbor_Data does, but puts the appraiser's number in the file name and passes it
// as text to NeighbourPairLines.
void Kl_Upload::Make_Neighbor_Data_HyokaCD(int intSikuNo, int intHyokaCd, int iKbn)
{
    const QString name =
        QStringLiteral("n_") + two(PrefectureCode) + three(intSikuNo) + five(intHyokaCd) + QStringLiteral(".txt");
    webmap::RemadeFile remade(dataFilePath(name));
    const QString pairs = dataFilePath(kelst::kBoundaryPairsName);
    if (!ZkGlobal::FileExists(pairs)) {
        ui::MsgBox(QStringLiteral("隣接地データが存在しませんでした。"), ui::vbOKOnly);
        return;
    }
    QStringList lines;
    if (!DAV_EVI::WithDatabase(pairs, [&](jet::Database& db) {
            lines = webmap::NeighbourPairLines(db, PrefectureCode, intSikuNo, QString::number(intHyokaCd));
        }))
        return;
    if (lines.isEmpty()) return;
    writeAndPut(remade, name, lines.join(QString()), true);
}

void Kl_Upload::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == QStringLiteral("ID_戻る")) close();
}

// While a run is on, its methods are still on the stack and use this window's widgets. Closing
// would delete the window under them because of WA_DeleteOnClose, so the event is refused until
// running_ is false again.
void Kl_Upload::closeEvent(QCloseEvent* event)
{
    if (running_) {
        event->ignore();
        return;
    }
    app::CloseHostedWindow(event, closed_, [] {});
}
