/*
 * Copies one component field, found by name through the registry, into a Text on the same object.
 * Each LateUpdate splits Field at its first dot, looks for a component of that type on Target,
 * formats the value and writes it if the text would change. A lookup that fails is logged once per
 * FieldText.
 */
#include "platform/ui/field_text.h"

#include <cmath>
#include <cstdio>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/ui/text.h"

namespace ka {

namespace {

// Examples: 2.9999999 reads "3" and 2.5 reads "2.50". Kinds without a case here show as "?".
std::string ToText(const FieldValue& v) {
  switch (v.kind) {
    case FieldKind::Bool:
      return v.b ? "true" : "false";
    case FieldKind::Int:
      return std::to_string(v.i);
    case FieldKind::Float: {
      char buf[32];
      // Whole values read as whole numbers; others with two decimals.
      if (std::fabs(v.f - std::round(v.f)) < 1e-6)
        std::snprintf(buf, sizeof(buf), "%.0f", v.f);
      else
        std::snprintf(buf, sizeof(buf), "%.2f", v.f);
      return buf;
    }
    case FieldKind::String:
      return v.s;
    default:
      return "?";
  }
}

}  // namespace

void FieldText::LateUpdate() {
  SceneObject* target = Target.get();
  auto* text = object().GetComponent<Text>();
  // A missing target or Text is passed over silently and tried again next frame.
  if (!target || !text) return;
  auto dot = Field.find('.');
  std::string type = Field.substr(0, dot);
  // Without a dot the whole of Field is taken as the type and the field name stays empty.
  std::string name = dot == std::string::npos ? "" : Field.substr(dot + 1);
  const Registry& registry = world().registry();
  for (auto& c : target->components()) {
    const TypeInfo* info = registry.TypeOf(*c);
    if (!info || info->name != type) continue;
    const FieldInfo* field = info->FindField(name);
    // Only the first component of the type is considered; if it lacks a readable field, the search
    // stops and falls through to the warning.
    if (!field || !field->get) break;
    std::string shown = Format;
    std::string value = ToText(field->get(*c));
    // Only the first "{0}" is replaced; a format without one gets the value appended.
    if (auto at = shown.find("{0}"); at != std::string::npos)
      shown.replace(at, 3, value);
    else
      shown += value;
    if (shown != text->text()) text->SetText(shown);
    return;
  }
  // warned_ is not reset, so a wrong name does not fill the log every frame.
  if (!warned_) {
    warned_ = true;
    world().log().Write(object().path() + ": FieldText: Field: " + target->name() + " has no \"" +
                        Field + "\"");
  }
}

void FieldText::Reflect(TypeBuilder<FieldText>& t) {
  t.Field("Target", &FieldText::Target)
      .Field("Field", &FieldText::Field)
      .Field("Format", &FieldText::Format);
}

}  // namespace ka
