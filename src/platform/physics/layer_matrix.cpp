// Layers: the interaction matrix, its reading from physics.json, and layer masks by name.
#include <nlohmann/json.hpp>

#include "platform/data/json_file.h"

#include "platform/core/world.h"
#include "platform/physics/physics_world.h"

namespace ka {

// Holds which of the 32 collision layers interact, one bit row per layer, and loads those rules
// from JSON text. A new matrix starts with every bit set, so rules only take pairs away. Loading
// checks the whole text, resolves layer names to indices and applies the ignore pairs to a fresh
// matrix, which replaces the live one only at the end. The mask functions give queries the same
// bit layout: bit n stands for layer n.
LayerMatrix::LayerMatrix() {
  for (auto& r : rows_) r = ~0u;
}

bool LayerMatrix::Interact(int a, int b) const {
  // A layer outside 0 to 31 has no row, so it counts as interacting with everything; this also
  // keeps the shift below in range.
  if (a < 0 || a > 31 || b < 0 || b > 31) return true;
  return (rows_[a] >> b) & 1u;
}

void LayerMatrix::Ignore(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (ignore) {
    // Both rows change together so that Interact(a, b) equals Interact(b, a): Ignore(3, 5) clears
    // bit 5 of row 3 and bit 3 of row 5.
    rows_[a] &= ~(1u << b);
    rows_[b] &= ~(1u << a);
  } else {
    rows_[a] |= 1u << b;
    rows_[b] |= 1u << a;
  }
}

unsigned LayerMatrix::MaskFor(int layer) const {
  if (layer < 0 || layer > 31) return ~0u;
  return rows_[layer];
}

bool PhysicsWorld::LoadLayerConfig(const std::string& text, const std::string& fileName) {
  auto fail = [&](const std::string& what) {
    configError_ = json_file::TidyLine(fileName + ": " + what);
    return false;
  };
  nlohmann::json doc;
  std::string parseError;
  if (!json_file::Parse(text, doc, parseError)) return fail(parseError);
  if (!doc.is_object()) return fail("the top level must be an object");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "layers" && it.key() != "ignore")
      return fail("unknown key \"" + json_file::EchoText(it.key()) +
                  "\" (the file has \"layers\" and \"ignore\")");
  // Filled apart from layers_, so an error in any later entry returns with the previous rules
  // still in force.
  LayerMatrix m;
  std::vector<std::string> names;
  if (doc.contains("layers")) {
    if (!doc["layers"].is_array()) return fail("layers: must be an array of names");
    if (doc["layers"].size() > World::kMaxLayers)
      return fail("layers: at most " + std::to_string(World::kMaxLayers) + " layers, got " +
                  std::to_string(doc["layers"].size()));
    for (size_t i = 0; i < doc["layers"].size(); ++i) {
      auto& n = doc["layers"][i];
      if (!n.is_string()) return fail("layers[" + std::to_string(i) + "]: must be a string");
      names.push_back(n.get<std::string>());
    }
  } else {
    names = world_.layerNames();
  }
  auto find = [&](const std::string& n) {
    // Unnamed slots are skipped, so an empty string in a pair is an unknown layer; of two equal
    // names the lower index wins.
    for (size_t i = 0; i < names.size() && i < World::kMaxLayers; ++i)
      if (!names[i].empty() && names[i] == n) return static_cast<int>(i);
    return -1;
  };
  if (doc.contains("ignore")) {
    auto& ig = doc["ignore"];
    if (!ig.is_array()) return fail("ignore: must be an array of [layer, layer] pairs");
    for (size_t i = 0; i < ig.size(); ++i) {
      const std::string where = "ignore[" + std::to_string(i) + "]: ";
      auto& p = ig[i];
      if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
        return fail(where + "must be a pair of layer names");
      int a = find(p[0].get<std::string>()), b = find(p[1].get<std::string>());
      if (a < 0)
        return fail(where + "unknown layer \"" + json_file::EchoText(p[0].get<std::string>()) +
                    "\"");
      if (b < 0)
        return fail(where + "unknown layer \"" + json_file::EchoText(p[1].get<std::string>()) +
                    "\"");
      m.Ignore(a, b);
    }
  }
  layers_ = m;
  configError_.clear();
  return true;
}

unsigned PhysicsWorld::GetMask(std::initializer_list<std::string_view> names) const {
  unsigned mask = 0;
  for (auto n : names) {
    int l = world_.LayerFromName(n);
    // A name that resolves to no layer adds no bit. Layers 2 and 4 give 4 + 16 = 20; an empty list
    // gives 0.
    if (l >= 0 && l <= 31) mask |= 1u << l;
  }
  return mask;
}

}  // namespace ka
