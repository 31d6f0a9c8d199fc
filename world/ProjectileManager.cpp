/*
 * Keeps the shots of a match in flight. Launch takes a shot from a block pool, binds it to its
 * shooter's match, sets it up and inserts it in that match's spatial tree. Update steps each live
 * shot and removes those whose update returns 0. Remove takes a shot out of the tree, when it is
 * in it, and gives its block back to the pool.
 */
#include "world/ProjectileManager.h"

#include "world/MatchServices.h"
#include "world/WorldObject.h"
#include "world/SpatialTree.h"

CProjectileManager::CProjectileManager() : m_pool(std::make_unique<CBlockPool<CProjectile>>(kBlocksPerChunk)) {
    m_pool->Grow();
}

CProjectileManager::~CProjectileManager() { Clear(); }

CProjectile* CProjectileManager::Launch(CWorldObject* shooter, const VisualRef* shootInfo, CWorldObject* target,
                                        const platform::Vec3& point, int32_t casterIndex, int32_t effectSlot) {
    if (!shooter) return nullptr;
    // After DestroyPool the pool is null, so the next launch makes a fresh one.
    if (!m_pool) m_pool = std::make_unique<CBlockPool<CProjectile>>(kBlocksPerChunk);
    CProjectile* p = m_pool->Construct();
    if (!p) return nullptr;
    // The match must be set before Setup, which reaches the world through Services().
    p->services = &shooter->Services();
    p->Setup(shooter, shootInfo, target, point, casterIndex, effectSlot);
    p->Services().Tree().Insert(p);
    m_live.push_back(p);
    return p;
}

void CProjectileManager::Remove(CProjectile* p) {
    if (p->treeLeaves[0] >= 0) p->Services().Tree().Remove(p);
    m_pool->Destroy(p);
}

void CProjectileManager::Update(float elapsed) {
    for (auto it = m_live.begin(); it != m_live.end();) {
        if ((*it)->Update(elapsed) == 0) {
            Remove(*it);
            it = m_live.erase(it);
        } else {
            ++it;
        }
    }
}

void CProjectileManager::Clear() {
    for (CProjectile* p : m_live) Remove(p);
    m_live.clear();
}

void CProjectileManager::DestroyPool() {
    Clear();
    m_pool.reset();
}
