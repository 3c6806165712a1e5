// The nail studio on its real scene, for tests that play it: the paths of its fingers and
// controls, and decorating a nail the way a player does (a finger, a colour, maybe a sticker
// kept, the nail fitted).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "game/nails/nail_art.h"
#include "tests/support/game_world.h"

namespace test {

struct NailStudio : GameWorld {
  salon::NailArt* art = nullptr;
  NailStudio() {
    EXPECT_TRUE(load("NailArtScene"));
    step();
    art = salon::nail_art(w());
  }
  eng::Node* n(std::string_view path) { return node(path); }
  bool active(std::string_view path) {
    eng::Node* x = n(path);
    return x && x->active_in_hierarchy();
  }
  void tap_path(std::string_view path) {
    ASSERT_NE(n(path), nullptr) << path;
    tap(*n(path));
  }
  std::string finger_button(int i) { return "/Canvas/Stage/Hand/FingerButton" + std::to_string(i); }
  eng::Node* controls() { return n("/Canvas/Stage/Finger/WorkingNail/Controls")->child(1); }
  // Chooses finger i, a colour and a sticker, keeps the sticker and fits the nail.
  void decorate(int i, bool with_sticker = true) {
    tap_path(finger_button(i));
    run(0.8);
    tap_path("/Canvas/Tools/Lists/ColourList/Item0" + std::to_string(i % 6));
    run(0.7);
    if (with_sticker) {
      tap_path("/Canvas/Tools/Tab1");
      step();
      tap_path("/Canvas/Tools/Lists/GemList/Item0" + std::to_string(i % 6));
      step();
      eng::Node* frame = controls();
      ASSERT_NE(frame, nullptr);
      tap(*frame->find("Keep"));
      step();
    }
    tap_path("/Canvas/Controls/DoneButton");
    run(1.6);
  }
};

}  // namespace test
