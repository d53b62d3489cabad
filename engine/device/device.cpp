#include "engine/device/device.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"

namespace engine {
namespace {

// Long enough for any real link; a settings file holding megabytes is not a link.
constexpr std::size_t kMaxUrlLength = 2048;

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

bool is_web_url(std::string_view url) {
    if (url.size() > kMaxUrlLength) return false;
    std::string_view rest;
    if (starts_with_nocase(url, "https://")) rest = url.substr(8);
    else if (starts_with_nocase(url, "http://")) rest = url.substr(7);
    else return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

void Device::open_url(const std::string& url) {
    if (!is_web_url(url)) {
        // Shown shortened and with control characters masked, so a hostile value cannot forge log lines.
        std::string shown = url.substr(0, 200);
        std::replace_if(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
        Log::error("device: refusing to open \"" + shown + "\": only http and https addresses are opened");
        return;
    }
    open_web_url(url);
}

}  // namespace engine
