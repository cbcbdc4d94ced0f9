#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <set>

#include <pugixml.hpp>

#include "engine/base/Base64.h"
#include "engine/base/Inflate.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/scene/TiffDecoder.h"
#include "engine/storage/AssetName.h"
#include "engine/storage/FileLocator.h"

namespace eng {

namespace {

constexpr const char* kTimerKey = "eng.particles";
constexpr uint64_t kDefaultSeed = 0x2545F4914F6CDD1DULL;
// Bounds that keep a corrupt description from exhausting memory or time.
constexpr int kMaxParticleLimit = 10000;
constexpr float kMaxRate = 100000;
constexpr float kPi = 3.14159265358979f;
// The most an embedded picture may inflate to: a largest picture, uncompressed, and its headers.
constexpr size_t kMaxEmbeddedBytes =
    static_cast<size_t>(Image::kMaxSide) * Image::kMaxSide * 4 + (1u << 20);
// The GL blend factors descriptions name.
constexpr int kGlOne = 1, kGlSrcAlpha = 0x302, kGlOneMinusSrcAlpha = 0x303;

float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

// Values of a property list's top dictionary: numbers and strings (booleans read as 0 and 1).
struct PlistValues {
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> strings;

    // A key whose value had another type counts as absent: <string>5</string> yields the fallback,
    // not 5.
    float number(const char* key, float fallback) const {
        auto it = numbers.find(key);
        return it == numbers.end() ? fallback : static_cast<float>(it->second);
    }
    std::string string(const char* key) const {
        auto it = strings.find(key);
        return it == strings.end() ? std::string() : it->second;
    }
};

bool readPlist(const std::string& text, PlistValues& out, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
    if (!result) {
        error = std::string("XML error at offset ") + std::to_string(result.offset) + ": " +
                result.description();
        return false;
    }
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) {
        error = "no <plist><dict>";
        return false;
    }
    // Only direct children of the top dictionary are visited, so keys inside a nested dictionary
    // are not picked up. A repeated key keeps its last value.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        // pugixml's default parsing drops comments and whitespace-only text, so the node after a
        // key is its value element.
        pugi::xml_node value = key.next_sibling();
        if (!value)
            break;
        std::string name = key.text().get();
        std::string type = value.name();
        if (type == "real" || type == "integer") {
            const char* s = value.text().get();
            char* end = nullptr;
            double v = std::strtod(s, &end);
            // strtod also accepts "nan" and "inf", hence the finite test. The 1e9 limit keeps
            // parseConfig()'s later casts to int in range, as an int here holds about 2.1e9.
            if (end == s || !std::isfinite(v) || std::fabs(v) > 1e9) {
                error = "\"" + name + "\" is not a number";
                return false;
            }
            out.numbers[name] = v;
        } else if (type == "true" || type == "false") {
            out.numbers[name] = type == "true" ? 1 : 0;
        } else if (type == "string") {
            out.strings[name] = value.text().get();
        }
    }
    return true;
}

// The prefix is completed per channel, so "startColor" reads "startColorRed" and so on. Callers
// pass 1 for a base colour and 0 for a variance: a description without colours gives opaque white
// with no spread.
Color4F readColor(const PlistValues& v, const std::string& prefix, float fallback) {
    Color4F c;
    c.r = v.number((prefix + "Red").c_str(), fallback);
    c.g = v.number((prefix + "Green").c_str(), fallback);
    c.b = v.number((prefix + "Blue").c_str(), fallback);
    c.a = v.number((prefix + "Alpha").c_str(), fallback);
    return c;
}

// The picture of `textureImageData`: base64 of a PNG or TIFF file, gzip- or zlib-compressed or
// not.
bool decodeEmbedded(const std::string& text, Image& out, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!Base64::decode(text, bytes)) {
        why = "not base64";
        return false;
    }
    if (Inflate::isCompressed(bytes.data(), bytes.size())) {
        std::vector<uint8_t> inflated;
        if (!Inflate::decompress(bytes.data(), bytes.size(), kMaxEmbeddedBytes, inflated, &why))
            return false;
        // From here on `bytes` holds the plain picture file, whether or not it came compressed.
        bytes.swap(inflated);
    }
    // Only TIFF is recognised up front; all other data goes to the PNG loader, which fills `why`
    // when it cannot read it.
    if (TiffDecoder::isTiff(bytes.data(), bytes.size()))
        return TiffDecoder::decode(bytes.data(), bytes.size(), out, &why);
    return out.loadPngData(bytes.data(), bytes.size(), &why);
}

}  // namespace

