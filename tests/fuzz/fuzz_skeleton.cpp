// Skeleton ("_ske.json") and atlas ("_tex.json") files; the first byte picks which. A skeleton
// that reads is built and its animations are played, stepped and jumped through.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonParser.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// The low bit of the first byte sends the rest of the input to the atlas parser (1) or the
// skeleton parser (0), and either one must give a message when it refuses. Only a skeleton that
// parses goes on to playAll, which handles at most four armatures, applying their skins and
// running their animations. The same first byte arrives there as mode and sets the play count and
// the frame jumped to.
void playAll(const std::shared_ptr<const eng::SkeletonData>& data, uint8_t mode) {
    for (size_t index = 0; index < data->armatures.size() && index < 4; ++index) {
        eng::Armature* armature = eng::Armature::create(data, index, nullptr);
        if (!armature)
            continue;
        int heard = 0;
        armature->setEventCallback(
            [&heard](eng::Armature*, const eng::SkeletonEvent&) { ++heard; });
        for (const eng::SkeletonSkinData& skin : armature->getArmatureData().skins)
            armature->setSkin(skin.name);
        for (const std::string& name : armature->getAnimationNames()) {
            // The bits above the lowest give -1, 0 or 1: mode 4 gives 2 % 3 - 1 = 1, mode 6 gives
            // 3 % 3 - 1 = -1.
            armature->play(name, (mode >> 1) % 3 - 1);
            for (int frame = 0; frame < 20; ++frame)
                armature->advance(frame % 2 ? 1.0f / 30 : 0.25f);
            // The signed cast turns modes from 128 up into negative frames: 254 becomes -2 and
            // asks for frame -2000.
            armature->gotoAndStopByFrame(name, static_cast<int8_t>(mode) * 1000);
        }
        eng::AutoreleasePool::drain();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    if (size < 1)
        return 0;
    const std::string text = fuzz::textAfter(data, size, 1);
    std::string error;
    bool ok;
    if (data[0] & 1) {
        eng::SkeletonAtlas atlas;
        ok = eng::SkeletonParser::parseAtlas(text, "dragonbone/x/x_tex.json", atlas, error);
    } else {
        auto skeleton = std::make_shared<eng::SkeletonData>();
        ok = eng::SkeletonParser::parseSkeleton(text, *skeleton, error);
        if (ok)
            playAll(skeleton, data[0]);
    }
    if (!ok && error.empty())
        __builtin_trap();
    return 0;
}
