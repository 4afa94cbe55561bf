#pragma once
// Libraries that only a few commands use are opened the first time one of their
// functions is called, not at start: every library linked to the program costs each
// start the loading and binding of it and of all it needs in turn, map or mail,
// used or not.

namespace fs {

// The address of a function of a shared library (named by its file name, e.g.
// "libcurl.so.4"), the library opened on the first call. A library or function that
// cannot be found ends the program with the reason, as a library missing at start
// would have kept it from starting.
void* OnDemandFunction(const char* library, const char* function);

// The same as a pointer of the function's own type.
template <typename Function>
Function OnDemand(const char* library, const char* function)
{
    return reinterpret_cast<Function>(OnDemandFunction(library, function));
}

}  // namespace fs

// Defines the library's function `name` (its declaration from the library's header:
// result type, parameters and the names passed on) as one that calls the library's
// own, taken on its first call. Hidden, so that nothing outside the program's own
// code binds to it. For the files that stand for a library (…_on_demand.cpp).
#define KELST_ON_DEMAND(library, result, name, parameters, arguments)                         \
    extern "C" __attribute__((visibility("hidden"))) result name parameters                   \
    {                                                                                         \
        static const auto function = fs::OnDemand<decltype(&name)>(library, #name);           \
        return function arguments;                                                            \
    }
