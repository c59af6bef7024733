/*
 * Checks how the list of bought characters becomes text, is read back, and is set through its
 * registered field. The static functions are tested on plain lists, the component in a small
 * world. The writer has one exact form, while the reader accepts other spacing and unknown
 * members. Both the reader and the field setter take a new list whole or leave the old one as it
 * was.
 */
#include "economy/buyed_characters.h"

#include <gtest/gtest.h>

#include "game_registry.h"
#include "platform/data/registry.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// Compared character by character: no blanks, and an empty list still writes its member with [].
TEST(BuyedCharactersText, WritesTheCompactJsonForm) {
  struct Case {
    std::vector<bool> list;
    const char* text;
  };
  const Case cases[] = {
      {{}, R"({"CharactersPurchased":[]})"},
      {{true}, R"({"CharactersPurchased":[true]})"},
      {{false, true, false}, R"({"CharactersPurchased":[false,true,false]})"},
      {{false, false, true}, R"({"CharactersPurchased":[false,false,true]})"},
      {{false, false, false, true}, R"({"CharactersPurchased":[false,false,false,true]})"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuyedCharacters::ToJson(c.list), c.text);
}

// The list starts filled so that a missing member, which keeps it, can be told from an empty
// array, which clears it. When the member appears twice the last one wins, and its name used as
// another member's value does not count.
TEST(BuyedCharactersText, ReadingOverwritesOnlyPresentMembers) {
  struct Case {
    const char* text;
    std::vector<bool> expected;  // starting from {true, true}
  };
  const Case cases[] = {
      {R"({"CharactersPurchased":[]})", {}},
      {R"({})", {true, true}},
      {R"({"CharactersPurchased":[false,true,false]})", {false, true, false}},
      {" { \"CharactersPurchased\" : [ true , false ] }\n", {true, false}},
      {R"({"Other":[1,2,{"x":null}],"CharactersPurchased":[false]})", {false}},
      {R"({"Other":"CharactersPurchased"})", {true, true}},
      {R"({"CharactersPurchased":[true],"CharactersPurchased":[false,false]})", {false, false}},
  };
  for (const Case& c : cases) {
    std::vector<bool> list{true, true};
    std::string error;
    EXPECT_TRUE(BuyedCharacters::FromJson(c.text, list, &error)) << c.text << ": " << error;
    EXPECT_EQ(list, c.expected) << c.text;
  }
}

// Several of these fail only after valid entries, as [true,1] does at its second one, so the
// reader must not store entries before the whole text has passed. A half-read list would begin
// with true and differ from the starting {false, true}.
TEST(BuyedCharactersText, TextThatIsNotTheJsonFormChangesNothing) {
  const char* bad[] = {
      "",
      "not json",
      "[true,false]",
      "{",
      R"({"CharactersPurchased":[true,false)",
      R"({"CharactersPurchased":[true,1]})",
      R"({"CharactersPurchased":[true,"false"]})",
      R"({"CharactersPurchased":true})",
      R"({"CharactersPurchased":null})",
      R"({"CharactersPurchased":[tru]})",
      R"({"CharactersPurchased":[true,]})",
      R"({"CharactersPurchased":[true]} extra)",
      R"({"CharactersPurchased":[true]}{})",
      R"({CharactersPurchased:[true]})",
  };
  for (const char* text : bad) {
    std::vector<bool> list{false, true};
    std::string error;
    EXPECT_FALSE(BuyedCharacters::FromJson(text, list, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(list, (std::vector<bool>{false, true})) << text;
  }
}

TEST(BuyedCharactersText, RoundTripsThroughTheComponent) {
  testing::TestWorld tw(RegisterAllTypes);
  auto* b = tw.Make("Shop").AddComponent<BuyedCharacters>();
  b->CharactersPurchased = {true, false, false, true, true};
  std::string text = b->ToJson();
  // Cleared so that the values compared below can only have come from the text.
  b->CharactersPurchased.clear();
  ASSERT_TRUE(b->FromJson(text));
  EXPECT_EQ(b->CharactersPurchased, (std::vector<bool>{true, false, false, true, true}));
}

// The field is looked up by the names used in scene data, so renaming the type or the member in
// the registry breaks this test.
TEST(BuyedCharactersText, SceneValueLoadsThroughTheRegistry) {
  testing::TestWorld tw(RegisterAllTypes);
  const TypeInfo* info = tw->registry().Find("BuyedCharacters");
  ASSERT_NE(info, nullptr);
  const FieldInfo* field = info->FindField("CharactersPurchased");
  ASSERT_NE(field, nullptr);
  auto* b = tw.Make("Shop").AddComponent<BuyedCharacters>();

  FieldValue list;
  list.kind = FieldKind::List;
  list.list = {FieldValue::Bool(true), FieldValue::Bool(false), FieldValue::Bool(true)};
  ASSERT_TRUE(field->set(*b, list));
  EXPECT_EQ(b->CharactersPurchased, (std::vector<bool>{true, false, true}));
  FieldValue back = field->get(*b);
  ASSERT_EQ(back.list.size(), 3u);
  EXPECT_TRUE(back.list[0].b);
  EXPECT_FALSE(back.list[1].b);

  // Three good entries followed by an integer: 1 is not converted to true, and the good entries
  // are not applied either.
  list.list.push_back(FieldValue::Int(1));
  EXPECT_FALSE(field->set(*b, list)) << "a non-boolean entry is a data error";
  EXPECT_EQ(b->CharactersPurchased, (std::vector<bool>{true, false, true}));
}

}  // namespace
}  // namespace ka
