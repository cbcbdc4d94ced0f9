#include "engine/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "tests/engine/fixtures/LoaderAssets.h"

namespace eng {
namespace {

struct ParticleAssets : test::LoaderAssets {
    ParticleAssets() {
        picture("dot.png", 2, 2, Color4B(255, 255, 255, 255));
        picture("spark.png", 2, 2, Color4B(255, 255, 255, 255));
    }
};

// Steps by `dt` until the first particle is born (it has had its first update then).
const Particle& firstBorn(ParticleSystem* system, float dt) {
    for (int i = 0; i < 1000 && system->getParticleCount() == 0; ++i)
        system->advance(dt);
    EXPECT_GT(system->getParticleCount(), 0u);
    return system->getParticles().front();
}

TEST(ParticleSystem, ReadsTheDescription) {
    ParticleAssets assets;
    ParticleSystem* system = ParticleSystem::create("particles/burst.plist");
    ASSERT_NE(system, nullptr);
    const ParticleConfig& c = system->getConfig();
    EXPECT_FLOAT_EQ(c.duration, 0.5f);
    EXPECT_EQ(c.maxParticles, 50);
    EXPECT_FLOAT_EQ(c.emissionRate, 50);  // no rate given: max / life
    EXPECT_FLOAT_EQ(c.life, 1);
    EXPECT_FLOAT_EQ(c.speed, 100);
    EXPECT_FLOAT_EQ(c.angleVariance, 30);
    EXPECT_EQ(c.gravity, Vec2(0, -50));
    EXPECT_EQ(c.sourceVariance, Vec2(4, 4));
    EXPECT_FLOAT_EQ(c.startSize, 8);
    EXPECT_FLOAT_EQ(c.endSize, 2);
    EXPECT_FLOAT_EQ(c.startColor.g, 0.8f);
    EXPECT_FLOAT_EQ(c.endColor.a, 0);
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 2);
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());
}

TEST(ParticleSystem, HalfSecondBurstStopsEmittingAndLivesOutInTheTree) {
    ParticleAssets assets;
    Node* holder = Node::create();
    assets.scene->addChild(holder);
    ParticleSystem* system = ParticleSystem::create("particles/burst.plist");
    holder->addChild(system);
    EXPECT_TRUE(system->isActive());

    test::LoaderAssets::frames(24);  // 0.4 s
    EXPECT_TRUE(system->isActive());
    EXPECT_GT(system->getParticleCount(), 15u);

    test::LoaderAssets::frames(7);  // 0.517 s
    EXPECT_FALSE(system->isActive());
    size_t emitted = system->getParticleCount();
    EXPECT_GE(emitted, 24u);
    EXPECT_LE(emitted, 26u);

    test::LoaderAssets::frames(35);  // 1.1 s: nothing new, the first ones are gone
    EXPECT_FALSE(system->isActive());
    EXPECT_LT(system->getParticleCount(), emitted);
    EXPECT_GT(system->getParticleCount(), 0u);

    test::LoaderAssets::frames(60);  // 2.1 s
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_EQ(system->getParent(), holder);
    EXPECT_TRUE(system->isRunning());
}

TEST(ParticleSystem, EndlessDescriptionKeepsEmittingUpToItsMaximum) {
    ParticleAssets assets;
    ParticleSystem* system = ParticleSystem::create("particles/endless.plist");
    assets.scene->addChild(system);
    size_t most = 0;
    for (int second = 0; second < 60; ++second) {
        test::LoaderAssets::frames(60);
        most = std::max(most, system->getParticleCount());
        ASSERT_TRUE(system->isActive()) << second;
        ASSERT_GT(system->getParticleCount(), 0u) << second;
    }
    EXPECT_EQ(most, 20u);
    // No end size: particles keep their start size.
    for (const Particle& p : system->getParticles())
        EXPECT_FLOAT_EQ(p.size, 4);
}

TEST(ParticleSystem, SameSeedGivesTheSameParticles) {
    ParticleAssets assets;
    ParticleSystem* a = ParticleSystem::create("particles/burst.plist");
    ParticleSystem* b = ParticleSystem::create("particles/burst.plist");
    ParticleSystem* c = ParticleSystem::create("particles/burst.plist");
    c->setRandomSeed(7);
    for (int i = 0; i < 20; ++i) {
        a->advance(1.0f / 60);
        b->advance(1.0f / 60);
        c->advance(1.0f / 60);
    }
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    ASSERT_GT(a->getParticleCount(), 0u);
    bool differs = false;
    for (size_t i = 0; i < a->getParticleCount(); ++i) {
        EXPECT_EQ(a->getParticles()[i].position, b->getParticles()[i].position);
        EXPECT_EQ(a->getParticles()[i].velocity, b->getParticles()[i].velocity);
        differs = differs || a->getParticles()[i].position != c->getParticles()[i].position;
    }
    EXPECT_TRUE(differs);
}

