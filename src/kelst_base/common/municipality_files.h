#pragma once
// The database files a data file keeps for each municipality: kl_<ccc>_<kind>.MDB in
// the data file's folder, ccc the municipality number in at least three digits
// (kl_012_h.MDB, kl_1201_8.MDB). Each kind has one spelling, the one its files are
// made under; they are found regardless of letter case (FindMunicipalityFile).

#include <QString>

namespace kelst {

enum MunicipalityFileKind {
    SiteRecordFile,      // _h  標準宅地調書
    MemoPriceFile,       // _m  メモ価格
    FreeColumnFile,      // _K  項目内容 (free columns of the memo prices)
    RankingFile,         // _s  検討対象価格 (the review rows of a site)
    CorrectionRateFile,  // _d  時点修正率 (the trend of kl_04)
    GroupFile,           // _8  標準地群
};

// "kl_<ccc>_<kind>.MDB" (a whole municipality number).
QString MunicipalityFileName(double municipalityNumber, MunicipalityFileKind kind);

// "_<kind>.MDB": the ending every file of the kind has, the one spelling the upgrade
// routes the kind's files by.
QString MunicipalityFileEnding(MunicipalityFileKind kind);

// The file in the data-file folder, spelt as MunicipalityFileName spells it.
QString MunicipalityFilePath(const QString& dataFileFolder, double municipalityNumber, MunicipalityFileKind kind);

// The same file as it is spelt on the disk when it exists under another letter case
// (fs::resolve); a missing file as MunicipalityFilePath spells it.
QString FindMunicipalityFile(const QString& dataFileFolder, double municipalityNumber, MunicipalityFileKind kind);

}  // namespace kelst
