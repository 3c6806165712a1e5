// The nails of the nail studio, kept and worn.
//
// NailRecord is one decorated nail as the studio fits it on its finger: the colour picture
// with its alpha (0: no colour chosen) and every sticker on it, each with its picture, place,
// scale, turn and size in the working nail's own units (its rectangle, NailLook.NailSize).
// The studio stores it under keys::nail_look(finger) when the nail is fitted, in a short text:
//
//   nail1;COLOUR;ALPHA[;STICKER]...      STICKER = SPRITE,X,Y,SX,SY,DEGREES,W,H
//
// read_nail_record takes back only what it can trust: a text of another form reads as no
// nail, a sticker that does not read is left off, numbers are kept within sane bounds, and at
// most kMaxStickers stickers are read; each refusal says why.
//
// NailLook puts the stored nails on a finished girl. Slots[i] is the place of finger i's nail
// on her hand (thumb first), turned and scaled as the studio's hand slots are, so that a node
// of NailSize under it covers the drawn nail; each time NailLook is enabled it builds there
// the colour picture and the stickers on it. A finger with nothing stored keeps the drawn
// bare nail; a stored picture the game does not have is left off with a log line. Nothing it
// builds takes pointer hits.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"
#include "engine/ui/image.h"

namespace salon {

struct NailSticker {
  std::string sprite;
  eng::Vec2 position{};       // on the nail, from its centre
  eng::Vec2 scale{1, 1};
  float rotation = 0;         // degrees
  eng::Vec2 size{100, 100};   // the sticker's rectangle before scaling
};

struct NailRecord {
  std::string colour;         // the colour picture, "" for none
  float alpha = 1;
  std::vector<NailSticker> stickers;
};

inline constexpr size_t kMaxStickers = 32;

std::string write_nail_record(const NailRecord& nail);
// nullopt for an empty text or one that is not a nail record (why says so); a record with
// the stickers that read (why names those left off).
std::optional<NailRecord> read_nail_record(std::string_view text, std::string* why = nullptr);

// The nail on show: the working nail's colour image, and the stickers under `stickers`, a
// child of the working nail (their places composed with its own).
NailRecord record_of(const eng::Image& nail, const eng::Node* stickers);

class NailLook : public eng::Component {
  ENG_COMPONENT(NailLook)
 public:
  std::vector<eng::Ref<eng::Node>> Slots;  // finger 0 (the thumb) first
  eng::Vec2 NailSize{420, 560};            // the working nail's rectangle in the studio

  void Refresh();  // builds the stored nails again
  int shown() const { return shown_; }  // nails built by the last Refresh

  void on_enable() override { Refresh(); }
  static void reflect(eng::TypeBuilder<NailLook>& t);

 private:
  int shown_ = 0;
};

}  // namespace salon
