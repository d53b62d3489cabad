#pragma once
// Easing curves: t in [0, 1] -> eased progress.

namespace engine {

enum class Ease { Default, Linear, InQuad, OutQuad, InOutBack };

constexpr float apply_ease(Ease e, float t) {
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::Default:  // the default curve is out-quad
        case Ease::OutQuad: return -t * (t - 2);
        case Ease::InOutBack: {
            constexpr float s = 1.70158f * 1.525f;
            float u = t * 2;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
    }
    return t;
}

}  // namespace engine