// Works on a local configuration and assigns `out` only at the end, so a false return leaves the
// caller's value untouched.
bool ParticleSystem::parseConfig(const std::string& text, const std::string& file,
                                 ParticleConfig& out, std::string& error) {
    PlistValues v;
    if (!readPlist(text, v, error))
        return false;
    ParticleConfig c;
    float emitterType = v.number("emitterType", 0);
    if (emitterType != 0 && emitterType != 1) {
        error = "emitter type " + std::to_string(static_cast<int>(emitterType)) +
                " is neither gravity (0) nor radius (1)";
        return false;
    }
    c.emitterType = emitterType == 1 ? ParticleConfig::EmitterType::Radius
                                     : ParticleConfig::EmitterType::Gravity;
    c.duration = v.number("duration", -1);
    float maxParticles = v.number("maxParticles", 0);
    // The range is checked before the value becomes an int and, in configure() and advance(), a
    // size_t, where a negative count would turn into a huge one. 0 is accepted and gives a system
    // that emits nothing.
    if (maxParticles < 0 || maxParticles > kMaxParticleLimit) {
        error = "\"maxParticles\" is outside 0 to " + std::to_string(kMaxParticleLimit);
        return false;
    }
    c.maxParticles = static_cast<int>(maxParticles);
    c.life = std::max(0.0f, v.number("particleLifespan", 0));
    c.lifeVariance = v.number("particleLifespanVariance", 0);
    // An explicit rate wins, even 0, which emits nothing. Otherwise the rate is the one that keeps
    // the system full: 500 particles living 2 seconds give 250 per second.
    if (v.numbers.count("emissionRate")) {
        c.emissionRate = std::min(kMaxRate, std::max(0.0f, v.number("emissionRate", 0)));
    } else if (c.life > 0) {
        c.emissionRate = std::min(kMaxRate, static_cast<float>(c.maxParticles) / c.life);
    } else if (c.maxParticles > 0) {
        // As the usual runtime divides by a lifespan of 0: the system refills every frame.
        c.emissionRate = std::numeric_limits<float>::infinity();
    }
    c.speed = v.number("speed", 0);
    c.speedVariance = v.number("speedVariance", 0);
    c.angle = v.number("angle", 0);
    c.angleVariance = v.number("angleVariance", 0);
    c.gravity = Vec2(v.number("gravityx", 0), v.number("gravityy", 0));
    c.sourceVariance =
        Vec2(v.number("sourcePositionVariancex", 0), v.number("sourcePositionVariancey", 0));
    c.startSize = v.number("startParticleSize", 0);
    c.startSizeVariance = v.number("startParticleSizeVariance", 0);
    // The default of -1 is a marker: emit() takes a negative end size to mean that the particle
    // keeps its start size.
    c.endSize = v.number("finishParticleSize", -1);
    c.endSizeVariance = v.number("finishParticleSizeVariance", 0);
    c.startColor = readColor(v, "startColor", 1);
    c.startColorVariance = readColor(v, "startColorVariance", 0);
    c.endColor = readColor(v, "finishColor", 1);
    c.endColorVariance = readColor(v, "finishColorVariance", 0);
    // Values other than 1 and 2 fall back to Free.
    int positionType = static_cast<int>(v.number("positionType", 0));
    c.positionType = positionType == 1   ? ParticleConfig::PositionType::Relative
                     : positionType == 2 ? ParticleConfig::PositionType::Grouped
                                         : ParticleConfig::PositionType::Free;
    c.radialAccel = v.number("radialAcceleration", 0);
    c.radialAccelVariance = v.number("radialAccelVariance", 0);
    c.tangentialAccel = v.number("tangentialAcceleration", 0);
    c.tangentialAccelVariance = v.number("tangentialAccelVariance", 0);
    // The start radius comes from the "max" key and the end radius from the "min" key, so 200 and
    // 20 make particles travel inward.
    c.startRadius = v.number("maxRadius", 0);
    c.startRadiusVariance = v.number("maxRadiusVariance", 0);
    c.endRadius = v.number("minRadius", 0);
    c.endRadiusVariance = v.number("minRadiusVariance", 0);
    c.rotatePerSecond = v.number("rotatePerSecond", 0);
    c.rotatePerSecondVariance = v.number("rotatePerSecondVariance", 0);
    c.startSpin = v.number("rotationStart", 0);
    c.startSpinVariance = v.number("rotationStartVariance", 0);
    c.endSpin = v.number("rotationEnd", 0);
    c.endSpinVariance = v.number("rotationEndVariance", 0);
    int blendSource = static_cast<int>(v.number("blendFuncSource", kGlSrcAlpha));
    int blendDestination = static_cast<int>(v.number("blendFuncDestination", kGlOneMinusSrcAlpha));
    // The destination factor alone picks the blend mode; the source factor appears only in the
    // warning. 770 and 771 draw as alpha without a warning, and any source with 1 draws as
    // additive.
    c.additive = blendDestination == kGlOne;
    if (!c.additive && blendDestination != kGlOneMinusSrcAlpha) {
        ENG_LOGW(kAssetLogTag, "particle description \"%s\": blend functions %d, %d drawn as alpha",
                 file.c_str(), blendSource, blendDestination);
    }
    FileLocator& files = Engine::getInstance().getFileLocator();
    std::string picture = v.string("textureFileName");
    bool pictureFound = false;
    if (!picture.empty()) {
        // Tested on the name as written, before a directory is put in front. A refusal fails the
        // whole description, whereas an unreadable embedded picture is only logged.
        if (!isSafeAssetName(picture)) {
            error = "picture name \"" + picture + "\" refused (outside the asset tree)";
            return false;
        }
        // Pictures sit beside their description unless found as named.
        std::string beside = assetDirectory(file) + picture;
        // With an empty directory both names are the same, and the file is looked up once, below.
        bool besideFound = beside != picture && files.isFileExist(beside);
        c.picture = besideFound ? beside : picture;
        pictureFound = besideFound || files.isFileExist(picture);
    }
    std::string embedded = v.string("textureImageData");
    // A picture file that exists takes precedence; the embedded data is decoded only when none was
    // found. If decoding fails too, the file name stays in the configuration.
    if (!pictureFound && !embedded.empty()) {
        auto image = std::make_shared<Image>();
        std::string why;
        if (decodeEmbedded(embedded, *image, why)) {
            c.embeddedPicture = std::move(image);
            c.picture.clear();
        } else {
            ENG_LOGE(kAssetLogTag, "particle description \"%s\": embedded picture unreadable (%s)",
                     file.c_str(), why.c_str());
        }
    }
    out = c;
    return true;
}

