#include "platform/outside_headers.h"

#include "common/cls_date.h"

#include "platform/grid/combo_cell_access.h"
#include "platform/text/strconv.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QComboBox>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {

// Mid(text, start, length) with start counted from 1; a slice past the end is short.
QString Mid(const QString& text, qsizetype start, qsizetype length)
{
    if (start < 1 || length <= 0 || start > text.size()) return {};
    return text.mid(start - 1, length);
}

// The leading number of a text as a 32-bit whole number (a half to the even one);
// nothing when it lies beyond that range.
std::optional<std::int32_t> leadingLong(QStringView text)
{
    try {
        return vb::CLng(vb::Variant(vb::Val(text)));
    } catch (const vb::Error&) {
        return std::nullopt;  // too large for a double or for 32 bits
    }
}

// value written with at least digits digits, zero-padded after the sign.
QString zeroPadded(double value, int digits) { return vb::Format(vb::Variant(value), QString(digits, u'0')); }

// A date part read as a whole number; an empty, short or unreadable text gives 0.
std::int32_t partNumber(const QString& text, qsizetype start, qsizetype length)
{
    return leadingLong(Mid(text, start, length)).value_or(0);
}

// Writes a part into a date text: over its positions when the text has its full
// length, otherwise the whole text becomes zeros around the part.
QString withPart(const QString& date, qsizetype fullLength, qsizetype start, int digits, std::int32_t value)
{
    const QString part = zeroPadded(value, digits);
    if (date.size() == fullLength) {
        QString out = date;
        const qsizetype n = std::min<qsizetype>(digits, part.size());
        out.replace(start - 1, n, part.left(n));
        return out;
    }
    return QString(start - 1, u'0') + part + QString(fullLength - (start - 1) - digits, u'0');
}

// The first four digits of a date number, as the number they make.
std::int32_t yearOf(std::int32_t date) { return QString::number(date).left(4).toInt(); }

}  // namespace

ClsDate::ClsDate()
{
    ClearTBL();
    InitTBL();
}

ClsDate::~ClsDate() { ClearTBL(); }

void ClsDate::ClearTBL() { table_.clear(); }

void ClsDate::InitTBL()
{
    table_ = {
        {18680908, QStringLiteral("明治"), QStringLiteral("M")},
        {19120730, QStringLiteral("大正"), QStringLiteral("T")},
        {19261225, QStringLiteral("昭和"), QStringLiteral("S")},
        {19890108, QStringLiteral("平成"), QStringLiteral("H")},
        {20190501, QStringLiteral("令和"), QStringLiteral("R")},
    };
    SortTBL();
}

void ClsDate::SortTBL()
{
    // Exchange sort: every later entry that starts earlier than entry i is swapped in;
    // equal start dates are not exchanged.
    for (std::size_t i = 0; i < table_.size(); ++i)
        for (std::size_t j = i + 1; j < table_.size(); ++j)
            if (table_[j].StartDate < table_[i].StartDate) std::swap(table_[i], table_[j]);
}

void ClsDate::Clear() { ClearTBL(); }

void ClsDate::Cbo_Mst_Set(QComboBox* obCbo) const
{
    if (!obCbo) return;
    for (const auto& e : table_) obCbo->addItem(e.Name);
}

void ClsDate::Cbo_Mst_SpdSet(grid::ComboCellAccess* obSh, std::int32_t lnCol, std::int32_t lnRow) const
{
    if (!obSh) return;
    try {
        for (const auto& e : table_) {
            obSh->SetCol(lnCol);
            obSh->SetRow(lnRow);
            obSh->SetTypeComboBoxIndex(-1);
            obSh->SetTypeComboBoxString(e.Name);
        }
    } catch (const std::exception&) {
        // The list stays as far as it was filled; the caller is not told.
    }
}

std::int32_t ClsDate::EraStartDate(QStringView szEra) const
{
    for (const auto& e : table_)
        if (e.Name == szEra) return e.StartDate;
    return 0;
}

void ClsDate::SetEraStartDate(const QString& szEra, std::int32_t lnStartDate)
{
    EraEntry* found = nullptr;
    for (auto& e : table_)
        if (e.Name == szEra) {
            found = &e;
            break;
        }
    if (!found) {
        table_.push_back(EraEntry{0, szEra, QString()});
        found = &table_.back();
    }
    found->StartDate = lnStartDate;
    SortTBL();
}

const ClsDate::EraEntry* ClsDate::Entry(std::int32_t lnIndex) const
{
    if (lnIndex < 0) vb::raise(vb::err::SubscriptOutOfRange);
    if (lnIndex == 0 || lnIndex > TBLCnt()) return nullptr;
    return &table_[static_cast<std::size_t>(lnIndex - 1)];
}

QString ClsDate::EraTBL(std::int32_t lnIndex) const
{
    const EraEntry* e = Entry(lnIndex);
    return e ? e->Name : QString();
}

QString ClsDate::EraTBLDec(std::int32_t lnIndex) const
{
    if (!Entry(lnIndex)) return {};  // range rules apply to the index as given
    return table_[static_cast<std::size_t>(TBLCnt() - lnIndex)].Name;
}

QString ClsDate::EraMarkTBL(std::int32_t lnIndex) const
{
    const EraEntry* e = Entry(lnIndex);
    return e ? e->Mark : QString();
}

std::int32_t ClsDate::StartDateTBL(std::int32_t lnIndex) const
{
    const EraEntry* e = Entry(lnIndex);
    return e ? e->StartDate : 0;
}

QString ClsDate::EraTBLSpdCboString() const
{
    QStringList names;
    for (const auto& e : table_) names << e.Name;
    return names.join(u'\t');
}

