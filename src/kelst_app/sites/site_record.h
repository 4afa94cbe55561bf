#pragma once
// The record procedures of the site-record window kl_02: save the record it shows,
// load the record whose key stands in its key fields, clear it, and renumber the
// order numbers of its municipality. Each opens the municipality's site-record
// file for the one call and closes it again; none keeps a database open.
//
// The record on screen always belongs to State().CurrentSiteKey: the load sets it,
// the clear empties it, and the save writes under it, never under a key the user
// has typed into the key fields since.

#include <QString>

namespace kelst {

// Writes the values of the site-record window under CurrentSiteKey, both rows in
// one transaction (copyMode -1: the eight identity fields of the stored row stay).
// Nothing happens while a bulk import runs, without a window, or for a key without a
// site number. Municipality 0 shows "市区町村コードを入力して下さい！"; a text longer than
// its field is named to the user; both write nothing. A missing file is created. A
// database failure is shown in the fatal-error box, nothing of the record is
// written, and the window keeps its values. True when the record was written.
bool SaveSiteRecord(int copyMode = 0);

// SaveSiteRecord before the window leaves the record shown (another site, another
// list, closing): true when the record may be left — written, or nothing to write (a
// record unchanged since it was loaded or written is neither written again nor asked
// about; its key fields are no part of it, as the command leaving it may have put the
// next key there already);
// false when the save was refused or failed, and the record stays on screen. A save
// its file refused (damaged, read-only, no room) asks whether to go on without it
// (app::SaveOrLeaveUnsaved): はい leaves the record unsaved.
bool SaveSiteRecordBeforeLeaving(int copyMode = 0);

// Saves the record shown (unless SiteAutoSaveSuppressed) and loads the record of the
// key fields into the window (a refused save puts the shown key back in the key
// fields and loads nothing; false then); a key without a site number loads nothing. A
// file that cannot be read is said each time and loads nothing: the key shown before
// comes back, and false. A site that is not stored yet is offered for editing: Yes keeps the values on screen
// under the new key, No clears all but the key, Cancel puts the previous key back.
// The first load in a municipality creates its file.
bool LoadSiteRecord();

// Resets every entry of the window; keepKey 0 also clears the key fields and
// CurrentSiteKey. An empty municipality then takes the last one of the data file
// (Kelst.ini [SikuNo]/[SikuMei] Path).
void ClearSiteEntryForm(int keepKey);

// Numbers the sites of the municipality in the window's 市区町村№ 1, 2, 3 … in site-key
// order, in one transaction, and says how many; a failure is shown and numbers
// nothing. True when numbered.
bool RenumberSites();

// Saves the shown record and loads the site before ("prev") or after ("next") the key
// in the municipality's working order (sites/site_record_io.h). A key the file does
// not hold goes to its first site. At either end the site stays and the user is told
// "この標準宅地が最初のデータです" or "この標準宅地が最後のデータです"; a municipality
// without a site-record file does nothing more; a refused save stays on the site.
void MoveToAdjacentSite(const QString& direction, double municipalityNo, const QString& municipality,
                        const QString& siteNumber, double siteNumber1, double siteNumber2);

}  // namespace kelst
