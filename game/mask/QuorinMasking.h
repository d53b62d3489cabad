#pragma once
// A rubbing mask: a flat mesh whose material shows a working copy of the clearing image. Pointer or touches are
// turned into texture pixels by a ray cast against the mesh collider; stamps rewrite the alpha under the finger
// (erase style clears it, restore style brings the clearing image back), successive positions are joined by
// stamped lines, and the working texture is uploaded at a limited rate. Every 30th stamp measures the coverage;
// at the threshold the mask completes, finishes its image and tells the level it lies in (LevelState).
//
// The working image is the working texture's own pixel buffer: stamps change it in place and an upload only
// marks the texture changed, so nothing is copied per frame.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/texture.h"
#include "game/mask/mask_canvas.h"
#include "game/mask/mask_event.h"

namespace engine {
class Camera;
class EventSystem;
class MeshRenderer;
}  // namespace engine

namespace game {

enum class DrawMode : std::int32_t { Default = 0, CustomBrush = 1, FloodFill = 2, Pattern = 3, ShapeLines = 4, Eraser = 5 };

class QuorinMasking : public engine::Component {
public:
    static constexpr int kTouchSlots = 20;
    static constexpr const char* targetTexture = "_MainTex";

    // ---- scene fields, in declaration order ----
    bool enableTouch = false;
    // While set no mask reads input; every new mask clears it.
    static inline bool stopTouch = false;
    // TotalPainted of the last mask that ran this frame.
    static inline float total_paint = 0;
    bool isInitialAlphaZero = false;
    int paintLayerMask = 1;
    bool isFollowObject = false;
    engine::Ref<engine::GameObject> objectToFollow;
    bool connectBrushStokes = true;
    engine::Color32 paintColor{0, 0, 0, 0};
    int brushSize = 24;
    bool realTimeTexUpdate = true;
    float textureUpdateSpeed = 0.1f;
    float brushAlphaStrength = 0.01f;
    DrawMode drawMode = DrawMode::Default;
    bool useLockArea = false;
    engine::Vec2 canvasSizeAdjust{0, 0};
    std::vector<std::shared_ptr<engine::Texture>> customBrushes;
    int selectedBrush = 0;
    engine::Ref<engine::GameObject> previewLineCircle;
    bool snapLinesToGrid = false;
    int gridResolution = 128;
    float resolutionScaler = 1.0f;
    bool overrideResolution = false;
    int overrideWidth = 1024;
    int overrideHeight = 768;
    float Complete = 0;
    float TotalPainted = 0;
    bool completed = false;
    bool IsSelected = false;
    // Declared settings that only the start-up check looks at.
    engine::Ref<engine::GameObject> slider;
    int brushSizeMin = 1;
    int brushSizeMax = 64;
    bool useMaskLayerOnly = false;
    bool smoothenMaskEdges = false;
    bool useThreshold = false;
    int paintThreshold = 128;
    bool getAreaSize = false;
    bool canDrawOnBlack = true;

    // Other components may ask for an upload.
    bool textureNeedsUpdate = false;

    // Raised with the coverage value at every scan.
    MaskEvent<float> OnPrecentageAlphaChange;
    // (fullArea, filledArea, percentageFilled, point); nothing raises it.
    MaskEvent<int, int, float, engine::Vec3> AreaPaintedEvent;

    void reflect(engine::Reflector& r) override;
    void awake() override;
    void update() override;
    void on_destroy() override;

