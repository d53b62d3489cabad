#pragma once
// The network behind the mediation SDK: it fetches ads and puts them on screen. The test network draws
// test ads with the engine's UI; the scripted network answers as a test tells it to.
#include <string>

#include "sdk/ads/ad_types.h"

namespace engine {
class World;
}

namespace sdk {

// How a network answers the mediation layer. Answers may come at any time on the main thread; the
// mediation layer hands them to the game on a later frame.
class AdNetworkListener {
public:
    virtual ~AdNetworkListener() = default;
    virtual void network_loaded(const std::string& unit) = 0;
    virtual void network_load_failed(const std::string& unit, const AdError& error) = 0;
    // A loaded ad is no longer usable (it expired); no event reaches the game.
    virtual void network_expired(const std::string& unit) = 0;
    virtual void network_displayed(const std::string& unit) = 0;
    virtual void network_display_failed(const std::string& unit, const AdError& error) = 0;
    virtual void network_clicked(const std::string& unit) = 0;
    virtual void network_revenue(const std::string& unit, double revenue) = 0;
    virtual void network_reward(const std::string& unit, const AdReward& reward) = 0;
    virtual void network_hidden(const std::string& unit) = 0;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    virtual const char* name() const = 0;

    void attach(engine::World& world, AdNetworkListener& listener) {
        world_ = &world;
        listener_ = &listener;
    }

    // Fetch an ad for the unit; answer loaded or load failed, later.
    virtual void load(AdFormat format, const std::string& unit) = 0;
    // Put the unit's loaded ad on screen; answer displayed (or display failed), then any clicks and the
    // reward, then hidden.
    virtual void show(AdFormat format, const std::string& unit, const std::string& placement) = 0;
    // A banner or MREC was created, shown or hidden.
    virtual void view_changed(AdFormat, const std::string& /*unit*/, AdViewPosition, bool /*visible*/) {}
    virtual void show_debugger() {}
    // Once a frame, with the frame's real time.
    virtual void update(double /*real_dt*/) {}

protected:
    engine::World& world() const { return *world_; }
    AdNetworkListener& listener() const { return *listener_; }

private:
    engine::World* world_ = nullptr;
    AdNetworkListener* listener_ = nullptr;
};

}  // namespace sdk
