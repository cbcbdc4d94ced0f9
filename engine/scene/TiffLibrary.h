#pragma once

#include <tiffio.h>

#include <string>

namespace eng {

// The libtiff functions the picture decoder uses, resolved at run time: TIFF pictures only come
// embedded in a few particle descriptions, and libtiff pulls in a handful of codec libraries a
// launch should not pay for.
class TiffLibrary {
  public:
    // The system's libtiff, loaded on the first call; null when it cannot be, which is logged
    // once.
    static const TiffLibrary* get();

    // Loads `name` and binds every function; false (and `error`) when one is missing.
    bool open(const char* name, std::string* error);

    decltype(&::TIFFOpenOptionsAlloc) openOptionsAlloc = nullptr;
    decltype(&::TIFFOpenOptionsFree) openOptionsFree = nullptr;
    decltype(&::TIFFOpenOptionsSetMaxSingleMemAlloc) openOptionsSetMaxSingleMemAlloc = nullptr;
    decltype(&::TIFFOpenOptionsSetErrorHandlerExtR) openOptionsSetErrorHandler = nullptr;
    decltype(&::TIFFOpenOptionsSetWarningHandlerExtR) openOptionsSetWarningHandler = nullptr;
    decltype(&::TIFFClientOpenExt) clientOpen = nullptr;
    decltype(&::TIFFClose) close = nullptr;
    decltype(&::TIFFGetFieldDefaulted) getFieldDefaulted = nullptr;
    decltype(&::TIFFIsTiled) isTiled = nullptr;
    decltype(&::TIFFScanlineSize64) scanlineSize = nullptr;
    decltype(&::TIFFReadScanline) readScanline = nullptr;
};

}  // namespace eng