    // ---- operations ----
    void InitializeEverything();
    void StartupValidation();
    void SetCanvasImage(std::shared_ptr<engine::Texture> texture);
    void ClearImage();
    void ClearImage(bool updateUndoBuffer);
    void ClearImageWithImage();
    void ClearImageWithAlphaZero();
    void UpdateTexture();
    void SetBrushSize(int size);
    void SetPaintColor(engine::Color32 c);
    void SetDrawModeBrush() { drawMode = DrawMode::Default; }
    void SetDrawModeShapes() { drawMode = DrawMode::CustomBrush; }
    void SetDrawModeFill() { drawMode = DrawMode::FloodFill; }
    void SetDrawModePattern() { drawMode = DrawMode::Pattern; }
    void SetDrawModeLine() { drawMode = DrawMode::ShapeLines; }
    void SetDrawModeEraser() { drawMode = DrawMode::Eraser; }
    void DrawCircle(int x, int y);
    void DrawLine(int startX, int startY, int endX, int endY);
    void DrawLine(engine::Vec2 start, engine::Vec2 end);
    void DrawCustomBrush(int px, int py);
    void DrawLineWithBrush(engine::Vec2 start, engine::Vec2 end);
    void EraseWithImage(int x, int y);
    void EraseWithImageLine(engine::Vec2 start, engine::Vec2 end);
    void DrawPatternCircle(int, int) {}
    void DrawLineWithPattern(engine::Vec2, engine::Vec2) {}
    std::shared_ptr<engine::Texture> GetCanvasAsTexture() const;
    void DrawShapeLinePreview(int x, int y);
    engine::Vec3 PixelToWorld(int x, int y) const;
    int SnapToGrid(int value) const;
    void UpdateLineModePreviewObjects();
    static std::uint8_t ByteLerp(std::uint8_t a, std::uint8_t b, float t);
    static bool IsSameColor(engine::Color32 c, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void DrawPoint(int x, int y);
    void DrawPoint(int byteIndex);
    void CheckAlphaPrecentage();

    // ---- state, for tests and tools ----
    int texWidth() const { return texWidth_; }
    int texHeight() const { return texHeight_; }
    const std::shared_ptr<engine::Texture>& drawingTexture() const { return drawingTexture_; }
    std::span<const std::uint8_t> pixels() const { return canvas_.pixels(); }
    std::span<const std::uint8_t> clearPixels() const { return canvas_.clear_image(); }
    bool usingClearingImage() const { return usingClearingImage_; }
    const MaskCanvas& canvas() const { return canvas_; }
    DiscShape disc() const { return {brushSize, brushSizeX1_, brushSizeXbrushSize_, brushSizeX4_}; }
    int brushSizeDiv4() const { return brushSizeDiv4_; }
    int checkAlphaValue() const { return checkAlphaValue_; }
    engine::Vec2 pixelUV() const { return pixelUV_; }
    engine::Vec2 pixelUVOld() const { return pixelUVOld_; }
    engine::GameObject* lineStartMarker() const { return lineStartMarker_.get(); }
    engine::GameObject* lineEndMarker() const { return lineEndMarker_.get(); }
    bool haveStartedLine() const { return haveStartedLine_; }

private:
    void MousePaint();
    void TouchPaint();
    // Screen point → canvas pixel position (floats) through the paint layers.
    std::optional<engine::Vec2> cast(engine::Vec2 screen);
    void paint_at(engine::Vec2 uv);
    void join(engine::Vec2 from, engine::Vec2 to);
    void finish_line(engine::Vec2 end, bool lengthen);
    void park_line_preview();
    void read_clearing_image(const engine::Texture& source);
    void read_brush_image();
    engine::MeshRenderer* renderer() const;
    void show(const std::shared_ptr<engine::Texture>& texture);
    int snapped(float v) const;

    int texWidth_ = 0;
    int texHeight_ = 0;
    MaskCanvas canvas_;
    std::vector<std::uint8_t> lockMaskPixels_;
    BrushImage customBrush_;
    int customBrushWidthHalf_ = 0;
    int texWidthMinusCustomBrushWidth_ = 0;
    int texHeightMinusCustomBrushHeight_ = 0;
    std::shared_ptr<engine::Texture> drawingTexture_;
    // The texture the clearing image came from, for a rebuild while the material shows the working texture.
    std::shared_ptr<engine::Texture> clearSource_;

    int brushSizeX1_ = 48;
    int brushSizeXbrushSize_ = 576;
    int brushSizeX4_ = 96;
    int brushSizeDiv4_ = 6;
    int checkAlphaValue_ = 30;

    engine::Vec2 pixelUV_{};
    engine::Vec2 pixelUVOld_{};
    std::array<engine::Vec2, kTouchSlots> pixelUVs_{};
    std::array<engine::Vec2, kTouchSlots> pixelUVOlds_{};
    bool wasTouching_ = false;
    bool wentOutside_ = false;
    bool usingClearingImage_ = false;
    bool haveStartedLine_ = false;
    int firstClickX_ = 0;
    int firstClickY_ = 0;
    int gridSize_ = 10;
    double nextTextureUpdate_ = 0;
    int i_ = 0;
    engine::Touch touch_{};
    engine::RaycastHit hit_{};

    engine::Ref<engine::Camera> camera_;
    engine::Ref<engine::EventSystem> eventSystem_;
    engine::Ref<engine::GameObject> lineStartMarker_;
    engine::Ref<engine::GameObject> lineEndMarker_;
    bool warnedFinger_ = false;
};

}  // namespace game
