#pragma once
// The upload window "Upload": the municipalities (role 1) or the appraisers of
// municipalities (role 2) it was given, each with a tick; its run writes their site
// and neighbour-pair text files into the data file's folder, puts each on the web
// map service's FTP host and records the date of the upload.

#include "webmap/upload_transfer.h"
#include "webmap/web_map_records.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace grid {
class SpreadGrid;
}
namespace jet {
class Recordset;
}

class Kl_Upload : public QWidget {
    Q_OBJECT
public:
    struct Row {
        int municipality = 0;
        QString municipalityName;
        int appraiserCode = 0;    // role 2
        QString appraiserName{};  // role 2
        QString position{};       // role 2: "一般評価員" or "市区町村幹事"
    };
    struct Setup {
        int prefectureCode = 0;
        QString prefectureName;
        int role = 1;
        std::vector<Row> rows;
    };

    explicit Kl_Upload(QWidget* parent = nullptr);
    ~Kl_Upload() override;

    // Hosted in the main frame with the given prefecture, rows and role.
    static void Open(const Setup& setup);
    // The main menu's "ファイルアップロード": the data file's prefecture and its
    // municipalities, role 1.
    static void OpenForDataFile();
    // The prefecture and the municipalities of the open data file's title.
    static Setup DataFileSetup();

    void Prepare(const Setup& setup);
    void Disp();
    void Upload_Start(int iKbn);
    // Reads every record the ticked rows would send; those whose stored pairs the
    // masters no longer give are named once. True to send (as stored), false to stop.
    bool StoredPairsMaySend();
    // The files the ticked rows would write, or remove when nothing is left to write,
    // in the data file's folder, each to the trash; where no trash takes them, one
    // question names them all before anything is written. True to go on.
    bool OlderFilesMayGo();
    void Make_Data(int intSikuNo, int iKbn);
    void Make_Data_HyokaCD(int intSikuNo, int intHyokaCd, int iKbn);
    void Make_Data_All(int intSikuNo, int iKbn);
    void Make_Neighbor_Data(int intSikuNo, int iKbn);
    void Make_Neighbor_Data_HyokaCD(int intSikuNo, int intHyokaCd, int iKbn);
    void CSCmdBtn1_Click(int index);
    void HandleToolbarCommand(const QString& toolId);
    int HasTickedRow() const;

    int PrefectureCode = 0;
    QString PrefectureName;
    int UploadRole = 1;
    int UploadMode = 1;
    QString LastUploadText;

    grid::SpreadGrid* vaSpread1 = nullptr;
    QPushButton* CSCmdBtn1[10] = {};
    QLabel* lblKenNo = nullptr;
    QLabel* lblKenName = nullptr;
    QLabel* lblUpload4 = nullptr;
    QLabel* lblDate = nullptr;
    QLineEdit* Text1 = nullptr;
    QProgressBar* CSMeter1 = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    // The constructor's steps.
    void BuildSidePanel(QGridLayout* panel);
    void BuildStatusLines(QVBoxLayout* layout);
    QPushButton* makeButton(int index, const QString& caption);

    // The status text of a site-text procedure; false, after the message, when the
    // municipality has no site-record file.
    bool startSiteText(int intSikuNo);
    // Hands every row of rs with its upload line to take, moving the meter.
    void readSiteLines(jet::Recordset& rs, int intSikuNo,
                       const std::function<void(const jet::Recordset&, const QString&)>& take);
    // Writes the lines into file (<DataFileFolder>\name) and puts the file into the remote
    // folder; true when it arrived. A file that cannot be written is reported and
    // not sent.
    bool writeAndPut(webmap::RemadeFile& file, const QString& name, const QString& content, bool pairFile);
    // After a site-text procedure: the end text and the upload stamp when every
    // transfer succeeded, otherwise the status emptied and the stamp left alone.
    void finishSiteUpload(bool allArrived);
    MduFtpVer::UploadSession& session();

    std::unique_ptr<MduFtpVer::UploadSession> session_;
    bool running_ = false;
    bool closed_ = false;
};
