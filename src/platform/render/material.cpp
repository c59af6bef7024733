/*
 * Materials pass from JSON text to per-renderer draw state in two stages. LoadText checks the
 * whole document into a temporary list and only then stores it by name, so a failed load leaves
 * the library as it was. Resolve later merges one stored material with a renderer's optional
 * overrides and tint, and settles whether it draws blended. Blend factors from a file are
 * range-checked on load, those from overrides in Resolve.
 */
#include "platform/render/material.h"
#include "platform/core/text_file.h"
#include "platform/data/json_file.h"

#include <nlohmann/json.hpp>

namespace ka {

// Each kind of value has its own map, so a name set as a float is not found here. A missing name
// gives the fallback and inserts nothing.
Color MaterialPropertyBlock::GetColor(const std::string& name, Color fallback) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? fallback : it->second;
}
float MaterialPropertyBlock::GetFloat(const std::string& name, float fallback) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? fallback : it->second;
}
int MaterialPropertyBlock::GetInt(const std::string& name, int fallback) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? fallback : it->second;
}
void MaterialPropertyBlock::Clear() {
  colors_.clear();
  floats_.clear();
  ints_.clear();
}

namespace {

// A number outside 0 to 10, say 12, has no enumerator to cast to, so the caller's fallback stands
// in.
BlendFactor ToBlend(int v, BlendFactor fallback) {
  return v >= 0 && v <= 10 ? static_cast<BlendFactor>(v) : fallback;
}

// Scene code may write a number under either kind; the shader honours whichever is present.
float Number(const MaterialPropertyBlock& b, const std::string& name, float fallback) {
  // The float wins when both kinds hold the name: "_Mode" as float 3 and as int 0 gives 3.
  if (b.HasFloat(name)) return b.GetFloat(name);
  if (b.HasInt(name)) return static_cast<float>(b.GetInt(name));
  return fallback;
}

}  // namespace

// `o` may be null, meaning no overrides. A mode override does not change the blend factors or the
// depth flag; those follow from the mode only in LoadText.
ResolvedMaterial Resolve(const Material& m, const MaterialPropertyBlock* o, Color tint) {
  ResolvedMaterial r;
  Color base = m.color;
  r.mode = m.mode;
  // Kept as floats so Number can read an override of either kind; the factors are truncated back
  // to int below, so 5.9 counts as 5.
  float src = static_cast<float>(m.srcBlend), dst = static_cast<float>(m.dstBlend);
  float zw = static_cast<float>(m.zWrite);
  if (o) {
    base = o->GetColor("_Color", base);
    r.mode = Number(*o, "_Mode", r.mode);
    src = Number(*o, "_SrcBlend", src);
    dst = Number(*o, "_DstBlend", dst);
    zw = Number(*o, "_ZWrite", zw);
  }
  // The tint multiplies an overriding colour as well: "_Color" red 0.5 with tint red 0.5 gives
  // 0.25.
  r.color = {base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a};
  r.srcBlend = ToBlend(static_cast<int>(src), BlendFactor::One);
  r.dstBlend = ToBlend(static_cast<int>(dst), BlendFactor::Zero);
  r.zWrite = zw != 0;
  // Fade and transparent modes blend; so does any blend state that reads the destination.
  r.transparent = r.mode >= 2 || r.dstBlend != BlendFactor::Zero;
  // An opaque result ignores the requested source factor. With mode 0 and factors 5 and 0, the
  // source would otherwise be scaled by its own alpha.
  if (!r.transparent) {
    r.srcBlend = BlendFactor::One;
    r.dstBlend = BlendFactor::Zero;
  }
  r.smoothness = m.smoothness;
  r.emission = m.emission;
  r.unlit = m.unlit;
  return r;
}

// The entry exists before any file is loaded, and a file may replace it with its own "Default".
MaterialLibrary::MaterialLibrary() {
  Material d;
  d.name = "Default";
  d.color = {0.8f, 0.8f, 0.8f, 1};
  Add(d);
}

const Material* MaterialLibrary::Find(const std::string& name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : &it->second;
}

// `at` throws on a missing key, so this relies on the constructor's entry and on no method
// removing materials.
const Material& MaterialLibrary::Default() const {
  return materials_.at("Default");
}

// Replaces the whole entry, without merging fields. Map nodes stay put, so a pointer from an
// earlier Find then sees the new content.
void MaterialLibrary::Add(Material m) {
  std::string n = m.name;
  materials_[n] = std::move(m);
}

std::vector<std::string> MaterialLibrary::Names() const {
  std::vector<std::string> out;
  for (auto& [n, m] : materials_) out.push_back(n);
  return out;
}

