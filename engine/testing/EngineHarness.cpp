/*
 * Drives the shared engine instance from a test: time passes only by stepping frames, and touches
 * and keys go straight to the touch dispatcher. Construction points the engine at a settings
 * directory, a resource root and a recording audio backend, and destruction gives it an in-memory
 * store before any temporary directory is deleted. Timed calls turn seconds into whole frames, and
 * node gestures turn a path into a world point and then act as plain touches there. Problems found
 * on the way, such as a missing node or a rejected touch point, become non-fatal test failures, so
 * the test runs on.
 */
#include "engine/testing/EngineHarness.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/audio/RecordingAudio.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileLocator.h"
#include "engine/storage/Settings.h"

namespace eng {

namespace fs = std::filesystem;

// The environment variable wins, then a staged pack, then the source tree, found by going up three
// levels from this file's own path.
std::string EngineHarness::defaultResourceRoot() {
    if (const char* env = std::getenv("ENG_ASSET_DIR"))
        return env;
    // The staged pack sits in the build tree above the test executable (build/<preset>/assets).
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            // Both must be in the same directory: CMakeCache.txt marks the top of a build tree, so
            // an "assets" folder lower down is passed over. For build/debug/tests/run the loop
            // tries build/debug/tests, then build/debug.
            if (fs::is_directory(dir / "assets", ec) && fs::exists(dir / "CMakeCache.txt", ec)) {
                return (dir / "assets").string();
            }
        }
    }
    // The committed pack of the source tree.
    return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "assets").string();
}

EngineHarness::EngineHarness() : EngineHarness(Options()) {}

EngineHarness::EngineHarness(const Options& options) : options_(options) {
    if (options_.directory.empty()) {
        std::string pattern = (fs::temp_directory_path() / "eng-harness-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so pattern holds the real path
        // afterwards.
        if (mkdtemp(pattern.data())) {
            directory_ = pattern;
            ownsDirectory_ = true;
        }
    } else {
        directory_ = options_.directory;
        std::error_code ec;
        fs::create_directories(directory_, ec);
    }
    Engine& e = engine();
    e.getLog().setEcho(options_.echoLog);
    e.setFrameInterval(options_.frameInterval);
    e.getWindow().setSize(options_.window);
    if (options_.safeArea)
        e.getWindow().setSafeArea(*options_.safeArea);
    e.getFileLocator().setResourceRoot(options_.resourceRoot.empty() ? defaultResourceRoot()
                                                                     : options_.resourceRoot);
    e.setSettings(std::make_unique<Settings>(directory_));
    auto audio = std::make_unique<RecordingAudio>();
    // Taken before the move, which empties the local pointer. The engine owns the object, so
    // audio() is valid only while the engine keeps this backend.
    audio_ = audio.get();
    e.setAudio(std::move(audio));
}

EngineHarness::~EngineHarness() {
    if (options_.failOnAssetErrors)
        expectNoAssetErrors();
    // Close the store before its directory goes.
    engine().setSettings(std::make_unique<Settings>());
    // A directory named in the options is left in place, so a later harness can open the same
    // settings.
    if (ownsDirectory_) {
        std::error_code ec;
        fs::remove_all(directory_, ec);
    }
}

Engine& EngineHarness::engine() {
    return Engine::getInstance();
}

Scene* EngineHarness::scene() {
    if (!engine().getRunningScene())
        engine().runWithScene(Scene::create());
    return engine().getRunningScene();
}

// --- time ---

int EngineHarness::framesFor(float seconds) const {
    const float engineInterval = Engine::getInstance().getFrameInterval();
    // An interval of zero or less counts as 1/60 s, which also keeps the division below valid.
    const float interval = engineInterval > 0 ? engineInterval : 1.0f / 60.0f;
    if (seconds <= 0)
        return 0;
    // Rounds up to whole frames. The small subtraction absorbs float error: at 1/60 s, 0.1 s may
    // divide to just over 6 and must not become 7 frames, while 0.02 s (1.2 frames) still becomes
    // 2.
    return static_cast<int>(std::ceil(seconds / interval - 1e-3));
}

int EngineHarness::advance(float seconds) {
    const int frames = framesFor(seconds);
    advanceFrames(frames);
    return frames;
}

void EngineHarness::advanceFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        engine().stepFrame();
}

// --- touches ---

int EngineHarness::touchId(int id) {
    // A negative id asks for a fresh one, and each such call uses one up, so a gesture must
    // resolve its id once and reuse it.
    return id >= 0 ? id : nextId_++;
}

// An empty string from the check means the point is fine. A fault is only reported; the touch is
// still dispatched.
void EngineHarness::checkTouch(const char* what, int id, const Vec2& point) const {
    if (!touchCheck_)
        return;
    const std::string fault = touchCheck_(point);
    if (!fault.empty())
        ADD_FAILURE() << "touch " << id << " " << what << " at (" << point.x << ", " << point.y
                      << "): " << fault;
}