// The game's own rand() stays predictable under srand(seed) while particles are simulated.
TEST(ParticleSystem, LeavesTheCLibraryRandomStreamAlone) {
    ParticleAssets assets;
    std::srand(1234);
    std::vector<int> expected;
    for (int i = 0; i < 5; ++i)
        expected.push_back(std::rand());
    std::srand(1234);
    ParticleSystem* system = ParticleSystem::create("particles/burst.plist");
    assets.scene->addChild(system);
    test::LoaderAssets::frames(30);
    ASSERT_GT(system->getParticleCount(), 0u);
    std::vector<int> drawn;
    for (int i = 0; i < 5; ++i)
        drawn.push_back(std::rand());
    EXPECT_EQ(drawn, expected);
}

// Free particles stay where they were born in the world while the emitter moves on and scales.
TEST(ParticleSystem, MovingTheEmitterLeavesBornParticlesInTheWorld) {
    ParticleAssets assets;
    ParticleConfig config;
    config.maxParticles = 1;
    config.emissionRate = 1000;
    config.life = 10;
    ParticleSystem* system = ParticleSystem::createWithConfig(config);
    assets.scene->addChild(system);
    system->setPosition(Vec2(100, 50));
    system->advance(0.01f);
    ASSERT_EQ(system->getParticleCount(), 1u);
    const Particle& p = system->getParticles()[0];
    system->setPosition(Vec2(300, 80));
    system->setScale(2);
    Vec2 world = system->convertToWorldSpace(system->getParticlePosition(p));
    EXPECT_NEAR(world.x, 100, 1e-3);
    EXPECT_NEAR(world.y, 50, 1e-3);
}

// One 2 x 2 particle of one colour at (2, 2), born.
ParticleSystem* oneDot(const Color4F& color, bool additive = false) {
    ParticleConfig config;
    config.maxParticles = 1;
    config.emissionRate = 1000;
    config.life = 10;
    config.startSize = 2;
    config.startColor = color;
    config.endColor = color;
    config.picture = "dot.png";
    config.additive = additive;
    ParticleSystem* system = ParticleSystem::createWithConfig(config);
    system->setPosition(Vec2(2, 2));
    system->advance(0.01f);
    return system;
}

TEST(ParticleSystem, DrawsEachParticleAsItsTintedPicture) {
    ParticleAssets assets;
    ParticleSystem* system = oneDot({1, 0, 0, 1});
    Renderer renderer(4, 4);
    renderer.setFilter(Renderer::Filter::Nearest);
    renderer.render(system);
    Image pixels = renderer.readPixels();
    // A 2 x 2 square centred on the emitter: pixels 1 and 2 across and down.
    EXPECT_EQ(test::pixelAt(pixels, 1, 1), Color4B(255, 0, 0, 255));
    EXPECT_EQ(test::pixelAt(pixels, 2, 2), Color4B(255, 0, 0, 255));
    EXPECT_EQ(test::pixelAt(pixels, 0, 0).a, 0);
    EXPECT_EQ(test::pixelAt(pixels, 3, 3).a, 0);
}

// Gravity mode: each step adds the radial pull (towards the origin here), the tangential push (a
// quarter turn counter-clockwise from outwards) and gravity to the velocity, then moves; the spin
// runs from its start to its end over the lifespan.
TEST(ParticleSystem, RadialAndTangentialAccelerationBendThePathIntoASpiral) {
    ParticleAssets assets;
    ParticleSystem* system = ParticleSystem::create("particles/spiral.plist");
    const float dt = 0.1f;
    const Particle& p = firstBorn(system, dt);
    // Born at the origin moving right at 50: the first step has no direction to pull along.
    Vec2 v(50, -10 * dt), pos = v * dt;
    EXPECT_NEAR(p.position.x, pos.x, 1e-4);
    EXPECT_NEAR(p.position.y, pos.y, 1e-4);
    for (int step = 0; step < 20; ++step) {
        system->advance(dt);
        float len = std::sqrt(pos.x * pos.x + pos.y * pos.y);
        Vec2 out(pos.x / len, pos.y / len);
        Vec2 accel = out * -20.0f + Vec2(-out.y, out.x) * 30.0f + Vec2(0, -10);
        v += accel * dt;
        pos += v * dt;
    }
    EXPECT_NEAR(p.position.x, pos.x, 1e-2);
    EXPECT_NEAR(p.position.y, pos.y, 1e-2);
    EXPECT_GT(pos.y, 10);  // it curls up and left against gravity
    // 2.1 s of a 4 s life spinning from 10 to 90 degrees.
    EXPECT_NEAR(p.rotation, 10 + 80 * 2.1f / 4, 1e-3);
    EXPECT_TRUE(system->getConfig().additive);
}