namespace {

using nlohmann::json;

// `out` is written only on success, and alpha is 1 when the value gives just three components.
bool ReadColor(const json& v, Color& out) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    unsigned vals[4] = {0, 0, 0, 255};
    // `i` steps over digit pairs: "#ff8000" reads "ff", "80" and "00" at i = 0, 2 and 4 into the
    // first three slots, leaving alpha at 255. Nine characters fill the fourth too.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      char* end = nullptr;
      std::string byte = s.substr(i + 1, 2);
      unsigned long x = std::strtoul(byte.c_str(), &end, 16);
      // strtoul stops at the first character that is no hex digit, so a leftover as in "1g"
      // rejects the colour.
      if (!end || *end) return false;
      vals[i / 2] = static_cast<unsigned>(x);
    }
    out = {vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f};
    return true;
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < v.size(); ++i)
    if (!json_file::ToFloat(v[i], c[i])) return false;
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace

bool MaterialLibrary::LoadText(const std::string& text, const std::string& fileName,
                               std::string& error) {
  json doc;
  std::string why;
  if (!json_file::Parse(text, doc, why)) {
    error = fileName + ": -: " + why;
    return false;
  }
  // `contains` comes first because operator[] on a mutable document would insert a missing key.
  if (!doc.is_object() || !doc.contains("materials") || !doc["materials"].is_object()) {
    error = fileName + ": expected an object with a \"materials\" object";
    return false;
  }
  if (std::string k = json_file::UnknownKey(doc, {"materials", "comment"}); !k.empty()) {
    error = fileName + ": " + json_file::EchoText(k) +
            ": unknown key (the file holds \"materials\" and \"comment\")";
    return false;
  }
  // Materials wait here until all have passed; an error in the second one discards the first as
  // well.
  std::vector<Material> loaded;
  for (auto it = doc["materials"].begin(); it != doc["materials"].end(); ++it) {
    std::string where = fileName + ": " + json_file::EchoText(it.key());
    if (!it->is_object()) {
      error = where + ": expected an object";
      return false;
    }
    Material m;
    m.name = it.key();
    const json& o = *it;
    // -1 marks a key that was not given. The values wait until the loop ends because keys come
    // sorted, "DstBlend" before "Mode", and the mode's defaults must not overwrite them.
    int src = -1, dst = -1, zw = -1;  // explicit values win over what the mode implies
    for (auto f = o.begin(); f != o.end(); ++f) {
      const std::string& k = f.key();
      auto fail = [&](const char* what) {
        error = where + ": " + json_file::EchoText(k) + ": " + what;
        return false;
      };
      if (k == "Color" || k == "Emission") {
        if (!ReadColor(*f, k == "Color" ? m.color : m.emission))
          return fail("expected [r, g, b], [r, g, b, a] or \"#rrggbb\"");
      } else if (k == "Mode") {
        if (!f->is_number() || !(f->get<double>() >= 0 && f->get<double>() <= 3))
          return fail("expected 0 (opaque), 1 (cutout), 2 (fade) or 3 (transparent)");
        m.mode = f->get<float>();
      } else if (k == "SrcBlend" || k == "DstBlend") {
        if (!f->is_number_integer() || f->get<int64_t>() < 0 || f->get<int64_t>() > 10 ||
            (f->is_number_unsigned() && f->get<uint64_t>() > 10))
          return fail("expected a blend factor 0 to 10");
        (k == "SrcBlend" ? src : dst) = f->get<int>();
      } else if (k == "ZWrite") {
        if (!f->is_boolean() && !(f->is_number_integer() && (*f == 0 || *f == 1)))
          return fail("expected 0 or 1");
        zw = f->is_boolean() ? (f->get<bool>() ? 1 : 0) : f->get<int>();
      } else if (k == "Smoothness") {
        if (!f->is_number() || !(f->get<double>() >= 0 && f->get<double>() <= 1))
          return fail("expected a number from 0 to 1");
        m.smoothness = f->get<float>();
      } else if (k == "Unlit") {
        if (!f->is_boolean()) return fail("expected true or false");
        m.unlit = f->get<bool>();
      } else {
        return fail("unknown material property");
      }
    }
    // For example, "Mode" 2 with "DstBlend" 1 first gets factors 5 and 10 without depth writes,
    // then ends with 5 and 1, still without depth writes.
    if (m.mode >= 2) {
      m.srcBlend = static_cast<int>(BlendFactor::SrcAlpha);
      m.dstBlend = static_cast<int>(BlendFactor::OneMinusSrcAlpha);
      m.zWrite = 0;
    }
    if (src >= 0) m.srcBlend = src;
    if (dst >= 0) m.dstBlend = dst;
    if (zw >= 0) m.zWrite = zw;
    loaded.push_back(std::move(m));
  }
  for (auto& m : loaded) Add(std::move(m));
  return true;
}

bool MaterialLibrary::LoadFile(const std::string& path, std::string& error) {
  auto text = ReadTextFile(path);
  if (!text) {
    error = path + ": cannot be read";
    return false;
  }
  return LoadText(*text, path, error);
}

}  // namespace ka
