// The file conditions a test sets (open_observer.h): a file layer over the system's
// own that opens a file whose writing is refused for reading only, as the system's
// layer does when the system refuses it, and fails every write into a file on a "full"
// disk as a write the system refuses for want of room. Only used while conditions
// are set; the program itself always opens through the system's layer.

#include "platform/outside_headers.h"

#include "platform/jet/jet_internal.h"
#include "platform/jet/open_observer.h"

#include <QFileInfo>

#include <mutex>

namespace jet {

namespace {

// Puts a thin SQLite VFS in front of the default one, steered by a callback that names a condition
// for each path. SetFileConditions stores the callback and registers the layer; fileLayerName then
// yields the name under which a connection can be opened through it. xOpen asks the callback once
// per file and wraps the system's file in a ConditionedFile, and the file methods forward to that
// inner file. A condition is therefore fixed when a file opens: changing the callback later does
// not alter files already open.
std::function<FileCondition(const QString&)>& conditions()
{
    static std::function<FileCondition(const QString&)> c;
    return c;
}

// Registration and fileLayerName share this name; SQLite finds the layer by it.
constexpr const char* kLayerName = "kelst_conditions";

// registerLayer puts the system's layer into pAppData. Calls passed on must carry that layer as
// their first argument, not ours, since it may read its own fields from it.
sqlite3_vfs* systemLayer(sqlite3_vfs* layer)
{
    return static_cast<sqlite3_vfs*>(layer->pAppData);
}

// The database a file belongs to: its log and journals are the database's.
QString databaseOf(const char* name)
{
    QString path = QString::fromUtf8(name);
    // Maps "a.db-wal" to "a.db", so that a full disk set for a database also stops writes to its
    // log and journal.
    for (const char* suffix : {"-wal", "-journal", "-shm"})
        if (path.endsWith(QLatin1String(suffix)))
            return path.left(path.size() - int(qstrlen(suffix)));
    return path;
}

FileCondition conditionOf(const char* name)
{
    // SQLite opens temporary files without a name; they have no path to ask about and are left as
    // they are.
    if (!name || !conditions())
        return FileCondition::AsIs;
    return conditions()(QFileInfo(databaseOf(name)).absoluteFilePath());
}

// SQLite sees this as a plain sqlite3_file, so base must remain the first member. real points just
// behind the struct, into the same block, which SQLite allocates and frees by the layer's
// szOsFile.
struct ConditionedFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool full;
};

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<ConditionedFile*>(f)->real;
}

