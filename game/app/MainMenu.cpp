#include "game/app/MainMenu.h"

namespace game {

void MainMenu::reflect(engine::Reflector& r) {
    r.field("exitPanel", exitPanel);
    r.field("settingPanel", settingPanel);
    r.field("privacyPanel", privacyPanel);
    r.field("musicBtn", musicBtn);
    r.field("soundBtn", soundBtn);
    r.field("on", on);
    r.field("off", off);
    r.field("loopsource", loopsource);
    r.field("offVibrate", offVibrate);
    r.field("onVibrate", onVibrate);

    r.op("PlayBtnClicked", [this] { PlayBtnClicked(); });
    r.op("playbuttonOk", [this] { playbuttonOk(); });
    r.op("LoadScene", [this] { LoadScene(); });
    r.op("SettingBtnClicked", [this] { SettingBtnClicked(); });
    r.op("SoundMusicBtnClicked", std::function<void(int)>([this](int ind) { SoundMusicBtnClicked(ind); }));
    r.op("ToggleVibration", [this] { ToggleVibration(); });
    r.op("VibrationAdd", [this] { VibrationAdd(); });
    r.op("VibrationOffAdd", [this] { VibrationOffAdd(); });
    r.op("ClosePanels", [this] { ClosePanels(); });
    r.op("ExitPanelWorking", [this] { ExitPanelWorking(); });
    r.op("ExitYesBtn", [this] { ExitYesBtn(); });
    r.op("ExitNoBtn", [this] { ExitNoBtn(); });
    r.op("RateBtnClicked", [this] { RateBtnClicked(); });
    r.op("PolicyBtnClicked", [this] { PolicyBtnClicked(); });
    r.op("PrivacyPolicyOff", [this] { PrivacyPolicyOff(); });
    r.op("VisitWeb", [this] { VisitWeb(); });
    r.op("Home", [this] { Home(); });
}

void MainMenu::start() { instance = ref_as<MainMenu>(); }

void MainMenu::update() {}

void MainMenu::PlayBtnClicked() {}
void MainMenu::playbuttonOk() {}
void MainMenu::LoadScene() {}
void MainMenu::SettingBtnClicked() {}
void MainMenu::SoundMusicBtnClicked(int) {}
void MainMenu::ToggleVibration() {}
void MainMenu::VibrationAdd() {}
void MainMenu::VibrationOffAdd() {}
void MainMenu::ClosePanels() {}
void MainMenu::ExitPanelWorking() {}
void MainMenu::ExitYesBtn() {}
void MainMenu::ExitNoBtn() {}
void MainMenu::RateBtnClicked() {}
void MainMenu::PolicyBtnClicked() {}
void MainMenu::PrivacyPolicyOff() {}
void MainMenu::VisitWeb() {}
void MainMenu::Home() {}

}  // namespace game
