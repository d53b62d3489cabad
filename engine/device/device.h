#pragma once
// The few things the game asks of the device it runs on. The SDL backend drives the real device;
// RecordingDevice stands in for it in tests and headless runs.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// True for an absolute http:// or https:// address with a host and no spaces or control characters.
bool is_web_url(std::string_view url);

class Device {
public:
    virtual ~Device() = default;

    virtual void vibrate() = 0;
    virtual bool network_reachable() const = 0;
    // Addresses come from settings files, so only web addresses are passed on; anything else is logged
    // and dropped here, for every backend.
    void open_url(const std::string& url);
    virtual void quit() = 0;
    // false keeps the screen awake.
    virtual void set_screen_sleep_allowed(bool allowed) = 0;
    virtual void set_multi_touch_enabled(bool enabled) = 0;
    virtual bool multi_touch_enabled() const = 0;

protected:
    // Called only with addresses that passed is_web_url().
    virtual void open_web_url(const std::string& url) = 0;
};

class RecordingDevice : public Device {
public:
    void vibrate() override { ++vibrations_; }
    bool network_reachable() const override { return network_reachable_; }
    void quit() override { quit_requested_ = true; }
    void set_screen_sleep_allowed(bool allowed) override { screen_sleep_allowed_ = allowed; }
    void set_multi_touch_enabled(bool enabled) override { multi_touch_enabled_ = enabled; }
    bool multi_touch_enabled() const override { return multi_touch_enabled_; }

    void set_network_reachable(bool reachable) { network_reachable_ = reachable; }
    int vibrations() const { return vibrations_; }
    // Addresses that were opened, in order.
    const std::vector<std::string>& urls() const { return urls_; }
    bool quit_requested() const { return quit_requested_; }
    bool screen_sleep_allowed() const { return screen_sleep_allowed_; }

protected:
    void open_web_url(const std::string& url) override { urls_.push_back(url); }

private:
    int vibrations_ = 0;
    std::vector<std::string> urls_;
    bool quit_requested_ = false;
    bool network_reachable_ = true;
    bool screen_sleep_allowed_ = true;
    bool multi_touch_enabled_ = true;
};

}  // namespace engine
