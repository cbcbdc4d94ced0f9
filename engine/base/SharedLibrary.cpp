/*
 * Loads a library with dlopen and looks up its symbols by name, answering null while none is
 * loaded.
 */
#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>

namespace eng {

bool SharedLibrary::open(const char* name, std::string* error) {
    name_ = name;
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle_ && error) {
        // dlerror clears its message once read, so the result is kept and not asked for twice.
        const char* why = dlerror();
        *error = std::string("cannot load ") + name + (why ? std::string(" (") + why + ")" : "");
    }
    return handle_ != nullptr;
}

void* SharedLibrary::find(const char* symbol) const {
    return handle_ ? dlsym(handle_, symbol) : nullptr;
}

std::string SharedLibrary::missingMessage() const {
    return missing_.empty() ? "" : name_ + " has no " + missing_;
}

}  // namespace eng
