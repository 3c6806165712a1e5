// The erasable mask as scene components: a picture layer that the player rubs away (erase
// mode) or paints back (restore mode) by dragging, built on ScratchSurface.
//
//   {"name": "Foam", "rect": {"size": [760, 900]}, "components": [
//     {"type": "ScratchLayer", "sprite": "layer_foam", "brush_radius": 70},
//     {"type": "ScratchMask", "mode": 1}]}
//
// ScratchLayer is the layer itself: it draws the picture with what is left of it, and while
// its input is on and a pointer is down it brushes where the primary pointer is, mapped
// through the main camera onto its node's box (its rectangle, else the sprite's native size)
// and shifted by the drag point. Only the part that changed is uploaded to the renderer.
// After every frame in which a stroke touched the layer it measures its progress; without
// strokes the value stays as it was. It tells pointer drivers where it works (WorkArea).
//
// ScratchMask is the controller the tools talk to: the mode setter, the progress value, the
// drag point and the new-stroke request. It drives the layer on its own node unless `layer`
// names another. When it starts it applies its configured mode through the mode setter.
//
// Mode setter: the progress reads 0 at once; 0.001 s later the layer is reset (erase: whole,
// brush scale 0.9; restore: fully removed, brush scale 1), its input is switched off and the
// next input starts a new stroke.
//
// Drag point: a node whose local position (x, y) shifts the working point by x picture
// pixels to the right and y picture pixels up from the pointer.
//
// What counts: only what the player can see of the layer. Pictures drawn over it (`covers`,
// such as the outline and hair of a face) hide the layer where they are opaque, and so does
// the edge of the screen; those pixels never have to be rubbed. Worked out when the layer
// starts to be built (ahead, or when first shown), from where the layer and the covers then
// stand.
//
// Rest hint: when no stroke has changed the layer for `hint_after` seconds while its progress
// is above `hint_above` and not yet 1, the `hint` effects move to the spots with the most
// work left and play, so a child sees where to rub; again every `hint_after` seconds.
//
// Memory and hitches: the layer's working buffers exist only while it is shown. prepare()
// builds them ahead, a band of rows a frame in a routine of a driver (the tray), decoding the
// picture row by row straight into the buffers (there is never a decoded copy of the whole
// picture), so that showing the layer later costs no decode; without it, or when the driver
// stops first, what is left is built when the layer is first shown. The pictures drawn over
// it are read once a scene, as alpha alone, and shared by every layer. Hidden again, the layer
// keeps only its coverage (packed in runs: a finished layer costs a few bytes) and gives its
// buffers and texture back; shown once more, it is rebuilt with the work done before.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/value.h"
#include "engine/input/work_point.h"
#include "engine/mask/scratch_surface.h"
#include "engine/services/services.h"
#include "engine/ui/graphic.h"

namespace eng {

class Camera;
class Image;
class ParticleEffect;

class ScratchLayer : public Graphic, public WorkArea {
  ENG_COMPONENT(ScratchLayer)
 public:
  ScratchLayer();
  ~ScratchLayer() override;

  Sprite sprite;              // the layer's picture
  float brush_radius = 60;    // picture pixels, at brush scale 1
  Ref<Node> drag_point;       // set by the controller; empty: no shift
  std::vector<Ref<Image>> covers;  // pictures drawn over the layer: what they hide does not count
  std::vector<Ref<ParticleEffect>> hint;  // sparkles shown on the work left after a rest
  float hint_after = 2;       // seconds without a change
  float hint_above = 0.9f;    // progress above which a rest shows the hint

  // ---- input switch and strokes ---------------------------------------------------------
  void set_input(bool on) { input_ = on; }
  bool input() const { return input_; }
  // The next input starts a new stroke instead of joining the previous one.
  void new_stroke();

  // ---- state, for the controller and tests --------------------------------------------------
  // Whole (erase) or fully removed (restore) with the brush scale, measured; progress reads 0.
  void reset(ScratchMode mode, float brush_scale);
  float progress() const { return progress_; }
  void clear_progress() { progress_ = 0; }
  // Brushes at a point in picture pixels (y down) as a frame of input would, then measures.
  void stroke_at(Vec2 picture_px);
  // Null when the picture could not be read (logged at awake) and while the layer is hidden.
  ScratchSurface* surface() { return surface_ ? &*surface_ : nullptr; }
  // Starts building the working buffers ahead, if they are not built or under way: a band of
  // rows each frame in a routine of `driver` (an active component; without one, nothing
  // more is done until the layer is shown). Safe to call on a layer whose node is not active
  // yet (the tray does it for the next stage's layer).
  void prepare(Component* driver = nullptr);
  bool prepared() const { return surface_.has_value() || build_ != nullptr; }
  // Builds the working buffers at once (at scene load, for a layer shown from the start).
  void build_now();
  // Builds one more band of a build under way; true when nothing is left to do.
  bool build_step();
  // Rows of picture built in one step: about this many pixels.
  static constexpr int kBuildPixelsPerStep = 1 << 16;
  // Picture pixels (y down) under a world point.
  Vec2 world_to_picture(Vec2 world_point) const;
  // The drag point's shift, in picture pixels (y down).
  Vec2 drag_shift() const;

  // WorkArea: the drag point's shift in screen pixels.
  Vec2 work_offset_screen() const override;

  void on_awake() override;
  void on_enable() override;
  void on_disable() override;
  void on_update() override;
  void draw(DrawContext& ctx) override;
  static void reflect(TypeBuilder<ScratchLayer>& t);

 private:
  // The node-space box the picture fills: x0, y0 bottom-left, x1, y1 top-right.
  void local_box(float& x0, float& y0, float& x1, float& y1) const;
  Camera* camera();
  void measure_if_touched();
  struct BuildPlan;
  struct Build;
  struct Parked {
    ScratchMode mode;
    float scale;
    std::vector<uint8_t> runs;  // the coverage in runs: (length - 1, value) byte pairs
    size_t pixels = 0;
  };
  // Reads what the build needs from the scene: the file, and the maps to the screen and to
  // the covers, for marking what cannot be seen (see "What counts").
  BuildPlan plan_build();
  void start_build();
  void bring_up();
  void release_texture();
  void show_hint();

  std::optional<ScratchSurface> surface_;
  std::unique_ptr<Build> build_;  // prepare() under way
  std::optional<Parked> parked_;  // while hidden
  bool input_ = false;
  float progress_ = 0;
  Ref<Camera> camera_;  // the main camera, looked up again only when it goes away
  Renderer* texture_owner_ = nullptr;
  TextureId texture_ = 0;
  std::vector<RectI> bands_;  // reused for every upload
  double resting_ = 0;        // seconds since a stroke last changed the layer
  std::vector<Vec2> spots_;   // reused by the hint
};

class ScratchMask : public Component {
  ENG_COMPONENT(ScratchMask)
 public:
  int mode = 0;               // configured mode: 0 erase, 1 restore
  Ref<ScratchLayer> layer;    // empty: the layer on this node

  // The mode setter (0 or 1; anything else is logged and ignored).
  void set_mode(int new_mode);
  int current_mode() const { return mode_; }
  // 0..1 in whole steps of 1/255; grows as the tool does its work in either mode.
  float progress() const;
  void set_drag_point(Ref<Node> point);
  Node* drag_point() const;
  void new_stroke();

  void on_start() override { set_mode(mode); }
  static void reflect(TypeBuilder<ScratchMask>& t);

 private:
  ScratchLayer* target() const;
  int mode_ = 0;
};

// Registers ScratchLayer and ScratchMask.
void register_mask_types(Registry& registry);

}  // namespace eng
