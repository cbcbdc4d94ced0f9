#pragma once

#include <curl/curl.h>

#include <string>

namespace eng {

// The libcurl functions the transport uses, resolved at run time: loading libcurl pulls in TLS,
// compression and name-service libraries, which a program should pay for only when it sends a
// request, and then preferably off its main thread (preload()).
class CurlLibrary {
  public:
    // The system's libcurl, loaded and initialised on the first call (or waited for while a
    // preload runs); null when it cannot be, which is logged once.
    static const CurlLibrary* get();
    // Starts loading it on a background thread, so that the first request does not wait.
    static void preload();

    // Loads `name` and binds every function; false (and `error`) when one is missing.
    bool open(const char* name, std::string* error);

    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) multiPerform = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
};

}  // namespace eng
