// Trigger contacts: the broad phase finds exactly the contacts that testing every pair of
// shapes finds, and they begin in the same order, on random fields of circles and boxes
// (turned, scaled, nested, two shapes on one node, shapes switched off and on) that move
// from frame to frame.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/collider.h"
#include "tests/support/engine_world.h"

namespace {

using Contact = std::pair<unsigned long long, unsigned long long>;  // who was told, about whom

class ContactLog final : public eng::Component {
  ENG_COMPONENT(ContactLog)
 public:
  std::vector<Contact>* log = nullptr;
  void on_trigger_enter(eng::Collider2D& other) override { log->emplace_back(node().id(), other.id()); }
  static void reflect(eng::TypeBuilder<ContactLog>&) {}
};

// The contacts that begin this frame by the plain rule: every pair of shapes of different
// nodes, in scene order (i before k), whose bounding circles meet and that overlap now and
// did not last frame. Each tells
// both nodes, the first shape's node first.
std::vector<Contact> brute_force(eng::World& w, std::set<Contact>& touching) {
  std::vector<eng::Collider2D*> shapes;
  for (eng::Collider2D* c : w.find_all<eng::Collider2D>())
    if (c->is_active_and_enabled()) shapes.push_back(c);
  std::set<Contact> now;
  std::vector<Contact> began;
  for (size_t i = 0; i < shapes.size(); ++i)
    for (size_t k = i + 1; k < shapes.size(); ++k) {
      eng::Collider2D *a = shapes[i], *b = shapes[k];
      if (&a->node() == &b->node()) continue;
      eng::Vec2 ca, cb;
      float ra, rb;
      a->bounds(ca, ra);
      b->bounds(cb, rb);
      if ((ca - cb).length() > ra + rb || !a->overlaps(*b)) continue;
      const Contact key{std::min(a->id(), b->id()), std::max(a->id(), b->id())};
      now.insert(key);
      if (touching.count(key)) continue;
      began.emplace_back(a->node().id(), b->id());
      began.emplace_back(b->node().id(), a->id());
    }
  touching = now;
  return began;
}

TEST(TriggerContacts, BroadPhaseBeginsTheSameContactsInTheSameOrderAsEveryPair) {
  struct Case {
    int shapes;
    float spread;  // field size: small fields crowd the shapes together
    unsigned seed;
  };
  const Case cases[] = {{2, 50, 1}, {12, 200, 2}, {60, 600, 3}, {150, 900, 4}, {300, 3000, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shapes << " shapes over " << c.spread);
    test::EngineWorld ew;
    ew.registry.add<ContactLog>();
    std::vector<Contact> log;
    std::mt19937 rng(c.seed);
    std::uniform_real_distribution<float> pos(-c.spread, c.spread), unit(0, 1);
    std::vector<eng::Node*> nodes;
    std::vector<eng::Collider2D*> all;
    eng::Node* group = ew.w().create_node("Group");
    group->set_local_scale({1.5f, 0.8f, 1});
    group->set_local_rotation(20);
    for (int i = 0; i < c.shapes; ++i) {
      eng::Node* parent = unit(rng) < 0.3f ? group : nullptr;
      eng::Node* n = ew.w().create_node("Shape" + std::to_string(i), parent);
      n->set_local_position({pos(rng), pos(rng), 0});
      n->set_local_rotation(unit(rng) < 0.5f ? 0 : unit(rng) * 360);
      if (unit(rng) < 0.2f) n->set_local_scale({0.5f + unit(rng), 0.5f + unit(rng), 1});
      n->add_component<ContactLog>().log = &log;
      const int count = unit(rng) < 0.15f ? 2 : 1;
      for (int s = 0; s < count; ++s) {
        if (unit(rng) < 0.5f) {
          auto& circle = n->add_component<eng::CircleCollider2D>();
          circle.radius = 5 + unit(rng) * 40;
          circle.offset = {unit(rng) * 10, 0};
          all.push_back(&circle);
        } else {
          auto& box = n->add_component<eng::BoxCollider2D>();
          box.size = {10 + unit(rng) * 80, 10 + unit(rng) * 60};
          all.push_back(&box);
        }
      }
      nodes.push_back(n);
    }
    std::set<Contact> touching;
    size_t contacts = 0;
    for (int frame = 0; frame < 40; ++frame) {
      for (eng::Node* n : nodes) {
        eng::Vec3 p = n->local_position();
        n->set_local_position({p.x + (unit(rng) - 0.5f) * 30, p.y + (unit(rng) - 0.5f) * 30, 0});
      }
      if (frame % 7 == 3) all[rng() % all.size()]->set_enabled(false);
      if (frame % 7 == 5) all[rng() % all.size()]->set_enabled(true);
      if (frame == 20) group->set_local_rotation(-35);
      const std::vector<Contact> expected = brute_force(ew.w(), touching);
      log.clear();
      ew.step();
      ASSERT_EQ(log, expected) << "frame " << frame;
      contacts += expected.size();
    }
    if (c.shapes > 2) EXPECT_GT(contacts, 0u);  // the fixture makes contacts
  }
}

}  // namespace

namespace {

// A box turned inside a parent of uneven scale is a slanted parallelogram whose long diagonal
// is not always the one from its first corner to its third: a shape near its far tip touches.
TEST(TriggerContacts, ASlantedBoxIsBoundedByItsLongerDiagonal) {
  test::EngineWorld ew;
  ew.registry.add<ContactLog>();
  std::vector<Contact> log;
  eng::Node* stretched = ew.w().create_node("Stretched");
  stretched->set_local_scale({4, 1, 1});
  eng::Node* slanted = ew.w().create_node("Slanted", stretched);
  slanted->set_local_rotation(45);
  slanted->add_component<eng::BoxCollider2D>().size = {10, 10};  // tips at x = -28.3 and 28.3
  slanted->add_component<ContactLog>().log = &log;
  eng::Node* near_tip = ew.w().create_node("NearTip");
  near_tip->set_local_position({25, 0, 0});
  near_tip->add_component<eng::BoxCollider2D>().size = {2, 2};
  near_tip->add_component<ContactLog>().log = &log;
  ew.step();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, slanted->id());
  EXPECT_EQ(log[1].first, near_tip->id());
}

}  // namespace
