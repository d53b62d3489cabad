/*
 * Lets the player paint a mask texture with a mouse or fingers and ends the mask once enough of it
 * is cleared or filled. Set-up creates the working texture, and canvas_ then writes straight into
 * that texture's pixel buffer, so the two must be replaced together. Each frame update() turns the
 * pointer into a canvas pixel with cast(), stamps there with paint_at(), joins it to the previous
 * point with join(), and marks the changed cells for upload in UpdateTexture(). Disc and custom
 * brush stamps also step a countdown in CheckAlphaPrecentage(), which compares the coverage with
 * Complete. Line mode differs: it only moves two markers during the drag and draws when the
 * pointer is released.
 */
#include "game/mask/QuorinMasking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/event_system.h"
#include "game/flow/LevelState.h"
#include "game/levels/levelkit.h"

namespace game {

namespace {

constexpr engine::Color32 kClearColor{255, 255, 255, 255};
constexpr float kScaleAdjust = 1.0f;
constexpr float kBaseHeight = 480.0f;  // the width (800) never mattered
// Hides the line markers by distance, so they stay active and can be moved back at once.
constexpr engine::Vec3 kParked{99999, 99999, 99999};
// Bounds a canvas size worked out from the override or the screen; a canvas made from a source
// texture takes that texture's size instead.
constexpr int kMaxTextureSide = 4096;
constexpr int kMaxBrushSize = 999;

const engine::EnumNames kDrawModeNames{{"Default", "CustomBrush", "FloodFill", "Pattern", "ShapeLines", "Eraser"}};

}  // namespace

// The canvas, the stroke positions and the derived brush values are not listed, because they are
// rebuilt from the listed settings or from input.
void QuorinMasking::reflect(engine::Reflector& r) {
    r.field("enableTouch", enableTouch);
    r.field("isInitialAlphaZero", isInitialAlphaZero);
    r.field("paintLayerMask", paintLayerMask);
    r.field("isFollowObject", isFollowObject);
    r.field("objectToFollow", objectToFollow);
    r.field("connectBrushStokes", connectBrushStokes);
    r.field("paintColor", paintColor);
    r.field("brushSize", brushSize, {0, kMaxBrushSize});
    r.field("realTimeTexUpdate", realTimeTexUpdate);
    r.field("textureUpdateSpeed", textureUpdateSpeed);
    r.field("brushAlphaStrength", brushAlphaStrength);
    r.field("drawMode", drawMode, kDrawModeNames);
    r.field("useLockArea", useLockArea);
    r.field("canvasSizeAdjust", canvasSizeAdjust);
    r.field("customBrushes", customBrushes);
    r.field("selectedBrush", selectedBrush, {0, 1000});
    r.field("previewLineCircle", previewLineCircle);
    r.field("snapLinesToGrid", snapLinesToGrid);
    r.field("gridResolution", gridResolution, {0, kMaxTextureSide});
    r.field("resolutionScaler", resolutionScaler);
    r.field("overrideResolution", overrideResolution);
    r.field("overrideWidth", overrideWidth, {0, kMaxTextureSide});
    r.field("overrideHeight", overrideHeight, {0, kMaxTextureSide});
    r.field("Complete", Complete);
    r.field("TotalPainted", TotalPainted);
    r.field("completed", completed);
    r.field("IsSelected", IsSelected);
    r.field("slider", slider);
    r.field("brushSizeMin", brushSizeMin, {0, kMaxBrushSize});
    r.field("brushSizeMax", brushSizeMax, {0, kMaxBrushSize});
    r.field("useMaskLayerOnly", useMaskLayerOnly);
    r.field("smoothenMaskEdges", smoothenMaskEdges);
    r.field("useThreshold", useThreshold);
    r.field("paintThreshold", paintThreshold, {0, 255});
    r.field("getAreaSize", getAreaSize);
    r.field("canDrawOnBlack", canDrawOnBlack);

    r.op("InitializeEverything", [this] { InitializeEverything(); });
    r.op("StartupValidation", [this] { StartupValidation(); });
    r.op("ClearImage", [this] { ClearImage(); });
    r.op("ClearImageWithImage", [this] { ClearImageWithImage(); });
    r.op("ClearImageWithAlphaZero", [this] { ClearImageWithAlphaZero(); });
    r.op("UpdateTexture", [this] { UpdateTexture(); });
    r.op("SetBrushSize", std::function<void(int)>([this](int n) { SetBrushSize(n); }));
    r.op("SetDrawModeBrush", [this] { SetDrawModeBrush(); });
    r.op("SetDrawModeShapes", [this] { SetDrawModeShapes(); });
    r.op("SetDrawModeFill", [this] { SetDrawModeFill(); });
    r.op("SetDrawModePattern", [this] { SetDrawModePattern(); });
    r.op("SetDrawModeLine", [this] { SetDrawModeLine(); });
    r.op("SetDrawModeEraser", [this] { SetDrawModeEraser(); });
    r.op("UpdateLineModePreviewObjects", [this] { UpdateLineModePreviewObjects(); });
    r.op("CheckAlphaPrecentage", [this] { CheckAlphaPrecentage(); });
}

// ---- set-up ----

void QuorinMasking::awake() {
    stopTouch = false;
    if (engine::Camera* cam = engine::Camera::main(world())) camera_ = cam->ref_as<engine::Camera>();
    if (engine::GameObject* es = world().find(engine::EventSystem::kObjectName)) {
        if (auto* system = es->get_component<engine::EventSystem>()) eventSystem_ = system->ref_as<engine::EventSystem>();
    } else {
        engine::Log::missing("QuorinMasking on " + object().path() +
                             ": GameObject EventSystem is missing from scene, will have problems with the UI");
    }
    // Must come before set-up, which reads the override sizes and the resolution scaler that this
    // call may correct.
    StartupValidation();
    InitializeEverything();
}

// Missing objects and odd settings are only reported here; the override sizes and the scaler are
// the values it changes.
void QuorinMasking::StartupValidation() {
    if (!camera_)
        engine::Log::missing("QuorinMasking on " + object().path() +
                             ": MainCamera is missing, you must have 1 camera active & tagged as MainCamera");
    if (engine::MeshRenderer* r = renderer(); r && !r->material().has_property(targetTexture))
        engine::Log::error(std::string("Fatal error: Current shader doesn't have a property: '") + targetTexture + "'");
    if (getAreaSize && (!useThreshold || !useMaskLayerOnly))
        engine::Log::warning(
            "getAreaSize is enabled, but both useThreshold or useMaskLayerOnly are not enabled, getAreaSize might not "
            "work");
    if (paintLayerMask == 0)
        engine::Log::warning("paintLayerMask is set to 'nothing', assign same layer where the drawing canvas is");
    if (overrideResolution) {
        // A width of -5 becomes 1 here and set-up then raises it to 4; a width of 5000 passes here
        // and set-up holds it to 4096.
        if (overrideWidth < 0 || overrideWidth > 8192) {
            engine::Log::warning("Invalid overrideWidth:" + std::to_string(overrideWidth));
            overrideWidth = 1;
        }
        if (overrideHeight < 0 || overrideHeight > 8192) {
            engine::Log::warning("Invalid overrideHeight:" + std::to_string(overrideHeight));
            overrideHeight = 1;
        }
        // The scaler is also a divisor in GetCanvasAsTexture() and in the marker scale, so a
        // leftover value would still act on a canvas of fixed size.
        if (resolutionScaler != 1.0f) {
            engine::Log::warning(
                "Cannot use resolutionScaler with OverrideResolution, setting resolutionScaler to default (1)");
            resolutionScaler = 1.0f;
        }
    }
}

engine::MeshRenderer* QuorinMasking::renderer() const { return object().get_component<engine::MeshRenderer>(); }

void QuorinMasking::show(const std::shared_ptr<engine::Texture>& texture) {
    if (engine::MeshRenderer* r = renderer()) r->material().set_texture(targetTexture, texture);
}

// Can run more than once on the same mask, as SetCanvasImage() does, so each step has to cope with
// what an earlier run left. The canvas size must be known before the texture is made, and the
// texture must exist before the brush limits are derived and the image is cleared.
void QuorinMasking::InitializeEverything() {
    // 1. Line preview markers, parked out of sight until a line is dragged.
    if (previewLineCircle) {
        // Markers from an earlier run are reused; new ones are made only when there are none or
        // they have been destroyed.
        if (!lineStartMarker_) lineStartMarker_ = world().instantiate(*previewLineCircle).ref();
        if (!lineEndMarker_) lineEndMarker_ = world().instantiate(*previewLineCircle).ref();
        lineStartMarker_->set_position(kParked);
        lineEndMarker_->set_position(kParked);
    }
    UpdateLineModePreviewObjects();

    // 2. Derived brush values; the line interval keeps its value. A radius past what SetBrushSize allows would
    // overflow the square's cell count, so it is held there.
    if (brushSize < 0 || brushSize > kMaxBrushSize) {
        engine::Log::warning("brushSize " + std::to_string(brushSize) + " is out of range, using " +
                             std::to_string(std::clamp(brushSize, 0, kMaxBrushSize)));
        brushSize = std::clamp(brushSize, 0, kMaxBrushSize);
    }
    // A brushSize of 10 gives 20, 100 and 400: the diameter, the radius squared and the cells of
    // the square around the disc. At the limit of 999 the last one is 3,992,004, which still fits
    // an int.
    brushSizeX1_ = brushSize * 2;
    brushSizeXbrushSize_ = brushSize * brushSize;
    brushSizeX4_ = brushSizeX1_ * brushSizeX1_;
    // Repeated because the marker scale comes from brushSize, which the clamp above may just have
    // changed.
    UpdateLineModePreviewObjects();

    // 3. Scaled for the screen each time set-up runs.
    canvasSizeAdjust = canvasSizeAdjust * (kScaleAdjust * static_cast<float>(world().screen().height) / kBaseHeight);

    // 4.
    pixelUVs_.fill({0, 0});
    // These are pixel positions on the previous canvas, whose size may differ from the new one.
    pixelUVOlds_.fill({0, 0});

    // 5.
    // A note for whoever builds the level, not a fault the player can act on.
    if (connectBrushStokes)
        engine::Log::info(
            "Custom mesh used, but connectBrushStokes is enabled, it can cause problems on the mesh borders wrapping");
    if (!object().get_component<engine::MeshCollider>())
        engine::Log::missing("QuorinMasking on " + object().path() +
                             ": MeshCollider is missing, won't be able to raycast to canvas object");
    if (!object().get_component<engine::MeshFilter>())
        engine::Log::missing("QuorinMasking on " + object().path() +
                                 ": Mesh or MeshFilter is missing, won't be able to see the canvas object",
                             engine::LogLevel::Warning);
    engine::MeshRenderer* r = renderer();
    if (!r) engine::Log::missing("QuorinMasking on " + object().path() + ": MeshRenderer is missing; the mask cannot be seen");

    // 6. Canvas size from the fixed size or the screen.
    if (overrideResolution) {
        // The unsigned cast lets one comparison cover both ends of the width: -1 turns into a huge
        // value and fails the same test as 5000. Sizes 0 to 3 give no message but are still raised
        // to 4.
        if (overrideHeight < 0 || overrideHeight > kMaxTextureSide ||
            static_cast<unsigned>(overrideWidth) > static_cast<unsigned>(kMaxTextureSide))
            engine::Log::error("overrideWidth or overrideWidth is invalid - clamping to 4 or 4096");
        texWidth_ = std::clamp(overrideWidth, 4, kMaxTextureSide);
        texHeight_ = std::clamp(overrideHeight, 4, kMaxTextureSide);
    } else {
        const engine::Screen& s = world().screen();
        // With a scaler of 0.5, a screen 1080 wide and an adjustment of 20, the canvas is 560
        // wide.
        const int w = trunc_to_pixel(resolutionScaler * static_cast<float>(s.width) + canvasSizeAdjust.x);
        const int h = trunc_to_pixel(resolutionScaler * static_cast<float>(s.height) + canvasSizeAdjust.y);
        // A texture cannot be empty or larger than the renderer takes.
        texWidth_ = std::clamp(w, 1, kMaxTextureSide);
        texHeight_ = std::clamp(h, 1, kMaxTextureSide);
        if (w != texWidth_ || h != texHeight_)
            engine::Log::error("Canvas size " + std::to_string(w) + " x " + std::to_string(h) + " on " +
                               object().path() + " is out of range, using " + std::to_string(texWidth_) + " x " +
                               std::to_string(texHeight_));
    }

    // 7. The working texture, from the material's texture when it has one.
    std::shared_ptr<engine::Texture> shown = r ? r->material().texture(targetTexture) : nullptr;
    // Rebuilding while the material already shows the working texture starts again from the same clearing image.
    std::shared_ptr<engine::Texture> source = shown && shown != drawingTexture_ ? shown : clearSource_;
    // canvas_ points into the old texture's pixels, which may be freed as soon as drawingTexture_
    // is assigned below.
    canvas_.detach();
    if (shown || usingClearingImage_ || source) {
        usingClearingImage_ = true;
        if (overrideResolution)
            engine::Log::warning(
                "overrideResolution is not used, when canvas texture is assigned to material, we need to use the "
                "texture size");
        if (source) {
            // The source's own size replaces the one from step 6, so its pixels can be copied one
            // to one.
            texWidth_ = std::max(source->width(), 0);
            texHeight_ = std::max(source->height(), 0);
        }
        // Painting goes into a new texture, so the source image is left untouched and can serve
        // again at the next set-up.
        drawingTexture_ = std::make_shared<engine::Texture>(texWidth_, texHeight_, object().name() + " (mask)");
        canvas_.attach(drawingTexture_->pixels(), texWidth_, texHeight_);
        if (source)
            read_clearing_image(*source);
        else
            canvas_.drop_clear_image();
        // The next line takes the source off the material, so from then on only this reference
        // leads back to it.
        clearSource_ = source;
        show(drawingTexture_);
    } else {
        drawingTexture_ = std::make_shared<engine::Texture>(texWidth_, texHeight_, object().name() + " (mask)");
        show(drawingTexture_);
        canvas_.attach(drawingTexture_->pixels(), texWidth_, texHeight_);
        canvas_.drop_clear_image();
    }

    // 8.
    drawingTexture_->set_filter(engine::FilterMode::Point);
    drawingTexture_->set_wrap(engine::WrapMode::Clamp);
    // Every stroke is applied as it is drawn, so the picture may be read where it is painted.
    drawingTexture_->set_shown_as_written(true);

    // 9. Nothing ever writes the lock mask; it only has to exist.
    if (useLockArea)
        lockMaskPixels_.assign(drawingTexture_->pixels().size(), 0);
    else
        lockMaskPixels_.clear();

    // 10.
    gridSize_ = gridResolution > 0 ? texWidth_ / gridResolution : 0;

    // 11.
    if (drawMode == DrawMode::CustomBrush) read_brush_image();

    // 12, 13.
    ClearImage();
    // Has to follow ClearImage(), which would otherwise put the clearing image or opaque white
    // back over the zeroed alpha.
    if (isInitialAlphaZero) ClearImageWithAlphaZero();
}

// Copies the source into the working texture and makes the result the image that later clears
// restore. If the source cannot be read, that image is whatever the new texture holds.
void QuorinMasking::read_clearing_image(const engine::Texture& source) {
    std::vector<std::uint8_t>& px = drawingTexture_->pixels();
    if (!source.readable()) {
        engine::Log::error("Texture '" + std::string(source.asset_name()) +
                           "' is not CPU-readable; the mask starts from a blank image");
    } else {
        const auto& src = source.pixels();
        // The smaller of the two sizes is used, so a source with a short buffer is not read past
        // its end.
        std::copy_n(src.begin(), std::min(src.size(), px.size()), px.begin());
    }
    drawingTexture_->apply();
    // The copy above bypassed canvas_, which keeps its transparent count from its own writes, so
    // it is attached again to the finished pixels.
    canvas_.attach(px, texWidth_, texHeight_);
    canvas_.set_clear_image(px);
}

// Takes a private copy of the selected brush. On a bad index or an empty slot the brush stays
// empty with size 0, and set-up goes on.
void QuorinMasking::read_brush_image() {
    customBrush_ = {};
    if (selectedBrush < 0 || selectedBrush >= static_cast<int>(customBrushes.size()) ||
        !customBrushes[static_cast<std::size_t>(selectedBrush)]) {
        engine::Log::error("customBrushes has no brush at " + std::to_string(selectedBrush) + " on " +
                           object().path());
    } else {
        const engine::Texture& b = *customBrushes[static_cast<std::size_t>(selectedBrush)];
        customBrush_.width = b.width();
        customBrush_.height = b.height();
        customBrush_.rgba = b.pixels();
        // Forces the buffer to four bytes for each pixel of the stated size; bytes the texture did
        // not supply become zero, so a stamp cannot read past the end.
        customBrush_.rgba.resize(std::size_t(std::max(b.width(), 0)) * std::size_t(std::max(b.height(), 0)) * 4);
    }
    // A brush 64 wide on a canvas 1024 wide gives a half width of 32 and a limit of 960. Both
    // depend on the canvas size, so they are worked out after it is final.
    customBrushWidthHalf_ = static_cast<int>(static_cast<float>(customBrush_.width) * 0.5f);
    texWidthMinusCustomBrushWidth_ = texWidth_ - customBrush_.width;
    texHeightMinusCustomBrushHeight_ = texHeight_ - customBrush_.height;
}

void QuorinMasking::on_destroy() {
    // Detached first, while the texture whose pixels it points into is still alive.
    canvas_.detach();
    canvas_.drop_clear_image();
    // The material is cleared only if it still shows this mask's texture; one that something else
    // has set since is left in place.
    if (engine::MeshRenderer* r = renderer(); r && r->material().texture(targetTexture) == drawingTexture_)
        r->material().set_texture(targetTexture, nullptr);
    drawingTexture_.reset();
    clearSource_.reset();
    lockMaskPixels_ = {};
    customBrush_ = {};
}

// Once the material shows the new image, set-up sees a texture that is not the working one and
// takes it as the source. Setting clearSource_ as well covers an object without a renderer.
void QuorinMasking::SetCanvasImage(std::shared_ptr<engine::Texture> texture) {
    clearSource_ = texture;
    show(texture);
    InitializeEverything();
}

// ---- whole image ----

void QuorinMasking::ClearImage() {
    if (usingClearingImage_) {
        ClearImageWithImage();
        return;
    }
    canvas_.fill(kClearColor);
    UpdateTexture();
}

// The argument has no effect; both values clear in the same way.
void QuorinMasking::ClearImage(bool) { ClearImage(); }

void QuorinMasking::ClearImageWithImage() {
    canvas_.restore_clear_image();
    if (drawingTexture_) drawingTexture_->apply();
    // The whole texture has just been marked as changed, so the list of single cells has nothing
    // left to add.
    canvas_.clear_changes();
}

void QuorinMasking::ClearImageWithAlphaZero() {
    canvas_.zero_alpha();
    if (drawingTexture_) drawingTexture_->apply();
    canvas_.clear_changes();
}

void QuorinMasking::UpdateTexture() {
    // Reset here, so the paint code must set it again for each new change.
    textureNeedsUpdate = false;
    // The working image is the texture's own buffer; marking the cells written since the last time as
    // changed is the upload, and the backend takes only those.
    if (drawingTexture_) drawingTexture_->apply(canvas_.changes());
    // Must follow the upload; clearing the list earlier would leave nothing to mark.
    canvas_.clear_changes();
}

// Returns a separate copy, so the caller can keep or change it without touching the mask.
std::shared_ptr<engine::Texture> QuorinMasking::GetCanvasAsTexture() const {
    // The scaler changes the size of the result but the picture is not resampled: a canvas 540
    // wide with a scaler of 0.5 gives a texture 1080 wide whose first 540 columns are filled.
    const int w = std::max(trunc_to_pixel(static_cast<float>(texWidth_) / resolutionScaler), 0);
    const int h = std::max(trunc_to_pixel(static_cast<float>(texHeight_) / resolutionScaler), 0);
    auto out = std::make_shared<engine::Texture>(std::min(w, kMaxTextureSide), std::min(h, kMaxTextureSide));
    // Same size unless resolutionScaler is not 1; then the rows and columns both have are copied.
    const auto src = canvas_.pixels();
    auto& dst = out->pixels();
    const int cw = std::min(out->width(), texWidth_), ch = std::min(out->height(), texHeight_);
    // Copied row by row because the two images can differ in width, so their rows start at
    // different offsets.
    for (int y = 0; y < ch; ++y)
        std::memcpy(dst.data() + std::size_t(y) * out->width() * 4, src.data() + std::size_t(y) * texWidth_ * 4,
                    std::size_t(cw) * 4);
    out->apply();
    return out;
}

// ---- brush settings ----

void QuorinMasking::SetBrushSize(int size) {
    // The size is held to 1 to 999: 1000 becomes 999, while 0 and negative values become 1.
    if (size >= 1000) size = 999;
    if (size < 2) size = 1;
    brushSize = size;
    brushSizeX1_ = size * 2;
    brushSizeXbrushSize_ = size * size;
    brushSizeX4_ = brushSizeX1_ * brushSizeX1_;
    // This is the interval the line walks use: size 10 gives 2, and sizes 1 to 3 give 0. Assigning
    // brushSize directly leaves the old interval in force.
    brushSizeDiv4_ = size >> 2;
    UpdateLineModePreviewObjects();
}

// The alpha set here also picks the direction of the completion test: 255 completes when coverage
// falls to Complete, any other value when it rises to it.
void QuorinMasking::SetPaintColor(engine::Color32 c) {
    paintColor = c;
    UpdateLineModePreviewObjects();
}

std::uint8_t QuorinMasking::ByteLerp(std::uint8_t a, std::uint8_t b, float t) {
    // Computed in int and float because the difference may be negative: from 200 to 100 at t =
    // 0.25 gives 175. A t outside 0 to 1 can leave the byte range, and the clamp below brings it
    // back.
    const float v = static_cast<float>(a) + static_cast<float>(int(b) - int(a)) * t;
    // Only NaN differs from itself, and converting NaN to an integer is undefined.
    if (!(v == v)) return a;
    return static_cast<std::uint8_t>(std::clamp(std::trunc(v), 0.0f, 255.0f));
}

// Alpha plays no part, so two colours that differ only in transparency count as the same.
bool QuorinMasking::IsSameColor(engine::Color32 c, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return c.r == r && c.g == g && c.b == b;
}

// ---- stamps ----

void QuorinMasking::DrawCircle(int x, int y) {
    canvas_.stamp_disc(x, y, disc(), paintColor.a);
    CheckAlphaPrecentage();
}

void QuorinMasking::DrawLine(int startX, int startY, int endX, int endY) {
    walk_line(startX, startY, endX, endY, brushSizeDiv4_, [this](int x, int y) { DrawCircle(x, y); });
}

void QuorinMasking::DrawLine(engine::Vec2 start, engine::Vec2 end) {
    DrawLine(trunc_to_pixel(start.x), trunc_to_pixel(start.y), trunc_to_pixel(end.x), trunc_to_pixel(end.y));
}

// The countdown moves on even when the lock mask does not fit the canvas and nothing is stamped.
void QuorinMasking::DrawCustomBrush(int px, int py) {
    if (!useLockArea)
        canvas_.stamp_brush(px, py, customBrush_, brushAlphaStrength, paintColor.a);
    else if (lockMaskPixels_.size() == canvas_.pixels().size() && !lockMaskPixels_.empty())
        canvas_.stamp_brush(px, py, customBrush_, brushAlphaStrength, paintColor.a, lockMaskPixels_);
    // (A lock area switched on after set-up has no lock mask yet, and so lets no cell through.)
    CheckAlphaPrecentage();
}

void QuorinMasking::DrawLineWithBrush(engine::Vec2 start, engine::Vec2 end) {
    walk_line(trunc_to_pixel(start.x), trunc_to_pixel(start.y), trunc_to_pixel(end.x), trunc_to_pixel(end.y),
              brushSizeDiv4_, [this](int x, int y) { DrawCustomBrush(x, y); });
}

// Does not step the coverage countdown, so erasing alone cannot complete a mask.
void QuorinMasking::EraseWithImage(int x, int y) { canvas_.erase_with_image(x, y, disc()); }

void QuorinMasking::EraseWithImageLine(engine::Vec2 start, engine::Vec2 end) {
    walk_line(trunc_to_pixel(start.x), trunc_to_pixel(start.y), trunc_to_pixel(end.x), trunc_to_pixel(end.y),
              brushSizeDiv4_, [this](int x, int y) { EraseWithImage(x, y); });
}

// Neither overload steps the countdown or sets textureNeedsUpdate; both are left to the caller.
void QuorinMasking::DrawPoint(int x, int y) { canvas_.put_pixel(x, y, paintColor); }

void QuorinMasking::DrawPoint(int byteIndex) { canvas_.put_pixel_at_byte(byteIndex, paintColor); }

// ---- coverage and completion ----

void QuorinMasking::CheckAlphaPrecentage() {
    // Once a check has set the countdown to 30, the next 29 stamps stop here and the 30th goes on.
    if (--checkAlphaValue_ != 0) return;
    checkAlphaValue_ = 30;
    // The transparent count is kept on every write, so it equals a scan of the alpha bytes at this moment.
    if (OnPrecentageAlphaChange.empty()) return;
    // Reached only when OnPrecentageAlphaChange has a listener; without one, TotalPainted is not
    // refreshed and the mask does not complete.
    const float coverage = canvas_.coverage();
    // Listeners run before TotalPainted is assigned, so they must use the value passed to them;
    // the field still holds the previous check's result.
    OnPrecentageAlphaChange.raise(coverage);
    TotalPainted = coverage;
    if (paintColor.a == 255) {
        // Opaque paint lowers the transparent share, so this direction ends at or below Complete.
        // The rest is then filled from the clearing image, and mask_completed() is not called.
        if (coverage <= Complete && !completed) {
            ClearImageWithImage();
            engine::Log::info("part1");
            completed = true;
            level::step_done();
        }
    } else if (coverage >= Complete && !completed) {
        // While mask_completed() runs, completed is still false and the leftover cells are not yet
        // cleared, so code called from there sees the mask unfinished.
        engine::Log::info("part2");
        // The level this mask lies in is told; its active stages count it.
        if (LevelState* level = LevelState::of(object()))
            level->mask_completed();
        else
            engine::Log::error("Mask " + object().path() + " completed outside any level; no level was told");
        ClearImageWithAlphaZero();
        // Later stamps of the same stroke may pass the threshold again; this flag keeps the level
        // from being told twice.
        completed = true;
        level::step_done();
    }
}

// ---- line mode ----

int QuorinMasking::SnapToGrid(int value) const {
    // No grid when the canvas is narrower than the grid resolution.
    if (gridSize_ <= 0) return value;
    // Integer division drops the remainder: a canvas 1024 wide at a grid resolution of 128 has
    // cells of 8, so 21 becomes 16. The same cell size serves both axes.
    return (value / gridSize_) * gridSize_;
}

int QuorinMasking::snapped(float v) const {
    const int p = trunc_to_pixel(v);
    return snapLinesToGrid ? SnapToGrid(p) : p;
}

// Maps a canvas pixel to a place across the mesh's extent, with the middle of the canvas at 0, 0.
// On a mesh 8 units wide and a canvas 400 wide, x = 300 gives 8 * (0.75 - 0.5) = 2. Without a
// MeshFilter every pixel maps to 0, 0.
engine::Vec3 QuorinMasking::PixelToWorld(int x, int y) const {
    float ex = 0, ey = 0;
    if (auto* f = object().get_component<engine::MeshFilter>()) {
        const auto c = f->world_corners();
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        // Takes the box around the corners along the world axes, so the order of the corners does
        // not matter.
        for (const auto& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        ex = (x1 - x0) * 0.5f;
        ey = (y1 - y0) * 0.5f;
    }
    return {2 * ex * (static_cast<float>(x) / static_cast<float>(texWidth_) - 0.5f),
            2 * ey * (static_cast<float>(y) / static_cast<float>(texHeight_) - 0.5f), 0};
}

// Runs on every painted frame of a drag: the first call fixes the start of the line, later ones
// move only the end marker. The canvas stays untouched until finish_line().
void QuorinMasking::DrawShapeLinePreview(int x, int y) {
    const engine::Vec3 p = PixelToWorld(x, y);
    if (haveStartedLine_) {
        if (lineEndMarker_) lineEndMarker_->set_position(p);
    } else {
        haveStartedLine_ = true;
        firstClickX_ = x;
        firstClickY_ = y;
        if (lineStartMarker_) lineStartMarker_->set_position(p);
    }
}

void QuorinMasking::UpdateLineModePreviewObjects() {
    const engine::Color c{paintColor.r / 255.0f, paintColor.g / 255.0f, paintColor.b / 255.0f, paintColor.a / 255.0f};
    // A brushSize of 10 gives a scale of 8 with a scaler of 1, and 16 with a scaler of 0.5.
    const float s = static_cast<float>(brushSize) * 0.8f / resolutionScaler;
    for (auto* m : {lineStartMarker_.get(), lineEndMarker_.get()}) {
        if (!m) continue;
        if (auto* sr = m->get_component<engine::SpriteRenderer>()) sr->set_color(c);
        m->set_local_scale({s, s, s});
    }
}

void QuorinMasking::park_line_preview() {
    for (auto* m : {lineStartMarker_.get(), lineEndMarker_.get()})
        if (m) m->set_position(kParked);
}

// Ends the drag and draws the line from the recorded first click. The mouse path asks for
// lengthening, the touch path does not.
void QuorinMasking::finish_line(engine::Vec2 end, bool lengthen) {
    haveStartedLine_ = false;
    park_line_preview();
    if (!lengthen) {
        DrawLine(firstClickX_, firstClickY_, snapped(end.x), snapped(end.y));
        textureNeedsUpdate = true;
        return;
    }
    const engine::Vec2 d = end - engine::Vec2(static_cast<float>(firstClickX_), static_cast<float>(firstClickY_));
    const float len = d.length();
    // A click without a drag has no length to divide by; the zero direction then leaves both ends
    // where they are.
    const engine::Vec2 dir = len > 0.00001f ? engine::Vec2(d.x / len, d.y / len) : engine::Vec2(0, 0);
    // Each end moves out by a quarter of brushSize: with a brush of 40, a line from x = 100 to x =
    // 200 is drawn from 90 to 210.
    const float e = static_cast<float>(brushSize) * 0.25f;
    const int ex = trunc_to_pixel(e * dir.x), ey = trunc_to_pixel(e * dir.y);
    int endX = trunc_to_pixel(end.x) + ex, endY = trunc_to_pixel(end.y) + ey;
    // Snapped after the shift, so the drawn end still lies on the grid.
    if (snapLinesToGrid) endX = SnapToGrid(endX), endY = SnapToGrid(endY);
    DrawLine(firstClickX_ - ex, firstClickY_ - ey, endX, endY);
    textureNeedsUpdate = true;
}

// ---- input ----

std::optional<engine::Vec2> QuorinMasking::cast(engine::Vec2 screen) {
    // The camera found in awake() may be gone or may not have existed yet, so it is looked up
    // again when the reference is empty.
    if (!camera_)
        if (engine::Camera* cam = engine::Camera::main(world())) camera_ = cam->ref_as<engine::Camera>();
    if (!camera_) return std::nullopt;
    const auto h = world().physics().raycast(*camera_, screen, paintLayerMask);
    if (!h) return std::nullopt;
    hit_ = *h;
    return engine::Vec2(h->texture_coord.x * static_cast<float>(texWidth_),
                        h->texture_coord.y * static_cast<float>(texHeight_));
}

void QuorinMasking::paint_at(engine::Vec2 uv) {
    switch (drawMode) {
        // Only line mode snaps to the grid; the stamping modes use the plain truncated pixel.
        case DrawMode::ShapeLines: DrawShapeLinePreview(snapped(uv.x), snapped(uv.y)); break;
        case DrawMode::CustomBrush: DrawCustomBrush(trunc_to_pixel(uv.x), trunc_to_pixel(uv.y)); break;
        case DrawMode::Default: DrawCircle(trunc_to_pixel(uv.x), trunc_to_pixel(uv.y)); break;
        default: break;  // flood fill, pattern and eraser paint nothing
    }
}

// Fills the gap between two frames' points, which would otherwise leave separate dots in a fast
// stroke. Line mode is left out because its line is drawn on release.
void QuorinMasking::join(engine::Vec2 from, engine::Vec2 to) {
    if (drawMode == DrawMode::CustomBrush)
        DrawLineWithBrush(from, to);
    else if (drawMode == DrawMode::Default)
        DrawLine(from, to);
}

void QuorinMasking::update() {
    // Copied ahead of the stopTouch test, so it stays current while painting is stopped.
    total_paint = TotalPainted;
    if (stopTouch) return;
    if (enableTouch)
        TouchPaint();
    else
        MousePaint();
    const double now = world().clock().time();
    // Without realTimeTexUpdate, an upload at time 5.0 with a speed of 0.1 holds the next one back
    // until after 5.1. The flag stays set meanwhile, so the held changes go out together.
    if (textureNeedsUpdate && (realTimeTexUpdate || now > nextTextureUpdate_)) {
        nextTextureUpdate_ = now + textureUpdateSpeed;
        UpdateTexture();
    }
}

void QuorinMasking::MousePaint() {
    engine::World& w = world();
    const engine::Input& in = w.input();
    if (in.pointer_over_ui(w) || (eventSystem_ && eventSystem_->selected())) return;
    engine::Vec2 screen = in.pointer_position();
    // Only the position is replaced; the pointer's button still decides when painting happens.
    if (isFollowObject && objectToFollow && camera_) screen = camera_->world_to_screen(objectToFollow->position());

    // With a lock area, a press that starts off the mask does nothing in that frame.
    if (in.pointer_went_down() && useLockArea && !cast(screen)) return;
    if (in.pointer_held()) {
        const auto p = cast(screen);
        if (!p) {
            wentOutside_ = true;
            return;
        }
        // The previous point is kept before the new one replaces it, since join() needs both.
        pixelUVOld_ = pixelUV_;
        pixelUV_ = *p;
        // No line across the part of the stroke that left the mask.
        if (wentOutside_) {
            pixelUVOld_ = pixelUV_;
            wentOutside_ = false;
        }
        paint_at(pixelUV_);
        textureNeedsUpdate = true;
    }
    // Must follow the held block, which on the first frame has just moved the last stroke's end
    // into pixelUVOld_. If that stroke ended at 50, 50 and this press is at 300, 300, a line would
    // otherwise run between them.
    if (in.pointer_went_down()) {
        if (!cast(screen)) return;
        pixelUVOld_ = pixelUV_;  // a new stroke is not joined to the last one
    }
    if (connectBrushStokes && textureNeedsUpdate) {
        join(pixelUVOld_, pixelUV_);
        textureNeedsUpdate = true;
        pixelUVOld_ = pixelUV_;
    }
    // The line ends at the last point that hit the mask, not where the pointer is at release.
    if (in.pointer_went_up() && drawMode == DrawMode::ShapeLines) finish_line(pixelUV_, true);
}

void QuorinMasking::TouchPaint() {
    engine::World& w = world();
    const engine::Input& in = w.input();
    if (in.any_touch_over_ui(w)) return;
    if (eventSystem_ && eventSystem_->selected()) return;
    for (i_ = 0; i_ < in.touch_count(); ++i_) {
        // Kept in a member because the release code after the loop needs the last finger once no
        // touches are left.
        touch_ = in.touch(i_);
        const int f = touch_.finger_id;
        if (f < 0 || f >= kTouchSlots) {
            // No slot to remember its stroke in; such a finger does not paint.
            if (!warnedFinger_)
                engine::Log::warning("Touch finger " + std::to_string(f) + " has no stroke slot; it is ignored");
            warnedFinger_ = true;
            continue;
        }
        // References into the finger's slot, so each finger continues its own stroke from frame to
        // frame.
        auto& uv = pixelUVs_[static_cast<std::size_t>(f)];
        auto& old = pixelUVOlds_[static_cast<std::size_t>(f)];
        const bool began = touch_.phase == engine::TouchPhase::Began;
        const bool moved = touch_.phase == engine::TouchPhase::Moved;
        if (began) {
            wasTouching_ = true;
            if (useLockArea) {
                const auto p = cast(touch_.position);
                if (!p) {
                    wentOutside_ = true;
                    // Leaves the whole method, so touches later in the list are not handled in
                    // this frame either.
                    return;
                }
                uv = *p;
                if (wentOutside_) {
                    old = uv;
                    wentOutside_ = false;
                }
            }
        }
        // A finger that rests without moving adds no stamps.
        if (began || moved) {
            if (const auto p = cast(touch_.position)) {
                old = uv;
                uv = *p;
                paint_at(uv);
                textureNeedsUpdate = true;
            }
        }
        // A finger id is used again for later strokes, so old may still hold where the last one
        // ended; equal points keep the two strokes apart.
        if (began) old = uv;
        if (connectBrushStokes && textureNeedsUpdate) {
            join(old, uv);
            textureNeedsUpdate = true;
            old = uv;
        }
    }
    // True only in the first frame without touches after a stroke, so a line is finished once.
    if (wasTouching_ && in.touch_count() == 0) {
        wasTouching_ = false;
        if (drawMode == DrawMode::ShapeLines) {
            const int f = touch_.finger_id;
            // The slot of the last finger gives the end of the line. If that finger had no slot,
            // the end is the first click, which makes a line of no length.
            const engine::Vec2 end =
                f >= 0 && f < kTouchSlots ? pixelUVs_[static_cast<std::size_t>(f)] : engine::Vec2(firstClickX_, firstClickY_);
            finish_line(end, false);
        }
    }
}

}  // namespace game
