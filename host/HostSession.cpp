/*
 * Runs the game in this process around the engine's single shared instance. start() puts the
 * settings store, web client and Java bridge into the engine, runs the game's entry point and
 * launches it; after that stepFrame() moves time on, and the input methods act between frames.
 * Scene changes are picked up by polling the current scene after each step that could cause one.
 * The destructor takes out of the engine what refers to this session, so one session must be gone
 * before the next one starts.
 */
#include "host/HostSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "app/NativeEntryPoint.h"
#include "engine/app/Application.h"
#include "engine/app/NativeEntry.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/java/ScriptedJavaBridge.h"
#include "engine/net/CurlLibrary.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileLocator.h"
#include "engine/storage/Settings.h"
#include "engine/ui/ShapedTextMetrics.h"
#include "host/DesktopJava.h"
#include "host/DesktopWindow.h"
#include "host/FrameTimes.h"
#include "host/GameProbe.h"
#include "host/HostConsole.h"
#include "host/LoopbackTransport.h"
#include "host/ScreenPicture.h"
#include "host/ServiceServer.h"
#include "host/SettlingTransport.h"

namespace host {

namespace fs = std::filesystem;

// The options are copied, but the console is kept by reference and must outlive the session.
// frameTimes_ exists only for a headless run with a scale, and its presence is what sends
// stepFrame() down the timed path. The limit handed over is 1000 / 120, about 8.33 ms.
HostSession::HostSession(const HostOptions& options, HostConsole& console)
    : options_(options), console_(console) {
    // Half a frame at 60 Hz: the margin a dense screen's frame should keep.
    if (options_.scale > 0 && !options_.window)
        frameTimes_ = std::make_unique<FrameTimes>(1000.0 / 120.0);
}

HostSession::~HostSession() {
    eng::Engine& engine = eng::Engine::getInstance();
    // Stands before the started_ check because the server is created earlier in start() than that
    // flag is set. server_ is also set when its own start failed, so stop() is reached then too.
    if (server_) {
        // The client's kept-alive connections go first, or the server waits them out.
        engine.setHttpClient(
            std::make_unique<eng::HttpClient>(std::make_unique<eng::ScriptedHttpTransport>()));
        server_->stop();
    }
    // started_ is set once the new settings store is in the engine, so the cleanup below also
    // follows a start() that failed later, at the launch or at the window.
    if (!started_)
        return;
    // The handlers of the stand-in Java part refer to this session; the store is closed.
    engine.setJavaBridge(std::make_unique<eng::ScriptedJavaBridge>());
    engine.setSettings(std::make_unique<eng::Settings>());
    console_.drainLog(engine.getLog());
}

bool HostSession::start(std::string* error) {
    // Drains the log here because no frame will follow a failed start to do it.
    auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        console_.drainLog(eng::Engine::getInstance().getLog());
        return false;
    };
    eng::Engine& engine = eng::Engine::getInstance();
    engine.getLog().setEcho(false);  // the console echoes it, around the progress line
    engine.getWindow().setSize(eng::Size(kDesignWidth, kDesignHeight));
    std::error_code ec;
    if (!fs::is_directory(options_.assets, ec))
        return fail("no asset pack at " + options_.assets + " (build the \"assets\" target)");
    engine.getFileLocator().setResourceRoot(options_.assets);

    // The embedded server's address can be read only after it has started. With --service-url no
    // server is made, and server_ staying null is what later leaves out the loopback transport.
    std::string serviceBaseUrl = options_.serviceUrl;
    if (serviceBaseUrl.empty()) {
        server_ = std::make_unique<ServiceServer>((fs::path(options_.assets) / "service").string());
        std::string why;
        if (!server_->start(&why))
            return fail(why);
        serviceBaseUrl = server_->getBaseUrl();
    } else {
        // Another service is asked through libcurl, whose library loads beside the game's
        // start instead of before its first request.
        eng::CurlLibrary::preload();
    }

    // Real glyphs from the installed fonts; without any font the stand-in boxes stay.
    auto metrics = std::make_unique<eng::ShapedTextMetrics>();
    if (metrics->isUsable())
        eng::TextMetrics::setCurrent(std::move(metrics));
    else
        ENG_LOGW("host", "no font opened: text shows as boxes");

    // The result of creating the folder is not looked at: the check after it accepts a folder that
    // was already there and refuses a path where none could be made.
    fs::create_directories(options_.settingsDir, ec);
    if (!fs::is_directory(options_.settingsDir, ec))
        return fail("cannot make the settings folder " + options_.settingsDir);
    engine.setSettings(std::make_unique<eng::Settings>(options_.settingsDir));
    started_ = true;

