// The municipality a window's rows are keyed by, merged away since they were stored: the
// master no longer holds the number, the data file still holds its rows. Typed into every
// municipality field and left by Enter, the number is taken with the name its rows carry,
// nothing said of it, and no save, step or close is stopped by it. A number neither the
// master nor the data file knows is still refused (the typed-code walk).

#include "code_fields_drive.h"

#include "key_events.h"

#include "kit/field_guard.h"

#include <QApplication>

namespace codefields {

void Explorer::DriveStoredKeys(QWidget* window, const QString& label, const std::vector<kl_mst::CodeField*>& fields)
{
    QPointer<QWidget> alive(window);
    for (kl_mst::CodeField* f : fields) {
        if (!alive) return;
        if (f->Kind() != kl_mst::CodeKind::Municipality) continue;
        QWidget* number = f->NumberControl();
        const QString control = number->objectName();
        const auto left = std::find_if(keysLeftOut_.begin(), keysLeftOut_.end(), [&](const LeftOut& l) {
            return QString::fromUtf8(l.window) == label && QString::fromUtf8(l.control) == control;
        });
        if (left != keysLeftOut_.end()) {
            rows_.push_back({label,
                             control,
                             QStringLiteral("municipality"),
                             f->Master(),
                             QStringLiteral("no key: ") + QString::fromUtf8(left->reason),
                             {}});
            continue;
        }
        rows_.push_back({label,
                         control,
                         QStringLiteral("municipality"),
                         f->Master(),
                         QStringLiteral("key: %1 typed, Enter").arg(storedKey_),
                         {}});
        auto fault = [&](const QString& what) { Fault(label, control, what); };
        if (const QString why = NotReachedWhenShown(number); !why.isEmpty()) {
            rows_.back().how += why;
            continue;
        }
        if (!Typeable(number, storedKey_)) {
            fault(QStringLiteral("the municipality field cannot take %1").arg(storedKey_));
            continue;
        }
        ui::script::reset();
        dialogsWhileDriving_.clear();
        TypeCode(number, storedKey_);
        QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : number;
        testsupport::key(keys, Qt::Key_Return);
        Settle();
        const int said =
            CountContaining(QStringLiteral("登録されていません")) + CountContaining(QStringLiteral("一致しません"));
        if (said > 0) fault(QStringLiteral("%1 merged away, its rows stored: said %2").arg(storedKey_).arg(Prompts()));
        if (!alive) return fault(QStringLiteral("the window closed"));
        if (f->Value() != storedKey_ || f->ShownName().trimmed() != storedKeyName_)
            fault(QStringLiteral("%1 taken as %2 「%3」, not under the name its rows carry 「%4」")
                      .arg(storedKey_)
                      .arg(f->Value())
                      .arg(f->ShownName(), storedKeyName_));
        if (f->Holding()) fault(QStringLiteral("%1 merged away, its rows stored: held").arg(storedKey_));
        if (f->KnownCode() != storedKey_)
            fault(QStringLiteral("%1 merged away: what hangs on the field follows %2")
                      .arg(storedKey_)
                      .arg(f->KnownCode()));
        // The settle every save, step, clear and close asks first.
        ui::script::reset();
        if (!kelst::SettleFields(window)) fault(QStringLiteral("the settle refuses: %1").arg(Prompts()));
        Settle();
        ui::script::reset();
    }
}

}  // namespace codefields
