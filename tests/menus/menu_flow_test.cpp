// The start-up scene opens the menu; the plain menu's Play opens the first level and Quit ends.
#include <gtest/gtest.h>

#include "game_registry.h"
#include "menus/simple_menu.h"
#include "platform/data/scene_manager.h"
#include "platform/input/input_system.h"
#include "platform/prefs/prefs_store.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

constexpr float kDt = 1.0f / 60.0f;

TEST(MenuFlow, TheFirstSceneOfTheBuildOrderOpensTheMenu) {
  testing::TestWorld tw(RegisterAllTypes);
  const auto& order = tw->scenes().buildOrder();
  ASSERT_FALSE(order.empty());
  ASSERT_TRUE(tw->scenes().LoadNow(order.front()).ok);
  tw.Step(2, kDt);
  EXPECT_EQ(tw->scenes().activeName(), "Menu");
  EXPECT_NE(tw->FindComponent<SimpleMenu>(), nullptr);
}

TEST(MenuFlow, PlayOpensGameAndQuitAsksToQuit) {
  testing::TestWorld tw(RegisterAllTypes);
  tw->ensureSystem<PrefsStore>().SetInt("ToMenu", 1);
  auto& input = tw->ensureSystem<InputSystem>();
  input.setCursorLocked(true);
  input.setCursorVisible(false);
  ASSERT_TRUE(tw->scenes().LoadNow("Menu").ok);
  tw.Step(1, kDt);
  // A level left through its menu button locked the cursor and left its marker.
  EXPECT_FALSE(input.cursorLocked());
  EXPECT_TRUE(input.cursorVisible());
  EXPECT_FALSE(tw->ensureSystem<PrefsStore>().HasKey("ToMenu"));
  tw->FindComponent<SimpleMenu>()->Quit();
  EXPECT_TRUE(tw->app().quitRequested);
  tw->FindComponent<SimpleMenu>()->Play();
  tw.Step(1, kDt);
  EXPECT_EQ(tw->scenes().activeName(), "Game");
}

}  // namespace
}  // namespace ka
