#include "platform/fs/on_demand_library.h"

#include <QtGlobal>

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

namespace fs {

void* OnDemandFunction(const char* library, const char* function)
{
    static std::mutex lock;
    static std::map<std::string, void*> opened;
    const std::lock_guard<std::mutex> guard(lock);
    void*& handle = opened[library];
    if (!handle) {
        // Never closed: the functions taken from it are kept by their callers.
        handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (!handle) qFatal("%s", dlerror());
    }
    void* address = dlsym(handle, function);
    if (!address) qFatal("%s: %s", library, function);
    return address;
}

}  // namespace fs
