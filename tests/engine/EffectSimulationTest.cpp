/*
 * Tests the particle simulation in effect layers: the random helper's range, emission timing and
 * catch-up, zero life and zero interval, the particle cap, emission duration, per-grade layer
 * selection, alpha limits, looping size, the closed-form particle position, local versus world
 * space, the instance pool and restarting. Each test loads layers into an EffectWorld, starts an
 * instance and advances it with Update by chosen frame times. It then reads particle counts, ages
 * and matrices back from the layers. Instances are released at the end so the live count can be
 * checked to balance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/effects/EffectLayer.h"
#include "engine/render/GameObject.h"
#include "platform/CrtRandom.h"
#include "tests/fixtures/EffectWorld.h"

using platform::Matrix;
using platform::Vec3;

namespace {

// Walks the layer's particle list and sorts the ages ascending, so checks do not depend on list
// order.
std::vector<float> Ages(const CEffectLayer& layer) {
    std::vector<float> ages;
    for (const CEffectParticle* p = layer.Particles(); p; p = p->next) ages.push_back(p->age);
    std::sort(ages.begin(), ages.end());
    return ages;
}

// Takes row 3 of the matrix as the position.
Vec3 At(const Matrix& m) { return {m(3, 0), m(3, 1), m(3, 2)}; }

}  // namespace

TEST(EffectRandom, StaysBetweenTheBoundsEvenWhenTheyAreTheWrongWayRound) {
    platform::CCrtRandom random(7);
    const struct {
        float a, b;
    } cases[] = {{1, 1}, {2, 5}, {5, 2}, {-3, -7}};
    // With the fixed seed of 7, every draw must lie from a up to a plus the distance between the
    // bounds. For (5, 2) that range is 5 to 8, for (-3, -7) it is -3 to 1, and (1, 1) must give 1
    // within rounding.
    for (const auto& c : cases) {
        for (int i = 0; i < 200; ++i) {
            float v = EffectRandom(random, c.a, c.b);
            EXPECT_GE(v, c.a) << c.a << " " << c.b;
            EXPECT_LE(v, c.a + std::fabs(c.b - c.a) + 1e-5f) << c.a << " " << c.b;
        }
    }
}

TEST(EffectEmission, OneParticlePerIntervalAndCatchUpInOneFrame) {
    EffectWorld w;
    CEffectInstance* fx = w.Start(w.Load({EffectWorld::StillLayer(0.25f, 10)}));
    CEffectLayer& layer = *fx->Layers()[0];
    fx->Update(0.125f);  // the first emission comes at once
    EXPECT_EQ(layer.count, 1u);
    fx->Update(0.125f);
    EXPECT_EQ(layer.count, 1u);
    fx->Update(0.125f);  // one interval has passed
    EXPECT_EQ(layer.count, 2u);
    fx->Update(0.625f);  // the timer reaches three intervals within this frame ...
    EXPECT_EQ(layer.count, 2u);
    // These are the ages before the catch-up; with a zero frame time they must come through
    // unchanged.
    std::vector<float> before = Ages(layer);
    fx->Update(0);       // ... and are caught up at the next emission, aged as if born on time
    ASSERT_EQ(layer.count, 5u);
    std::vector<float> ages = Ages(layer);
    // The three caught-up particles are aged 0, 0.25 and 0.5, one interval apart, rather than all
    // 0.
    EXPECT_EQ(std::vector<float>(ages.begin(), ages.begin() + 3), (std::vector<float>{0, 0.25f, 0.5f}));
    EXPECT_EQ(std::vector<float>(ages.begin() + 3, ages.end()), before);
    w.effects.ReleaseEffect(fx);
}

TEST(EffectEmission, ZeroLifeAndZeroInterval) {
    EffectWorld w;
    // Life 0 with an interval: a single particle that lives until Stop.
    CEffectInstance* single = w.Start(w.Load({EffectWorld::StillLayer(0.1f, 0)}));
    // A zero life keeps the single particle alive, and Update returns 1 while the instance lives.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(single->Update(0.1f), 1);
    EXPECT_EQ(single->GetParticleCount(), 1u);
    single->Stop();
    EXPECT_EQ(single->Update(0.1f), 1);  // the particle dies in this update
    EXPECT_EQ(single->GetParticleCount(), 0u);
    // With no particles left and emission stopped, the instance reports that it has ended.
    EXPECT_EQ(single->Update(0.1f), 0);
    // Interval 0: one particle every update, up to the cap of 1000.
    CEffectInstance* stream = w.Start(w.Load({EffectWorld::StillLayer(0, 0)}));
    // 1005 updates would give 1005 particles, but the count stops at kMaxParticles.
    for (int i = 0; i < 1005; ++i) stream->Update(0.01f);
    EXPECT_EQ(stream->GetParticleCount(), CEffectLayer::kMaxParticles);
    w.effects.ReleaseEffect(single);
    w.effects.ReleaseEffect(stream);
    EXPECT_EQ(w.effects.LiveCount(), 0u);
}

TEST(EffectEmission, TheCapHoldsAndEmissionResumesAsParticlesDie) {
    EffectWorld w;
    CEffectInstance* fx = w.Start(w.Load({EffectWorld::StillLayer(0, 1.0f)}));
    const CEffectLayer& layer = *fx->Layers()[0];
    uint32_t most = 0;
    bool capped = false;
    // With a life of 1 s and one particle per update of 0.0009 s, about 1 / 0.0009 = 1111
    // particles would be alive at once, more than the cap. The 1300 updates span 1.17 s, long
    // enough for the first particles to die and free room.
    for (int i = 0; i < 1300; ++i) {
        fx->Update(0.0009f);
        most = std::max(most, layer.count);
        capped = capped || layer.count == CEffectLayer::kMaxParticles;
    }
    EXPECT_TRUE(capped);
    EXPECT_EQ(most, CEffectLayer::kMaxParticles);
    // The newest particle is from the last updates: emission went on after the cap.
    EXPECT_LE(Ages(layer).front(), 0.0009f * 2);
    w.effects.ReleaseEffect(fx);
}

TEST(EffectEmission, DurationStopsTheLayerWhichEndsWithItsLastParticle) {
    EffectWorld w;
    EffectFileLayer l = EffectWorld::StillLayer(0.25f, 0.5f);
    l.values.emissionDuration = 1.0f;
    CEffectInstance* fx = w.Start(w.Load({l}));
    int updates = 0;
    while (fx->Update(0.125f) && updates < 100) ++updates;
    // Stopped after 1 s, the last particle lives 0.5 s more.
    EXPECT_GE(updates, 11);
    EXPECT_LE(updates, 14);
    EXPECT_EQ(fx->Layers()[0], nullptr);
    w.effects.ReleaseEffect(fx);
}

TEST(EffectQuality, AZeroMaskWordNeverRunsDrawsOrKeepsTheInstanceAlive) {
    EffectWorld w;
    EffectFile file = MakeEffectFile({EffectWorld::StillLayer(0.1f, 1), EffectWorld::StillLayer(0.1f, 1)});
    // Each options entry holds one quality grade's mask words, one word per layer. Grade 0 selects
    // layer 0, grade 1 selects layer 1, and grade 2 selects layer 0 only.
    file.options[0] = {1, 0};
    file.options[1] = {0, 1};
    file.options[2] = {1};  // shorter than the layer list: the missing word reads as 0
    CEffectResource* fx = w.Load(file);
    // Two extra references, so the one resource can be started once for each of the three grades.
    fx->AddRef();
    fx->AddRef();
    for (uint32_t grade : {0u, 1u, 2u}) {
        w.effects.qualityGrade = grade;
        CEffectInstance* instance = w.Start(fx);
        EXPECT_EQ(instance->Update(0.1f), 1);
        const bool second = grade == 1;
        EXPECT_EQ(instance->Layers()[0]->count, second ? 0u : 1u) << grade;
        EXPECT_EQ(instance->Layers()[1]->count, second ? 1u : 0u) << grade;
        // The unselected layer never advances, so its age stays 0.
        EXPECT_EQ(instance->Layers()[second ? 0 : 1]->age, 0.0f);
        w.effects.ReleaseEffect(instance);
    }
    // An endless layer that is not selected does not keep the instance alive
    // once the selected one has finished.
    EffectFileLayer brief = EffectWorld::StillLayer(0.1f, 0.05f);
    brief.values.emissionDuration = 0.05f;
    EffectFile off = MakeEffectFile({EffectWorld::StillLayer(0.1f, 0), brief});
    // Every grade selects only the brief layer, so the unselected endless one must not hold the
    // instance open.
    off.options = {std::vector<uint32_t>{0, 1}, std::vector<uint32_t>{0, 1}, std::vector<uint32_t>{0, 1}};
    w.effects.qualityGrade = 0;
    CEffectInstance* none = w.Start(w.Load(off));
    int updates = 0;
    while (none->Update(0.1f) && updates < 10) ++updates;
    EXPECT_LT(updates, 10);
    // The unselected layer's slot stays set, unlike a layer that ran to its end.
    EXPECT_NE(none->Layers()[0], nullptr);
    w.effects.ReleaseEffect(none);
}

TEST(EffectParticle, AlphaStaysWithinZeroAndOne) {
    EffectWorld w;
    EffectFileLayer l = EffectWorld::StillLayer(0.1f, 1);
    l.values.colours = {platform::Vec4(1, 1, 1, 0.5f), platform::Vec4(1, 1, 1, 0.5f), platform::Vec4(1, 1, 1, -40),
                        platform::Vec4(1, 1, 1, -40)};
    // Colour keys, rates and peak lie far outside 0 to 1, so fading in and out would push alpha
    // well past either end.
    l.values.fadeInRate = 1000;
    l.values.fadeOutRate = -1000;
    l.values.peakAlpha = 3;
    CEffectInstance* fx = w.Start(w.Load({l}));
    fx->Update(0.01f);
    const CEffectLayer& layer = *fx->Layers()[0];
    CEffectParticle p = *layer.Particles();
    const struct {
        float age, frameTime;
    } cases[] = {{0.1f, 0.1f}, {0.1f, 5.0f}, {0.7f, 0.5f}, {0.4f, 0.2f}, {0.9f, 10.0f}};
    for (const auto& c : cases) {
        p.age = c.age;
        p.frameTime = c.frameTime;
        layer.AdvanceColour(p);
        EXPECT_GE(p.a, 0.0f) << c.age;
        EXPECT_LE(p.a, 1.0f) << c.age;
    }
    w.effects.ReleaseEffect(fx);
}

TEST(EffectParticle, SizeSwingsBackAndForthWithLoopAndHoldsWithout) {
    EffectWorld w;
    EffectFileLayer swing = EffectWorld::StillLayer(0.1f, 10);
    swing.values.sizeGrowth = 2.0f;
    swing.values.sizePeriod = 1.0f;
    swing.values.sizeLoop = 1;
    EffectFileLayer hold = swing;
    hold.values.sizeLoop = 0;
    CEffectInstance* fx = w.Start(w.Load({swing, hold}));
    fx->Update(0.01f);
    const CEffectLayer& looped = *fx->Layers()[0];
    const CEffectLayer& held = *fx->Layers()[1];
    const CEffectParticle& p = *looped.Particles();
    // Growth 2 over a 1 s period from size 1 gives 1 + 0.5 * 2 = 2 at 0.5 s. At 1.5 s the looping
    // layer is half way back, so again 2, and it shrinks further by 1.6 s. At 2.25 s it grows
    // again from 1 and gives 1.5. Without looping the size holds at 1 + 2 = 3.
    EXPECT_FLOAT_EQ(looped.SizeAt(p, 0.5f), 1.0f + 0.5f * 2.0f);
    EXPECT_FLOAT_EQ(looped.SizeAt(p, 1.5f), 1.0f + 0.5f * 2.0f);  // on the way back
    EXPECT_LT(looped.SizeAt(p, 1.6f), looped.SizeAt(p, 1.5f));
    EXPECT_FLOAT_EQ(looped.SizeAt(p, 2.25f), 1.0f + 0.25f * 2.0f);  // growing again
    EXPECT_FLOAT_EQ(held.SizeAt(*held.Particles(), 1.5f), 1.0f + 2.0f);
    w.effects.ReleaseEffect(fx);
}

TEST(EffectParticle, ClosedFormPositionMatchesTheDirectFormula) {
    EffectWorld w;
    EffectFileLayer l = LinearLayer("SPARK.DDS");
    l.values.gravity = {0, -9.8f, 0};
    l.values.acceleration = 1.5f;
    l.values.billboard = 0;
    l.values.particleLife = 10;
    CGameObject owner;
    owner.world = platform::MatrixTranslation(3, 4, 5);
    CEffectInstance* fx = w.Start(w.Load({l}), &owner);
    fx->Update(0.01f);
    const CEffectLayer& layer = *fx->Layers()[0];
    CEffectParticle p = *layer.Particles();
    for (float t : {0.0f, 0.3f, 1.7f, 4.0f}) {
        p.age = t;
        const Vec3 expect =
            p.origin + p.start + p.velocity * t + p.acceleration * (0.5f * t * t) + Vec3(0, -9.8f, 0) * (0.5f * t * t);
        const Vec3 got = At(layer.ParticleMatrix(p, fx->Parent()));
        EXPECT_NEAR(got.x, expect.x, 1e-4f) << t;
        EXPECT_NEAR(got.y, expect.y, 1e-4f) << t;
        EXPECT_NEAR(got.z, expect.z, 1e-4f) << t;
    }
    // The origin is taken from the owner's world translation (3, 4, 5), here its y of 4.
    EXPECT_FLOAT_EQ(p.origin.y, 4.0f);
    w.effects.ReleaseEffect(fx);
}

TEST(EffectParticle, LocalSpaceFollowsAMovingParentAndWorldSpaceStaysBehind) {
    EffectWorld w;
    EffectFileLayer world = EffectWorld::StillLayer(10, 10);
    EffectFileLayer local = world;
    local.values.localSpace = 1;
    CGameObject owner;
    CEffectInstance* fx = w.Start(w.Load({world, local}), &owner);
    fx->Update(0.01f);
    const CEffectLayer& inWorld = *fx->Layers()[0];
    const CEffectLayer& inLocal = *fx->Layers()[1];
    // Both layers emit at the owner's origin. After the owner moves to x = 10, the world-space
    // particle keeps x = 0 while the local-space one is carried along.
    EXPECT_EQ(At(inWorld.ParticleMatrix(*inWorld.Particles(), fx->Parent())).x, 0.0f);
    owner.world = platform::MatrixTranslation(10, 0, 0);
    fx->Update(0.01f);
    EXPECT_EQ(At(inWorld.ParticleMatrix(*inWorld.Particles(), fx->Parent())).x, 0.0f);
    EXPECT_EQ(At(inLocal.ParticleMatrix(*inLocal.Particles(), fx->Parent())).x, 10.0f);
    w.effects.ReleaseEffect(fx);
}

TEST(EffectManager, PoolsAreFirstInFirstOutAndTheLiveCountBalances) {
    EffectWorld w;
    CEffectResource* fx = w.Load({EffectWorld::StillLayer(0.1f, 1)});
    std::vector<CEffectInstance*> made;
    for (int i = 0; i < 150; ++i) {  // past one chunk of 100
        fx->AddRef();
        made.push_back(w.Start(fx));
    }
    NoObjects none;
    CLinkEffect* link = w.effects.CreateLinkEffect(none, 1, 2, nullptr, 0);
    // 150 instances plus the link make 151 live, so a link with no objects and no resource still
    // takes a slot. 150 instances need two chunks of 100.
    EXPECT_EQ(w.effects.LiveCount(), 151u);
    EXPECT_EQ(w.effects.InstancePool().ChunkCount(), 2u);
    for (int i = 0; i < 120; ++i) w.effects.QueueForDraw(made[0]);  // the queue grows past its reserve
    const void* nextBefore = w.effects.InstancePool().NextFree();
    w.effects.ReleaseEffect(made[3]);
    w.effects.ReleaseEffect(nullptr);
    w.effects.ReleaseEffect(link);
    // Releasing null changes nothing; the count drops by two, for made[3] and for the link.
    EXPECT_EQ(w.effects.LiveCount(), 149u);
    // The freed block comes back only after the blocks that were free before it.
    CEffectInstance* again = w.Start(nullptr);
    EXPECT_EQ(static_cast<const void*>(again), nextBefore);
    EXPECT_NE(again, made[3]);
    w.effects.ReleaseEffect(again);
    for (CEffectInstance* i : made)
        if (i != made[3]) w.effects.ReleaseEffect(i);
    EXPECT_EQ(w.effects.LiveCount(), 0u);
    EXPECT_TRUE(w.effects.Queue().empty());  // released instances leave the queue
    w.models.Manager().ReleaseResource(fx);
}

TEST(EffectInstance, RestartRunsTheInitialisationAgain) {
    EffectWorld w;
    CEffectInstance* fx = w.Start(w.Load({EffectWorld::StillLayer(0.1f, 1)}));
    // Five updates of 0.1 s with a 0.1 s interval and a 1 s life leave several particles, and Stop
    // alone does not remove them.
    for (int i = 0; i < 5; ++i) fx->Update(0.1f);
    fx->Stop();
    ASSERT_GT(fx->GetParticleCount(), 1u);
    // Restart clears the elapsed time, the stop flags and every particle, so the next update emits
    // again as on a fresh start.
    fx->Restart();
    EXPECT_EQ(fx->elapsed, 0.0f);
    EXPECT_EQ(fx->stopping, 0u);
    EXPECT_EQ(fx->GetParticleCount(), 0u);
    EXPECT_EQ(fx->Layers()[0]->stopped, 0u);
    fx->Update(0.1f);
    EXPECT_EQ(fx->GetParticleCount(), 1u);
    fx->SetElapsed(2.0f);
    // SetElapsed sets the layer's age to the given time.
    EXPECT_EQ(fx->Layers()[0]->age, 2.0f);
    // With the layers hidden, no particles and no primitives are counted.
    fx->SetLayersVisible(0);
    EXPECT_EQ(fx->GetParticleCount(), 0u);
    EXPECT_EQ(fx->GetPrimitiveCount(), 0);
    w.effects.ReleaseEffect(fx);
}
