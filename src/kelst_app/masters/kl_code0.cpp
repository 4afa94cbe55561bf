/*
 * Reads a prefecture's code list from an archive on a disc or in a folder and puts it into the
 * grid of the window that asked. CdReadKind picks municipalities (3), assessors (4) or
 * subcommittees (5) and must be set before Disp. A read runs from the button through cnv_main to
 * readList, which unpacks the list into the code folder, checks it, has it parsed and then fills
 * the owner's grid. cnv_main2 repeats this for prefectures 1 to 47 and has the owner save the grid
 * after each list read; bulkAgreed_ and declined_ carry the user's answer about replacing the
 * earlier list through that run.
 */
#include "platform/outside_headers.h"

#include "masters/kl_code0.h"

#include "common/app_folder.h"
#include "common/database_access.h"
#include "common/dialog_kit.h"
#include "common/file_dialogs.h"
#include "common/file_operations.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/text_code_page.h"
#include "common/trash_question.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "kit/field_guard.h"
#include "masters/code_master_grid.h"
#include "masters/ministry_cd_lists.h"
#include "platform/archive/archive.h"
#include "platform/fs/bounded_read.h"
#include "platform/fs/file_error_text.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using namespace kl_code0_lists;

QString kelstIni() { return kelst::SettingsFilePath(app::Folder()); }

// "\" is appended unless the right-trimmed text already ends in a separator.
QString addBackslash(const QString& path) { return ZkGlobal::AddTrailingBackslash(path); }

// The dot is part of the name, so callers just append the extension: kind 3 gives SIKUCHOU.ZIP,
// SIKUCHOU.LZH or SIKUCHOU.TXT. Another kind gives an empty string, which ArchiveName and ListName
// pass on.
QString baseName(int kind)
{
    switch (kind) {
    case 3: return QStringLiteral("SIKUCHOU.");
    case 4: return QStringLiteral("Hyoukain.");
    case 5: return QStringLiteral("Bunkakai.");
    default: return QString();
    }
}

// These texts begin with a particle because readList puts the folder in front of them. The default
// serves kind 5, as readList is entered with 3, 4 or 5.
QString missingArchiveMessage(int kind)
{
    switch (kind) {
    case 3: return QStringLiteral("に市区町村データが存在しません！");
    case 4: return QStringLiteral("に評価員データが存在しません！");
    default: return QStringLiteral("に分科会データが存在しません！");
    }
}

QString pickFolderMessage() { return QStringLiteral("『参照』ﾎﾞﾀﾝを押下してﾃﾞｰﾀが入っている場所を指定してください。"); }
QString extractFailedMessage() { return QStringLiteral("ﾌｧｲﾙの解凍に失敗しました。"); }

// A prefecture's list of municipalities, assessors or subcommittees runs to some
// hundreds of lines of a few hundred bytes: a list of more is no such list.
constexpr qint64 kMaxCodeListBytes = 16LL * 1024 * 1024;

}  // namespace

