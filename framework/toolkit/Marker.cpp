/*
 * Builds opacity tests and runs them over the direct children of a group, stopping at the first
 * child that settles the answer; deeper descendants are not looked at.
 */
#include "framework/toolkit/Marker.h"

#include "engine/scene/Node.h"

// The opacity is captured by value, so the test can be kept after this call returns.
Marker::Test Marker::opacityIs(uint8_t opacity) {
    return [opacity](const eng::Node* node) { return node->getOpacity() == opacity; };
}

Marker::Test Marker::opacityAbove(uint8_t opacity) {
    return [opacity](const eng::Node* node) { return node->getOpacity() > opacity; };
}

Marker::Test Marker::opacityBelow(uint8_t opacity) {
    return [opacity](const eng::Node* node) { return node->getOpacity() < opacity; };
}

bool Marker::everyChild(const eng::Node* group, const Test& test) {
    if (!group)
        return false;
    for (const eng::Node* child : group->getChildren()) {
        if (!test(child))
            return false;
    }
    return true;
}

// A group without children gives false here, although everyChild gives true for it.
bool Marker::anyChild(const eng::Node* group, const Test& test) {
    return firstChild(group, test) != nullptr;
}

eng::Node* Marker::firstChild(const eng::Node* group, const Test& test) {
    if (!group)
        return nullptr;
    for (eng::Node* child : group->getChildren()) {
        if (test(child))
            return child;
    }
    return nullptr;
}

eng::Node* Marker::firstChild(const eng::Node* group, const std::string& name, int tag) {
    // Capturing the name by reference is enough because the test is used only during this call.
    return firstChild(group, [&name, tag](const eng::Node* node) {
        return node->getName() == name && node->getTag() == tag;
    });
}
