#include "world/SpatialTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "tests/fixtures/TestMatch.h"
#include "tests/world/TestWorldObject.h"

using platform::Vec3;

namespace {

TEST(SpatialTree, LeafTableEqualsTheDescentAtEveryDepth) {
    for (int32_t depth = 0; depth <= 5; ++depth) {
        CSpatialTree tree;
        ASSERT_EQ(tree.Build(depth, 640, 320, -100, 160), 1);
        int32_t n = 1 << depth;
        EXPECT_EQ(tree.LeavesPerSide(), n);
        int32_t nodes = 0;
        for (int32_t i = 0, p = 1; i <= depth; ++i, p *= 4) nodes += p;
        EXPECT_EQ(tree.NodeCount(), nodes);
        for (int32_t r = 0; r < n; ++r)
            for (int32_t c = 0; c < n; ++c) {
                int32_t leaf = tree.LeafAt(r, c);
                ASSERT_EQ(leaf, tree.DescendToLeaf(r, c)) << depth << " " << r << " " << c;
                const auto& node = tree.NodeAt(leaf);
                EXPECT_EQ(node.children[0], -1);
                EXPECT_FLOAT_EQ(node.corners[3].x, 640.0f / static_cast<float>(n) * static_cast<float>(c));
                EXPECT_FLOAT_EQ(node.corners[3].z, 320.0f / static_cast<float>(n) * static_cast<float>(r));
                EXPECT_FLOAT_EQ(node.corners[4].y, 160.0f);
            }
    }
    CSpatialTree bad;
    EXPECT_EQ(bad.Build(-1, 100, 100, 0, 1), 0);
    EXPECT_EQ(bad.Build(2, 0, 100, 0, 1), 0);
}

// The node meets the square around the filter's circle, edges included.
bool MeetsSquare(const CSpatialTree::Node& n, const SpatialFilter& f) {
    return f.x - f.radius <= n.corners[1].x && f.x + f.radius >= n.corners[3].x && f.z - f.radius <= n.corners[1].z &&
           f.z + f.radius >= n.corners[3].z;
}

// Every object of the nodes under `index` that meet the filter's square, in
// the order of the walk from the root (children in order); an object that
// several leaves hold is shown once for each.
void WalkFrom(const CSpatialTree& tree, int32_t index, const SpatialFilter& f,
              const std::function<void(CWorldObject&)>& visit) {
    const auto& n = tree.NodeAt(index);
    if (!MeetsSquare(n, f)) return;
    for (CSceneObject* so : n.objects) visit(*static_cast<CWorldObject*>(so));
    for (int32_t child : n.children)
        if (child >= 0) WalkFrom(tree, child, f, visit);
}

struct TreeFixture : ::testing::Test {
    void SetUp() override {
        UseTestObjects(manager);
        ASSERT_EQ(tree.Build(2, 400, 400, -100, 160), 1);  // leaves of 100 x 100
    }
    CTestWorldObject* Add(float x, float z, int32_t team = 0, float half = 2.0f) {
        CTestWorldObject* o = NewTestObject(manager, x, z, team);
        o->PlaceAt(x, z, half);
        EXPECT_EQ(manager.RegisterObject(o, -1, 1, 0), 1);
        return o;
    }
    static SpatialFilter Circle(float x, float z, float r) {
        SpatialFilter f;
        f.x = x;
        f.z = z;
        f.radius = r;
        return f;
    }
    TestMatch testMatch;
    CWorldObjectManager& manager = testMatch.map.objects;
    CSpatialTree& tree = testMatch.map.tree;
    std::vector<CWorldObject*> result;
};

TEST_F(TreeFixture, StraddlingObjectsAreFoundOnceAndOutsideOnesNever) {
    CTestWorldObject* corner = Add(100, 100);
    EXPECT_EQ(std::count_if(corner->treeLeaves, corner->treeLeaves + 4, [](int32_t l) { return l >= 0; }), 4);
    EXPECT_TRUE(corner->flags & SO_PLACED);
    CTestWorldObject* outside = Add(-50, -50);
    EXPECT_EQ(outside->treeLeaves[0], -1);
    EXPECT_EQ(tree.ObjectCount(), 1);
    tree.QueryRange(Circle(100, 100, 20), result, false);
    EXPECT_EQ(result, std::vector<CWorldObject*>{corner});
    tree.QueryRange(Circle(-50, -50, 100), result, false);
    EXPECT_TRUE(result.empty());

    // Insert of a held object moves it.
    corner->PlaceAt(250, 250);
    tree.Insert(corner);
    EXPECT_EQ(tree.ObjectCount(), 1);
    tree.QueryRange(Circle(100, 100, 20), result, false);
    EXPECT_TRUE(result.empty());
    tree.QueryRange(Circle(250, 250, 5), result, false);
    EXPECT_EQ(result.size(), 1u);

    Add(255, 250);
    Add(245, 250);
    tree.QueryRange(Circle(250, 250, 20), result, true);
    EXPECT_EQ(result.size(), 1u) << "stop at first";
    tree.Remove(corner);
    tree.Remove(corner);
    EXPECT_EQ(tree.ObjectCount(), 2);
}

TEST_F(TreeFixture, FrozenObjectsNeverMatchWhateverTheExcludedBits) {
    CTestWorldObject* frozen = Add(50, 50);
    CTestWorldObject* marked = Add(52, 50);
    Add(54, 50);
    frozen->flags |= SO_FROZEN;
    marked->flags |= 0x400 | 0x800;
    SpatialFilter f = Circle(50, 50, 20);
    tree.QueryRange(f, result, false);
    EXPECT_EQ(result.size(), 2u);
    f.excludedFlags = 0x400 | 0x800;
    tree.QueryRange(f, result, false);
    EXPECT_EQ(result.size(), 1u);
    EXPECT_TRUE(std::find(result.begin(), result.end(), frozen) == result.end());
    f.excludedFlags = 0x400 | 0x1000;
    tree.QueryRange(f, result, false);
    EXPECT_EQ(result.size(), 2u) << "every bit of the excluded flags must be held";
}

// Brute force beside the tree over random objects and circles.
TEST_F(TreeFixture, RangeAndNearestEnemyEqualABruteForceSearch) {
    ASSERT_EQ(tree.Build(4, 640, 640, -100, 160), 1);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> place(-20, 660), half(1, 15), radius(5, 120);
    std::vector<CTestWorldObject*> objects;
    for (int i = 0; i < 500; ++i) {
        CTestWorldObject* o = Add(place(rng), place(rng), static_cast<int32_t>(rng() % 3), half(rng));
        o->alive = rng() % 5 != 0;
        o->owner = static_cast<int32_t>(rng() % 14);
        if (rng() % 7 == 0) o->team = 12;
        if (rng() % 9 == 0) o->flags |= SO_FROZEN;
        o->unitFlags = rng() % 6 == 0 ? 0x40 : 0;
        objects.push_back(o);
    }
    auto inRoot = [](const CTestWorldObject* o) {
        for (int i = 0; i < 4; ++i) {
            const Vec3& c = o->bounds.outerBox[i];
            if (c.x >= 0 && c.z >= 0 && c.x < 640 && c.z < 640) return true;
        }
        return false;
    };
    // The walk from the root, children in order, each object taken once: the
    // order a range query answers in.
    auto walk = [&](const SpatialFilter& f, std::vector<CWorldObject*>& out) {
        WalkFrom(tree, 0, f, [&](CWorldObject& o) {
            if (CSpatialTree::Matches(o, f) && std::find(out.begin(), out.end(), &o) == out.end()) out.push_back(&o);
        });
    };
    std::uniform_real_distribution<float> step(-30, 30);
    for (int i = 0; i < 200; ++i) {
        if (i == 100)  // within their leaves and across them
            for (CTestWorldObject* o : objects) {
                o->PlaceAt(o->position.x + step(rng), o->position.z + step(rng), o->bounds.halfDepth);
                tree.Move(o);
            }
        // Every tenth circle covers more leaves than a query looks up directly.
        SpatialFilter f = Circle(place(rng), place(rng), i % 10 == 9 ? 400.0f : radius(rng));
        f.aliveOnly = i % 2;
        f.teamTest = i % 3 == 0;
        f.sameTeam = i % 2;
        f.team = 1;
        f.unitFlagExclusion = i % 4 == 0 ? 0x40 : 0;
        f.self = objects[static_cast<size_t>(i)];
        tree.QueryRange(f, result, false);
        std::vector<CWorldObject*> walked;
        walk(f, walked);
        ASSERT_EQ(result, walked) << "circle " << i;
        std::vector<CWorldObject*> first;
        tree.QueryRange(f, first, true);
        EXPECT_EQ(first, std::vector<CWorldObject*>(walked.begin(), walked.begin() + (walked.empty() ? 0 : 1)));
        std::vector<CWorldObject*> brute;
        for (CTestWorldObject* o : objects) {
            Vec3 c{f.x, 0, f.z};
            if (o == f.self || !inRoot(o) || (o->flags & SO_FROZEN) || !o->IsWithinDistance(&c, f.radius)) continue;
            if ((o->unitFlags & (f.unitFlagExclusion | 0x200000u)) || (f.aliveOnly && !o->alive)) continue;
            if (f.teamTest && ((o->team == f.team) != (f.sameTeam != 0))) continue;
            brute.push_back(o);
        }
        std::sort(result.begin(), result.end());
        std::sort(brute.begin(), brute.end());
        ASSERT_EQ(result, brute) << "circle " << i;

        CTestWorldObject* attacker = objects[static_cast<size_t>(i + 200)];
        Vec3 centre{f.x, 0, f.z};
        float best = f.radius;
        CWorldObject* nearest = tree.FindNearestEnemy(attacker, centre, f.radius, &best);
        float bruteBest = f.radius;
        for (CTestWorldObject* o : objects) {
            if (o == attacker || !inRoot(o) || !IsAttackable(*o)) continue;
            bool enemy = attacker->team == 12 ? o->team == 13 : o->team != 12 && o->team != attacker->team;
            if (!enemy) continue;
            // Only the nodes the search square meets are searched.
            bool meets = false;
            for (int32_t leaf : o->treeLeaves) meets |= leaf >= 0 && MeetsSquare(tree.NodeAt(leaf), f);
            if (!meets) continue;
            float d = platform::Vec3Length(o->position - attacker->position) - o->bounds.radius * o->bounds.scale;
            bruteBest = std::min(bruteBest, d);
        }
        EXPECT_FLOAT_EQ(best, bruteBest) << "circle " << i;
        EXPECT_EQ(nearest != nullptr, bruteBest < f.radius);
    }
}

// A crowd on a lattice, where many objects stand at exactly one distance
// from a point: the nearest object is the walk's first among equally near
// ones, as a scan of the leaves in order finds it, after moves within and
// across leaves, removals, objects on leaf edges and off the map, and
// circles small, large and larger than a query looks up directly.
TEST_F(TreeFixture, NearestIsTheWalksFirstOfTheNearestInACrowd) {
    ASSERT_EQ(tree.Build(4, 320, 320, -100, 160), 1);  // leaves of 20 x 20
    std::mt19937 rng(777);
    auto lattice = [&] { return static_cast<float>(4 * static_cast<int>(rng() % 85) - 8); };  // -8..328
    std::vector<CTestWorldObject*> objects;
    for (int i = 0; i < 900; ++i) {
        CTestWorldObject* o =
            Add(lattice(), lattice(), static_cast<int32_t>(rng() % 3), static_cast<float>(1 + rng() % 3));
        o->alive = rng() % 6 != 0;
        objects.push_back(o);
    }
    // The old way of answering: every object of the leaves the circle's
    // square meets, in the walk's order, each replacing the kept one only
    // when strictly nearer.
    auto scan = [&](const SpatialFilter& f) {
        CWorldObject* nearest = nullptr;
        float nearestDistance = 0;
        const Vec3 from{f.x, 0, f.z};
        WalkFrom(tree, 0, f, [&](CWorldObject& o) {
            const float d = DistanceXZ(from, o.position);
            if ((nearest && !(d < nearestDistance)) || !CSpatialTree::Matches(o, f)) return;
            if (f.keep && !f.keep(o, f.keepContext)) return;
            nearest = &o;
            nearestDistance = d;
        });
        return nearest;
    };
    const float radii[] = {3, 9, 25, 70, 150, 700};
    int ties = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 300; ++i) {
            SpatialFilter f = Circle(lattice(), lattice(), radii[static_cast<size_t>(i) % std::size(radii)]);
            if (i % 4 == 1) f.x += 2;  // between lattice points: ties on both sides
            f.self = objects[rng() % objects.size()];
            f.aliveOnly = i % 3 == 0;
            f.teamTest = i % 2;
            f.team = static_cast<int32_t>(rng() % 3);
            if (i % 5 == 0) {
                f.keep = [](CWorldObject& o, void*) { return o.id % 3 != 0; };
            }
            const CWorldObject* expected = scan(f);
            ASSERT_EQ(tree.QueryNearest(f, {f.x, 0, f.z}), expected) << "round " << round << " circle " << i;
            // A tie the answer had to decide: another object at the same distance passes too.
            if (expected) {
                const float d = DistanceXZ({f.x, 0, f.z}, expected->position);
                for (CTestWorldObject* o : objects)
                    ties += o != expected && DistanceXZ({f.x, 0, f.z}, o->position) == d &&
                            CSpatialTree::Matches(*o, f) && (!f.keep || f.keep(*o, nullptr));
            }
        }
        for (CTestWorldObject*& o : objects) {
            if (!o) continue;
            if (rng() % 10 == 0) {
                tree.Remove(o);
                o = nullptr;
                continue;
            }
            const float dx = static_cast<float>(4 * static_cast<int>(rng() % 11) - 20);
            o->PlaceAt(o->position.x + dx, o->position.z - dx / 2, o->bounds.halfDepth);
            tree.Move(o);
        }
        std::erase(objects, nullptr);
    }
    EXPECT_GT(ties, 50) << "the lattice must put the order to the test";
}

