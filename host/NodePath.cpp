/*
 * Turns the paths of play scripts into nodes by a backtracking search, and prints a tree in the
 * same notation. Both look through unnamed nodes as if their children sat one level higher. Paths
 * start below the root, whose own name plays no part.
 */
#include "host/NodePath.h"

#include <vector>

#include "engine/scene/Node.h"

namespace host {

namespace {

// Empty parts are kept, so "a//b" gives "a", "" and "b"; find() relies on that to reject such a
// path.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

bool matches(const eng::Node* node, const std::string& part) {
    return part == "*" || node->getName() == part;
}

// The first node below `node` that matches parts[i..], in child order: direct children first,
// then through unnamed children; a dead end tries the next candidate.
eng::Node* findBelow(eng::Node* node, const std::vector<std::string>& parts, size_t i) {
    for (eng::Node* child : node->getChildren()) {
        if (!matches(child, parts[i]))
            continue;
        if (i + 1 == parts.size())
            return child;
        if (eng::Node* found = findBelow(child, parts, i + 1))
            return found;
    }
    // The index stays the same here, since passing through an unnamed node uses up no part: for
    // "yinsi/agree", "yinsi" is still sought among that node's children.
    for (eng::Node* child : node->getChildren()) {
        if (!child->getName().empty())
            continue;
        if (eng::Node* found = findBelow(child, parts, i))
            return found;
    }
    return nullptr;
}

void describeBelow(eng::Node* node, const std::string& prefix, std::string* out) {
    for (eng::Node* child : node->getChildren()) {
        if (child->getName().empty()) {
            describeBelow(child, prefix, out);
            continue;
        }
        const std::string path =
            prefix.empty() ? child->getName() : prefix + "/" + child->getName();
        *out += path;
        if (!NodePath::isShown(child))
            *out += "  (hidden)";
        *out += "\n";
        describeBelow(child, path, out);
    }
}

}  // namespace

eng::Node* NodePath::find(eng::Node* root, const std::string& path) {
    if (!root || path.empty())
        return nullptr;
    const std::vector<std::string> parts = splitPath(path);
    for (const std::string& part : parts) {
        if (part.empty())
            return nullptr;  // "a//b", a leading or a trailing "/"
    }
    return findBelow(root, parts, 0);
}

bool NodePath::isShown(const eng::Node* node) {
    if (!node)
        return false;
    for (; node; node = node->getParent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

// A 200 by 80 node gives the local point (100, 40), which is then converted to world space. `node`
// must not be null.
eng::Vec2 NodePath::worldCentre(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
}

// The text is empty for a null root or one without named nodes below it; the last line break is
// dropped.
std::string NodePath::describeTree(eng::Node* root) {
    std::string text;
    if (root)
        describeBelow(root, "", &text);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

}  // namespace host