// Builds the dialog without an owner or a kind; the texts that depend on them follow in Disp.
kl_code0::kl_code0(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kl_code0"));
    setWindowTitle(QStringLiteral("ＦＤ読込"));
    resize(app::TwipsToPixels(9840), app::TwipsToPixels(7455));

    auto* outer = new QVBoxLayout(this);
    auto* heading = new QFrame(this);
    heading->setObjectName(QStringLiteral("SSPanel3"));
    heading->setFrameShape(QFrame::StyledPanel);
    heading->setAutoFillBackground(true);
    auto* headingLayout = new QHBoxLayout(heading);
    auto* label3 = new QLabel(QStringLiteral("国土交通省ＣＤ読込"), heading);
    label3->setObjectName(QStringLiteral("Label3"));
    QFont big = label3->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    label3->setFont(big);
    headingLayout->addWidget(label3);
    outer->addWidget(heading);

    auto* label4 =
        new QLabel(QStringLiteral("国土交通省から配布される【点検支援システムのCD】を挿入してください。"), this);
    label4->setObjectName(QStringLiteral("Label4"));
    outer->addWidget(label4);

    // The labels have to exist before the boxes are built: BuildSourceBox writes into number 1,
    // BuildFormatBox into 5 and 6. Adding them to a layout there hands them over to the group box.
    for (int i = 0; i < static_cast<int>(Label1.size()); ++i) {
        Label1[i] = new QLabel(this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    Label1[0]->setText(QStringLiteral("読込ファイル名："));
    Label1[0]->setStyleSheet(QStringLiteral("color: red;"));
    outer->addWidget(Label1[0]);

    BuildSourceBox(outer);
    BuildFormatBox(outer);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    outer->addWidget(Label2, 1);

    // Serves as the status line that setStatus writes to, hence read-only and without a frame.
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFrame(false);
    Text1->setReadOnly(true);
    Text1->setAlignment(Qt::AlignCenter);
    outer->addWidget(Text1);

    BuildButtons(outer);
}

// Where the data is read from.
void kl_code0::BuildSourceBox(QVBoxLayout* outer)
{
    auto* frame2 = new QGroupBox(QStringLiteral("ﾃﾞｰﾀ取得元"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* f2 = new QVBoxLayout(frame2);
    auto* pathRow = new QHBoxLayout;
    ImTxtPath = new QLineEdit(frame2);
    ImTxtPath->setObjectName(QStringLiteral("ImTxtPath"));
    auto* refer = new QPushButton(QStringLiteral("参照(&R)"), frame2);
    refer->setObjectName(QStringLiteral("CsCmdRefer"));
    connect(refer, &QPushButton::clicked, this, [this] { BrowseFolder(); });
    pathRow->addWidget(ImTxtPath, 1);
    pathRow->addWidget(refer);
    f2->addLayout(pathRow);
    // A general hint for now; Disp puts the owner's prefecture number in place of XX.
    Label1[1]->setText(QStringLiteral("※【\\DATA\\DataXX】のﾌｫﾙﾀﾞを指定してください。"));
    Label1[1]->setStyleSheet(QStringLiteral("color: red;"));
    f2->addWidget(Label1[1]);
    outer->addWidget(frame2);
}

// The form of the disc with its password.
void kl_code0::BuildFormatBox(QVBoxLayout* outer)
{
    auto* frame4 = new QGroupBox(QStringLiteral("形式"), this);
    frame4->setObjectName(QStringLiteral("Frame4"));
    auto* f4 = new QVBoxLayout(frame4);
    auto* formats = new QHBoxLayout;
    // The two buttons exclude each other because they share the parent frame4. Option1[1] alone is
    // asked later: it decides the archive's extension and whether the password is used.
    Option1[0] = new QRadioButton(QStringLiteral("H23形式(Zip)"), frame4);
    Option1[1] = new QRadioButton(QStringLiteral("H22形式(cp3)"), frame4);
    Option1[0]->setObjectName(QStringLiteral("Option1_0"));
    Option1[1]->setObjectName(QStringLiteral("Option1_1"));
    Option1[0]->setChecked(true);
    formats->addWidget(Option1[0]);
    formats->addWidget(Option1[1]);
    formats->addSpacing(24);
    Label1[5]->setText(QStringLiteral("パスワード"));
    formats->addWidget(Label1[5]);
    imTextPass = new QLineEdit(frame4);
    imTextPass->setObjectName(QStringLiteral("imTextPass"));
    imTextPass->setEchoMode(QLineEdit::Password);
    formats->addWidget(imTextPass, 1);
    f4->addLayout(formats);
    Label1[6]->setText(
        QStringLiteral("※パスワードが不明な場合は、取り込めません。各ｺｰﾄﾞ画面にて手入力をしてください。"));
    Label1[6]->setWordWrap(true);
    f4->addWidget(Label1[6]);
    outer->addWidget(frame4);
}

void kl_code0::BuildButtons(QVBoxLayout* outer)
{
    auto* buttons = new QHBoxLayout;
    // The position in this list is the command number of CSCmdBtn1_Click; the order on screen is
    // set separately below.
    const char16_t* captions[] = {u"読込開始", u"キャンセル", u"全国一括取込"};
    for (int i = 0; i < 3; ++i) {
        CSCmdBtn1[i] = new QPushButton(QString::fromUtf16(captions[i]), this);
        if (i == 1) kelst::SetLeavingButton(CSCmdBtn1[i]);
        CSCmdBtn1[i]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        connect(CSCmdBtn1[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
    }
    CSCmdBtn1[2]->setVisible(false);  // no command of the system shows it
    buttons->addWidget(CSCmdBtn1[2]);
    buttons->addStretch(1);
    buttons->addWidget(CSCmdBtn1[0]);
    buttons->addWidget(CSCmdBtn1[1]);
    outer->addLayout(buttons);
}

// The reader lives on the stack, which works because Disp returns only when the modal dialog has
// ended. The kind is set first, since Disp already shows the archive name made from it.
void kl_code0::Open(CdReaderOwner& owner, int kind)
{
    kl_code0 reader(owner.OwnerWindow());
    reader.CdReadKind = kind;
    reader.Disp(&owner);
}

// Fills in what depends on the owner and then runs the dialog. A null owner is accepted: the hint
// then shows DATA00, and a read ends without doing anything.
void kl_code0::Disp(CdReaderOwner* owner)
{
    owner_ = owner;
    const char16_t* lines[] = {
        u"国土交通省から配布される点検支援システムのＣＤが必要です。",
        u"そのＣＤの中に、￥DATA というフォルダが存在します。",
        u"\\DATAフォルダの中には、全国のフォルダが作成されています。",
        u"\\DATA\\DataXX　（ＸＸは県コードです。）",
        u"該当する県のフォルダ（\\DATA\\DataXX）を一度ＦＤに複写してください。",
        u"",
        u"※H22形式以前は、",
        u"\\DATA\\DataXXに入っているデータは、【暗号化】されているので、",
        u"直接取り込みは行えません。（拡張子は、ｃｐ３になっています。）",
        u"",
        u"【複合化】を行ってください。（複合化の方法は、国土交通省のマニュアルを参照）",
        u"複合化完了後、拡張子は、ｌｚｈになります。",
        u"なお、複合化したＦＤは保管することをお勧め致します。",
    };
    QString text;
    for (const char16_t* l : lines) text += QString::fromUtf16(l) + QStringLiteral("\r\n");
    Label2->setText(text);
    ZkGlobal::CenterForm(this);
    // The code is padded to two digits to match the folder names: 5 gives DATA05 and 13 gives
    // DATA13.
    const int code = owner_ ? static_cast<int>(owner_->PrefectureCode()) : 0;
    Label1[1]->setText(
        QStringLiteral("※【\\DATA\\DATA%1】のﾌｫﾙﾀﾞを指定してください。").arg(code, 2, 10, QLatin1Char('0')));
    ShowSourceFileName();
    ui::ShowModal(this);
}

void kl_code0::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window also gets show events when it is restored from the task bar; loading the path just
    // once keeps what the user has typed since.
    if (activated_) return;
    activated_ = true;
    ImTxtPath->setText(ZkGlobal::ReadIniString(QStringLiteral("国土庁CD"), QStringLiteral("Path"), kelstIni()));
}

// Remembers the folder for the next time, under the key showEvent reads, whether or not a list was
// read.
void kl_code0::closeEvent(QCloseEvent* e)
{
    ZkGlobal::WriteIniString(QStringLiteral("国土庁CD"), QStringLiteral("Path"), kelstIni(), ImTxtPath->text());
    QDialog::closeEvent(e);
}

// The chosen format supplies the extension: for kind 4 it is Hyoukain.LZH with the cp3 button
// checked and Hyoukain.ZIP otherwise. Empty for a kind without a list.
QString kl_code0::ArchiveName() const
{
    const QString base = baseName(CdReadKind);
    if (base.isEmpty()) return QString();
    return base + (Option1[1]->isChecked() ? QStringLiteral("LZH") : QStringLiteral("ZIP"));
}

QString kl_code0::ListName() const
{
    const QString base = baseName(CdReadKind);
    return base.isEmpty() ? QString() : base + QStringLiteral("TXT");
}

void kl_code0::ShowSourceFileName()
{
    const QString archive = ArchiveName();
    if (archive.isEmpty()) return;
    Label1[0]->setText(QStringLiteral("読込ファイル名：[") + archive + u']');
}

void kl_code0::BrowseFolder()
{
    QString title = QStringLiteral("ﾌｫﾙﾀﾞを選択してください");
    const QString picked = ZkGlobal::BrowseFolder(this, title, ImTxtPath->text());
    // An empty result means nothing was picked, so the path entered before stays.
    if (!picked.isEmpty()) ImTxtPath->setText(picked);
}

void kl_code0::setStatus(const QString& text)
{
    Text1->setText(text);
    // The read runs in the event handler without returning to the event loop, so an ordinary
    // update would show after the work; repaint draws the text at once.
    Text1->repaint();
}

// Both reads need a folder. The single read takes the prefecture's own folder, the bulk read the
// one above it, so the hint changes while the bulk read runs.
void kl_code0::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0:
        if (ImTxtPath->text().isEmpty()) {
            ui::MsgBox(pickFolderMessage(), ui::vbInformation);
            return;
        }
        cnv_main();
        return;
    case 1: close(); return;
    case 2:
        Label1[1]->setText(QStringLiteral("※【\\DATA】のﾌｫﾙﾀﾞを指定してください。"));
        if (ImTxtPath->text().isEmpty()) {
            ui::MsgBox(pickFolderMessage(), ui::vbInformation);
            return;
        }
        cnv_main2();
        Label1[1]->setText(QStringLiteral("※【\\DATA\\DataXX】のﾌｫﾙﾀﾞを指定してください。"));
        return;
    default: return;
    }
}

// Reads the list of the owner's prefecture into its grid. The argument 0 marks a single read,
// which asks before it starts.
void kl_code0::cnv_main()
{
    setStatus(QStringLiteral("読込を開始します。"));
    switch (CdReadKind) {
    case 3: TXT_SIKUCHOU(0); break;
    case 4: TXT_HYOKAIN(0); break;
    case 5: TXT_BUNKAKAI(0); break;
    default: break;
    }
    setStatus(QStringLiteral("終了しました！"));
}

// Goes through the prefectures with the path box and the owner as working state: both are set to
// the prefecture in turn, because readList takes the folder from the one and the code and name
// from the other.
void kl_code0::cnv_main2()
{
    if (!owner_) return;
    setStatus(QStringLiteral("読込を開始します。"));
    // Answers from an earlier run must not count for this one.
    bulkAgreed_ = false;
    declined_ = false;
    // Kept apart because the loop overwrites the path box; building on the box itself would nest
    // the folders.
    const QString base = ImTxtPath->text();
    const QString prefectures = kl_mst::CodeMasterPath(2, 0);
    if (!ZkGlobal::FileExists(prefectures)) return;

    // The prefecture names by row number, read once.
    std::array<QString, 48> names;
    const bool named = DAV_EVI::WithDatabase(prefectures, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        for (int p = 1; p <= 47; ++p) {
            rs->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(p))});
            // A prefecture without a record keeps an empty name.
            if (!rs->NoMatch()) names[p] = vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目1"))));
        }
    });
    if (!named) return;

    for (int p = 1; p <= 47; ++p) {
        // With the base D:\DATA, prefecture 7 is looked for in D:\DATA\DATA07.
        ImTxtPath->setText(addBackslash(base) + QStringLiteral("DATA%1").arg(p, 2, 10, QLatin1Char('0')));
        // Must come before the read, which compares the list with the owner's prefecture.
        owner_->SetPrefecture(p, names[p]);
        ShowSourceFileName();
        // A prefecture without an archive is passed over silently; readList would show a message
        // for it.
        if (!ZkGlobal::FileExists(addBackslash(ImTxtPath->text()) + ArchiveName())) continue;
        // Only a list read whole goes to the prefecture's table; after a failed read
        // the grid still holds another prefecture's list.
        bool filled = false;
        switch (CdReadKind) {
        case 3: filled = TXT_SIKUCHOU(1); break;
        case 4: filled = TXT_HYOKAIN(1); break;
        case 5: filled = TXT_BUNKAKAI(1); break;
        default: break;
        }
        // A refusal to replace the earlier list ends the whole run, while another failure just
        // moves on to the next prefecture.
        if (declined_) break;
        if (!filled) continue;
        try {
            owner_->SaveGridAs(CdReadKind, p);
        } catch (const vb::Error& e) {
            ZkGlobal::ShowFatalError(e);
        }
    }
    setStatus(QStringLiteral("終了しました！"));
}

