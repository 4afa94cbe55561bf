#pragma once
// The web map service's data-import page. Its address is built from the setting
// WebMapServiceUrl of section Maker in ZkSystem.ini of the application folder (the
// service's address above its folder DoVez2027), empty by default: nothing is
// opened while it is empty, and only an http or https address opens.

#include <QString>

namespace webmap {

// ".../DoVez2027/ZeVedImportLogin.html?type=<type>"; "" when the setting is empty or
// is not an http or https address.
QString ImportPageUrl(int type);

// What the user reads when ImportPageUrl is empty, site naming the page: that no
// address is set, or that the address set is no http or https address (naming it
// and the setting).
QString ImportPageRefusal(const QString& site);

// Opens the page in the desktop's browser, or says why it does not.
void OpenImportPage(int type);

}  // namespace webmap
