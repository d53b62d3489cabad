/*
 * Turns a test's calls into the listener callbacks of an ad network. A load is answered at once or
 * parked in pending_ until fill() or fail() names its unit. A successful show() puts the unit in
 * showing_, and grant(), click() and close() act on that unit or do nothing when there is none.
 */
#include "sdk/ads/scripted_network.h"

#include <algorithm>
#include <utility>

namespace sdk {

bool ScriptedAdNetwork::loading(const std::string& unit) const {
    return std::find(pending_.begin(), pending_.end(), unit) != pending_.end();
}

int ScriptedAdNetwork::load_requests(const std::string& unit) const {
    auto it = requests_.find(unit);
    return it == requests_.end() ? 0 : it->second;
}

void ScriptedAdNetwork::load(AdFormat format, const std::string& unit) {
    ++requests_[unit];
    const auto it = answers_.find(format);
    const Answer a = it == answers_.end() ? Answer::Hold : it->second;
    if (a == Answer::Fill) {
        listener().network_loaded(unit);
    } else if (a == Answer::Fail) {
        listener().network_load_failed(unit, {ad_error::kNoFill, "no fill"});
    } else if (!loading(unit)) {
        // A unit waits here once however often it is asked for, while requests_ counts each call.
        pending_.push_back(unit);
    }
}

void ScriptedAdNetwork::fill(const std::string& unit) {
    std::erase(pending_, unit);
    listener().network_loaded(unit);
}

void ScriptedAdNetwork::fail(const std::string& unit, AdError error) {
    std::erase(pending_, unit);
    listener().network_load_failed(unit, error);
}

void ScriptedAdNetwork::show(AdFormat, const std::string& unit, const std::string&) {
    ++shows_;
    if (fail_displays_) {
        listener().network_display_failed(unit, {ad_error::kScripted, "forced display failure"});
        return;
    }
    showing_ = unit;
    listener().network_displayed(unit);
}

void ScriptedAdNetwork::grant(AdReward reward) {
    if (!showing_.empty()) listener().network_reward(showing_, reward);
}

void ScriptedAdNetwork::click() {
    if (!showing_.empty()) listener().network_clicked(showing_);
}

void ScriptedAdNetwork::close() {
    if (showing_.empty()) return;
    // exchange() empties showing_ before the listener runs, so a show() made from inside the
    // callback is not wiped afterwards.
    listener().network_hidden(std::exchange(showing_, std::string()));
}

}  // namespace sdk
