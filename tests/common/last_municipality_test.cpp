/*
 * Checks that the last used municipality number and name survive in the Kelst.ini of a data folder
 * and return to a pair of entry fields. The fixture creates the folder and limits the number field
 * to 0 to 999; the tests then write through the helper or straight into the file, and read back.
 */
#include "test_support.h"

#include "common/last_municipality.h"
#include "common/settings_files.h"

#include <QDir>
#include <QLineEdit>
#include <QSpinBox>

#include <utility>

namespace last_municipality_test {

namespace {

class LastMunicipality : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(folder()));
        number.setRange(0, 999);
    }
    QString folder() const { return path(QStringLiteral("DATA/0001")); }
    // Bypasses the normal writer, so that texts a number field could never produce can be stored.
    void writeNumber(const QString& text)
    {
        ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), kelst::KelstIniPath(folder()), text);
    }

    QSpinBox number;
    QLineEdit name;
};

TEST_F(LastMunicipality, NothingKeptGivesZeroAndNoName)
{
    // Values left over from before, so that zero and an empty name prove the fields were
    // overwritten.
    number.setValue(12);
    name.setText(QStringLiteral("北町"));
    kelst::ReadLastMunicipality(folder(), &number, &name);
    EXPECT_EQ(number.value(), 0);
    EXPECT_EQ(name.text(), QString());
}

TEST_F(LastMunicipality, WhatOneWindowWritesTheNextReads)
{
    number.setValue(35);
    name.setText(QStringLiteral("南村"));
    kelst::WriteLastMunicipality(folder(), &number, &name);
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"),
                                      folder() + QStringLiteral("/Kelst.ini")),
              QStringLiteral("南村"));

    // Fresh fields stand in for the next window, so the values can only come from the file.
    QSpinBox again;
    again.setRange(0, 999);
    QLineEdit againName;
    kelst::ReadLastMunicipality(folder(), &again, &againName);
    EXPECT_EQ(again.value(), 35);
    EXPECT_EQ(againName.text(), QStringLiteral("南村"));
}

TEST_F(LastMunicipality, NumbersOutsideTheFieldAreHeldToIt)
{
    // Leading digits count and the rest is dropped: "12abc" gives 12, and "7.6" gives 7 without
    // rounding. A text without a number gives 0, and 1234 is held to 999.
    const std::pair<const char*, int> cases[] = {{"1234", 999}, {"-5", 0}, {"12abc", 12}, {"abc", 0}, {"7.6", 7}};
    for (const auto& [text, shown] : cases) {
        writeNumber(QString::fromLatin1(text));
        kelst::ReadLastMunicipality(folder(), &number, &name);
        EXPECT_EQ(number.value(), shown) << text;
    }
}

}  // namespace

}  // namespace last_municipality_test
