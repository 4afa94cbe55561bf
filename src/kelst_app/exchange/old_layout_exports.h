#pragma once
// The exports of the previous comma layout that the data-exchange window runs when
// "旧形式(TXT)" is chosen: site records (kind h, edition "H27") and the memo
// prices, item contents, review-target rows and correction rates (m, k, s, d).
//
// Each writes a work copy <ccc>_<kind>.txt in the data file's folder, which stays
// there, and copies it into the exchange folder when it fits. Failures not handled
// here (a database that refuses a read, a full disk) come up as vb::Error for the
// run's error box, whose OK runs the export again from its start.

#include "exchange/exchange_context.h"
#include "platform/fs/files.h"

#include <QString>

namespace exchange {

// Exports one kind of one municipality; the caller has made sure that the site
// records and the kind's database exist.
Outcome ExportOldLayout(Kind kind, double municipalityNumber, const QString& municipalityName, const Choices& choices,
                        const QString& exchangeFolder, View& view);

// How a finished file reached the exchange place.
enum class PlaceCopy {
    Copied,
    SameFile,   // the place is the folder of the file itself: nothing to copy
    NoRoom,     // the user has been told; the place keeps what it held
    Cancelled,  // the user gave up waiting for another disk
};

// Copies the file into the folder under its own name. The room is measured on the
// folder itself; the copy is written beside the older file of that name and takes
// its place only when complete. With Replaced::ToTrash a copy of the older file
// goes to the trash first (the caller asked before its run where no trash can take
// it, kelst::MayReplaceWithoutTrash); the older file counts as free room only where
// it goes for good, as the trash keeps it on the same disk. With anotherDiskPrompt
// the shortage warning (that text) offers OK, to try again after a disk change, and
// Cancel; without it the standard warning ends the copy. Copy failures raise
// vb::Error (71 for a drive that is not ready).
PlaceCopy CopyToExchangePlace(const QString& file, const QString& folder, const QString& anotherDiskPrompt,
                              fs::Replaced old);

}  // namespace exchange
