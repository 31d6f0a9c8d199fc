/*
 * Runs one ambient weather slot. Init reads the chances and the period; when the slot is active,
 * it takes the two variant effects and the looping sound from the play resources and holds the
 * sound. ApplyCommand turns a player-event record into a new state through SetState, which starts
 * the looping buffer for variant A and stops it for the other states. Start is called each frame
 * to move and advance the running effect, or to spawn one for the current variant. Stop runs from
 * Init, from the destructor and on demand, and gives back the held sound and the effect.
 */
#include "screens/game/EffectSoundSlot.h"

#include "commands/CommandRecords.h"
#include "commands/GameCommandManager.h"
#include "engine/effects/EffectManager.h"
#include "engine/resource/Resource.h"
#include "engine/sound/SoundEffect.h"
#include "engine/sound/ZEMSoundManager.h"
#include "screens/game/PlayResources.h"

CEffectSoundSlot::~CEffectSoundSlot() { Stop(); }

int CEffectSoundSlot::Init(float a, float b, float seconds) {
    // Stop runs first so that a second Init releases the previous sound and effect before their
    // pointers are cleared.
    Stop();
    chanceA = a;
    chanceB = b;
    period = seconds;
    timer = 0;
    instance = nullptr;
    effectA = effectB = nullptr;
    sound = nullptr;
    state = kOff;
    // An inactive slot forces the period to 0 so Active() is false, takes no resources and still
    // answers 1.
    if (period == 0 || (chanceA == 0 && chanceB == 0)) {
        period = 0;
        return 1;
    }
    effectA = g_pPlayResources->ambientEffects[0];
    effectB = g_pPlayResources->ambientEffects[1];
    CResource* loop = g_pPlayResources->ambientSound;
    // The sound is used only when the resource really is a sound effect.
    if (loop && loop->Type() == RES_SOUND_EFFECT) sound = static_cast<CSoundEffect*>(loop);
    if (sound) held = sound->TakeHeld();
    return 1;
}

int CEffectSoundSlot::ApplyCommand(const CGameCommand& record) {
    PlayerEventView event;
    if (!ReadRecord(record, event) || event.kind != kEventKind) return 0;
    const int32_t value = event.slot;
    // Values above kOff (2) are rejected, and the record is reported as not applied.
    if (value > kOff) return 0;
    SetState(value);
    return 1;
}

void CEffectSoundSlot::SetState(int32_t newState) {
    state = newState;
    // The running effect is stopped but kept. Start releases it once its Update no longer answers
    // 1, then creates the new state's effect.
    if (instance) instance->Stop();
    CSoundBuffer* record = held ? held->Record() : nullptr;
    if (!record) return;
    // Only variant A plays the loop, looped and at the manager's effect level. Every other state
    // stops and rewinds it, so the next A starts from the beginning.
    if (state == kVariantA) {
        record->SetVolume(g_pSoundManager->EffectLevel());
        record->Play(true);
    } else {
        record->Stop();
        record->Rewind();
    }
}

void CEffectSoundSlot::Start(float dt, const platform::Vec3& position) {
    if (instance) {
        instance->position = position;
        // An answer of 1 means the effect is still running and is queued to draw this frame.
        // Otherwise it is released, and a replacement can be created in the same call.
        if (instance->Update(dt) == 1) {
            g_pEffectManager->QueueForDraw(instance);
            return;
        }
        g_pEffectManager->ReleaseEffect(instance);
        instance = nullptr;
    }
    if (state == kOff) return;
    CResource* effect = state == kVariantA ? effectA : effectB;
    if (!effect) return;
    // A reference is taken before the resource is handed to CreateEffect.
    effect->AddRef();
    instance = g_pEffectManager->CreateEffect(position, effect, nullptr, -1, platform::Matrix::Identity(), 0, 0);
}

void CEffectSoundSlot::Stop() {
    // The held sound goes back to its sound effect only when both exist; the handle is reset
    // either way.
    if (sound && held) sound->ReleaseHeld(held);
    held.reset();
    // The manager lowers its live count itself.
    if (instance) g_pEffectManager->ReleaseEffect(instance);
    instance = nullptr;
}