int xClose(sqlite3_file* f)
{
    // Closes the system's file but frees no memory, since both files sit in SQLite's block.
    // Clearing pMethods marks the outer file as closed.
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at)
{
    return real(f)->pMethods->xRead(real(f), buf, n, at);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at)
{
    // Refused before the system's file is touched, so its content stays unchanged. Reads, locks,
    // syncs and truncation still go through. mapSqliteError reports this code as err::DiskFull.
    if (reinterpret_cast<ConditionedFile*>(f)->full)
        return SQLITE_FULL;
    return real(f)->pMethods->xWrite(real(f), buf, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
// The shared-memory methods are what SQLite's WAL mode needs beyond the basic ones.
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int del)
{
    return real(f)->pMethods->xShmUnmap(real(f), del);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out)
{
    return real(f)->pMethods->xFetch(real(f), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p)
{
    return real(f)->pMethods->xUnfetch(real(f), at, p);
}

// The entries are matched by position, so their order must follow sqlite3_io_methods. Version 3
// tells SQLite that the shared-memory methods (from 2) and the fetch pair (from 3) are present.
const sqlite3_io_methods kMethods = {3,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     xFetch,
                                     xUnfetch};

int xOpen(sqlite3_vfs* layer, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* own = reinterpret_cast<ConditionedFile*>(file);
    // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the
    // system's file is really open.
    own->base.pMethods = nullptr;
    // The inner file begins right after this struct, in the extra room that registerLayer asked
    // for.
    own->real = reinterpret_cast<sqlite3_file*>(own + 1);
    own->real->pMethods = nullptr;
    // For either read-only condition a main database asked for with READWRITE | CREATE goes to the
    // system as READONLY, its other flags kept. Logs and journals keep their flags, as they lack
    // SQLITE_OPEN_MAIN_DB.
    const FileCondition condition = conditionOf(name);
    own->full = condition == FileCondition::DiskFull;
    // As the system's layer answers a refused open for writing: the file opens for
    // reading, and the engine is told so.
    if ((condition == FileCondition::WriteRefused || condition == FileCondition::ReadOnlyMedium) &&
        (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    sqlite3_vfs* system = systemLayer(layer);
    const int rc = system->xOpen(system, name, own->real, flags, outFlags);
    // base.pMethods is still null here, which tells SQLite that there is nothing to close.
    if (rc != SQLITE_OK || !own->real->pMethods) {
        own->real->pMethods = nullptr;
        return rc;
    }
    // SQLite learns from outFlags, not from the return code, that the database is read-only.
    // outFlags may be null when the caller does not ask.
    if (outFlags && (flags & SQLITE_OPEN_READONLY))
        *outFlags = (*outFlags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
    own->base.pMethods = &kMethods;
    return SQLITE_OK;
}

// From here on the layer's calls go straight to the system's layer; conditions act on opening and
// writing, not on deleting or looking up files.
int xDelete(sqlite3_vfs* l, const char* n, int sync)
{
    return systemLayer(l)->xDelete(systemLayer(l), n, sync);
}
int xAccess(sqlite3_vfs* l, const char* n, int flags, int* out)
{
    return systemLayer(l)->xAccess(systemLayer(l), n, flags, out);
}
int xFullPathname(sqlite3_vfs* l, const char* n, int size, char* out)
{
    return systemLayer(l)->xFullPathname(systemLayer(l), n, size, out);
}
void* xDlOpen(sqlite3_vfs* l, const char* n)
{
    return systemLayer(l)->xDlOpen(systemLayer(l), n);
}
void xDlError(sqlite3_vfs* l, int n, char* out)
{
    systemLayer(l)->xDlError(systemLayer(l), n, out);
}
void (*xDlSym(sqlite3_vfs* l, void* h, const char* n))(void)
{
    return systemLayer(l)->xDlSym(systemLayer(l), h, n);
}
void xDlClose(sqlite3_vfs* l, void* h)
{
    systemLayer(l)->xDlClose(systemLayer(l), h);
}
int xRandomness(sqlite3_vfs* l, int n, char* out)
{
    return systemLayer(l)->xRandomness(systemLayer(l), n, out);
}
int xSleep(sqlite3_vfs* l, int us)
{
    return systemLayer(l)->xSleep(systemLayer(l), us);
}
int xCurrentTime(sqlite3_vfs* l, double* t)
{
    return systemLayer(l)->xCurrentTime(systemLayer(l), t);
}
int xGetLastError(sqlite3_vfs* l, int n, char* out)
{
    return systemLayer(l)->xGetLastError(systemLayer(l), n, out);
}
int xCurrentTimeInt64(sqlite3_vfs* l, sqlite3_int64* t)
{
    return systemLayer(l)->xCurrentTimeInt64(systemLayer(l), t);
}

// Runs its body once per process, however often conditions are set.
void registerLayer()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Static because SQLite keeps the pointer, not a copy, for as long as the layer is
        // registered.
        static sqlite3_vfs layer{};
        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        // Version 2 announces xCurrentTimeInt64; the system call hooks of version 3 are not
        // offered.
        layer.iVersion = 2;
        // Room for both files in one block: the wrapper first, the system's own file behind it.
        // Too small a size would let the system's layer write past the end.
        layer.szOsFile = int(sizeof(ConditionedFile)) + system->szOsFile;
        layer.mxPathname = system->mxPathname;
        layer.zName = kLayerName;
        layer.pAppData = system;
        layer.xOpen = xOpen;
        layer.xDelete = xDelete;
        layer.xAccess = xAccess;
        layer.xFullPathname = xFullPathname;
        layer.xDlOpen = xDlOpen;
        layer.xDlError = xDlError;
        layer.xDlSym = xDlSym;
        layer.xDlClose = xDlClose;
        layer.xRandomness = xRandomness;
        layer.xSleep = xSleep;
        layer.xCurrentTime = xCurrentTime;
        layer.xGetLastError = xGetLastError;
        layer.xCurrentTimeInt64 = xCurrentTimeInt64;
        // The 0 keeps the system's layer as the default, so connections that do not name this one
        // are unaffected.
        sqlite3_vfs_register(&layer, 0);
    });
}

}  // namespace

void SetFileConditions(std::function<FileCondition(const QString& path)> c)
{
    // Registered before the callback is stored, so the name that fileLayerName returns is already
    // known to SQLite. An empty function clears the conditions but leaves the layer registered,
    // and files opened through it keep working.
    if (c)
        registerLayer();
    conditions() = std::move(c);
}

// Hands the path to the callback as given, unlike conditionOf, which strips log suffixes and makes
// it absolute; callers should pass the absolute path of the database.
FileCondition conditionOfFile(const QString& path)
{
    return conditions() ? conditions()(path) : FileCondition::AsIs;
}

const char* fileLayerName()
{
    // As the VFS name for sqlite3_open_v2, null selects the default layer.
    return conditions() ? kLayerName : nullptr;
}

}  // namespace jet
