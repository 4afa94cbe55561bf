#include "platform/outside_headers.h"

#include "platform/fs/on_demand_library.h"

#include "platform/vb/error.h"

#include <QLibrary>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace fs {

namespace {

// A library as the loader names it: QLibrary adds the system's prefix and suffix
// ("lib…so.4" on Linux, "….dll" on Windows, where the version is not part of the
// name and the builds in use name their files differently).
struct Candidate {
    const char* name;
    int version;
};

std::vector<Candidate> candidates(Library library)
{
#ifdef Q_OS_WIN
    switch (library) {
    case Library::Curl: return {{"libcurl-4", -1}, {"libcurl", -1}};
    case Library::Archive: return {{"libarchive-13", -1}, {"archive", -1}};
    case Library::XlsxWriter: return {{"libxlsxwriter", -1}, {"xlsxwriter", -1}};
    case Library::MeCab: return {{"libmecab", -1}, {"libmecab-2", -1}};
    }
#else
    switch (library) {
    case Library::Curl: return {{"curl", 4}};
    case Library::Archive: return {{"archive", 13}};
    case Library::XlsxWriter: return {{"xlsxwriter", 4}};
    case Library::MeCab: return {{"mecab", 2}};
    }
#endif
    return {};
}

struct State {
    // Never unloaded: the functions taken from it are kept by their callers.
    QLibrary* opened = nullptr;
    bool checked = false;  // every listed function was found in it
    QString file;          // set by setLibraryFile
    std::vector<const char*> functions;
    // Libraries opened before setLibraryFile pointed elsewhere: still in use by
    // the functions taken from them.
    std::vector<QLibrary*> earlier;
};

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

std::map<Library, State>& states()
{
    static std::map<Library, State> s;
    return s;
}

QString fileNameOf(Library library, const State& s)
{
    if (!s.file.isEmpty()) return s.file;
    const Candidate first = candidates(library).front();
#ifdef Q_OS_WIN
    return QString::fromLatin1(first.name) + QStringLiteral(".dll");
#else
    return QStringLiteral("lib%1.so.%2").arg(QString::fromLatin1(first.name)).arg(first.version);
#endif
}

// The library loaded, or nullptr with the loader's words added to reasons. Never
// unloaded: the functions taken from it are kept by their callers.
QLibrary* load(std::unique_ptr<QLibrary> lib, QLibrary::LoadHints hints, QStringList& reasons)
{
    lib->setLoadHints(hints);
    if (lib->load()) return lib.release();
    reasons << lib->errorString();
    return nullptr;
}

// Opens the library (caller holds the lock); false with the loader's words.
bool open(Library library, State& s, QString* detail)
{
    if (s.opened) return true;
    QStringList reasons;
    const QLibrary::LoadHints hints = QLibrary::ResolveAllSymbolsHint;
    if (!s.file.isEmpty()) {
        s.opened = load(std::make_unique<QLibrary>(s.file), hints, reasons);
    } else {
        for (const Candidate& c : candidates(library))
            if ((s.opened = load(std::make_unique<QLibrary>(QString::fromLatin1(c.name), c.version), hints, reasons)))
                break;
    }
    if (!s.opened && detail) *detail = reasons.join(u'\n');
    return s.opened != nullptr;
}

}  // namespace

QString libraryFileName(Library library)
{
    const std::lock_guard<std::mutex> guard(lock());
    return fileNameOf(library, states()[library]);
}

bool loadLibrary(Library library, QString* detail)
{
    const std::lock_guard<std::mutex> guard(lock());
    State& s = states()[library];
    if (s.checked) return true;
    if (!open(library, s, detail)) return false;
    QStringList missing;
    for (const char* function : s.functions)
        if (!s.opened->resolve(function)) missing << QString::fromLatin1(function);
    if (!missing.isEmpty()) {
        if (detail) *detail = s.opened->fileName() + QStringLiteral(": ") + missing.join(QStringLiteral(", "));
        return false;
    }
    s.checked = true;
    return true;
}

void* OnDemandFunction(Library library, const char* function)
{
    const std::lock_guard<std::mutex> guard(lock());
    State& s = states()[library];
    if (!open(library, s, nullptr)) return nullptr;
    return reinterpret_cast<void*>(s.opened->resolve(function));
}

void* OnDemandFunctionOrThrow(Library library, const char* function)
{
    if (void* address = OnDemandFunction(library, function)) return address;
    const QString file = libraryFileName(library);
    if (!loadLibrary(library)) throw vb::Error(48, QStringLiteral("%1 を読み込めません。").arg(file));
    throw vb::Error(453, QStringLiteral("%1 に %2 がありません。").arg(file, QString::fromLatin1(function)));
}

bool listOnDemandFunction(Library library, const char* function)
{
    const std::lock_guard<std::mutex> guard(lock());
    states()[library].functions.push_back(function);
    return true;
}

void* OwnLibraryFunction(const QStringList& files, const char* function)
{
    const std::lock_guard<std::mutex> guard(lock());
    QStringList reasons;
    for (const QString& file : files) {
        QLibrary* lib = load(std::make_unique<QLibrary>(file), {}, reasons);
        if (!lib) continue;
        if (void* address = reinterpret_cast<void*>(lib->resolve(function))) return address;
        // A file without the function is not the library asked for (left loaded, as
        // whatever it started may still run).
        delete lib;
    }
    return nullptr;
}

void setLibraryFile(Library library, const QString& file)
{
    const std::lock_guard<std::mutex> guard(lock());
    State& s = states()[library];
    s.file = file;
    if (s.opened) s.earlier.push_back(s.opened);
    s.opened = nullptr;
    s.checked = false;
}

}  // namespace fs
