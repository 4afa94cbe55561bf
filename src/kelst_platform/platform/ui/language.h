#pragma once
// The program speaks Japanese whatever the system's locale: Qt's own standard dialogs
// (file and folder choice, colour, print) in Japanese, and dates and numbers in the
// Japanese locale.

namespace ui {

// Before the application object exists: makes the Japanese locale the process's
// locale, so that what Qt reads from the environment (the file dialogs' dates) is
// Japanese too.
void PreferJapaneseLocale();

// After the application object exists: the Japanese locale as the default and Qt's
// Japanese translations installed. False when the translations are not installed.
bool UseJapanese();

}  // namespace ui
