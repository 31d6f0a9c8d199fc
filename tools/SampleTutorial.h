// The sample game folder's tutorial script ("TUTORIAL.DAT"): two missions on
// a map with the areas "Team1" and "Team2" and the UNIT record "Creep".
#pragma once

#include <string>

std::string SampleTutorialScript(const std::string& mapFile);

// A one-mission tutorial in which the script walks the hero to "CreepCamp"
// (MOVE_OBJECT with "TRUE": the view is held until he arrives). With
// lockControls the mission takes the controls first (CONTROL_LOCK) and gives
// them back on the arrival (CONTROL_UNLOCK). The mission then stays, so a
// test or a player can try the controls given back.
std::string ScriptedWalkTutorialScript(const std::string& mapFile, bool lockControls);