ParticleSystem* ParticleSystem::create() {
    auto* system = createView<ParticleSystem>();
    if (system)
        system->setRandomSeed(kDefaultSeed);
    return system;
}

ParticleSystem* ParticleSystem::create(const std::string& file) {
    ParticleSystem* system = create();
    if (!system)
        return nullptr;
    system->file_ = file;
    // A description that failed stays an empty system without another look or log line until
    // the caches are purged (a scene switch).
    static std::set<std::string>* failed = [] {
        auto* names = new std::set<std::string>();
        Engine::getInstance().addPurgeHook([names] { names->clear(); });
        return names;
    }();
    if (failed->count(file))
        return system;
    errno = 0;
    std::optional<std::string> text = Engine::getInstance().getFileLocator().readFile(file);
    if (!text) {
        ENG_LOGE(kAssetLogTag, "particle description \"%s\" not found", file.c_str());
        // Out of descriptors says nothing about the file: the next use reads it again.
        if (errno != EMFILE && errno != ENFILE)
            failed->insert(file);
        return system;
    }
    ParticleConfig config;
    std::string error;
    if (!parseConfig(*text, file, config, error)) {
        ENG_LOGE(kAssetLogTag, "particle description \"%s\" unreadable: %s", file.c_str(),
                 error.c_str());
        failed->insert(file);
        return system;
    }
    system->configure(config);
    return system;
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    ParticleSystem* system = create();
    if (system)
        system->configure(config);
    return system;
}

// Restarts the system with a new configuration: live particles are dropped and emission begins
// again. The random state is kept, so the sequence goes on from where it was.
void ParticleSystem::configure(const ParticleConfig& config) {
    config_ = config;
    TextureCache& cache = TextureCache::getInstance();
    if (config_.embeddedPicture) {
        // Described systems share their embedded picture; a bare configuration owns its own.
        texture_.reset(file_.empty()
                           ? Texture::createWithImage(*config_.embeddedPicture)
                           : cache.addImage(*config_.embeddedPicture, file_ + "#textureImageData"));
    } else {
        texture_.reset(config_.picture.empty() ? nullptr : cache.addImage(config_.picture));
    }
    particles_.clear();
    // Room for the full count up front; advance() never emits beyond it, so the vector does not
    // grow while running.
    particles_.reserve(static_cast<size_t>(config_.maxParticles));
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
}

void ParticleSystem::setRandomSeed(uint64_t seed) {
    // An all-zero xorshift state stays zero for good, and every draw would then be -1, so a seed
    // of 0 is replaced.
    random_ = seed ? seed : kDefaultSeed;
}

