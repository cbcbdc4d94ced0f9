#pragma once

#include <memory>
#include <string>

#include "engine/layout/LayoutData.h"
#include "engine/layout/LayoutTimeline.h"

namespace eng {

class Node;

// Builds node trees from layout files (the JSON format of assets/README.md, "Layouts") and the
// actions that play their timelines. The game names layouts by their editor names ("3.csb",
// "panel/help.csb"); fileForName is the one place that maps such a name to our file.
// Parsed files are cached until the engine purges its caches.
class LayoutLoader {
  public:
    // "panel/help.csb" -> "panel/help.layout.json"; a name already ending ".layout.json" is
    // kept, any other name gets the suffix. (The file locator refuses names leaving the tree.)
    static std::string fileForName(const std::string& name);

    // A fresh tree; never null. A missing or unreadable file gives an empty node named `name` and
    // one log line (tag kAssetLogTag) until the next purge.
    static Node* load(const std::string& name);
    // A fresh action playing the file's timeline from frame 0 on a tree of the same file: a
    // LayoutTimeline played once, or a RepeatForever of one when looped. Never null; a file
    // without a timeline gives an action that ends at once, looped or not.
    static ActionInterval* timeline(const std::string& name, bool loop);

    // The parsed file, null when missing or unreadable.
    static std::shared_ptr<const LayoutData> getData(const std::string& name);
    static Node* build(const LayoutNodeData& data);

    static void purgeCache();
    static size_t getCacheSize();

    static constexpr float kDesignWidth = 680;
    static constexpr float kDesignHeight = 1024;
};

}  // namespace eng
