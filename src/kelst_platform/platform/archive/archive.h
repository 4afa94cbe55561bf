#pragma once
// Zip and LHA archives: packing, unpacking and listing. Zip archives are written
// by our own stream (Deflate at the strongest level, the traditional zip encryption
// of every file, empty ones too, when a password is given; the archive ends at its
// end record), because libarchive leaves empty files unencrypted and pads the
// archive; LHA archives are written by our own encoder (level-2 headers, -lh5- or
// stored, code page 932 names). Both are read through libarchive; a zip entry name
// that is valid UTF-8 is read as UTF-8, any other as code page 932.
// Every failure comes back as a readable Japanese report.

#include "platform/archive/types.h"

namespace archive {

using arckit::Cause;
using arckit::Entry;
using arckit::Item;
using arckit::Result;

// Expands a source as the pack command names it: a file; a folder, packed with its
// own name as the first level; or a folder followed by a last component holding
// "*" and "?", matched without regard to letter case, matched folders packed whole.
// "\" counts as a separator. Links are not followed and not packed.
using arckit::collectSources;

// Writes a zip archive. An existing archive keeps the entries that the new items do
// not replace (names compared without regard to letter case); the archive is
// replaced in one step when everything is written.
using arckit::writeZip;

// Writes a new LHA archive: -lh5- where it makes a file smaller, else -lh0-; zip
// archives among the files are always stored (-lh0-).
using arckit::writeLha;

// Unpacks a zip or LHA archive into destFolder with its folder structure, replacing
// existing files. An entry for the destination itself ("./") is skipped. Nothing is
// written when any entry is a link or a device, or its name is empty, absolute,
// holds a drive letter or a ".." step, or is neither UTF-8 nor code page 932: the
// archive is refused, naming the entry.
using arckit::extract;

// Writes only the one regular file whose last name step equals memberName (letter
// case ignored; the first such entry) to destFile, replacing it in one step. The
// archive is refused, and nothing written, when any entry is a link or a device or
// could lead outside a folder; a missing member is a failure.
using arckit::extractMember;

// Lists the entries of a zip or LHA archive.
using arckit::list;

// Reads every entry's data through, as an extraction would, without writing
// anything: the reader checks each entry's CRC. Lists the entries with the sizes
// read; a failure names the damage.
using arckit::verify;

// What an error of the archive reader amounts to, in Japanese.
using arckit::ArchiveErrorReason;

}  // namespace archive