float ParticleSystem::random11() {
    // xorshift64*: small, fast and the same on every platform.
    random_ ^= random_ >> 12;
    random_ ^= random_ << 25;
    random_ ^= random_ >> 27;
    uint64_t r = random_ * 0x2545F4914F6CDD1DULL;
    // The top 24 bits fit a float exactly. Divided by 2^23 they span 0 to just under 2, so the
    // result lies in [-1, 1): 0 gives -1, 8388608 gives 0 and 16777215 gives about 0.9999999.
    return static_cast<float>(r >> 40) / static_cast<float>(1 << 23) - 1.0f;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Entering again with the timer still there must not add another.
    if (!isScheduled(kTimerKey))
        schedule([this](float dt) { advance(dt); }, 0, kTimerKey);
}

void ParticleSystem::onExit() {
    // Only the timer goes. Particles and counters stay, so the system resumes where it paused when
    // it is entered again.
    unschedule(kTimerKey);
    Node::onExit();
}

// Ends emission only: live particles go on moving in advance() until their time runs out.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    // With no capacity there is nothing to restart, so a stopped system stays stopped.
    if (config_.maxParticles <= 0)
        return;
    particles_.clear();
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
}

Vec2 ParticleSystem::radiusPosition(const Particle& p) {
    // Circling the origin, starting opposite the emission angle.
    return Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
}

// Adds one particle, each property being its base plus variance times a draw in [-1, 1). Each draw
// moves the shared random state, so adding, removing or reordering one changes what a given seed
// produces from there on.
void ParticleSystem::emit() {
    const ParticleConfig& c = config_;
    Particle p;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVariance * random11());
    p.position = Vec2(c.sourceVariance.x * random11(), c.sourceVariance.y * random11());
    // Records where the node was at birth: a world point for Free, the position in the parent for
    // Relative. OriginMap compares it with the node's present place. Grouped particles need none,
    // as they move with the node.
    if (c.positionType == ParticleConfig::PositionType::Free) {
        p.origin = convertToWorldSpace(Vec2());
    } else if (c.positionType == ParticleConfig::PositionType::Relative) {
        p.origin = getPosition();
    }
    auto color = [this](const Color4F& base, const Color4F& var) {
        Color4F out;
        out.r = clamp01(base.r + var.r * random11());
        out.g = clamp01(base.g + var.g * random11());
        out.b = clamp01(base.b + var.b * random11());
        out.a = clamp01(base.a + var.a * random11());
        return out;
    };
    // Both ends are clamped before the difference is taken, so the colour heads for a value it can
    // reach.
    Color4F start = color(c.startColor, c.startColorVariance);
    Color4F end = color(c.endColor, c.endColorVariance);
    float startSize = std::max(0.0f, c.startSize + c.startSizeVariance * random11());
    float endSize =
        c.endSize < 0 ? startSize : std::max(0.0f, c.endSize + c.endSizeVariance * random11());
    float life = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    p.color = start;
    p.colorDelta = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};
    p.size = startSize;
    p.sizeDelta = (endSize - startSize) / life;
    float angle = (c.angle + c.angleVariance * random11()) * kPi / 180.0f;
    if (c.emitterType == ParticleConfig::EmitterType::Gravity) {
        float speed = c.speed + c.speedVariance * random11();
        p.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
        p.radialAccel = c.radialAccel + c.radialAccelVariance * random11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * random11();
    } else {
        float startRadius = c.startRadius + c.startRadiusVariance * random11();
        float endRadius = c.endRadius + c.endRadiusVariance * random11();
        p.radius = startRadius;
        // A configured end radius of exactly -1 means that the radius stays constant. The test
        // uses the configured value, not the one with variance added.
        p.radiusDelta = c.endRadius == -1 ? 0 : (endRadius - startRadius) / life;
        p.angle = angle;
        p.angleDelta = (c.rotatePerSecond + c.rotatePerSecondVariance * random11()) * kPi / 180.0f;
        // Replaces the position drawn from the source variance, which therefore has no effect on
        // radius emitters.
        p.position = radiusPosition(p);
    }
    float startSpin = c.startSpin + c.startSpinVariance * random11();
    float endSpin = c.endSpin + c.endSpinVariance * random11();
    p.rotation = startSpin;
    p.rotationDelta = (endSpin - startSpin) / life;
    particles_.push_back(p);
}

