// Libraries opened at run time: a missing library or function is named, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/SharedLibrary.h"
#include "engine/net/CurlLibrary.h"

namespace {

TEST(SharedLibrary, BindsFunctionsAndNamesTheFirstMissingOne) {
    eng::SharedLibrary zlib;
    std::string error;
    ASSERT_TRUE(zlib.open("libz.so.1", &error)) << error;
    const char* (*version)() = nullptr;
    EXPECT_TRUE(zlib.bind("zlibVersion", &version));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version()).substr(0, 1), "1");
    // The message stays empty as long as each bind has succeeded.
    EXPECT_EQ(zlib.missingMessage(), "");

    void (*absent)() = nullptr;
    void (*second)() = nullptr;
    // Two failures in a row show that the message keeps the first missing name and is not
    // overwritten by the second.
    EXPECT_FALSE(zlib.bind("velmora_no_such_function", &absent));
    EXPECT_FALSE(zlib.bind("velmora_another_one", &second));
    // A failed bind leaves the pointer null, so a caller can test it before calling.
    EXPECT_EQ(absent, nullptr);
    EXPECT_EQ(zlib.missingMessage(), "libz.so.1 has no velmora_no_such_function");
}

TEST(SharedLibrary, AMissingLibraryIsNamedInTheError) {
    eng::SharedLibrary library;
    std::string error;
    EXPECT_FALSE(library.open("libvelmora-absent.so.0", &error));
    EXPECT_FALSE(library.isOpen());
    EXPECT_NE(error.find("cannot load libvelmora-absent.so.0"), std::string::npos) << error;
    void (*function)() = nullptr;
    // Binding on a library that never opened has to return false, since there is no handle to look
    // the name up in.
    EXPECT_FALSE(library.bind("anything", &function));
}

TEST(CurlLibrary, TheSystemsLibcurlBindsEveryFunctionTheTransportUses) {
    eng::CurlLibrary curl;
    std::string error;
    EXPECT_TRUE(curl.open("libcurl.so.4", &error)) << error;
    // Opening again on an object that already succeeded must still report the new failure.
    EXPECT_FALSE(curl.open("libvelmora-absent.so.0", &error));
    EXPECT_NE(error.find("libvelmora-absent.so.0"), std::string::npos) << error;
}

}  // namespace
