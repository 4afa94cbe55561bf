#pragma once
// Western (yyyymmdd) and Japanese era (yymmdd with era name and mark) dates, and the
// table of eras the conversions use. Date texts are cut by position; nothing checks
// that month and day form a real date.
//
// Writers of the properties are named Set<Property>. Truth values are bool.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

class QComboBox;

namespace grid {
class ComboCellAccess;
}

class ClsDate {
public:
    struct EraEntry {
        std::int32_t StartDate = 0;  // first day of the era as the number yyyymmdd
        QString Name;
        QString Mark;
    };

    // A new object holds the five eras 明治, 大正, 昭和, 平成, 令和.
    ClsDate();
    ~ClsDate();
    ClsDate(const ClsDate&) = default;
    ClsDate& operator=(const ClsDate&) = default;

    QString DATE_FMT_YYYYMMDD() const { return QStringLiteral("YYYYMMDD"); }
    QString DATE_FMT_YYMMDD() const { return QStringLiteral("YYMMDD"); }
    QString DATE_FMT_YYMM() const { return QStringLiteral("YYMM"); }

    // Adds every era name, in table order, as an item of the combo box; stops quietly
    // at the first failure (no combo box).
    void Cbo_Mst_Set(QComboBox* obCbo) const;
    // Appends every era name, in table order, to the item list of the grid's
    // combo-box cell at (lnCol, lnRow); stops quietly at the first failure.
    void Cbo_Mst_SpdSet(grid::ComboCellAccess* obSh, std::int32_t lnCol, std::int32_t lnRow) const;

    // Empties the era table.
    void Clear();

    // StartDate of the era named szEra; 0 when there is none.
    std::int32_t EraStartDate(QStringView szEra) const;
    // Sets the start date of the era named szEra, adding it (with an empty mark) when
    // there is none, and sorts the table again.
    void SetEraStartDate(const QString& szEra, std::int32_t lnStartDate);

    std::int32_t TBLCnt() const { return static_cast<std::int32_t>(table_.size()); }
    // The indexed readers count from 1; index 0 and an index above TBLCnt give the
    // empty text (0 for StartDateTBL); a negative index throws a subscript error.
    QString EraTBL(std::int32_t lnIndex) const;
    QString EraTBLDec(std::int32_t lnIndex) const;  // counting from the newest era
    QString EraMarkTBL(std::int32_t lnIndex) const;
    std::int32_t StartDateTBL(std::int32_t lnIndex) const;
    // All names joined with TAB (the item list of a grid combo-box cell), oldest
    // first and newest first.
    QString EraTBLSpdCboString() const;
    QString EraTBLSpdCboStringDec() const;

    const QString& Era() const { return era_; }
    void SetEra(const QString& szEra) { era_ = szEra; }
    const QString& EraMark() const { return eraMark_; }
    void SetEraMark(const QString& szEraMark) { eraMark_ = szEraMark; }
    const QString& WarekiDate() const { return wareki_; }
    void SetWarekiDate(const QString& szWarekiDate) { wareki_ = szWarekiDate; }
    const QString& SeirekiDate() const { return seireki_; }
    void SetSeirekiDate(const QString& szSeirekiDate) { seireki_ = szSeirekiDate; }

    // Sets SeirekiDate, converts it and returns the era date as text: the era name
    // and 年月日, or with bEasy the mark and dots.
    QString GetWarekiEx(const QString& szSeirekiDate, bool bWide, bool bEasy, bool bSupFLg, bool bSpace);
    // The mark of era szEra followed by szWarekiDate edited with dots in the format
    // szDateFormat ("YYMMDD" or "YYMM").
    QString ChangeEasyWareki(QStringView szEra, const QString& szWarekiDate, bool bZeroSup,
                             QStringView szDateFormat) const;

    // Date parts by fixed character positions.
    std::int32_t SeirekiYYYY() const;
    void SetSeirekiYYYY(std::int32_t lnSeirekiYYYY);
    std::int32_t SeirekiMM() const;
    void SetSeirekiMM(std::int32_t lnSeirekiMM);
    std::int32_t SeirekiDD() const;
    void SetSeirekiDD(std::int32_t lnSeirekiDD);
    std::int32_t WarekiYY() const;
    void SetWarekiYY(std::int32_t lnWarekiYY);
    std::int32_t WarekiMM() const;
    void SetWarekiMM(std::int32_t lnWarekiMM);
    std::int32_t WarekiDD() const;
    void SetWarekiDD(std::int32_t lnWarekiDD);

    // SeirekiDate → WarekiDate, Era and EraMark (all empty before the first era).
    void GetWareki();
    // WarekiDate and Era (a name, not a mark) → SeirekiDate (empty for an unknown era).
    void GetSeireki();

    // True when szDate contains the name or the mark of any era. An empty name or mark
    // is never found.
    bool IsWareki(QStringView szDate) const;
    bool IsSeireki(QStringView szDate) const { return !IsWareki(szDate); }

private:
    void ClearTBL();
    void InitTBL();
    void CalcWareki();
    void CalcSeireki();
    static QString EditWareki(const QString& szDate, bool bWide, bool bZeroSup, bool bDot, QStringView szFormat,
                              bool bSpace);
    void SortTBL();
    QString GetEraMark(QStringView szEra) const;
    const EraEntry* Entry(std::int32_t lnIndex) const;  // nullptr for 0 or past the end

    std::vector<EraEntry> table_;
    QString seireki_;
    QString wareki_;
    QString era_;
    QString eraMark_;
};
