/*
 * Fills a table of libtiff function pointers once per process and hands out that one shared table,
 * or null for the rest of the run if the load failed.
 */
#include "engine/scene/TiffLibrary.h"

#include <mutex>

#include "engine/base/Log.h"
#include "engine/base/SharedLibrary.h"

namespace eng {

namespace {

constexpr const char* kLibraryName = "libtiff.so.6";

}  // namespace

bool TiffLibrary::open(const char* name, std::string* error) {
    SharedLibrary library;
    if (!library.open(name, error))
        return false;
    bool ok = true;
    // Binding does not stop at the first failure: &= still evaluates each call, so a false result
    // can leave the table partly filled. Callers must use the pointers only after true.
    ok &= library.bind("TIFFOpenOptionsAlloc", &openOptionsAlloc);
    ok &= library.bind("TIFFOpenOptionsFree", &openOptionsFree);
    ok &= library.bind("TIFFOpenOptionsSetMaxSingleMemAlloc", &openOptionsSetMaxSingleMemAlloc);
    ok &= library.bind("TIFFOpenOptionsSetErrorHandlerExtR", &openOptionsSetErrorHandler);
    ok &= library.bind("TIFFOpenOptionsSetWarningHandlerExtR", &openOptionsSetWarningHandler);
    ok &= library.bind("TIFFClientOpenExt", &clientOpen);
    ok &= library.bind("TIFFClose", &close);
    ok &= library.bind("TIFFGetFieldDefaulted", &getFieldDefaulted);
    ok &= library.bind("TIFFIsTiled", &isTiled);
    ok &= library.bind("TIFFScanlineSize64", &scanlineSize);
    ok &= library.bind("TIFFReadScanline", &readScanline);
    if (!ok && error)
        *error = library.missingMessage();
    return ok;
}

const TiffLibrary* TiffLibrary::get() {
    static TiffLibrary library;
    static bool loaded = false;
    static std::once_flag once;
    // Threads racing on the first call wait here until the load ends, so none sees a half-filled
    // table. A failed load also counts as done and is not retried.
    std::call_once(once, [] {
        std::string failure;
        loaded = library.open(kLibraryName, &failure);
        if (!loaded)
            ENG_LOGE(kAssetLogTag, "%s: TIFF pictures cannot be read", failure.c_str());
    });
    return loaded ? &library : nullptr;
}

}  // namespace eng