// These three return false without reading when the kind does not match, so readList can rely on
// the archive name and the parser belonging together.
bool kl_code0::TXT_SIKUCHOU(int bulk) { return CdReadKind == 3 && readList(bulk); }
bool kl_code0::TXT_HYOKAIN(int bulk) { return CdReadKind == 4 && readList(bulk); }
bool kl_code0::TXT_BUNKAKAI(int bulk) { return CdReadKind == 5 && readList(bulk); }

// Returns true once the new list stands under listPath. Up to the final copy the earlier list is
// untouched, so a wrong password or a damaged archive costs nothing. Each failure shows its own
// message here, and the caller simply stops.
bool kl_code0::ExtractSourceArchive(const QString& archivePath, const QString& listPath)
{
    // The one list is written into a work folder of its own, then moved into the
    // code folder over the earlier copy; nothing else of the archive is written.
    const QString workRoot = fs::join(app::Folder(), QStringLiteral("TMP"));
    // QTemporaryDir creates just its own folder, so the one above it must exist. The XXXXXX is
    // replaced by random characters, and the folder goes with its content when work leaves scope,
    // on the early returns too.
    QDir().mkpath(workRoot);
    QTemporaryDir work(fs::join(workRoot, QStringLiteral("kl_code0-XXXXXX")));
    if (!work.isValid()) {
        ui::MsgBox(extractFailedMessage(), ui::vbCritical);
        return false;
    }
    // The password applies to the Zip format; for the other one an empty password is passed,
    // whatever the box holds.
    const QString password = Option1[1]->isChecked() ? QString() : vb::Trim(imTextPass->text());
    const QString extracted = fs::join(work.path(), ListName());
    // Asks for the one member by name, so an archive without it fails here.
    const archive::Result r = archive::extractMember(archivePath, ListName(), extracted, password);
    if (!r.ok) {
        ui::MsgBox(extractFailedMessage(), ui::vbCritical);
        return false;
    }
    // The earlier copy keeps its name until the new one takes it in one step; a copy
    // of it goes to the trash first.
    const QString target = fs::resolve(listPath);
    if (fs::copyFile(extracted, target, fs::replacedOldFor(target)) != fs::FileError::None) {
        ui::MsgBox(extractFailedMessage(), ui::vbCritical);
        return false;
    }
    return true;
}

