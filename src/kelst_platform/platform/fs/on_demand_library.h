#pragma once
// Libraries that only a few commands use are opened the first time one of their
// functions is needed, not at start: every library linked to the program costs each
// start the loading and binding of it and of all it needs in turn, map or mail,
// used or not. A library that is missing or broken stops only the command that needs
// it; the program goes on.

#include <QString>
#include <QStringList>

namespace fs {

// The libraries opened on demand.
enum class Library { Curl, Archive, XlsxWriter, MeCab };

// The file name the loader looks for on this system ("libcurl.so.4" on Linux, the
// first of the names it tries on Windows).
QString libraryFileName(Library library);

// Opens the library, when it is not open yet, and takes from it every function the
// program calls (those its stand-ins name, see KELST_ON_DEMAND). True when all are
// there; otherwise false, with the loader's own account of what is missing in
// *detail, and the next call tries again.
bool loadLibrary(Library library, QString* detail = nullptr);

// The address of a function of the library, the library opened on the first call;
// nullptr when the library or the function is not there.
void* OnDemandFunction(Library library, const char* function);

// The same as a pointer of the function's own type. A library or function that is
// not there throws vb::Error 48 (the library cannot be loaded) or 453 (no such
// function in it): a command that did not ask loadLibrary first fails, and the
// program goes on.
void* OnDemandFunctionOrThrow(Library library, const char* function);
template <typename Function>
Function OnDemand(Library library, const char* function)
{
    return reinterpret_cast<Function>(OnDemandFunctionOrThrow(library, function));
}

// Names a function the program calls from the library, so that loadLibrary checks it
// before a command starts. Called by KELST_ON_DEMAND as the program starts.
bool listOnDemandFunction(Library library, const char* function);

// Points the loader at another file for the library (the tests: a library that is
// missing or broken); an empty name returns to the system's. The library is opened
// again on its next use.
void setLibraryFile(Library library, const QString& file);

// A library of the program's own opened by file (the map page's): the function of the
// first of the files that opens and holds it, nullptr when none does. The library
// stays open for good, as what it makes lives as long as the program.
void* OwnLibraryFunction(const QStringList& files, const char* function);

}  // namespace fs

// Stand-ins are the program's own: on ELF systems hidden, so that nothing outside the
// program's code binds to them. (A Windows build declares the libraries' functions
// without dllimport: CURL_STATICLIB, LIBARCHIVE_STATIC, and MeCab's DLL_EXPORT.)
#ifdef _WIN32
#define KELST_ON_DEMAND_HIDDEN
#else
#define KELST_ON_DEMAND_HIDDEN __attribute__((visibility("hidden")))
#endif

// Defines the library's function `name` (its declaration from the library's header:
// result type, parameters and the names passed on) as one that calls the library's
// own, taken on its first call, and lists it for loadLibrary. For the files that stand
// for a library (…_on_demand.cpp).
#define KELST_ON_DEMAND(library, result, name, parameters, arguments)                           \
    namespace {                                                                                 \
    [[maybe_unused]] const bool kelst_listed_##name = fs::listOnDemandFunction(library, #name); \
    }                                                                                           \
    extern "C" KELST_ON_DEMAND_HIDDEN result name parameters                                    \
    {                                                                                           \
        static const auto function = fs::OnDemand<decltype(&name)>(library, #name);             \
        return function arguments;                                                              \
    }
