// Layout files built into node trees: the tree is put on a scene, its timeline played over a few
// frames (looped or once, chosen by the first byte) and the scene drawn by the software renderer
// after each step.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/actions/Action.h"
#include "engine/actions/RepeatForever.h"
#include "engine/base/Ref.h"
#include "engine/core/Engine.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutParser.h"
#include "engine/layout/LayoutTimeline.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileLocator.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

eng::Scene* stage() {
    static eng::Scene* scene = [] {
        eng::Engine& engine = eng::Engine::getInstance();
        // The staged pictures, so sprites draw real ones.
        engine.getFileLocator().setResourceRoot(VELMORA_ASSET_DIR);
        eng::Scene* created = eng::Scene::create();
        engine.runWithScene(created);
        return created;
    }();
    return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    if (size < 1)
        return 0;
    const std::string text = fuzz::textAfter(data, size, 1);
    std::string error;
    auto layout = eng::LayoutParser::parse(text, error);
    if (!layout) {
        if (error.empty())
            __builtin_trap();  // a refusal always says why
        return 0;
    }
    eng::Scene* scene = stage();
    eng::Node* root = eng::LayoutLoader::build(layout->root);
    scene->addChild(root);
    eng::ActionInterval* timeline = eng::LayoutTimeline::create(layout);
    root->runAction(data[0] & 1 ? static_cast<eng::Action*>(eng::RepeatForever::create(timeline))
                                : timeline);
    static eng::Renderer renderer(68, 102);
    eng::Engine& engine = eng::Engine::getInstance();
    for (int frame = 0; frame < 6; ++frame) {
        engine.stepFrame(frame % 2 ? 1.0f / 60 : 0.5f);
        renderer.clear();
        renderer.render(scene);
    }
    root->removeFromParent();
    // Pictures, parsed layouts and the renderer's images are cached across frames; dropped here
    // so that what one input loaded does not look kept to the leak check of the next.
    eng::AutoreleasePool::drain();
    engine.purgeCaches();
    return 0;
}
