#pragma once

#include <string>

namespace eng {
class Node;
}

// The picture names built from the sauna's choices, and the one way they are put on a node.
class SaunaPictures {
  public:
    // prefix + number + ".png" ("1/1/yuyi" and 2 give "1/1/yuyi2.png").
    static std::string numbered(const std::string& prefix, int number);
    // The juice of a fruit in a cup: the cup's number comes first.
    static std::string juice(int cup, int fruit);
    // Gives a picture node `file`; anything else is logged and left alone.
    static void setPicture(eng::Node* node, const std::string& file);

    SaunaPictures() = delete;
};
