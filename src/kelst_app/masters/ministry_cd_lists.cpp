#include "platform/outside_headers.h"

#include "masters/ministry_cd_lists.h"

#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

namespace kl_code0_lists {

namespace {

constexpr int kFieldChars = 50;

// The number at the start of a text; a text too large for a number fails the read.
double numberOf(const QString& s) { return vb::Val(vb::RTrim(s)); }

QStringList splitLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the final line end
    return lines;
}

ReadResult failed(const QString& why)
{
    ReadResult r;
    r.status = ReadStatus::Failed;
    r.error = why;
    return r;
}

// Records of a fixed number of fields; fieldChecked (from 0) is compared with the
// prefecture code on the first record. columns maps grid columns to field indexes.
ReadResult readRecords(const QByteArray& bytes, double prefectureCode, int perRecord, int fieldChecked,
                       const std::vector<int>& columns, bool numberColumn)
{
    ReadResult result;
    if (bytes.isEmpty()) {
        result.status = ReadStatus::Empty;
        return result;
    }
    QStringList fields = SplitFields(text::fromCp932(bytes));
    for (QString& f : fields) f = f.left(kFieldChars);
    // Blank lines after the last record end the list; anything else that does not
    // fill a whole record means the file ended in the middle of one.
    while (!fields.isEmpty() && fields.size() % perRecord != 0 && fields.last().isEmpty()) fields.removeLast();
    const QString pastEnd = QStringLiteral("ファイルの終わりを越えて読み込もうとしました。");
    try {
        if (fields.size() <= fieldChecked) return failed(pastEnd);
        if (numberOf(fields[fieldChecked]) != prefectureCode) {
            result.status = ReadStatus::OtherPrefecture;
            return result;
        }
        if (fields.size() % perRecord != 0) return failed(pastEnd);
        for (qsizetype at = 0; at < fields.size(); at += perRecord) {
            QStringList row;
            for (int f : columns) row << vb::RTrim(fields[at + f]);
            if (numberColumn) row[0] = vb::CStr(vb::Variant(numberOf(row[0])));
            result.rows.push_back(row);
        }
    } catch (const vb::Error& e) {
        return failed(e.description());
    }
    return result;
}
}  // namespace

QStringList SplitFields(const QString& text)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Leading blanks of a field.
        while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
        QString field;
        if (i < n && text[i] == u'"') {
            const qsizetype close = text.indexOf(u'"', i + 1);
            if (close < 0) {
                field = text.mid(i + 1);
                i = n;
            } else {
                field = text.mid(i + 1, close - i - 1);
                i = close + 1;
            }
            // Whatever follows the closing quote up to the separator is dropped.
            while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') ++i;
            field = vb::Trim(text.mid(start, i - start));
        }
        out << field;
        if (i >= n) break;
        if (text[i] == u',') {
            ++i;
            if (i >= n) out << QString();  // a comma at the very end opens one more field
        } else {
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            ++i;
        }
    }
    return out;
}

ReadResult ReadMunicipalities(const QByteArray& bytes, double prefectureCode, const QString& prefectureName)
{
    ReadResult result;
    if (bytes.isEmpty()) {
        result.status = ReadStatus::Empty;
        return result;
    }
    const QStringList lines = splitLines(text::fromCp932(bytes));
    try {
        // The first field of the first line, read as a field, names the prefecture.
        const QStringList first = SplitFields(lines.value(0));
        const QString firstField = vb::RTrim(first.value(0));
        if (numberOf(firstField) != prefectureCode) {
            result.status = ReadStatus::OtherPrefecture;
            return result;
        }
        for (const QString& raw : lines) {
            QString line = raw;
            line.remove(u'"');
            const QStringList f = line.split(u',');
            if (f.size() < 8) continue;
            const double code = numberOf(f[1]);
            if (code == 0) continue;
            const QString part1 = vb::RTrim(f[4]);
            const QString part2 = vb::RTrim(f[5]);
            result.rows.push_back({vb::CStr(vb::Variant(code)), part2.isEmpty() ? part1 : part2,
                                   vb::RTrim(part1 + part2), vb::RTrim(f[7]), vb::RTrim(f[6])});
        }
        QString shortName;
        if (firstField == u"1") shortName = QStringLiteral("北海道");
        else if (firstField == u"13") shortName = QStringLiteral("東京");
        else if (firstField == u"26") shortName = QStringLiteral("京都");
        else if (firstField == u"27") shortName = QStringLiteral("大阪");
        else shortName = QString(prefectureName).remove(u'県');
        result.rows.push_back({QStringLiteral("900"), prefectureName, QString(), shortName, shortName});
    } catch (const vb::Error& e) {
        return failed(e.description());
    }
    return result;
}

ReadResult ReadAssessors(const QByteArray& bytes, double prefectureCode)
{
    // Code, name, telephone, address.
    return readRecords(bytes, prefectureCode, 14, 1, {0, 4, 6, 8}, false);
}

ReadResult ReadSubcommittees(const QByteArray& bytes, double prefectureCode)
{
    // Code, name.
    return readRecords(bytes, prefectureCode, 4, 0, {1, 3}, true);
}

}  // namespace kl_code0_lists
