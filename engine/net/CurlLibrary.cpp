/*
 * Loads libcurl at run time and hands out one process-wide table of its functions. get and preload
 * both go through Loader::load, so whichever comes first does the work and a concurrent caller
 * waits for it. Calling preload early moves that wait to a background thread. After a failure get
 * returns null, and the reason is logged once.
 */
#include "engine/net/CurlLibrary.h"

#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/SharedLibrary.h"

namespace eng {

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

struct Loader {
    std::once_flag once;
    CurlLibrary library;
    bool loaded = false;
    std::string failure;
    std::mutex threadMutex;
    std::thread thread;

    void load() {
        // The lambda returns normally on failure too, so a failed load is final and not retried.
        std::call_once(once, [this] {
            // The order matters: globalInit is a bound pointer and may be called only after open
            // has succeeded.
            loaded = library.open(kLibraryName, &failure) &&
                     library.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
            if (!loaded && failure.empty())
                failure = "curl_global_init failed";
        });
    }

    // Exit waits for a preload still running: the loader's lock must not be held by a thread
    // that the process is ending under.
    ~Loader() {
        std::lock_guard<std::mutex> lock(threadMutex);
        if (thread.joinable())
            thread.join();
    }
};

Loader& loader() {
    static Loader instance;
    return instance;
}

}  // namespace

bool CurlLibrary::open(const char* name, std::string* error) {
    SharedLibrary library;
    if (!library.open(name, error))
        return false;
    // `&=` does not short-circuit, so each symbol is tried even after one is missing, before the
    // message is read.
    bool ok = true;
    ok &= library.bind("curl_global_init", &globalInit);
    ok &= library.bind("curl_multi_init", &multiInit);
    ok &= library.bind("curl_multi_cleanup", &multiCleanup);
    ok &= library.bind("curl_multi_add_handle", &multiAddHandle);
    ok &= library.bind("curl_multi_remove_handle", &multiRemoveHandle);
    ok &= library.bind("curl_multi_perform", &multiPerform);
    ok &= library.bind("curl_multi_info_read", &multiInfoRead);
    ok &= library.bind("curl_easy_init", &easyInit);
    ok &= library.bind("curl_easy_cleanup", &easyCleanup);
    ok &= library.bind("curl_easy_setopt", &easySetopt);
    ok &= library.bind("curl_easy_getinfo", &easyGetinfo);
    ok &= library.bind("curl_easy_strerror", &easyStrerror);
    if (!ok && error)
        *error = library.missingMessage();
    return ok;
}

const CurlLibrary* CurlLibrary::get() {
    Loader& state = loader();
    state.load();
    if (!state.loaded) {
        static std::once_flag logged;
        std::call_once(
            logged, [&state] { ENG_LOGE("http", "%s: web requests fail", state.failure.c_str()); });
        return nullptr;
    }
    return &state.library;
}

void CurlLibrary::preload() {
    Loader& state = loader();
    std::lock_guard<std::mutex> lock(state.threadMutex);
    // A finished thread stays joinable until joined, so later calls do not start another.
    if (!state.thread.joinable())
        state.thread = std::thread([&state] { state.load(); });
}

}  // namespace eng