// Two objects at one distance: one held also by a leaf the circle's square
// misses, which is earlier in the walk; the leaf the square meets decides.
TEST_F(TreeFixture, NearestTieIsDecidedInTheLeavesTheQueryReads) {
    CTestWorldObject* inside = Add(105, 50);
    CTestWorldObject* straddling = Add(99, 50);  // leaves of x 0..100 and 100..200
    SpatialFilter f = Circle(102, 50, 1.5f);
    EXPECT_EQ(tree.QueryNearest(f, {102, 0, 50}), inside);
    straddling->PlaceAt(98, 50, 3);  // now its leaf of x 0..100 is read too
    tree.Move(straddling);
    f.radius = 2.5f;
    EXPECT_EQ(tree.QueryNearest(f, {102, 0, 50}), inside) << "farther";
    straddling->PlaceAt(99, 50, 3);
    tree.Move(straddling);
    f.radius = 2.1f;
    EXPECT_EQ(tree.QueryNearest(f, {102, 0, 50}), straddling) << "its first leaf is read: it comes first";
}

TEST_F(TreeFixture, AreaTracksEnemyHeroesEnteringStayingAndLeaving) {
    CTestWorldObject* hero = Add(150, 150, 1);
    hero->unitFlags = UF_HERO;
    CTestWorldObject* plain = Add(152, 150, 1);
    CTestWorldObject* own = Add(148, 150, 0);
    own->unitFlags = UF_HERO;
    (void)plain;
    std::vector<int32_t> ids{-1, 77};
    Vec3 centre{150, 0, 150};
    EXPECT_EQ(tree.QueryArea(centre, 40, 40, ids, 0), hero);
    EXPECT_EQ(ids, (std::vector<int32_t>{hero->id, 77})) << "the first free slot";
    EXPECT_EQ(tree.QueryArea(centre, 40, 40, ids, 0), nullptr) << "staying is no entry";
    hero->PlaceAt(300, 300);
    tree.Move(hero);
    tree.QueryArea(centre, 40, 40, ids, 0);
    EXPECT_EQ(ids[0], hero->id) << "out of the area's nodes, the hero is not met";
    tree.QueryArea({300, 0, 300}, 40, 40, ids, 1);
    tree.QueryArea({250, 0, 250}, 200, 200, ids, 0);
    CTestWorldObject* second = Add(260, 260, 1);
    second->unitFlags = UF_HERO;
    hero->PlaceAt(250, 290);  // in the area's node, outside its rectangle
    tree.Move(hero);
    std::vector<int32_t> tracked{hero->id, -1};
    EXPECT_EQ(tree.QueryArea({260, 0, 260}, 30, 30, tracked, 0), second);
    EXPECT_EQ(tracked, (std::vector<int32_t>{hero->id, second->id})) << "the walk ends at the first entry";
    EXPECT_EQ(tree.QueryArea({260, 0, 260}, 30, 30, tracked, 0), nullptr);
    EXPECT_EQ(tracked, (std::vector<int32_t>{-1, second->id})) << "left: -1";
    second->PlaceAt(280, 280);
    tree.Move(second);
    hero->PlaceAt(262, 262);
    tree.Move(hero);
    EXPECT_EQ(tree.QueryArea({260, 0, 260}, 30, 30, tracked, 0), hero);
    EXPECT_EQ(tracked, (std::vector<int32_t>{hero->id, -1})) << "-1 slots are reused";
    EXPECT_TRUE(tree.AnyOwnedUnitInArea({260, 0, 260}, 10, second->owner));
    EXPECT_FALSE(tree.AnyOwnedUnitInArea({260, 0, 260}, 10, 5));
}