bool EngineHarness::touchBegin(int id, const Vec2& point) {
    checkTouch("began", id, point);
    return engine().getTouchDispatcher().touchBegan(id, point);
}

void EngineHarness::touchMove(int id, const Vec2& point) {
    checkTouch("moved", id, point);
    engine().getTouchDispatcher().touchMoved(id, point);
}

void EngineHarness::touchEnd(int id, const Vec2& point) {
    checkTouch("ended", id, point);
    engine().getTouchDispatcher().touchEnded(id, point);
}

// The point of a cancel does not go through the touch check.
void EngineHarness::touchCancel(int id, const Vec2& point) {
    engine().getTouchDispatcher().touchCancelled(id, point);
}

// No frame runs between begin and end, and the end is sent even when nothing claimed the begin.
bool EngineHarness::tap(const Vec2& point, int id) {
    const int touch = touchId(id);
    const bool claimed = touchBegin(touch, point);
    touchEnd(touch, point);
    return claimed;
}

// A path of one point is a begin and an end with no move and no frame.
void EngineHarness::drag(const std::vector<Vec2>& path, float seconds, int id) {
    if (path.empty())
        return;
    const int touch = touchId(id);
    touchBegin(touch, path.front());
    const size_t segments = path.size() - 1;
    const int frames = framesFor(seconds);
    for (size_t s = 0; s < segments; ++s) {
        // Frames shared out over the segments; every segment gets at least one move.
        const int begin = static_cast<int>(frames * s / std::max<size_t>(segments, 1));
        // Integer shares add up to the total: 5 frames over 2 segments give 0-2 and 2-5, so 2 and
        // 3 moves. With fewer frames than segments, the minimum of one step makes the drag run
        // longer than asked; with zero frames it makes one move per segment and steps none.
        const int end = static_cast<int>(frames * (s + 1) / std::max<size_t>(segments, 1));
        const int steps = std::max(1, end - begin);
        const Vec2 from = path[s], to = path[s + 1];
        for (int k = 1; k <= steps; ++k) {
            if (frames > 0)
                engine().stepFrame();
            const float f = static_cast<float>(k) / static_cast<float>(steps);
            // The last step uses the corner itself, so rounding in the interpolation cannot miss
            // it.
            touchMove(touch, k == steps ? to : from + (to - from) * f);
        }
    }
    touchEnd(touch, path.back());
}

bool EngineHarness::tapNode(const std::string& path) {
    Node* node = find(path);
    if (!node) {
        ADD_FAILURE() << "no node at \"" << path << "\"";
        return false;
    }
    return tap(worldCentre(node));
}

// The touch stays down. Pass an id of 0 or more to be able to move or end it later, since a
// generated id is not returned.
bool EngineHarness::pressNode(const std::string& path, int id) {
    Node* node = find(path);
    if (!node) {
        ADD_FAILURE() << "no node at \"" << path << "\"";
        return false;
    }
    return touchBegin(touchId(id), worldCentre(node));
}

void EngineHarness::pressKey(int keyCode) {
    engine().getTouchDispatcher().keyPressed(keyCode);
}

void EngineHarness::releaseKey(int keyCode) {
    engine().getTouchDispatcher().keyReleased(keyCode);
}

void EngineHarness::pressBack() {
    pressKey(static_cast<int>(KeyCode::Back));
    releaseKey(static_cast<int>(KeyCode::Back));
}

// --- lookups ---

Node* EngineHarness::find(const std::string& path) const {
    // Unlike scene(), this creates nothing: with no running scene the result is null.
    return find(Engine::getInstance().getRunningScene(), path);
}

Node* EngineHarness::find(Node* root, const std::string& path) {
    return root ? root->findByPath(path) : nullptr;
}

Vec2 EngineHarness::worldCentre(const Node* node) {
    const Size& size = node->getContentSize();
    // The centre is taken in the node's own space, (50, 20) for a 100 x 40 node, and then
    // converted. The node must not be null.
    return node->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

std::string EngineHarness::pathOf(const Node* node) {
    std::string path;
    // Stops at the node without a parent, whose name is left out: "play" under "menu" under the
    // root gives "menu/play", and the root or null gives an empty string.
    for (; node && node->getParent(); node = node->getParent()) {
        path = path.empty() ? node->getName() : node->getName() + "/" + path;
    }
    return path;
}

// --- recorders ---

Log& EngineHarness::log() {
    return engine().getLog();
}

RecordingAudio& EngineHarness::audio() {
    return *audio_;
}

Settings& EngineHarness::settings() {
    return engine().getSettings();
}

std::vector<std::string> EngineHarness::assetErrors() const {
    std::vector<std::string> lines;
    for (const Log::Entry& entry : Engine::getInstance().getLog().getEntries()) {
        // Entries are picked by tag alone, from all that the log holds at the time of the call.
        if (entry.tag == kAssetLogTag)
            lines.push_back(entry.text);
    }
    return lines;
}

void EngineHarness::expectNoAssetErrors() const {
    for (const std::string& line : assetErrors())
        ADD_FAILURE() << "asset: " << line;
}

}  // namespace eng
