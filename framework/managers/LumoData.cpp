/*
 * Creates the shared record on first use, takes over the face picture and splits text into its
 * non-empty pieces.
 */
#include "framework/managers/LumoData.h"

#include "engine/render/RenderTarget.h"

LumoData::LumoData() = default;
LumoData::~LumoData() = default;

void LumoData::setSaveFace(eng::RenderTarget* value) {
    saveFace_.reset(value);
}

LumoData* LumoData::getInstance() {
    static LumoData* instance = new LumoData();
    return instance;
}

std::vector<std::string> LumoData::getStringVector(std::string text, std::string separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        // No separator to split at: the whole text is one piece (searching for "" would never
        // advance).
        if (!text.empty())
            pieces.push_back(text);
        return pieces;
    }
    size_t position = 0;
    while (true) {
        size_t hit = text.find(separator, position);
        if (hit == std::string::npos) {
            if (position < text.size())
                pieces.push_back(text.substr(position));
            return pieces;
        }
        // A separator at the very start, or right after another, gives hit == position and adds
        // nothing: "a,,b" split at "," yields "a" and "b".
        if (hit > position)
            pieces.push_back(text.substr(position, hit - position));
        // Skips the whole separator, so matches never overlap.
        position = hit + separator.size();
    }
}
