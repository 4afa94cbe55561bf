#pragma once
// A municipality number whose data the window reads (the list's municipality and the
// municipality ① a conversion takes from), with its name beside it. The data of such a
// number stand in the data file whatever the master says now: a municipality merged
// away or renamed since its sites were stored is still a source. So the number is
// never held against the master: the moment it is left (Tab, Enter, a click elsewhere,
// a command or a button of the window) the name the data file stores for it goes
// beside it, else the master's name; and a name typed beside it stands.

#include "kit/field_guard.h"

#include <QString>

#include <functional>

namespace controls {
class NumberField;
class TextField;
}  // namespace controls

namespace renaming {

class SourceMunicipalityField : public kelst::FieldGuard {
    Q_OBJECT
public:
    // storedName: the name the data file stores for a number ("" when it holds none);
    // master: the municipality master's path.
    SourceMunicipalityField(std::function<QString(double)> storedName, std::function<QString()> master,
                            controls::NumberField* number, controls::TextField* name);

    // The window shows a number and name of its own: taken as they stand.
    void SetPair(double number, const QString& name);

    // Takes the number typed when it differs from the one last taken: its name goes
    // beside it. Never refuses.
    bool Settle() override;
    bool Holding() const override { return false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double value() const;
    void take();

    std::function<QString(double)> storedName_;
    std::function<QString()> master_;
    controls::TextField* name_;
    double taken_ = 0;
    bool typed_ = false;  // typed into since it was last taken
};

}  // namespace renaming
