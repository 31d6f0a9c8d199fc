#include "tools/PlayLayouts.h"

#include "tools/LoginLayouts.h"
#include "tools/PackageWriter.h"
#include "tools/UiLayouts.h"

LayoutFileSpec PlayHelpLayout() {
    // As wide as the longest line of keys; under the top bar and above the
    // game menu, whose Keys button opens it, so that neither covers the other.
    LayoutFileSpec spec = WindowLayout("WND_PLAY_HELP", 112, 56, 800, 120);
    // Each text is two lines of keys.
    spec.children.push_back(StaticRecord("ID_STATIC_TEXT1", 10, 4, 780, 36));
    spec.children.push_back(StaticRecord("ID_STATIC_TEXT2", 10, 42, 780, 36));
    spec.children.push_back(StaticRecord("ID_STATIC_TEXT3", 10, 80, 780, 36));
    return spec;
}

int AddPlayLayouts(CPackageWriter& layouts) {
    return layouts.Add("PLAY_HELP.DUI", BuildLayout(PlayHelpLayout()), false) != 0 ? 1 : 0;
}

int AddPlayMusic(CPackageWriter& textures) {
    const struct {
        const char* name;
        double frequency;
    } tunes[] = {
        {"TUTELARIES.OGG", 330.0}, {"VAMPIRE.OGG", 392.0},  {"MAGE.OGG", 523.0},
        {"HUNTER.OGG", 587.0},     {"WAREWOLF.OGG", 349.0},
    };
    bool ok = true;
    for (const auto& tune : tunes) ok = ok && textures.Add(tune.name, SampleTune(tune.frequency)) != 0;
    return ok ? 1 : 0;
}
