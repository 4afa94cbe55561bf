#include "platform/outside_headers.h"

#include "boundary/pair_exchange.h"

#include "boundary/boundary_sites.h"
#include "common/buffered_line_reader.h"
#include "common/data_file_folder.h"
#include "common/file_operations.h"
#include "common/text_code_page.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/fs/bounded_read.h"
#include "platform/fs/path.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"

#include <QStringList>

#include <algorithm>
#include <set>
#include <utility>

namespace boundary {

namespace {

double number(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

QString text(const vb::Variant& v) { return DAV_EVI::NullToEmpty(v).toText(); }

// Index of each value in a record line; true for the texts.
constexpr bool kIsText[14] = {false, true,  false, false, true,  true,  false,
                              false, false, true,  true,  false, false, true};

// Splits one line into its values: a value that begins with a double quote runs to
// the next double quote (commas inside stay), any other to the next comma.
bool splitValues(QStringView line, QStringList& values, std::vector<bool>& quoted)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        if (i < n && line[i] == u'"') {
            const qsizetype end = line.indexOf(u'"', i + 1);
            if (end < 0) return false;
            values << line.mid(i + 1, end - i - 1).toString();
            quoted.push_back(true);
            i = end + 1;
        } else {
            qsizetype end = line.indexOf(u',', i);
            if (end < 0) end = n;
            values << line.mid(i, end - i).toString();
            quoted.push_back(false);
            i = end;
        }
        if (i >= n) return true;
        if (line[i] != u',') return false;
        ++i;
    }
}

// "1つの市町村の組は 32767 件までです。": why a file past the bound is none.
QString mostRecordsText() { return QStringLiteral("1つの市町村の組は %1 件までです。").arg(kMostPairRecords); }

bool readsAsNumber(const QString& s)
{
    if (s.isEmpty()) return true;  // an empty number reads as 0
    bool ok = false;
    s.toDouble(&ok);
    return ok;
}

}  // namespace

QString ExchangeFileName(double municipality)
{
    return QStringLiteral("kl_ken_03_") + vb::Format(vb::Variant(municipality), u"000") + QStringLiteral(".txt");
}

ExchangeText WriteExchangeText(const std::vector<PairRecord>& pairs)
{
    ExchangeText out;
    QString s = QString::number(static_cast<qint64>(pairs.size())) + QStringLiteral("\r\n");
    std::int32_t line = 0;
    for (const PairRecord& p : pairs) {
        ++line;
        bool altered = false;
        auto quotedText = [&](const QString& t) {
            QString v = t;
            if (v.contains(u'"') || v.contains(u'\r') || v.contains(u'\n')) {
                altered = true;
                v.replace(u'"', QChar(0xFF02));
                v.remove(u'\r');
                v.remove(u'\n');
            }
            return u'"' + v + u'"';
        };
        const QStringList values{
            DAV_EVI::NumberText(p.prefectureCode),
            quotedText(p.prefectureName),
            DAV_EVI::NumberText(p.row),
            DAV_EVI::NumberText(p.municipalityA),
            quotedText(p.municipalityNameA),
            quotedText(p.siteA),
            DAV_EVI::NumberText(p.site1A),
            DAV_EVI::NumberText(p.site2A),
            DAV_EVI::NumberText(number(p.municipalityB)),
            quotedText(text(p.municipalityNameB)),
            quotedText(text(p.siteB)),
            DAV_EVI::NumberText(number(p.site1B)),
            DAV_EVI::NumberText(number(p.site2B)),
            quotedText(text(p.remark)),
        };
        s += values.join(u',') + QStringLiteral("\r\n");
        if (altered) out.alteredRows.push_back(line);
    }
    out.bytes = text::toCp932(s);
    return out;
}