TEST_F(TreeFixture, FindTargetKeepsItsCacheWhileValid) {
    CTestWorldObject* attacker = Add(100, 100, 0);
    CTestWorldObject* near = Add(110, 100, 1);
    CTestWorldObject* far = Add(130, 100, 1);
    near->seen[0] = far->seen[0] = 1;
    int32_t cached = far->id;
    EXPECT_EQ(tree.FindTarget(&cached, attacker, 50), far) << "kept though another is nearer";
    far->seen[0] = 0;
    EXPECT_EQ(tree.FindTarget(&cached, attacker, 50), near) << "hidden from the attacker";
    EXPECT_EQ(cached, near->id);
    near->alive = 0;
    EXPECT_EQ(tree.FindTarget(&cached, attacker, 50), far);
    EXPECT_EQ(tree.FindTarget(&cached, attacker, 5), nullptr);
    EXPECT_EQ(cached, -1);
    CTestWorldObject* neutral = Add(100, 110, 13);
    attacker->team = 12;
    cached = -1;
    EXPECT_EQ(tree.FindTarget(&cached, attacker, 50), neutral) << "team 12 fights only team 13";
}

TEST(SpatialTreeCells, OverlapCountsSharedEdges) {
    const float a[4] = {0, 0, 19, 19};
    const float touching[4] = {19, 0, 30, 10};
    const float nextCell[4] = {20, 0, 30, 10};
    const float below[4] = {0, 25, 10, 30};
    EXPECT_TRUE(CSpatialTree::CellsOverlap(a, touching, 10));
    EXPECT_FALSE(CSpatialTree::CellsOverlap(a, nextCell, 10));
    EXPECT_FALSE(CSpatialTree::CellsOverlap(a, nextCell, 20));
    EXPECT_TRUE(CSpatialTree::CellsOverlap(a, nextCell, 30)) << "one cell holds both";
    EXPECT_FALSE(CSpatialTree::CellsOverlap(a, below, 20));
    EXPECT_FALSE(CSpatialTree::CellsOverlap(a, a, 0));
}