QString ClsDate::EraTBLSpdCboStringDec() const
{
    QStringList names;
    for (auto it = table_.rbegin(); it != table_.rend(); ++it) names << it->Name;
    return names.join(u'\t');
}

QString ClsDate::GetEraMark(QStringView szEra) const
{
    for (const auto& e : table_)
        if (e.Name == szEra) return e.Mark;
    return {};
}

void ClsDate::GetWareki() { CalcWareki(); }

void ClsDate::GetSeireki() { CalcSeireki(); }

void ClsDate::CalcWareki()
{
    wareki_.clear();
    era_.clear();
    eraMark_.clear();
    if (seireki_.isEmpty()) return;

    const QString padded = seireki_.size() == 6 ? seireki_ + QStringLiteral("01") : seireki_;
    const auto d = leadingLong(padded);
    if (!d) return;  // no date number fits: nothing to convert

    // The first era that starts after d; the era of d is the one before it, or the
    // last era when none starts later. A start day belongs to its new era.
    std::size_t later = 0;
    while (later < table_.size() && table_[later].StartDate <= *d) ++later;
    if (later == 0) return;  // before the first era, or no eras at all
    const EraEntry& e = table_[later - 1];

    era_ = e.Name;
    eraMark_ = e.Mark;
    const std::int32_t year = yearOf(*d) - yearOf(e.StartDate) + 1;
    wareki_ = zeroPadded(year, 2) + Mid(padded, 5, 4);
}

void ClsDate::CalcSeireki()
{
    seireki_.clear();
    const QString w = wareki_.size() == 4 ? wareki_ + QStringLiteral("01") : wareki_;
    for (const auto& e : table_) {
        if (e.Name != era_) continue;
        const double year = yearOf(e.StartDate) + vb::Val(Mid(w, 1, 2)) - 1;
        seireki_ = QString::number(year, 'f', 0) + Mid(w, 3, 4);
        return;
    }
}

QString ClsDate::EditWareki(const QString& szDate, bool bWide, bool bZeroSup, bool bDot, QStringView szFormat,
                            bool bSpace)
{
    QString pieces[3];
    if (szDate.size() == 6) {
        pieces[0] = Mid(szDate, 1, 2);
        pieces[1] = Mid(szDate, 3, 2);
        pieces[2] = Mid(szDate, 5, 2);
    } else if (szDate.size() == 8) {
        pieces[0] = Mid(szDate, 1, 4);
        pieces[1] = Mid(szDate, 5, 2);
        pieces[2] = Mid(szDate, 7, 2);
    } else {
        return {};
    }

    for (QString& p : pieces) {
        p = zeroPadded(vb::Val(p), bZeroSup ? 1 : 2);
        if (bSpace) p = (QStringLiteral("  ") + p).right(2);
        if (bWide) p = text::StrConv(p, text::vbWide);
    }

    const bool withDay = szFormat == u"YYYYMMDD" || szFormat == u"YYMMDD";
    const bool monthOnly = szFormat == u"YYMM";
    if (!withDay && !monthOnly) return {};
    if (bDot) {
        QString out = pieces[0] + u'.' + pieces[1];
        if (withDay) out += u'.' + pieces[2];
        return out;
    }
    QString out = pieces[0] + QStringLiteral("年") + pieces[1] + QStringLiteral("月");
    if (withDay) out += pieces[2] + QStringLiteral("日");
    return out;
}

QString ClsDate::GetWarekiEx(const QString& szSeirekiDate, bool bWide, bool bEasy, bool bSupFLg, bool bSpace)
{
    seireki_ = szSeirekiDate;
    GetWareki();
    const QString prefix = bEasy ? eraMark_ : era_;
    return prefix + EditWareki(wareki_, bWide, bSupFLg, bEasy, u"YYMMDD", bSpace);
}

QString ClsDate::ChangeEasyWareki(QStringView szEra, const QString& szWarekiDate, bool bZeroSup,
                                  QStringView szDateFormat) const
{
    return GetEraMark(szEra) + EditWareki(szWarekiDate, false, bZeroSup, true, szDateFormat, false);
}

std::int32_t ClsDate::SeirekiYYYY() const { return partNumber(seireki_, 1, 4); }
std::int32_t ClsDate::SeirekiMM() const { return partNumber(seireki_, 5, 2); }
std::int32_t ClsDate::SeirekiDD() const { return partNumber(seireki_, 7, 2); }
std::int32_t ClsDate::WarekiYY() const { return partNumber(wareki_, 1, 2); }
std::int32_t ClsDate::WarekiMM() const { return partNumber(wareki_, 3, 2); }
std::int32_t ClsDate::WarekiDD() const { return partNumber(wareki_, 5, 2); }

void ClsDate::SetSeirekiYYYY(std::int32_t v) { seireki_ = withPart(seireki_, 8, 1, 4, v); }
void ClsDate::SetSeirekiMM(std::int32_t v) { seireki_ = withPart(seireki_, 8, 5, 2, v); }
void ClsDate::SetSeirekiDD(std::int32_t v) { seireki_ = withPart(seireki_, 8, 7, 2, v); }
void ClsDate::SetWarekiYY(std::int32_t v) { wareki_ = withPart(wareki_, 6, 1, 2, v); }
void ClsDate::SetWarekiMM(std::int32_t v) { wareki_ = withPart(wareki_, 6, 3, 2, v); }
void ClsDate::SetWarekiDD(std::int32_t v) { wareki_ = withPart(wareki_, 6, 5, 2, v); }

bool ClsDate::IsWareki(QStringView szDate) const
{
    for (const auto& e : table_) {
        if (!e.Name.isEmpty() && szDate.contains(e.Name)) return true;
        if (!e.Mark.isEmpty() && szDate.contains(e.Mark)) return true;
    }
    return false;
}
