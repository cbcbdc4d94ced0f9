// The installed-app list the Java part reports: split at "," (LumoData::getStringVector) and
// stored. Bytes 0 and 1 on an odd first byte pick another separator of one or two bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/managers/LumoData.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    std::string separator = ",";
    if (size >= 3 && (data[0] & 1)) {
        separator.assign(reinterpret_cast<const char*>(data + 1), data[0] & 2 ? 2 : 1);
        data += 3;
        size -= 3;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> pieces = LumoData::getStringVector(text, separator);
    size_t length = 0;
    for (const std::string& piece : pieces) {
        if (piece.empty() || piece.find(separator) != std::string::npos)
            __builtin_trap();
        length += piece.size();
    }
    if (length > text.size())
        __builtin_trap();
    if (separator == ",") {
        // The pieces are the text without its commas, in order.
        std::string joined, stripped;
        for (const std::string& piece : pieces)
            joined += piece;
        for (char c : text) {
            if (c != ',')
                stripped += c;
        }
        if (joined != stripped)
            __builtin_trap();
        LumoData::getInstance()->setAppList(pieces);
        if (LumoData::getInstance()->getAppList() != pieces)
            __builtin_trap();
    }
    return 0;
}
