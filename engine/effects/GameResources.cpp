#include "engine/effects/GameResources.h"

#include "engine/effects/EffectResource.h"
#include "engine/render/AnimationResource.h"
#include "engine/render/MeshResource.h"
#include "engine/render/ModelResource.h"

void RegisterGameResources(CResourceManager& manager, CShaderSet* shaders) {
    // Effects take the meshes, animations and textures their layers name.
    RegisterAnimationResources(manager);
    RegisterMeshResources(manager, shaders);
    RegisterModelResources(manager);
    RegisterEffectResources(manager);
}