TEST_F(TreeFixture, VisibleListMarksWhatTheViewHolds) {
    CTestWorldObject* in = Add(50, 50);
    CTestWorldObject* out = Add(350, 50);
    CTestWorldObject* hidden = Add(60, 50);
    hidden->flags |= SO_HIDDEN;
    // A view of x 0..200 (every plane faces inward: a x + b y + c z + d >= 0 inside).
    platform::Plane planes[6] = {{0, 0, 1, 1000}, {0, 0, -1, 1000}, {1, 0, 0, 0},
                                 {-1, 0, 0, 200}, {0, 1, 0, 1000},  {0, -1, 0, 1000}};
    tree.CollectVisible(planes, 0);
    EXPECT_EQ(tree.VisibleList(), std::vector<CSceneObject*>{in});
    EXPECT_TRUE(in->flags & SO_VISIBLE);
    EXPECT_FALSE(out->flags & SO_VISIBLE);
    // The world moves its objects after the view is culled: a walker stays
    // on the frame's list, whether it stays in its leaf or crosses into
    // another, and is drawn where it now stands.
    for (const float x : {55.0f, 130.0f}) {
        in->PlaceAt(x, 50, in->bounds.halfDepth);
        tree.Move(in);
        EXPECT_EQ(tree.VisibleList(), std::vector<CSceneObject*>{in}) << "moved to " << x;
        EXPECT_TRUE(in->flags & SO_VISIBLE) << "moved to " << x;
    }
    tree.Remove(in);
    EXPECT_FALSE(in->flags & SO_VISIBLE);
    tree.RenderVisible(nullptr);  // the emptied slot is passed over
    tree.Insert(in);
    tree.ResetVisibleList();
    EXPECT_TRUE(tree.VisibleList().empty());
}

}  // namespace
