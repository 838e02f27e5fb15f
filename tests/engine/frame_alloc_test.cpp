// A steady frame must not touch the heap: every allocation made while frames run is
// counted by the global operator new that allocation_counter.h puts in this program.
#include <gtest/gtest.h>

#include "../support/allocation_counter.h"
#include "eng/action.h"
#include "eng/label.h"
#include "eng/layer.h"
#include "eng/menu.h"
#include "eng/sprite.h"
#include "engine_fixture.h"

namespace {

using enginetest::EngineTest;

class FrameAllocationTest : public EngineTest {};

class Ticking : public eng::Node {
public:
    void Update(float dt) override { elapsed += dt; }
    float elapsed = 0.0f;
};

TEST_F(FrameAllocationTest, AnIdleFrameAllocatesNothing) {
    // A typical screen: a touch layer with sprites, labels, a menu, a ticking node, a
    // frame handler and a long action.
    eng::Scene* scene = RunScene();
    eng::Layer* layer = eng::Layer::Create();
    layer->SetTouchEnabled(true);
    scene->AddChild(layer);
    for (int i = 0; i < 50; ++i) {
        eng::Sprite* sprite = eng::Sprite::Create("box.png");
        ASSERT_NE(sprite, nullptr);
        sprite->SetPosition(static_cast<float>(i * 10), 100);
        layer->AddChild(sprite, i % 3);
    }
    layer->AddChild(eng::TextLabel::Create("AB\nBA", "test_font.fnt", eng::TextAlign::Center), 5);
    eng::Menu* menu = eng::Menu::Create();
    menu->AddItem(
        eng::MenuLabel::Create(eng::TextLabel::Create("A", "test_font.fnt"), [](eng::MenuItem*) {}));
    layer->AddChild(menu, 6);
    auto* ticking = eng::MakeAtFrameEnd<Ticking>();
    layer->AddChild(ticking);
    ticking->ScheduleUpdate();
    float handled = 0.0f;
    eng::Runtime::Inst().AddFrameHandler(-100, [&handled](float dt) { handled += dt; });
    layer->RunAction(eng::MoveTo::Create(100.0f, {50, 0}));
    Frames(3);  // settle: the first steps, the frame-end release

    const long before = testsupport::AllocationCount();
    Frames(30);
    EXPECT_EQ(testsupport::AllocationCount() - before, 0);
    EXPECT_GT(ticking->elapsed, 0.0f);
    EXPECT_GT(handled, 0.0f);
    EXPECT_GT(layer->Position().x, 0.0f);
    EXPECT_GT(eng::Runtime::Inst().QuadsLastFrame(), 50);
}

}  // namespace