    // Transports are wrapped from the inside out, each owning the one before. A headless run with
    // the embedded service ends up with settling around loopback around the default one; a window
    // with --service-url uses the default alone.
    std::unique_ptr<eng::HttpTransport> transport = eng::createDefaultHttpTransport();
    if (server_)
        transport = std::make_unique<LoopbackTransport>(serviceBaseUrl, std::move(transport));
    if (!options_.window)
        transport = std::make_unique<SettlingTransport>(std::move(transport));
    auto client = std::make_unique<eng::HttpClient>(std::move(transport));
    client->setServiceBaseUrl(serviceBaseUrl);
    engine.setHttpClient(std::move(client));
    ENG_LOGI("host", "web service %s", serviceBaseUrl.c_str());

    auto bridge = std::make_unique<eng::ScriptedJavaBridge>();
    // The plain pointer is taken before the bridge moves into the engine. It stays valid until
    // another bridge replaces it, as the destructor does. The handlers are installed before the
    // launch so that calls the game makes while starting already find them.
    java_ = bridge.get();
    desktopJava_ = std::make_unique<DesktopJava>(*bridge, options_.installedApps);
    desktopJava_->install();
    engine.setJavaBridge(std::move(bridge));

    // The library-load hook registers the entry point; naming it here also keeps its object in
    // the link.
    if (!eng::getNativeEntryPoint())
        eng::setNativeEntryPoint(&velmoraNativeEntryPoint);
    // The application is looked up after the entry point has run, and may still be null. The null
    // argument stands where a device passes its Java machine.
    if (!eng::runNativeEntryPoint(nullptr))
        return fail("the game has no native entry point");
    eng::Application* application = eng::Application::getInstance();
    if (!application || !application->launch())
        return fail("the game did not launch");
    ENG_LOGI("host", "settings in %s, assets in %s", options_.settingsDir.c_str(),
             options_.assets.c_str());

    if (options_.window) {
        window_ = std::make_unique<DesktopWindow>();
        const std::string& title = engine.getWindow().getTitle();
        std::string why;
        const eng::Size& size = engine.getWindow().getSize();
        // A scale of 0 means the option was not given, so the window then opens at 1 pixel a
        // point. The title is read after the launch, so one set by the game while starting is
        // used.
        if (!window_->open(static_cast<int>(size.width), static_cast<int>(size.height),
                           title.empty() ? "velmora" : title, &why, std::max(1, options_.scale))) {
            // stepFrame() and shouldEnd() take a set pointer to mean an open window, so one that
            // failed to open must not stay.
            window_.reset();
            return fail(why);
        }
    }
    noteScene();
    console_.drainLog(engine.getLog());
    return true;
}

void HostSession::noteScene() {
    // Zero and below are not recorded. visited_ is a set, so noting the same scene many times adds
    // it once.
    const int scene = GameProbe::currentScene();
    if (scene > 0)
        visited_.insert(scene);
}

// The scene is noted after window input, after the Java callbacks and after the game's step. Each
// can switch screens, and a single look at the end would miss a screen entered and left within one
// frame.
void HostSession::stepFrame() {
    eng::Engine& engine = eng::Engine::getInstance();
    if (window_) {
        window_->pumpEvents();
        noteScene();
    }
    desktopJava_->deliverDue();
    noteScene();
    // Input or a callback just handled may have ended the program. The game is then not stepped
    // again, but its last log lines are still drained below.
    if (!shouldEnd()) {
        if (frameTimes_)
            timeFrame();
        else
            engine.stepFrame();
    }
    noteScene();
    console_.drainLog(engine.getLog());
    console_.progress(getCurrentScene(), getTime());
    if (window_)
        window_->present(engine.getRunningScene());
}

// Steps the game and draws its scene at the dense scale, recording both costs. A step of 3 ms and
// a draw of 4 ms give ms = 7 and drawMs = 4. The first call also builds the picture, before the
// clock starts.
void HostSession::timeFrame() {
    using Clock = std::chrono::steady_clock;
    eng::Engine& engine = eng::Engine::getInstance();
    if (!densePicture_) {
        const eng::Size& size = engine.getWindow().getSize();
        densePicture_ = std::make_unique<ScreenPicture>(static_cast<int>(size.width),
                                                        static_cast<int>(size.height),
                                                        static_cast<float>(options_.scale));
        densePicture_->setDrawnEveryFrame(true);
        // A device's screen is there before the game draws into it: the picture's pages are
        // the process's (filled once) before the first frame is timed.
        densePicture_->draw(nullptr);
        densePicture_->getTarget();
    }
    const Clock::time_point start = Clock::now();
    engine.stepFrame();
    const Clock::time_point stepped = Clock::now();
    // The scene is fetched after the step, so a frame that switches screens draws the new one.
    densePicture_->draw(getScene());
    const Clock::time_point drawn = Clock::now();
    FrameTimes::Sample sample;
    sample.ms = std::chrono::duration<double, std::milli>(drawn - start).count();
    sample.drawMs = std::chrono::duration<double, std::milli>(drawn - stepped).count();
    // Labels the sample so that a slow frame can be traced to its script line, screen and game
    // time.
    sample.line = scriptLine_;
    sample.scene = getCurrentScene();
    sample.time = getTime();
    frameTimes_->add(sample);
}

