// The resource types a game's data names beyond textures and layouts: the
// animations, meshes and models of the units, and the effects whose layers
// take those. The client and the headless game data register the same list.
#pragma once

class CResourceManager;
class CShaderSet;

void RegisterGameResources(CResourceManager& manager, CShaderSet* shaders);
