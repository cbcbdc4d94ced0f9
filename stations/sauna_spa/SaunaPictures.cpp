/*
 * Builds picture file names from choice numbers and puts a file on a node if that node is a
 * sprite.
 */
#include "stations/sauna_spa/SaunaPictures.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

std::string SaunaPictures::numbered(const std::string& prefix, int number) {
    return prefix + std::to_string(number) + ".png";
}

// Cup 2 with fruit 3 gives "1/1/guozhi2_3.png".
std::string SaunaPictures::juice(int cup, int fruit) {
    return "1/1/guozhi" + std::to_string(cup) + "_" + std::to_string(fruit) + ".png";
}

void SaunaPictures::setPicture(eng::Node* node, const std::string& file) {
    // A null node is skipped without a log entry, so callers can pass a findUINode result straight
    // in.
    if (!node)
        return;
    auto* picture = dynamic_cast<eng::Sprite*>(node);
    if (!picture) {
        ENG_LOGW("sauna", "\"%s\" is not a picture node; %s not shown", node->getName().c_str(),
                 file.c_str());
        return;
    }
    picture->setTexture(file);
}
