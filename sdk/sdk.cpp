/*
 * Ties the executable to both SDKs: it sets them up for a world, exports their in-memory logs and
 * prints the stored queue, which needs a data folder but no world.
 */
#include "sdk/sdk.h"

#include <string>
#include <vector>

#include "sdk/ads/ads.h"
#include "sdk/analytics/analytics.h"
#include "sdk/analytics/event_queue.h"

namespace sdk {

void install(engine::World& world, const Environment& env) {
    Analytics::install(world, env);
    Ads::install(world, env);
}

// Dumping and parsing again turns the ordered log into plain JSON, whose keys are sorted.
nlohmann::json analytics_log(engine::World& world) { return nlohmann::json::parse(Analytics::of(world).log().dump()); }

nlohmann::json ads_log(engine::World& world) { return nlohmann::json::parse(Ads::of(world).log().dump()); }

int print_analytics_queue(const std::filesystem::path& data_dir, std::ostream& out, std::ostream& err) {
    std::vector<std::string> lines;
    std::string error;
    if (!read_queue(data_dir / kAnalyticsQueueFile, lines, error)) {
        err << error << '\n';
        return 1;
    }
    for (auto& l : lines) out << l << '\n';
    return 0;
}

}  // namespace sdk
