/*
 * Binds the shared step counts, the panel table and the camera to names a scene can fill. On its
 * first frame it becomes `instance`, where Dslrcamera looks up its stage panel; a later one
 * replaces it.
 */
#include "game/flow/counter.h"

namespace game {

void counter::reflect(engine::Reflector& r) {
    r.field("nutscount", nutscount);
    r.field("brokecount", brokecount);
    r.field("brokebutton", brokebutton);
    r.field("maskcount", maskcount);
    r.field("panels", panels);
    r.field("brokendslr", brokendslr);
    r.field("brokecansole", brokecansole);
    r.field("cansoleparts", cansoleparts);
    r.field("headphone", headphone);
    r.field("leptopclean", leptopclean);
    r.field("phonecount", phonecount);
    r.field("ovencount", ovencount);
    r.field("tvcount", tvcount);
    r.field("watchcount", watchcount);
    r.field("cameraToZoom", cameraToZoom);
}

void counter::start() { instance = ref_as<counter>(); }

}  // namespace game
