/*
 * Gathers what is wrong with the codes of records about to be sent and puts it to the user as a
 * single yes/no question. Two free functions word the fault of one code, or return an empty string
 * when it is acceptable. The list compares stored codes and names with the masters and keeps
 * refused records as a second group. A record stands in one group at most, and a refusal replaces
 * its mismatch, so the question belongs after the last record has been passed in.
 */
#include "platform/outside_headers.h"

#include "masters/stored_pairs.h"

#include "common/paths.h"
#include "masters/code_field.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <cmath>

namespace kl_mst {

namespace {

// The most records one box names, shared by its two parts so that the box stays on a
// 768-pixel screen; the rest are counted.
constexpr int kShownRecords = 10;

// The lines of one part of the box, the ones past the first shown counted.
QString listed(const QStringList& lines, int shown)
{
    QString text = lines.mid(0, shown).join(QStringLiteral("\r\n"));
    // 13 lines with 10 shown give ten lines and then ほか3件.
    if (lines.size() > shown) text += QStringLiteral("\r\nほか%1件").arg(lines.size() - shown);
    return text;
}

}  // namespace

// The range test uses code alone; stored only decides whether the field is blank and is quoted in
// the message. Blank is a fault here, and so is 12.5.
QString MunicipalityCodeFault(const QString& stored, double code, const QString& word)
{
    const QString shown = vb::Trim(stored);
    if (shown.isEmpty()) return word + QStringLiteral("がありません");
    if (code >= 1 && code <= 999 && code == std::trunc(code)) return QString();
    return word + QStringLiteral("「") + shown + QStringLiteral("」は001～999の3桁ではありません");
}

// Blank passes here, unlike in MunicipalityCodeFault. 12 passes too, while 1.5 and -3 are faults.
QString CodeDigitsFault(const QString& stored, const QString& word)
{
    const QString shown = vb::Trim(stored);
    if (shown.isEmpty()) return QString();
    double code = -1;
    try {
        code = vb::CDbl(vb::Variant(shown));
    } catch (const vb::Error&) {
        code = -1;  // no number: the layout would write 0 in its place
    }
    // Infinity equals its own truncation, so it needs the separate finite test.
    if (code >= 0 && code == std::trunc(code) && std::isfinite(code)) return QString();
    return word + QStringLiteral("「") + shown + QStringLiteral("」は0以上の整数ではありません");
}

// Reads a master once and answers later calls from masters_. Null means there is nothing to
// compare with, and the callers then add no line; a missing file is not remembered, so the next
// call looks for it again.
const std::map<double, QString>* StoredPairList::namesOf(const QString& master)
{
    if (master.isEmpty()) return nullptr;
    auto known = masters_.find(master);
    if (known == masters_.end()) {
        if (!ZkGlobal::FileExists(master)) return nullptr;
        known = masters_.emplace(master, MasterNames(master)).first;
    }
    return &known->second;
}

// The first reason given for a record stands. Entering it in records_ as well makes later Add and
// AddCode calls skip it.
void StoredPairList::Leave(const QString& record, const QString& why)
{
    if (left_.count(record)) return;
    left_.insert(record);
    records_.insert(record);
    // A record named as stale before its fault was met is not sent at all.
    const QString stale = record + QStringLiteral("：");
    // The colon in the prefix keeps record 1 from taking the line of record 12 with it.
    lines_.removeIf([&](const QString& line) { return line.startsWith(stale); });
    leftOut_ << record + QStringLiteral("：") + why;
}

void StoredPairList::addLine(const QString& record, const QString& why)
{
    records_.insert(record);
    lines_ << record + QStringLiteral("：") + why;
}

void StoredPairList::Add(CodeKind kind, const QString& master, double code, const QString& name, const QString& record)
{
    // Code 0 is not checked, and a record already listed or refused is passed over, so only its
    // first mismatch is shown.
    if (code == 0 || records_.count(record)) return;
    const std::map<double, QString>* names = namesOf(master);
    if (!names) return;
    const auto found = names->find(code);
    const QString stored = vb::Trim(name);
    if (found == names->end()) {
        addLine(record, UnknownCodeText(kind, code));
    } else if (found->second != stored) {
        // The kind's word as the unknown-code box has it ("市区町村コード").
        const QString unknown = UnknownCodeText(kind, code);
        addLine(record, unknown.left(unknown.indexOf(QStringLiteral("「"))) + QStringLiteral("「") +
                            vb::Variant(code).toText() + QStringLiteral("」の名称「") + stored +
                            QStringLiteral("」（マスタの名称は「") + found->second + QStringLiteral("」）"));
    }
}

void StoredPairList::AddCode(CodeKind kind, const QString& master, double code, const QString& record)
{
    if (code == 0 || records_.count(record)) return;
    const std::map<double, QString>* names = namesOf(master);
    if (names && !names->count(code)) addLine(record, UnknownCodeText(kind, code));
}

bool StoredPairList::AskToSend(const QString& verb) const
{
    if (lines_.isEmpty() && leftOut_.isEmpty()) return true;
    // With both groups present each gets 5 lines: 8 mismatches and 2 refusals show as 5 lines with
    // ほか3件, then 2 lines.
    const int shown = lines_.isEmpty() || leftOut_.isEmpty() ? kShownRecords : kShownRecords / 2;
    QString text;
    if (!lines_.isEmpty())
        text += QStringLiteral("次のデータのコードと名称は、現在のマスタと一致しません。\r\n\r\n") +
                listed(lines_, shown) + QStringLiteral("\r\n\r\n");
    if (!leftOut_.isEmpty())
        text += QStringLiteral("次のデータは、受け付けられないコードを含むため") + verb +
                QStringLiteral("しません。\r\n\r\n") + listed(leftOut_, shown) + QStringLiteral("\r\n\r\n");
    text += (lines_.isEmpty() ? QStringLiteral("ほかのデータを") : QStringLiteral("登録されているとおりに")) + verb +
            QStringLiteral("しますか？\r\n（「いいえ」で") + verb + QStringLiteral("を中止します。）");
    return ui::MsgBox(text, ui::vbQuestion | ui::vbYesNo) == ui::vbYes;
}

}  // namespace kl_mst
