// The functions of libarchive the program calls (reading zip and lha archives), taken
// from the library when first called: the program is not linked to it, which would
// load and bind it and the compression and XML libraries it needs in every start (see
// platform/fs/on_demand_library.h). Each stands for the library's function of the
// same name and declaration.

#include "platform/outside_headers.h"

#include "platform/fs/on_demand_library.h"

#include <archive.h>
#include <archive_entry.h>

namespace {

constexpr fs::Library kLibrary = fs::Library::Archive;

}  // namespace

KELST_ON_DEMAND(kLibrary, archive*, archive_read_new, (void), ())
KELST_ON_DEMAND(kLibrary, int, archive_read_free, (archive * a), (a))
KELST_ON_DEMAND(kLibrary, int, archive_read_support_format_zip, (archive * a), (a))
KELST_ON_DEMAND(kLibrary, int, archive_read_support_format_lha, (archive * a), (a))
KELST_ON_DEMAND(kLibrary, int, archive_read_set_options, (archive * a, const char* options), (a, options))
KELST_ON_DEMAND(kLibrary, int, archive_read_add_passphrase, (archive * a, const char* passphrase), (a, passphrase))
KELST_ON_DEMAND(kLibrary, int, archive_read_open_filename, (archive * a, const char* file, size_t block),
                (a, file, block))
KELST_ON_DEMAND(kLibrary, int, archive_read_next_header, (archive * a, archive_entry** entry), (a, entry))
KELST_ON_DEMAND(kLibrary, la_ssize_t, archive_read_data, (archive * a, void* buffer, size_t size), (a, buffer, size))
KELST_ON_DEMAND(kLibrary, const char*, archive_error_string, (archive * a), (a))
KELST_ON_DEMAND(kLibrary, int, archive_errno, (archive * a), (a))
KELST_ON_DEMAND(kLibrary, int, archive_format, (archive * a), (a))
KELST_ON_DEMAND(kLibrary, __LA_MODE_T, archive_entry_filetype, (archive_entry * e), (e))
KELST_ON_DEMAND(kLibrary, const char*, archive_entry_hardlink, (archive_entry * e), (e))
KELST_ON_DEMAND(kLibrary, const char*, archive_entry_symlink, (archive_entry * e), (e))
KELST_ON_DEMAND(kLibrary, int, archive_entry_is_encrypted, (archive_entry * e), (e))
KELST_ON_DEMAND(kLibrary, time_t, archive_entry_mtime, (archive_entry * e), (e))
KELST_ON_DEMAND(kLibrary, int, archive_entry_mtime_is_set, (archive_entry * e), (e))
KELST_ON_DEMAND(kLibrary, const char*, archive_entry_pathname, (archive_entry * e), (e))
KELST_ON_DEMAND(kLibrary, const char*, archive_entry_pathname_utf8, (archive_entry * e), (e))
KELST_ON_DEMAND(kLibrary, la_int64_t, archive_entry_size, (archive_entry * e), (e))
KELST_ON_DEMAND(kLibrary, int, archive_entry_size_is_set, (archive_entry * e), (e))
