#include "engine/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/render/Renderer.h"
#include "tests/engine/fixtures/LoaderAssets.h"

namespace eng {
namespace {

struct ParticleAssets : test::LoaderAssets {
    ParticleAssets() { picture("dot.png", 2, 2, Color4B(255, 255, 255, 255)); }
};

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

TEST(ParticleSystem, DrawsEachParticleAsItsTintedPicture) {
    ParticleAssets assets;
    ParticleConfig config;
    config.maxParticles = 1;
    config.emissionRate = 1000;
    config.life = 10;
    config.startSize = 2;
    config.startColor = {1, 0, 0, 1};
    config.endColor = config.startColor;
    config.picture = "dot.png";
    ParticleSystem* system = ParticleSystem::createWithConfig(config);
    system->setPosition(Vec2(2, 2));
    system->advance(0.01f);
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

TEST(ParticleSystem, MissingOrBrokenDescriptionGivesAnInactiveSystem) {
    ParticleAssets assets;
    assets.write("bad.plist", "<plist><dict><key>maxParticles</key><integer>lots</integer>");
    assets.write("radial.plist",
                 "<plist><dict><key>emitterType</key><integer>1</integer></dict></plist>");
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

}  // namespace
}  // namespace eng