ParsedExchange ParseExchangeText(const QByteArray& bytes, double municipality)
{
    ParsedExchange parsed;
    // Line by line on the bytes, each decoded on its own: in code page 932 no LF is
    // ever the second byte of a character, and the file is never held twice over as
    // text.
    std::int32_t records = 0;
    qsizetype at = bytes.indexOf('\n');
    for (qsizetype li = 1; at >= 0 && at < bytes.size(); ++li) {
        const qsizetype from = at + 1;
        at = bytes.indexOf('\n', from);
        QByteArrayView raw = QByteArrayView(bytes).sliced(from, (at < 0 ? bytes.size() : at) - from);
        if (raw.endsWith('\r')) raw.chop(1);
        // The head decided the code page; a line further on may still be UTF-8.
        if (textio::lineReadsAsUtf8(raw)) {
            parsed.records.clear();
            parsed.otherRecords = 0;
            parsed.utf8Line = static_cast<std::int32_t>(li + 1);
            return parsed;
        }
        const QString line = text::fromCp932(raw);
        // A line of nothing but blanks is no record (what vb::Trim leaves of it is empty).
        if (std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' '; })) continue;
        if (++records > kMostPairRecords) {
            parsed.records.clear();
            parsed.otherRecords = 0;
            parsed.tooMany = true;
            return parsed;
        }
        QStringList values;
        std::vector<bool> quoted;
        values.reserve(14);
        quoted.reserve(14);
        // The line a fault is reported on, named only when there is one.
        const auto where = [li] { return QString::number(li + 1) + QStringLiteral("行目"); };
        if (!splitValues(line, values, quoted) || values.size() != 14) {
            parsed.error = where() + QStringLiteral("の項目数が正しくありません。");
            parsed.records.clear();
            return parsed;
        }
        for (int k = 0; k < 14; ++k) {
            values[k] = vb::RTrim(std::move(values[k]));
            if (!kIsText[k] && !readsAsNumber(values[k])) {
                parsed.error = where() + QStringLiteral("の数値が正しくありません。");
                parsed.records.clear();
                return parsed;
            }
        }
        PairRecord p;
        p.prefectureCode = values[0].toDouble();
        p.prefectureName = values[1];
        p.row = values[2].toDouble();
        p.municipalityA = values[3].toDouble();
        p.municipalityNameA = values[4];
        p.siteA = values[5];
        p.site1A = values[6].toDouble();
        p.site2A = values[7].toDouble();
        p.municipalityB = vb::Variant(values[8].toDouble());
        p.municipalityNameB = vb::Variant(values[9]);
        p.siteB = vb::Variant(values[10]);
        p.site1B = vb::Variant(values[11].toDouble());
        p.site2B = vb::Variant(values[12].toDouble());
        p.remark = vb::Variant(values[13]);
        if (p.municipalityA != municipality) {
            ++parsed.otherRecords;
            continue;
        }
        parsed.records.push_back(std::move(p));
    }
    return parsed;
}

ParsedExchange ReadExchangeFile(const QString& path, double municipality)
{
    ParsedExchange parsed;
    const QString resolved = fs::resolve(path);
    textio::BufferedLineReader head(256);
    if (!head.open(resolved)) {
        parsed.error = QStringLiteral("ファイル「%1」を開けません。").arg(path);
        return parsed;
    }
    QByteArray first;
    head.readUntil(first, "\n", kCountLine);
    head.close();
    if (first.endsWith('\r')) first.chop(1);
    parsed.error = textio::checkCodePage932(path, textio::kCrLf | textio::kLf, QStringLiteral("ファイル"));
    if (!parsed.error.isEmpty()) return parsed;
    // Line 1 holds the count the writer knew; the records are what is read, so its
    // value bounds nothing. It must still be a count: a file whose line 1 is none is
    // no exchange file.
    const QByteArray count = first.trimmed();
    if (count.isEmpty() || count.size() > kCountLine ||
        !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        parsed.error = QStringLiteral("ファイル「%1」の1行目に件数がありません。").arg(path);
        return parsed;
    }
    const fs::BoundedRead read = fs::readBounded(resolved, kLargestPairFile);
    switch (read.status) {
    case fs::BoundedRead::Status::Read: break;
    case fs::BoundedRead::Status::TooLarge:
        parsed.error = fs::tooLargeText(path, kLargestPairFile, mostRecordsText());
        return parsed;
    default: parsed.error = QStringLiteral("ファイル「%1」を読み込めません。").arg(path); return parsed;
    }
    parsed = ParseExchangeText(read.bytes, municipality);
    // A line that is no record is named with the file it stands in.
    if (!parsed.error.isEmpty()) parsed.error = QStringLiteral("ファイル「%1」の").arg(path) + parsed.error;
    else if (parsed.utf8Line > 0)
        parsed.error =
            textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("ファイル"), path, parsed.utf8Line);
    else if (parsed.tooMany)
        parsed.error = QStringLiteral("ファイル「%1」の記録は %2 件を超えるため、読み込みません。\r\n")
                           .arg(path)
                           .arg(kMostPairRecords) +
                       mostRecordsText();
    return parsed;
}