// Radius mode: the particle sits opposite its emission angle and circles the origin while its
// radius runs from the start to the end radius over the lifespan.
TEST(ParticleSystem, RadiusModeCirclesTheOriginClosingIn) {
    ParticleAssets assets;
    ParticleSystem* system = ParticleSystem::create("particles/vortex.plist");
    ASSERT_TRUE(system->isActive());
    const Particle& p = firstBorn(system, 0.1f);
    for (int step = 0; step < 9; ++step)
        system->advance(0.1f);
    // 1 s alive: 90 + 90 degrees, radius 40 - 30 / 4.
    EXPECT_NEAR(p.position.x, 32.5f, 1e-3);
    EXPECT_NEAR(p.position.y, 0, 1e-3);
    for (int step = 0; step < 10; ++step)
        system->advance(0.1f);
    EXPECT_NEAR(p.position.x, 0, 1e-3);  // 270 degrees, radius 25
    EXPECT_NEAR(p.position.y, 25, 1e-3);
}

// A lifespan of 0 with a variance refills the system every frame (the usual runtime divides the
// maximum by the lifespan); particles born with no life go at once.
TEST(ParticleSystem, ZeroLifespanWithAVarianceRefillsEveryFrame) {
    ParticleAssets assets;
    ParticleSystem* system = ParticleSystem::create("particles/flash.plist");
    assets.scene->addChild(system);
    for (int frame = 0; frame < 30; ++frame) {
        test::LoaderAssets::frames(1);
        ASSERT_TRUE(system->isActive());
        EXPECT_GT(system->getParticleCount(), 3u) << frame;
        EXPECT_LT(system->getParticleCount(), 30u) << frame;
        for (const Particle& p : system->getParticles())
            EXPECT_LE(p.timeToLive, 0.5f);
    }
}

// Time banked for emissions while there was room stays banked while the system is full: the
// places its particles free are refilled from it at once.
TEST(ParticleSystem, AFullSystemKeepsItsBankedEmissions) {
    ParticleAssets assets;
    ParticleConfig config;
    config.maxParticles = 2;
    config.emissionRate = 4;  // one each 0.25 s
    config.life = 2;
    ParticleSystem* system = ParticleSystem::createWithConfig(config);
    system->advance(1);  // 1 s banked, two born: 0.5 s left, full
    ASSERT_EQ(system->getParticleCount(), 2u);
    system->advance(1);  // full: nothing banked; both die
    ASSERT_EQ(system->getParticleCount(), 0u);
    system->advance(0.125f);  // 0.625 s banked: two born at once
    EXPECT_EQ(system->getParticleCount(), 2u);
}

