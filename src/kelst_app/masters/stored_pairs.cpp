#include "masters/stored_pairs.h"

#include "common/paths.h"
#include "masters/code_field.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/variant.h"

namespace kl_mst {

namespace {

// The most records one box names; the rest are counted.
constexpr int kShownRecords = 10;

}  // namespace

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

void StoredPairList::addLine(const QString& record, const QString& why)
{
    records_.insert(record);
    lines_ << record + QStringLiteral("：") + why;
}

void StoredPairList::Add(CodeKind kind, const QString& master, double code, const QString& name, const QString& record)
{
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
    if (lines_.isEmpty()) return true;
    QString text = QStringLiteral("次のデータのコードと名称は、現在のマスタと一致しません。\r\n\r\n");
    text += lines_.mid(0, kShownRecords).join(QStringLiteral("\r\n"));
    if (lines_.size() > kShownRecords) text += QStringLiteral("\r\nほか%1件").arg(lines_.size() - kShownRecords);
    text += QStringLiteral("\r\n\r\n登録されているとおりに") + verb + QStringLiteral("しますか？\r\n（「いいえ」で") +
            verb + QStringLiteral("を中止します。）");
    return ui::MsgBox(text, ui::vbQuestion | ui::vbYesNo) == ui::vbYes;
}

}  // namespace kl_mst