void ParticleSystem::advance(float dt) {
    if (!(dt > 0))
        return;
    const size_t limit = static_cast<size_t>(config_.maxParticles);
    if (active_ && config_.emissionRate > 0) {
        if (std::isinf(config_.emissionRate)) {
            while (particles_.size() < limit)
                emit();
        } else {
            // A full system stops banking time for emissions, but keeps what it banked: places
            // freed are refilled from it at once.
            float interval = 1.0f / config_.emissionRate;
            if (particles_.size() < limit)
                emitCounter_ += dt;
            while (particles_.size() < limit && emitCounter_ > interval) {
                emit();
                emitCounter_ -= interval;
            }
        }
    }
    if (active_) {
        elapsed_ += dt;
        // -1 is the endless duration; any other stops once passed.
        if (config_.duration != -1 && elapsed_ >= config_.duration)
            stopSystem();
    }
    const bool gravity = config_.emitterType == ParticleConfig::EmitterType::Gravity;
    size_t i = 0;
    while (i < particles_.size()) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (gravity) {
            // Radial acceleration points away from the origin, tangential a quarter turn
            // counter-clockwise from it.
            Vec2 radial;
            float distance = p.position.length();
            if (distance > 0)
                radial = p.position * (1.0f / distance);
            Vec2 tangential(-radial.y, radial.x);
            p.velocity +=
                (radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity) * dt;
            p.position += p.velocity * dt;
        } else {
            p.angle += p.angleDelta * dt;
            p.radius += p.radiusDelta * dt;
            p.position = radiusPosition(p);
        }
        p.rotation += p.rotationDelta * dt;
        p.color.r = clamp01(p.color.r + p.colorDelta.r * dt);
        p.color.g = clamp01(p.color.g + p.colorDelta.g * dt);
        p.color.b = clamp01(p.color.b + p.colorDelta.b * dt);
        p.color.a = clamp01(p.color.a + p.colorDelta.a * dt);
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        ++i;
    }
}

// Maps a particle's birth origin into this node's space: free origins are world points,
// relative ones points of the parent; grouped particles have none.
struct ParticleSystem::OriginMap {
    bool used = false;
    AffineTransform toNode;
    Vec2 base;
    Vec2 apply(const Particle& p) const {
        // Adds how far the birth origin now lies from the node. If the node moves 50 to the right
        // in an unscaled, unrotated world, a Free particle's mapped origin becomes -50, which
        // leaves it in place on screen.
        return used ? p.position + toNode.apply(p.origin) - base : p.position;
    }
};

ParticleSystem::OriginMap ParticleSystem::originMap() const {
    OriginMap map;
    switch (config_.positionType) {
        case ParticleConfig::PositionType::Free:
            map.used = true;
            map.toNode = getWorldToNodeTransform();
            break;
        case ParticleConfig::PositionType::Relative:
            map.used = true;
            map.toNode = getParentToNodeTransform();
            // The node's own position goes through the same transform, so a constant shift in it
            // cancels out and only the movement since birth remains.
            map.base = map.toNode.apply(getPosition());
            break;
        case ParticleConfig::PositionType::Grouped:
            break;
    }
    return map;
}

Vec2 ParticleSystem::getParticlePosition(const Particle& p) const {
    return originMap().apply(p);
}

void ParticleSystem::draw(Renderer& renderer) {
    if (!texture_ || particles_.empty())
        return;
    // One quad serves all particles: texture, blend mode and source rectangle are set once, and
    // the loop overwrites the rest each time.
    TextureQuad quad;
    quad.texture = texture_.get();
    quad.blend = config_.additive ? BlendMode::Additive : BlendMode::Normal;
    quad.rect = Rect(0, 0, static_cast<float>(texture_->getPixelsWide()),
                     static_cast<float>(texture_->getPixelsHigh()));
    const float opacity = getDisplayedOpacity() / 255.0f;
    const Color3B tint = getDisplayedColor();
    for (const Particle& p : particles_) {
        if (p.size <= 0 || p.color.a <= 0)
            continue;
        Vec2 centre = getParticlePosition(p);
        // Always a square around the centre, whatever the picture's proportions: size 32 at (100,
        // 50) gives a corner at (84, 34).
        quad.dest = Rect(centre.x - p.size * 0.5f, centre.y - p.size * 0.5f, p.size, p.size);
        quad.rotation = p.rotation;
        // The particle's alpha and the node's opacity multiply: 0.5 with 128 gives 64. Channels
        // are held within 0 to 1 by clamp01(), so these products fit a byte.
        quad.opacity = static_cast<uint8_t>(std::lround(p.color.a * opacity * 255.0f));
        quad.color = Color3B(static_cast<uint8_t>(std::lround(p.color.r * tint.r)),
                             static_cast<uint8_t>(std::lround(p.color.g * tint.g)),
                             static_cast<uint8_t>(std::lround(p.color.b * tint.b)));
        renderer.drawTexture(this, quad);
    }
}

}  // namespace eng
