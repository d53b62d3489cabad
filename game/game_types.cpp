/*
 * Ties component classes to the string names by which scene files ask for them. Nothing is created
 * here: the one function fills the shared type registry, first with the types each level folder
 * brings and then with those listed below. A component used by the game at large needs its header
 * included above and a line in the list, while a type belonging to a single level goes in that
 * level's own types.cpp.
 */
#include "game/game_types.h"

#include "engine/core/type_registry.h"
#include "game/ads/ByteBrewAnalytics.h"
#include "game/ads/ByteBrewConnection.h"
#include "game/ads/MaxSdkManager.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/app/AudioManager.h"
#include "game/app/LoadScene.h"
#include "game/app/LoadingScene.h"
#include "game/app/LoadingScreen.h"
#include "game/app/MainMenu.h"
#include "game/app/MyButton.h"
#include "game/app/PrivacyPolicy.h"
#include "game/app/SettingController.h"
#include "game/app/SplashScreen.h"
#include "game/app/TextHandler.h"
#include "game/app/UPixelPerfectCamera.h"
#include "game/app/cutscene.h"
#include "game/app/loading1.h"
#include "game/app/mainmenuanimation.h"
#include "game/flow/changescene.h"
#include "game/flow/HideOnCue.h"
#include "game/flow/HideWhileShown.h"
#include "game/flow/LevelState.h"
#include "game/flow/counter.h"
#include "game/flow/HintSwitch.h"
#include "game/flow/IdleHint.h"
#include "game/flow/LockNote.h"
#include "game/flow/StepProgress.h"
#include "game/flow/indications.h"
#include "game/flow/levelcomplete.h"
#include "game/flow/nextlevelscripts.h"
#include "game/flow/particles.h"
#include "game/levels/StepLevel.h"
#include "game/levels/TapTrigger.h"
#include "game/mask/LoadImageFromDisk.h"
#include "game/mask/OverrideTestForUI.h"
#include "game/mask/QuorinMasking.h"
#include "game/mask/QuorinMaskingManager.h"
#include "game/mask/RandomPainter.h"
#include "game/mask/terynaam.h"
#include "game/tools/BrushScript.h"
#include "game/tools/SlotGlow.h"
#include "game/tools/Itemdrag.h"
#include "game/tools/colliderandcloth.h"
#include "game/tools/itemdrag1.h"
#include "game/tools/itemdrag2.h"

namespace game {

// Each level folder's own types: levels/<name>/types.cpp, gathered by the build.
void register_level_types(engine::TypeRegistry& r);

void register_game_types() {
    // The registry is reached by reference, so what is added here stays there after the function
    // returns.
    auto& r = engine::TypeRegistry::get();
    register_level_types(r);
    // The string is separate from the class name: a class can be renamed without touching scene
    // files as long as its string stays the same.
    r.add<AudioManager>("AudioManager");
    r.add<BrushScript>("BrushScript");
    r.add<ByteBrewAnalytics>("ByteBrewAnalytics");
    r.add<ByteBrewConnection>("ByteBrewConnection");
    // Capitals differ between related names, as in Itemdrag here and itemdrag1 further down, so a
    // scene file should copy the string exactly.
    r.add<Itemdrag>("Itemdrag");
    r.add<LoadImageFromDisk>("LoadImageFromDisk");
    r.add<LoadScene>("LoadScene");
    r.add<LoadingScene>("LoadingScene");
    r.add<LoadingScreen>("LoadingScreen");
    r.add<MainMenu>("MainMenu");
    r.add<MaxSdkManager>("MaxSdkManager");
    r.add<MobAdsNetwork>("MobAdsNetwork");
    r.add<MyButton>("MyButton");
    r.add<OverrideTestForUI>("OverrideTestForUI");
    r.add<PrivacyPolicy>("PrivacyPolicy");
    // A rub step in StepLevel expects this component and terynaam together on its target.
    r.add<QuorinMasking>("QuorinMasking");
    r.add<QuorinMaskingManager>("QuorinMaskingManager");
    r.add<RandomPainter>("RandomPainter");
    r.add<SettingController>("SettingController");
    r.add<SlotGlow>("SlotGlow");
    r.add<SplashScreen>("SplashScreen");
    r.add<StepProgress>("StepProgress");
    r.add<HideOnCue>("HideOnCue");
    r.add<HideWhileShown>("HideWhileShown");
    // A tap step in StepLevel expects this on its target, with a binding that calls "Tapped" on
    // the level.
    r.add<TapTrigger>("TapTrigger");
    r.add<StepLevel>("StepLevel");
    r.add<TextHandler>("TextHandler");
    r.add<UPixelPerfectCamera>("UPixelPerfectCamera");
    r.add<changescene>("changescene");
    r.add<colliderandcloth>("colliderandcloth");
    r.add<counter>("counter");
    r.add<cutscene>("cutscene");
    // StepLevel looks for this on its own object when a step switches hints.
    r.add<indications>("indications");
    r.add<LevelState>("LevelState");
    r.add<LockNote>("LockNote");
    r.add<HintSwitch>("HintSwitch");
    r.add<IdleHint>("IdleHint");
    r.add<itemdrag1>("itemdrag1");
    r.add<itemdrag2>("itemdrag2");
    r.add<loading1>("loading1");
    r.add<levelcomplete>("levelcomplete");
    r.add<mainmenuanimation>("mainmenuanimation");
    r.add<nextlevelscripts>("nextlevelscripts");
    r.add<particles>("particles");
    r.add<terynaam>("terynaam");
}

}  // namespace game