// Does the whole read for one prefecture. The steps are ordered so that the grid is touched last:
// a return with false leaves its content as it was. bulk 0 is a single read with its start
// question; any other value leaves that question out.
bool kl_code0::readList(int bulk)
{
    if (!owner_) return false;
    ShowSourceFileName();
    const QString source = ImTxtPath->text();
    const QString archivePath = addBackslash(source) + ArchiveName();
    if (!ZkGlobal::FileExists(archivePath)) {
        ui::MsgBox(source + missingArchiveMessage(CdReadKind), ui::vbExclamation);
        return false;
    }
    const QString codeFolder = kelst::State().CodeFolder;
    // On a first read the code folder may not exist yet, and the list is copied into it.
    QDir().mkpath(codeFolder);
    const QString listPath = addBackslash(codeFolder) + ListName();
    // The earlier list goes to the trash as the new one takes its name; where no
    // trash can take it the user is asked first, and いいえ stops the read with every
    // file as it was.
    if (bulk == 0 || !bulkAgreed_) {
        // Asked for each single read, but once in a bulk run: the list has the same path for each
        // prefecture, so one consent covers them. At the first archive bulkAgreed_ is false and
        // the question can come; after a yes the following ones skip it.
        if (!kelst::MayReplaceWithoutTrash({listPath})) {
            declined_ = true;
            return false;
        }
        // Stays false after a single read, so that its consent is not carried over.
        bulkAgreed_ = bulk != 0;
    }
    if (!ExtractSourceArchive(archivePath, listPath)) return false;
    // The move above is done when it returns: one look is enough.
    if (!ZkGlobal::FileExists(listPath)) {
        ui::MsgBox(QStringLiteral("ﾌｧｲﾙがありません。処理を中断します。"), ui::vbCritical);
        return false;
    }
    // The new list is already in the code folder by now; Cancel keeps it from the grid.
    if (bulk == 0 && ui::MsgBox(QStringLiteral("読込を開始します。よろしいですか？"),
                                ui::vbQuestion | ui::vbOKCancel) == ui::vbCancel)
        return false;

    // The list comes from a medium: read within a bound, and only in its code page.
    if (const QString fault =
            textio::checkCodePage932(listPath, textio::kCrLf | textio::kCr | textio::kLf, QStringLiteral("ファイル"));
        !fault.isEmpty()) {
        ui::MsgBox(fault, ui::vbExclamation);
        return false;
    }
    // The limit is 16 MiB, or 16,777,216 bytes. The three outcomes other than a full read are told
    // apart below so that the user learns the reason.
    const fs::BoundedRead read = fs::readBounded(fs::resolve(listPath), kMaxCodeListBytes);
    if (read.status == fs::BoundedRead::Status::TooLarge) {
        ui::MsgBox(fs::tooLargeText(listPath, kMaxCodeListBytes,
                                    QStringLiteral("一つの県のコード一覧がこの大きさになることはありません。")),
                   ui::vbExclamation);
        return false;
    }
    if (read.status == fs::BoundedRead::Status::NotOpened) {
        // The bounded read does not say why opening failed, so the file is tried once more for its
        // error text. If it opens this time there is no error to quote, and the general message is
        // shown.
        QFile file(fs::resolve(listPath));
        ui::MsgBox(file.open(QIODevice::ReadOnly) ? QStringLiteral("ファイル「%1」を開けません。").arg(listPath)
                                                  : fs::FileErrorText(file),
                   ui::vbOKOnly);
        return false;
    }
    if (read.status != fs::BoundedRead::Status::Read) {
        ui::MsgBox(QStringLiteral("ファイル「%1」を読み込めません。").arg(listPath), ui::vbOKOnly);
        return false;
    }
    const QByteArray& bytes = read.bytes;
    // The head said code page 932; a line further on in UTF-8 would be stored garbled.
    if (const qint64 line = textio::firstUtf8Line(bytes); line > 0) {
        // The line number found is passed on, so the user can look up the place in the list.
        ui::MsgBox(textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("ファイル"), listPath, line),
                   ui::vbExclamation);
        return false;
    }

    // Taken from the owner at this moment; in a bulk run SetPrefecture has just changed them.
    const double code = owner_->PrefectureCode();
    const QString name = owner_->PrefectureName();
    ReadResult result;
    // The parsers work on the bytes in memory and hand back rows with a status; nothing goes to
    // the grid until the status is Ok.
    switch (CdReadKind) {
    case 3: result = ReadMunicipalities(bytes, code, name); break;
    case 4: result = ReadAssessors(bytes, code); break;
    default: result = ReadSubcommittees(bytes, code); break;
    }
    switch (result.status) {
    case ReadStatus::Empty: ui::MsgBox(QStringLiteral("データがありません。"), ui::vbExclamation); return false;
    // The list belongs to a prefecture other than the owner's; it is refused, so that its codes do
    // not end up under the wrong one.
    case ReadStatus::OtherPrefecture:
        ui::MsgBox(QStringLiteral("このFD・CDは、") + name + QStringLiteral("ではありません！"), ui::vbExclamation);
        return false;
    case ReadStatus::Failed: ui::MsgBox(result.error, ui::vbOKOnly); return false;
    case ReadStatus::Ok: break;
    }

    grid::SpreadGrid& g = owner_->CodeGrid();
    // The earlier setting is kept and put back at the end, so a caller that had drawing switched
    // off finds it that way.
    const bool redraw = g.ReDraw();
    g.SetReDraw(false);
    // Column and row -1 address the whole grid. Clearing it first keeps rows of a longer earlier
    // list from showing below a shorter new one.
    g.SetText(-1, -1, vb::Variant(QString()));
    int row = 0;
    for (const QStringList& texts : result.rows) {
        // The grid's size is not changed here: with 500 rows and a list of 600, the loop stops at
        // 501 and the first 500 are shown.
        if (++row > g.MaxRows()) break;
        g.SetRowTexts(row, texts);
    }
    g.SetReDraw(redraw);
    // Draws the filled grid once, after the drawing setting is back.
    g.Refresh();
    return true;
}
