/*
 * Builds the whole price list as one text in memory and converts it to bytes once at the end. The
 * header and each row go through the same join, with a comma between fields and CR LF after every
 * line, the last included. Nothing is written to disk; the caller gets the bytes.
 */
#include "platform/outside_headers.h"

#include "memoprice/memo_csv.h"

#include "platform/text/cp932.h"
#include "platform/vb/number_text.h"

#include <QStringList>

namespace memoprice {

namespace {

QString quoted(const QString& s)
{
    QString out = s;
    // Doubling comes before the outer quotes are added, so those stay single: a"b becomes "a""b".
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString plain(double v) { return vb::NumberG15(v); }

}  // namespace

QByteArray MemoPriceCsv(const std::vector<MemoRow>& rows)
{
    static const QStringList header{QStringLiteral("整理番号"),
                                    QStringLiteral("標準宅地"),
                                    QStringLiteral("番"),
                                    QStringLiteral("号"),
                                    QStringLiteral("（今回メモ）標準価格Ａ"),
                                    QStringLiteral("（前回）　　標準価格Ｂ"),
                                    QStringLiteral("（今回）メモ鑑定価格Ｃ"),
                                    QStringLiteral("（前回）　　鑑定価格Ｄ"),
                                    QStringLiteral("Ａ／Ｂ(%)"),
                                    QStringLiteral("Ｃ／Ｄ(%)"),
                                    QStringLiteral("備　考")};
    QString text;
    QStringList fields;
    for (const QString& h : header) fields << quoted(h);
    text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const MemoRow& r : rows) {
        // Replaces the previous line's fields; the order must match the eleven header titles.
        fields = {plain(r.serialNumber), quoted(r.siteNumber), plain(r.siteNumber1), plain(r.siteNumber2),
                  plain(r.priceA),       plain(r.priceB),      plain(r.priceC),      plain(r.priceD),
                  plain(r.ratio1),       plain(r.ratio2),      quoted(r.opinion)};
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    // The local variable text does not hide the namespace, because a name before :: is looked up
    // only among namespaces and types.
    return text::toCp932(text);
}

}  // namespace memoprice
