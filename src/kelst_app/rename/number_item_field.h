#pragma once
// A number field of a number master (mst1_*.MDB, its items named by row number) with
// the item's text shown beside it, guarded as the code fields are: the number typed is
// looked up the moment it is left (Tab, Enter, a click elsewhere, a command or a button
// of the window), a number the master does not hold is said at once and the user taken
// back to it, and the window acts on nothing while it stands there (kit/field_guard.h).
// 0 empties the text; without the master the text beside the number stands.

#include "kit/field_guard.h"

#include <QString>

#include <functional>

namespace controls {
class NumberField;
class TextField;
}  // namespace controls

namespace renaming {

class NumberItemField : public kelst::FieldGuard {
    Q_OBJECT
public:
    // item: the number's caption without "№" (標準宅地番号, 用途区分), for the box.
    NumberItemField(const QString& item, std::function<QString()> master, controls::NumberField* number,
                    controls::TextField* text);

    // The window shows a number and text of its own: taken as they stand.
    void SetPair(double number, const QString& text);

    // Looks the number typed up when it differs from the one last taken. False when
    // the master does not hold it (nothing said).
    bool Take();
    bool Settle() override;
    bool Holding() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double value() const;
    void sayNow();

    QString item_;
    std::function<QString()> master_;
    controls::TextField* text_;
    double taken_ = 0;
    bool unknown_ = false;
    bool pending_ = false;
    bool settling_ = false;
};

}  // namespace renaming
