#include "masters/code_pair.h"

#include "masters/code_lists.h"

#include "common/paths.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/variant.h"

#include <QLineEdit>

namespace kl_mst {

namespace {

// The words the code manager's own kinds use.
QString KindWord(CodeKind kind)
{
    switch (kind) {
    case CodeKind::Prefecture: return QStringLiteral("県");
    case CodeKind::Era: return QStringLiteral("和暦");
    case CodeKind::Appraiser: return QStringLiteral("鑑定評価員");
    case CodeKind::Block: return QStringLiteral("ブロック");
    case CodeKind::Municipality: break;
    }
    return QStringLiteral("市区町村");
}

QString CodeWord(CodeKind kind) { return KindWord(kind) + QStringLiteral("コード"); }

QString MasterWord(CodeKind kind) { return KindWord(kind) + QStringLiteral("マスタ"); }

QString CodeText(double code) { return vb::Variant(code).toText(); }

}  // namespace

std::optional<QString> MasterNameOf(const QString& master, double code)
{
    if (master.isEmpty() || !ZkGlobal::FileExists(master)) return std::nullopt;
    return LookupCodeName(master, code, QStringLiteral("IDX2"));
}

QString UnknownCodeText(CodeKind kind, double code)
{
    return CodeWord(kind) + QStringLiteral("「") + CodeText(code) + QStringLiteral("」は") + MasterWord(kind) +
           QStringLiteral("に登録されていません。");
}

void SayUnknownCode(CodeKind kind, double code)
{
    ui::MsgBox(UnknownCodeText(kind, code), ui::vbExclamation | ui::vbOKOnly);
}

TakenCode TakeTypedCode(const QString& master, double code, QLineEdit* name)
{
    if (code == 0) {
        name->clear();
        return TakenCode::Empty;
    }
    const std::optional<QString> found = MasterNameOf(master, code);
    if (!found) return TakenCode::NoMaster;
    name->setText(*found);
    return found->isEmpty() ? TakenCode::Unknown : TakenCode::Named;
}

bool CodePairAgrees(CodeKind kind, const QString& master, double code, const QString& name)
{
    if (code == 0) return true;
    const std::optional<QString> found = MasterNameOf(master, code);
    if (!found) return true;
    if (found->isEmpty()) {
        ui::MsgBox(UnknownCodeText(kind, code) + QStringLiteral("\r\n処理を中止しました。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return false;
    }
    if (*found == vb::Trim(name)) return true;
    ui::MsgBox(CodeWord(kind) + QStringLiteral("「") + CodeText(code) + QStringLiteral("」と名称「") + vb::Trim(name) +
                   QStringLiteral("」が") + MasterWord(kind) + QStringLiteral("と一致しません（") + MasterWord(kind) +
                   QStringLiteral("の名称は「") + *found + QStringLiteral("」）。\r\n処理を中止しました。"),
               ui::vbExclamation | ui::vbOKOnly);
    return false;
}

void CheckRememberedCode(CodeKind kind, const QString& master, double code, QLineEdit* name)
{
    if (code == 0) return;
    if (TakeTypedCode(master, code, name) == TakenCode::Unknown) SayUnknownCode(kind, code);
}

}  // namespace kl_mst