// Rounds up, so at 60 frames a second 0.02 s is 1.2 frames and gives 2. The small subtraction
// absorbs rounding in the division: a quotient of 60.0000001 stays 60 and does not become 61. An
// interval of zero or less falls back to 1/60 s.
int HostSession::framesFor(double seconds) const {
    const float interval = eng::Engine::getInstance().getFrameInterval();
    const double step = interval > 0 ? interval : 1.0 / 60.0;
    if (seconds <= 0)
        return 0;
    return static_cast<int>(std::ceil(seconds / step - 1e-3));
}

void HostSession::advance(double seconds) {
    // The count is fixed before the first frame, so a change of the frame interval on the way does
    // not alter it.
    const int frames = framesFor(seconds);
    for (int i = 0; i < frames && !shouldEnd(); ++i)
        stepFrame();
}

bool HostSession::shouldEnd() const {
    // Both pointers are null before start(), and window_ stays null in a headless run, so each is
    // tested first.
    return (desktopJava_ && desktopJava_->isExitRequested()) || (window_ && window_->isClosed());
}

std::string HostSession::endReason() const {
    // Asks in the same order as shouldEnd(); when both hold, the game's own exit is the reason
    // given.
    if (desktopJava_ && desktopJava_->isExitRequested())
        return "the game called onExit";
    if (window_ && window_->isClosed())
        return "the window was closed";
    return "";
}

bool HostSession::touchBegan(int id, const eng::Vec2& point) {
    // Handlers run inside this call and may switch the scene at once, which is why each input
    // method notes it without waiting for a frame. The result says whether the touch was claimed.
    const bool claimed = eng::Engine::getInstance().getTouchDispatcher().touchBegan(id, point);
    noteScene();
    return claimed;
}

void HostSession::touchMoved(int id, const eng::Vec2& point) {
    eng::Engine::getInstance().getTouchDispatcher().touchMoved(id, point);
    noteScene();
}

void HostSession::touchEnded(int id, const eng::Vec2& point) {
    eng::Engine::getInstance().getTouchDispatcher().touchEnded(id, point);
    noteScene();
}

void HostSession::pressBack() {
    eng::TouchDispatcher& touches = eng::Engine::getInstance().getTouchDispatcher();
    // Press and release go out back to back with no frame between them, so the game does not see
    // the key held.
    touches.keyPressed(static_cast<int>(eng::KeyCode::Back));
    touches.keyReleased(static_cast<int>(eng::KeyCode::Back));
    noteScene();
}

void HostSession::enterBackground() {
    if (eng::Application* application = eng::Application::getInstance())
        application->enterBackground();
    noteScene();
}

void HostSession::enterForeground() {
    if (eng::Application* application = eng::Application::getInstance())
        application->enterForeground();
    noteScene();
}

const ScreenPicture* HostSession::getDensePicture() const {
    return densePicture_.get();
}

const ScreenPicture& HostSession::drawPicture() {
    // Made on first use at one pixel a point and then reused. The returned reference holds until
    // shot() drops the picture.
    if (!picture_) {
        const eng::Size& size = eng::Engine::getInstance().getWindow().getSize();
        picture_ = std::make_unique<ScreenPicture>(static_cast<int>(size.width),
                                                   static_cast<int>(size.height));
    }
    picture_->draw(getScene());
    return *picture_;
}

// A folder that cannot be made shows up as a failed save, so its error is not examined separately.
// The name goes into the path as given; names from scripts have been through
// PlayScript::isValidShotName.
std::string HostSession::shot(const std::string& name, std::string* error) {
    std::error_code ec;
    fs::create_directories(options_.outDir, ec);
    const std::string path = (fs::path(options_.outDir) / (name + ".png")).string();
    // The pixels must be read and saved before the picture is released below.
    const bool saved = drawPicture().read().savePng(path);
    // Shots come minutes apart: their picture (and copies it made) is not held between them.
    picture_.reset();
    if (!saved) {
        if (error)
            *error = "cannot write " + path;
        return "";
    }
    return path;
}

eng::Scene* HostSession::getScene() const {
    return eng::Engine::getInstance().getRunningScene();
}

eng::Settings& HostSession::getSettings() const {
    return eng::Engine::getInstance().getSettings();
}

int HostSession::getCurrentScene() const {
    return GameProbe::currentScene();
}

double HostSession::getTime() const {
    return eng::Engine::getInstance().getTotalTime();
}

}  // namespace host
