/*
 * Turns a layout name into a node tree or a timeline action. Both routes go through getData, which
 * maps the name to a file, looks in one process-wide cache and on a miss reads and parses the
 * file. The parsed data is const and shared, so build reads it to create fresh nodes while
 * timelines keep their own reference to it. Failures are cached as null, which load turns into an
 * empty node.
 */
#include "engine/layout/LayoutLoader.h"

#include <map>

#include "engine/actions/RepeatForever.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/layout/LayoutParser.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileLocator.h"
#include "engine/ui/BitmapLabel.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/TextBox.h"

namespace eng {

namespace {

constexpr const char* kEditorSuffix = ".csb";
constexpr const char* kOurSuffix = ".layout.json";

struct Cache {
    // Keyed by the mapped file name; null entries remember files that failed (logged once).
    std::map<std::string, std::shared_ptr<const LayoutData>> entries;
    bool hooked = false;
};

// Hooks the purge up on first use. The flag is set before the hook is added because the hook
// itself comes back through cache() by way of purgeCache, and must not register a second time.
Cache& cache() {
    static Cache c;
    if (!c.hooked) {
        c.hooked = true;
        Engine::getInstance().addPurgeHook([] { LayoutLoader::purgeCache(); });
    }
    return c;
}

// The size test comes first because the unsigned subtraction would wrap for a string shorter than
// the suffix.
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

Node* createForKind(const LayoutNodeData& d) {
    switch (d.kind) {
        case LayoutNodeKind::Node:
            return Node::create();
        case LayoutNodeKind::Sprite:
            return d.picture.empty() ? Sprite::create() : Sprite::create(d.picture);
        case LayoutNodeKind::Text:
            return TextBox::create(d.text, d.fontSize.value_or(20.0f));
        case LayoutNodeKind::BitmapFont:
            return BitmapLabel::create(d.text, d.font);
        case LayoutNodeKind::Progress: {
            ProgressBar* bar =
                d.picture.empty() ? ProgressBar::create() : ProgressBar::create(d.picture);
            if (bar && d.percent)
                bar->setPercent(*d.percent);
            return bar;
        }
        case LayoutNodeKind::Particle:
            return d.file.empty() ? ParticleSystem::create() : ParticleSystem::create(d.file);
    }
    return nullptr;
}

}  // namespace

// "3.csb" loses its four-character suffix and becomes "3.layout.json", while "a.png" becomes
// "a.png.layout.json".
std::string LayoutLoader::fileForName(const std::string& name) {
    if (endsWith(name, kOurSuffix))
        return name;
    if (endsWith(name, kEditorSuffix)) {
        return name.substr(0, name.size() - std::char_traits<char>::length(kEditorSuffix)) +
               kOurSuffix;
    }
    return name + kOurSuffix;
}

std::shared_ptr<const LayoutData> LayoutLoader::getData(const std::string& name) {
    Cache& c = cache();
    std::string file = fileForName(name);
    const std::string& key = file;
    auto it = c.entries.find(key);
    if (it != c.entries.end())
        return it->second;

    std::shared_ptr<const LayoutData> data;
    if (auto text = Engine::getInstance().getFileLocator().readFile(file); !text) {
        ENG_LOGE(kAssetLogTag, "layout \"%s\" not found (looked for \"%s\")", name.c_str(),
                 file.c_str());
    } else {
        std::string error;
        data = LayoutParser::parse(*text, error);
        if (!data) {
            ENG_LOGE(kAssetLogTag, "layout \"%s\" unreadable (%s): %s", name.c_str(), file.c_str(),
                     error.c_str());
        }
    }
    // A null is stored too, so a failed file is neither read nor logged again before a purge. As
    // the key is the mapped name, "3" and "3.csb" share one entry.
    c.entries.emplace(key, data);
    return data;
}

// Absent optional fields leave whatever the node's creation set. Recursion goes as deep as the
// data, which the parser bounds.
Node* LayoutLoader::build(const LayoutNodeData& d) {
    Node* node = createForKind(d);
    if (!node)
        return nullptr;
    node->setName(d.name);
    node->setTag(d.tag);
    if (d.anchor)
        node->setAnchorPoint(*d.anchor);
    if (d.size)
        node->setContentSize(*d.size);
    if (d.position)
        node->setPosition(*d.position);
    if (d.scaleX)
        node->setScaleX(*d.scaleX);
    if (d.scaleY)
        node->setScaleY(*d.scaleY);
    if (d.rotation)
        node->setRotation(*d.rotation);
    if (d.visible)
        node->setVisible(*d.visible);
    // The cast loses nothing for parsed data, as the parser refuses values outside 0 to 255.
    if (d.opacity)
        node->setOpacity(static_cast<uint8_t>(*d.opacity));
    if (d.color)
        node->setColor(*d.color);
    for (const LayoutNodeData& childData : d.children) {
        // A child that cannot be created is left out with its whole subtree; its siblings are
        // still built.
        if (Node* child = build(childData))
            node->addChild(child, childData.z);
    }
    return node;
}

Node* LayoutLoader::load(const std::string& name) {
    std::shared_ptr<const LayoutData> data = getData(name);
    Node* node = data ? build(data->root) : nullptr;
    if (!node) {
        node = Node::create();
        if (node)
            node->setName(name);
    }
    return node;
}

ActionInterval* LayoutLoader::timeline(const std::string& name, bool loop) {
    LayoutTimeline* once = LayoutTimeline::create(getData(name));
    // A zero-length action is returned bare even when looping, since repeating it would turn an
    // action that ends at once into one that never ends.
    if (!loop || !once || once->getLength() == 0)
        return once;
    return RepeatForever::create(once);
}

// Drops just the cache's references: a timeline still playing keeps its data alive, and failed
// files get another try.
void LayoutLoader::purgeCache() {
    cache().entries.clear();
}

size_t LayoutLoader::getCacheSize() {
    return cache().entries.size();
}

}  // namespace eng
