// The functions of libcurl the program calls (web requests and the upload), taken
// from the library when first called: the program is not linked to libcurl, which
// with the encryption and directory libraries it needs would be loaded and bound in
// every start (see platform/fs/on_demand_library.h). Each stands for the library's
// function of the same name and declaration.

#include "platform/outside_headers.h"

#include "platform/fs/on_demand_library.h"

#include <curl/curl.h>

#include <cstdarg>

namespace {

constexpr fs::Library kLibrary = fs::Library::Curl;

}  // namespace

KELST_ON_DEMAND(kLibrary, CURLcode, curl_global_init, (long flags), (flags))
KELST_ON_DEMAND(kLibrary, CURL*, curl_easy_init, (void), ())
KELST_ON_DEMAND(kLibrary, CURLcode, curl_easy_perform, (CURL * handle), (handle))
KELST_ON_DEMAND(kLibrary, void, curl_easy_cleanup, (CURL * handle), (handle))
KELST_ON_DEMAND(kLibrary, const char*, curl_easy_strerror, (CURLcode code), (code))
KELST_ON_DEMAND(kLibrary, curl_slist*, curl_slist_append, (curl_slist * list, const char* text), (list, text))
KELST_ON_DEMAND(kLibrary, void, curl_slist_free_all, (curl_slist * list), (list))

// The two calls that take one value of a type told by the option: a number (long),
// a pointer (texts, lists, functions, data), or a file size (curl_off_t).
namespace {
[[maybe_unused]] const bool kelst_listed_curl_easy_setopt = fs::listOnDemandFunction(kLibrary, "curl_easy_setopt");
[[maybe_unused]] const bool kelst_listed_curl_easy_getinfo = fs::listOnDemandFunction(kLibrary, "curl_easy_getinfo");
}  // namespace

extern "C" KELST_ON_DEMAND_HIDDEN CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    static const auto function = fs::OnDemand<CURLcode (*)(CURL*, CURLoption, ...)>(kLibrary, "curl_easy_setopt");
    va_list values;
    va_start(values, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = function(handle, option, va_arg(values, long));
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        result = function(handle, option, va_arg(values, curl_off_t));
    } else {
        result = function(handle, option, va_arg(values, void*));
    }
    va_end(values);
    return result;
}

extern "C" KELST_ON_DEMAND_HIDDEN CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...)
{
    static const auto function = fs::OnDemand<CURLcode (*)(CURL*, CURLINFO, ...)>(kLibrary, "curl_easy_getinfo");
    va_list values;
    va_start(values, info);
    void* out = va_arg(values, void*);
    va_end(values);
    return function(handle, info, out);
}
