// The figures of the sample items lying on the ground, each of the shape and
// colours of what it is, so that a player tells them from the trees and
// from each other without hovering them:
//   POTION.DRC  a red flask with a pale neck and a brown cork
//   ELIXIR.DRC  the same flask in blue
//   SWORD.DRC   a grey blade lying flat with a golden guard and a brown grip
// Each is a mesh of boxes over a palette texture (<stem>.DRM, <stem>.DDS)
// with the one action STAND over the sample clip.
#pragma once

#include <cstdint>
#include <vector>

class CPackageWriter;

constexpr const char* kPotionModel = "POTION.DRC";
constexpr const char* kElixirModel = "ELIXIR.DRC";
constexpr const char* kSwordModel = "SWORD.DRC";
// The flasks' bodies (ARGB): a photo tells a potion from an elixir by them.
constexpr uint32_t kPotionColour = 0xFFD02030u, kElixirColour = 0xFF2848E0u;
constexpr uint32_t kBladeColour = 0xFFC8CCD4u;

void AddSampleItemModels(CPackageWriter& package);