std::vector<PairRecord> ExportedPairs(jet::Database& db, double municipality, const QString& name,
                                      std::vector<std::pair<QString, QString>>* leftOut)
{
    // The rows of the municipality stored under another name stay out of the file.
    // Every row goes with the site A it stands for written (read against every row, those
    // left out as well): the peer reads each as it is meant, whatever its reader carries.
    std::set<std::pair<double, double>> written;  // 県コード, 行番号
    {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT 県コード, 行番号 FROM %1 WHERE 市町村№A = ? AND 市町村A = ?")
                                       .arg(schema::kMainTable),
                                   jet::dbOpenSnapshot, {vb::Variant(municipality), vb::Variant(name)});
        for (; !rs->IsEOF(); rs->MoveNext()) written.insert({number(rs->Value(0)), number(rs->Value(1))});
    }
    std::vector<PairRecord> pairs;
    if (written.empty()) return pairs;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE 市町村№A = ? ORDER BY 県コード, 行番号").arg(schema::kMainTable),
        jet::dbOpenSnapshot, {vb::Variant(municipality)});
    SiteAContinuation continuation;
    SiteACheck sites(kelst::CurrentDataFileFolder());
    for (; !rs->IsEOF(); rs->MoveNext()) {
        auto v = [&](const char16_t* f) { return rs->Value(QString::fromUtf16(f)); };
        const bool inFile = written.count({number(v(u"県コード")), number(v(u"行番号"))}) > 0;
        const SiteA a = continuation.Resolve(
            number(v(u"県コード")), municipality,
            {text(v(u"標準宅地番号A")), number(v(u"標準宅地番号1A")), number(v(u"標準宅地番号2A"))});
        if (!inFile) continue;
        if (const QString why = sites.Fault(municipality, a); !why.isEmpty()) {
            if (leftOut)
                leftOut->emplace_back(PairKeyText(text(v(u"市町村A")), a, v(u"市町村B"), v(u"標準宅地番号B"),
                                                  v(u"標準宅地番号1B"), v(u"標準宅地番号2B")),
                                      why);
            continue;
        }
        PairRecord p;
        p.prefectureCode = number(v(u"県コード"));
        p.prefectureName = text(v(u"県名"));
        p.row = number(v(u"行番号"));
        p.municipalityA = number(v(u"市町村№A"));
        p.municipalityNameA = text(v(u"市町村A"));
        p.siteA = a.site;
        p.site1A = a.site1;
        p.site2A = a.site2;
        p.municipalityB = v(u"市町村№B");
        p.municipalityNameB = v(u"市町村B");
        p.siteB = v(u"標準宅地番号B");
        p.site1B = v(u"標準宅地番号1B");
        p.site2B = v(u"標準宅地番号2B");
        p.remark = v(u"備考");
        pairs.push_back(std::move(p));
    }
    return pairs;
}

bool MediumIsShort(const QString& folder, const QString& file) { return GLOBAL::IsDiskSpaceShort(folder, file) != 0; }

}  // namespace boundary