TEST(ParticleSystem, OnlyMinusOneIsAnEndlessDuration) {
    ParticleAssets assets;
    struct Case {
        float duration;
        int framesActive;  // of 1/10 s
    } cases[] = {{-1, 100}, {-2, 0}, {0.25f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        ParticleConfig config;
        config.duration = c.duration;
        config.maxParticles = 5;
        config.emissionRate = 50;
        config.life = 1;
        ParticleSystem* system = ParticleSystem::createWithConfig(config);
        int active = 0;
        for (int frame = 0; frame < 100; ++frame) {
            system->advance(0.1f);
            active += system->isActive() ? 1 : 0;
        }
        EXPECT_EQ(active, c.framesActive);
    }
}

// The picture of `textureImageData` (base64; gzip or not; PNG or TIFF) stands in when no file
// of `textureFileName` is found.
TEST(ParticleSystem, DrawsTheEmbeddedPictureWhenTheFileIsMissing) {
    ParticleAssets assets;
    for (const char* file : {"particles/embedded_png.plist", "particles/embedded_tiff.plist",
                             "particles/embedded_plain.plist"}) {
        SCOPED_TRACE(file);
        ParticleSystem* system = ParticleSystem::create(file);
        Texture* texture = system->getTexture();
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->getPixelsWide(), 3);
        ASSERT_EQ(texture->getPixelsHigh(), 2);
        EXPECT_EQ(test::pixelAt(texture->getImage(), 0, 0), Color4B(255, 0, 0, 255));
        EXPECT_EQ(test::pixelAt(texture->getImage(), 2, 0), Color4B(0, 0, 255, 255));
        EXPECT_EQ(test::pixelAt(texture->getImage(), 1, 1), Color4B(128, 128, 128, 128));
        EXPECT_EQ(test::pixelAt(texture->getImage(), 2, 1).a, 0);
    }
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());

    // A picture file that is there wins over the embedded one.
    std::string text = test::LoaderAssets::fixtureText("particles/embedded_png.plist");
    text.replace(text.find("not_shipped.png"), 15, "spark.png");
    assets.write("shipped.plist", text);
    ParticleSystem* system = ParticleSystem::create("shipped.plist");
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 2);

    // A broken embedded picture: one line, and the system still runs.
    text.replace(text.find("spark.png"), 9, "not_shipped.png");
    text.replace(text.find("H4sI"), 4, "H4s!");  // the gzip header's base64
    assets.write("broken.plist", text);
    system = ParticleSystem::create("broken.plist");
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(test::LoaderAssets::assetLines().size(), 2u);  // the broken data, the missing file
}

// A destination factor of one adds the particle's light to what is under it.
TEST(ParticleSystem, AdditiveBlendAddsToTheBackground) {
    ParticleAssets assets;
    for (bool additive : {false, true}) {
        SCOPED_TRACE(additive);
        ParticleSystem* system = oneDot({0.4f, 1, 0, 1}, additive);
        Renderer renderer(4, 4);
        renderer.clear(Color4B(100, 0, 0, 255));
        renderer.render(system);
        Color4B expected = additive ? Color4B(202, 255, 0, 255) : Color4B(102, 255, 0, 255);
        EXPECT_EQ(test::pixelAt(renderer.readPixels(), 1, 1), expected);
        EXPECT_EQ(test::pixelAt(renderer.readPixels(), 0, 0), Color4B(100, 0, 0, 255));
    }
}

TEST(ParticleSystem, MissingOrBrokenDescriptionGivesAnInactiveSystem) {
    ParticleAssets assets;
    assets.write("bad.plist", "<plist><dict><key>maxParticles</key><integer>lots</integer>");
    assets.write("radial.plist",
                 "<plist><dict><key>emitterType</key><integer>2</integer></dict></plist>");
    for (const char* file : {"particles/none.plist", "bad.plist", "radial.plist"}) {
        SCOPED_TRACE(file);
        size_t before = test::LoaderAssets::assetLines().size();
        ParticleSystem* system = ParticleSystem::create(file);
        ASSERT_NE(system, nullptr);
        assets.scene->addChild(system);
        test::LoaderAssets::frames(10);
        EXPECT_FALSE(system->isActive());
        EXPECT_EQ(system->getParticleCount(), 0u);
        EXPECT_EQ(test::LoaderAssets::assetLines().size(), before + 1);
    }
}

// A broken description used to log at each use; it is read again only after a purge.
TEST(ParticleSystem, AFailedDescriptionIsLoggedOnceUntilThePurge) {
    ParticleAssets assets;
    assets.write("bad.plist", "<plist><dict><key>maxParticles</key><integer>lots</integer>");
    const size_t before = test::LoaderAssets::assetLines().size();
    for (int use = 0; use < 4; ++use) {
        ParticleSystem::create("bad.plist");
        ParticleSystem::create("gone.plist");
    }
    EXPECT_EQ(test::LoaderAssets::assetLines().size(), before + 2);
    assets.write("gone.plist",
                 "<plist><dict><key>maxParticles</key><integer>5</integer>"
                 "<key>duration</key><real>-1</real></dict></plist>");
    Engine::getInstance().purgeCaches();
    ParticleSystem* mended = ParticleSystem::create("gone.plist");
    ASSERT_NE(mended, nullptr);
    EXPECT_TRUE(mended->isActive());
    EXPECT_EQ(test::LoaderAssets::assetLines().size(), before + 2);
}

}  // namespace
}  // namespace eng
