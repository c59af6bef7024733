/*
 * Turns JSON text into animation controllers and skeleton descriptors, or into one error message
 * that names the file and the place in it. A controller is read in a fixed order: parameters,
 * clips, then layers, each with its states before its transitions, because layers look up names
 * gathered earlier and store them as indexes. The parser fills a Controller in place and keeps the
 * first error; the load functions hand a result out only after complete success. The small find
 * functions turn a name or hash into an index, with -1 for no match, or into a bone pointer, with
 * null for none.
 */
#include "platform/anim/anim_data.h"
#include "platform/core/text_file.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/anim/animation_graph.h"
#include "platform/data/json_file.h"
#include "platform/data/registry.h"

namespace ka {

using Json = nlohmann::json;

// Names are compared exactly, case included. ParseState refuses a second state of the same name,
// so at most one entry can match in a parsed layer.
int LayerDef::FindState(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

// Searches by the hash that AnimationGraph::StringToHash gives, not by name, so a caller holding
// text must hash it first, as ParamOf does.
int Controller::FindParam(int id) const {
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].id == id) return static_cast<int>(i);
  return -1;
}

int Controller::FindClip(std::string_view n) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == n) return static_cast<int>(i);
  return -1;
}

// The pointer refers into the bones vector and goes stale when that vector reallocates or is
// destroyed. The first matching entry wins.
const Avatar::Bone* Avatar::Find(std::string_view b) const {
  for (auto& x : bones)
    if (x.bone == b) return &x;
  return nullptr;
}

namespace {

/// A number that fits a float (non-finite values are refused, not carried into a clip).
bool IsFloat(const Json& j) {
  float x = 0;
  return json_file::ToFloat(j, x);
}

// Reads exactly n numbers: with n = 3, both [0, 1] and [0, 1, 2, 3] are refused. On failure part
// of out may already be written, so callers may use it only after true.
bool Numbers(const Json& j, size_t n, float* out) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!json_file::ToFloat(j[i], out[i])) return false;
  return true;
}

/// Builds a controller from its JSON, stopping at the first problem with a message that names
/// the file and the place in it.
class ControllerParser {
 public:
  ControllerParser(const std::string& file, const Registry& registry)
      : file_(file), registry_(registry) {}

  // Stays empty until the first problem; ParseController copies it out when Parse returns false.
  std::string error;

  // The constant false result lets callers report and leave in one return statement. Only the
  // first message is kept, so a later, vaguer report cannot replace the precise one.
  bool Fail(const std::string& where, const std::string& what) {
    // Names come from the file: a megabyte name or binary bytes must not reach the log.
    if (error.empty())
      error =
          file_ + ": " + json_file::EchoText(where, 200) + ": " + json_file::EchoText(what, 300);
    return false;
  }

  // Fills c in place and may leave it half built when it returns false, so the caller has to drop
  // it then.
  bool Parse(const Json& doc, Controller& c) {
    if (!doc.is_object()) return Fail("-", "an animation controller file holds one JSON object");
    static const char* kKeys[] = {"parameters", "clips", "layers", "comment"};
    // Runs before the required parts are looked for, so a misspelt "layer" is reported as an
    // unknown key and not as a missing list.
    for (auto& [k, v] : doc.items()) {
      (void)v;
      if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* x) { return k == x; }))
        return Fail(k, "unknown key");
    }
    // States and conditions refer to parameters and clips by index, so both lists must be complete
    // before the first layer is read. Parameters may be left out altogether; clips must be present
    // but may be an empty object.
    if (doc.contains("parameters") && !ParseParams(doc["parameters"], c)) return false;
    if (!doc.contains("clips") || !doc["clips"].is_object())
      return Fail("clips", "needs an object of clips by name");
    for (auto& [name, j] : doc["clips"].items())
      if (!ParseClip(name, j, c)) return false;
    if (!doc.contains("layers") || !doc["layers"].is_array() || doc["layers"].empty())
      return Fail("layers", "needs a non-empty list of layers");
    for (size_t i = 0; i < doc["layers"].size(); ++i)
      if (!ParseLayer(i, doc["layers"][i], c)) return false;
    return true;
  }

 private:
  bool ParseParams(const Json& j, Controller& c) {
    if (!j.is_array()) return Fail("parameters", "must be a list");
    for (size_t i = 0; i < j.size(); ++i) {
      const Json& p = j[i];
      std::string where = "parameters[" + std::to_string(i) + "]";
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
        return Fail(where, "a parameter needs a \"name\"");
      ParamDef d;
      d.name = p["name"].get<std::string>();
      where = "parameter \"" + d.name + "\"";
      d.id = AnimationGraph::StringToHash(d.name);
      // The test compares hashes, so it refuses a repeated name and equally two different names
      // with the same id, which FindParam could not tell apart.
      if (c.FindParam(d.id) >= 0) return Fail(where, "declared twice");
      // The value() call below throws when the key is present with another type, so a non-string
      // has to be refused first. A missing type means float.
      if (p.contains("type") && !p["type"].is_string())
        return Fail(where, "type must be float, int, bool or trigger");
      std::string type = p.value("type", std::string("float"));
      if (type == "float")
        d.type = ParamType::Float;
      else if (type == "int")
        d.type = ParamType::Int;
      else if (type == "bool")
        d.type = ParamType::Bool;
      else if (type == "trigger")
        d.type = ParamType::Trigger;
      else
        return Fail(where, "type \"" + type + "\" is not float, int, bool or trigger");
      // A default must match the declared type: a number fits float or int and is kept in
      // defaultFloat for both, true or false fits only a bool, and a trigger accepts none.
      if (p.contains("default")) {
        const Json& v = p["default"];
        if ((d.type == ParamType::Float || d.type == ParamType::Int) && IsFloat(v))
          d.defaultFloat = v.get<float>();
        else if (d.type == ParamType::Bool && v.is_boolean())
          d.defaultBool = v.get<bool>();
        else
          return Fail(where, "default " + json_file::Echo(v) + " does not fit its type");
      }
      c.params.push_back(std::move(d));
    }
    return true;
  }

  // Gives the bone's index in the controller's shared list, adding the name on first use. Tracks
  // in different clips that move the same bone therefore carry the same index.
  int BoneIndex(Controller& c, const std::string& bone) {
    auto it = std::find(c.bones.begin(), c.bones.end(), bone);
    if (it != c.bones.end()) return static_cast<int>(it - c.bones.begin());
    c.bones.push_back(bone);
    return static_cast<int>(c.bones.size()) - 1;
  }

  // Reads keys made of one time and N values, and lets make build each key from the raw array,
  // where element 0 is the time. An empty list is refused, so a "rot" or "pos" entry that is
  // present yields at least one key.
  template <class Key, size_t N, class Make>
  bool ParseKeys(const Json& j, const std::string& where, std::vector<Key>& out, Make make) {
    if (!j.is_array() || j.empty()) return Fail(where, "keys must be a non-empty list of [t, ...]");
    float prev = -1;
    for (size_t i = 0; i < j.size(); ++i) {
      float v[N + 1];
      if (!Numbers(j[i], N + 1, v))
        return Fail(where + "[" + std::to_string(i) + "]",
                    "a key is [t, " + std::string(N == 3 ? "x, y, z" : "?") + "]");
      if (v[0] < 0 || v[0] > 1)
        return Fail(where + "[" + std::to_string(i) + "]", "key time must be within 0..1");
      // Times must grow strictly: 0, 0.5, 0.5 fails at the third key. Starting prev at -1 lets a
      // first key at time 0 pass.
      if (v[0] <= prev)
        return Fail(where + "[" + std::to_string(i) + "]", "key times must increase");
      prev = v[0];
      out.push_back(make(v));
    }
    return true;
  }

  // Reads one clip and appends it only when it is complete. Key and event times are fractions of
  // the length: in a clip of 2 seconds, 0.25 lies half a second in. Entries left out keep the
  // defaults of Clip.
  bool ParseClip(const std::string& name, const Json& j, Controller& c) {
    std::string where = "clip \"" + name + "\"";
    if (!j.is_object()) return Fail(where, "a clip is an object");
    Clip clip;
    clip.name = name;
    for (auto& [k, v] : j.items()) {
      if (k == "length") {
        if (!IsFloat(v) || v.get<float>() <= 0)
          return Fail(where + ": length", "must be a positive number of seconds");
        clip.length = v.get<float>();
      } else if (k == "loop") {
        if (!v.is_boolean()) return Fail(where + ": loop", "must be true or false");
        clip.loop = v.get<bool>();
      } else if (k == "smooth") {
        if (!v.is_boolean()) return Fail(where + ": smooth", "must be true or false");
        clip.smooth = v.get<bool>();
      } else if (k == "bones") {
        if (!v.is_object()) return Fail(where + ": bones", "must be an object of bone tracks");
        for (auto& [bone, track] : v.items()) {
          std::string tw = where + ": bone \"" + bone + "\"";
          if (!track.is_object()) return Fail(tw, "a track is {\"rot\": [...], \"pos\": [...]}");
          BoneTrack t;
          t.bone = BoneIndex(c, bone);
          for (auto& [tk, tv] : track.items()) {
            if (tk == "rot") {
              // The three values in the file are Euler angles; they are converted once here, so
              // the track holds quaternions.
              if (!ParseKeys<RotationKey, 3>(tv, tw + ": rot", t.rotations, [](const float* x) {
                    return RotationKey{x[0], Quat::Euler(x[1], x[2], x[3])};
                  }))
                return false;
            } else if (tk == "pos") {
              if (!ParseKeys<OffsetKey, 3>(tv, tw + ": pos", t.offsets, [](const float* x) {
                    return OffsetKey{x[0], Vec3{x[1], x[2], x[3]}};
                  }))
                return false;
            } else {
              return Fail(tw + ": " + tk, "unknown key (\"rot\" or \"pos\")");
            }
          }
          // A held pose needs no interpolation: most overlay tracks are one pose kept still.
          auto sameRot = [](const RotationKey& a, const RotationKey& b) {
            // A quaternion and its negative are the same rotation, hence the absolute value. The
            // limit treats keys up to roughly 0.05 degrees apart as equal.
            return std::abs(Dot(a.q, b.q)) > 1 - 1e-7f;
          };
          auto sameOff = [](const OffsetKey& a, const OffsetKey& b) {
            // This is a squared length, so the limit stands for a distance of 1e-6.
            return (a.p - b.p).SqrLength() < 1e-12f;
          };
          // Each key is compared with the first one, not with its neighbour, so a slow drift still
          // counts as movement. Four equal keys shrink to one. With no rotation keys all_of is
          // true without calling front(), and the size stays 0.
          if (std::all_of(t.rotations.begin(), t.rotations.end(),
                          [&](const RotationKey& k) { return sameRot(k, t.rotations.front()); }))
            t.rotations.resize(std::min<size_t>(t.rotations.size(), 1));
          if (std::all_of(t.offsets.begin(), t.offsets.end(),
                          [&](const OffsetKey& k) { return sameOff(k, t.offsets.front()); }))
            t.offsets.resize(std::min<size_t>(t.offsets.size(), 1));
          clip.tracks.push_back(std::move(t));
        }
      } else if (k == "events") {
        if (!v.is_array())
          return Fail(where + ": events", "must be a list of {\"t\": time, \"op\": name}");
        for (size_t i = 0; i < v.size(); ++i) {
          const Json& e = v[i];
          std::string ew = where + ": events[" + std::to_string(i) + "]";
          if (!e.is_object() || !e.contains("t") || !IsFloat(e["t"]) || !e.contains("op") ||
              !e["op"].is_string())
            return Fail(ew, "an event is {\"t\": normalised time, \"op\": operation name}");
          ClipEvent ev{e["t"].get<float>(), e["op"].get<std::string>()};
          ew = where + ": event \"" + ev.op + "\"";
          if (ev.t < 0 || ev.t > 1) return Fail(ew, "time must be within 0..1");
          // Checking at load time makes a mistyped operation name stop the load instead of
          // surfacing when the clip plays. It asks only whether some component type has the
          // operation, not whether the animated object does.
          if (!registry_.HasOperation(ev.op))
            return Fail(ew, "no component type has an operation named \"" + ev.op + "\"");
          clip.events.push_back(std::move(ev));
        }
        // Events end up in time order whatever their order in the file. The sort is stable, so
        // events at the same time stay as written: a at 0.5, b at 0.2, c at 0.5 becomes b, a, c.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.t < b.t; });
      } else if (k != "comment") {
        return Fail(where + ": " + k, "unknown key");
      }
    }
    c.clips.push_back(std::move(clip));
    return true;
  }

  // Records the error itself before returning -1, so callers only have to return false. The comma
  // expression runs Fail, discards its result and yields -1.
  int ClipOf(const Controller& c, const Json& v, const std::string& where) {
    if (!v.is_string()) return Fail(where, "must be a clip name"), -1;
    int i = c.FindClip(v.get<std::string>());
    if (i < 0) Fail(where, "no clip named " + json_file::Echo(v));
    return i;
  }

  int ParamOf(const Controller& c, const Json& v, const std::string& where) {
    if (!v.is_string()) return Fail(where, "must be a parameter name"), -1;
    // The name must be hashed the same way as in ParseParams, or no declared parameter would be
    // found.
    int i = c.FindParam(AnimationGraph::StringToHash(v.get<std::string>()));
    if (i < 0) Fail(where, "no parameter named " + json_file::Echo(v));
    return i;
  }

  // A state uses either one clip or a list of blend motions tied to a parameter. It may also have
  // neither, and then loop and length keep their defaults.
  bool ParseState(const Json& j, const std::string& layerWhere, Controller& c, LayerDef& layer) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
      return Fail(layerWhere + ": states", "a state needs a \"name\"");
    StateDef s;
    s.name = j["name"].get<std::string>();
    std::string where = layerWhere + ": state \"" + s.name + "\"";
    if (layer.FindState(s.name) >= 0) return Fail(where, "declared twice in the layer");
    for (auto& [k, v] : j.items()) {
      if (k == "name" || k == "comment") continue;
      if (k == "clip") {
        s.clip = ClipOf(c, v, where + ": clip");
        if (s.clip < 0) return false;
      } else if (k == "speed") {
        if (!IsFloat(v)) return Fail(where + ": speed", "must be a number");
        s.speed = v.get<float>();
      } else if (k == "blend") {
        s.blendParam = ParamOf(c, v, where + ": blend");
        if (s.blendParam < 0) return false;
      } else if (k == "speedParam") {
        s.speedParam = ParamOf(c, v, where + ": speedParam");
        if (s.speedParam < 0) return false;
      } else if (k == "motions") {
        if (!v.is_array() || v.empty())
          return Fail(where + ": motions", "must be a non-empty list");
        for (size_t i = 0; i < v.size(); ++i) {
          const Json& m = v[i];
          std::string mw = where + ": motions[" + std::to_string(i) + "]";
          if (!m.is_object() || !m.contains("clip") || !m.contains("threshold") ||
              !IsFloat(m["threshold"]))
            return Fail(mw, "a motion is {\"clip\": name, \"threshold\": value}");
          Motion mo;
          mo.clip = ClipOf(c, m["clip"], mw + ": clip");
          if (mo.clip < 0) return false;
          mo.threshold = m["threshold"].get<float>();
          if (m.contains("scaled")) {
            if (!m["scaled"].is_boolean()) return Fail(mw + ": scaled", "must be true or false");
            mo.scaledBySpeedParam = m["scaled"].get<bool>();
          }
          // No two motions may share a threshold, and the list must already be sorted: 0, 1, 1 and
          // 0, 2, 1 are both refused at the third motion.
          if (!s.motions.empty() && mo.threshold <= s.motions.back().threshold)
            return Fail(mw, "thresholds must increase");
          s.motions.push_back(mo);
        }
      } else {
        return Fail(where + ": " + k, "unknown key");
      }
    }
    // These rules span several keys, so they can be tested only once the whole object has been
    // read.
    if (s.clip >= 0 && !s.motions.empty()) return Fail(where, "has both a clip and blend motions");
    if (!s.motions.empty() && s.blendParam < 0)
      return Fail(where, "blend motions need a \"blend\" parameter");
    // Loop and length are copied from the clip, which must therefore be fully parsed by now; a
    // later change to the clip would not reach the state.
    if (s.clip >= 0) {
      s.loop = c.clips[static_cast<size_t>(s.clip)].loop;
      s.length = c.clips[static_cast<size_t>(s.clip)].length;
    }
    // One looping motion makes the whole state loop, and the length is raised to the longest
    // motion: clips of 0.8 and 1.2 seconds give at least 1.2.
    for (auto& m : s.motions) {
      s.loop = s.loop || c.clips[static_cast<size_t>(m.clip)].loop;
      s.length = std::max(s.length, c.clips[static_cast<size_t>(m.clip)].length);
    }
    layer.states.push_back(std::move(s));
    return true;
  }

  // The number of elements picks the form: ["Hit"] tests a trigger or a bool that is true,
  // ["Grounded", false] a bool, ["Speed", ">", 0.1] a number. The declared type of the parameter
  // then decides whether that form is allowed.
  bool ParseCondition(const Json& j, const Controller& c, const std::string& where,
                      Condition& out) {
    if (!j.is_array() || j.empty() || j.size() > 3)
      return Fail(where,
                  "a condition is [\"Trigger\"], [\"Bool\", true] or [\"Float\", \">\", 0.1]");
    out.param = ParamOf(c, j[0], where);
    if (out.param < 0) return false;
    const ParamDef& p = c.params[static_cast<size_t>(out.param)];
    if (j.size() == 1) {
      if (p.type != ParamType::Trigger && p.type != ParamType::Bool)
        return Fail(where, "\"" + p.name + "\" needs a comparison");
      // For a bool this means the same as writing [name, true].
      out.op = CondOp::If;
      return true;
    }
    if (j.size() == 2) {
      if (p.type != ParamType::Bool || !j[1].is_boolean())
        return Fail(where, "[name, true|false] is for bool parameters");
      out.op = j[1].get<bool>() ? CondOp::If : CondOp::IfNot;
      return true;
    }
    if (!j[1].is_string() || !IsFloat(j[2]))
      return Fail(where, "a comparison is [name, \">\", number]");
    if (p.type != ParamType::Float && p.type != ParamType::Int)
      return Fail(where, "\"" + p.name + "\" is not a number parameter");
    std::string op = j[1].get<std::string>();
    // Equality is accepted for int parameters only, since a float that changes in small steps
    // would seldom hit an exact value.
    if (op == ">")
      out.op = CondOp::Greater;
    else if (op == "<")
      out.op = CondOp::Less;
    else if (op == "==" && p.type == ParamType::Int)
      out.op = CondOp::Equals;
    else if (op == "!=" && p.type == ParamType::Int)
      out.op = CondOp::NotEqual;
    else
      return Fail(where, "comparison \"" + op + "\" is not >, < (or ==, != for int)");
    out.threshold = j[2].get<float>();
    return true;
  }

  // All states of the layer must be present already, since both ends are resolved to indexes here.
  bool ParseTransition(const Json& j, size_t index, const std::string& layerWhere,
                       const Controller& c, LayerDef& layer) {
    std::string where = layerWhere + ": transitions[" + std::to_string(index) + "]";
    if (!j.is_object() || !j.contains("from") || !j["from"].is_string() || !j.contains("to") ||
        !j["to"].is_string())
      return Fail(where, "a transition needs \"from\" (a state or \"Any\") and \"to\"");
    Transition t;
    std::string from = j["from"].get<std::string>(), to = j["to"].get<std::string>();
    where = layerWhere + ": transition \"" + from + "\" -> \"" + to + "\"";
    // Any is a reserved word in this place: from is left negative, which the code below reads as
    // any state of the layer.
    if (from != "Any") {
      t.from = layer.FindState(from);
      if (t.from < 0) return Fail(where, "no state \"" + from + "\" in the layer");
    }
    t.to = layer.FindState(to);
    if (t.to < 0) return Fail(where, "no state \"" + to + "\" in the layer");
    for (auto& [k, v] : j.items()) {
      if (k == "from" || k == "to" || k == "comment") continue;
      if (k == "when") {
        if (!v.is_array()) return Fail(where + ": when", "must be a list of conditions");
        for (size_t i = 0; i < v.size(); ++i) {
          Condition cond;
          if (!ParseCondition(v[i], c, where + ": when[" + std::to_string(i) + "]", cond))
            return false;
          t.conditions.push_back(cond);
        }
      } else if (k == "exitTime") {
        // Only negative values are refused, so an exit time of 1.5 passes, while offset further
        // down must stay within 0..1.
        if (!IsFloat(v) || v.get<float>() < 0)
          return Fail(where + ": exitTime", "must be a normalised time");
        t.hasExitTime = true;
        t.exitTime = v.get<float>();
      } else if (k == "duration") {
        if (!IsFloat(v) || v.get<float>() < 0)
          return Fail(where + ": duration", "must be seconds, 0 or more");
        t.duration = v.get<float>();
      } else if (k == "offset") {
        if (!IsFloat(v) || v.get<float>() < 0 || v.get<float>() > 1)
          return Fail(where + ": offset", "must be a normalised time within 0..1");
        t.offset = v.get<float>();
      } else if (k == "toSelf") {
        if (!v.is_boolean()) return Fail(where + ": toSelf", "must be true or false");
        t.canTransitionToSelf = v.get<bool>();
      } else {
        return Fail(where + ": " + k, "unknown key");
      }
    }
    // With neither, nothing would decide when the transition happens. An empty "when" list counts
    // as no condition, so it passes only beside an exit time.
    if (t.conditions.empty() && !t.hasExitTime)
      return Fail(where, "needs a condition or an exit time");
    if (t.from < 0 && t.hasExitTime)
      return Fail(where, "a transition from any state cannot use an exit time");
    // The local t is moved from here, which is why the lines below read the source state back from
    // the stored element.
    layer.transitions.push_back(std::move(t));
    // The layer owns the transitions; its any list and its states hold only indexes into that
    // vector, in file order. Removing or reordering entries later would make those indexes point
    // at the wrong transition.
    int ti = static_cast<int>(layer.transitions.size()) - 1;
    if (layer.transitions.back().from < 0)
      layer.anyTransitions.push_back(ti);
    else
      layer.states[static_cast<size_t>(layer.transitions.back().from)].transitions.push_back(ti);
    return true;
  }

  bool ParseLayer(size_t index, const Json& j, Controller& c) {
    std::string where = "layers[" + std::to_string(index) + "]";
    if (!j.is_object()) return Fail(where, "a layer is an object");
    LayerDef layer;
    if (j.contains("name") && !j["name"].is_string())
      return Fail(where + ": name", "must be a string");
    // As with a parameter's type, value() would throw on a non-string, which the test above rules
    // out. An unnamed layer is called after its zero-based index, so the second one becomes "Layer
    // 1".
    layer.name = j.value("name", std::string("Layer ") + std::to_string(index));
    where = "layer \"" + layer.name + "\"";
    if (j.contains("weight")) {
      if (!IsFloat(j["weight"])) return Fail(where + ": weight", "must be a number");
      // A weight out of range is clamped, not refused: 1.5 becomes 1 and -0.2 becomes 0.
      layer.defaultWeight = math::Clamp01(j["weight"].get<float>());
    } else {
      // Without a weight, the first layer gets full weight and later ones start at 0.
      layer.defaultWeight = index == 0 ? 1.0f : 0.0f;
    }
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
      return Fail(where + ": states", "needs a non-empty list of states");
    // States come before "default" and "transitions" because both name states that FindState must
    // be able to find.
    for (auto& s : j["states"])
      if (!ParseState(s, where, c, layer)) return false;
    if (j.contains("default")) {
      if (!j["default"].is_string()) return Fail(where + ": default", "must be a state name");
      layer.defaultState = layer.FindState(j["default"].get<std::string>());
      if (layer.defaultState < 0)
        return Fail(where + ": default",
                    "no state " + json_file::Echo(j["default"]) + " in the layer");
    }
    if (j.contains("transitions")) {
      if (!j["transitions"].is_array()) return Fail(where + ": transitions", "must be a list");
      for (size_t i = 0; i < j["transitions"].size(); ++i)
        if (!ParseTransition(j["transitions"][i], i, where, c, layer)) return false;
    }
    // This check runs last, so a problem inside a known entry is reported ahead of an unknown key.
    for (auto& k : j.items())
      if (k.key() != "name" && k.key() != "weight" && k.key() != "states" && k.key() != "default" &&
          k.key() != "transitions" && k.key() != "comment")
        return Fail(where + ": " + k.key(), "unknown key");
    // Reached only when every part of the layer was accepted; a failure above returns before the
    // controller receives the layer.
    c.layers.push_back(std::move(layer));
    return true;
  }

  std::string file_;
  // Held by reference, so the registry must outlive the parser, which here lasts for one
  // ParseController call.
  const Registry& registry_;
};

}  // namespace

// On success the controller is set and the error is left untouched; on failure it is the other way
// round, so callers can tell the two apart.
ControllerLoad ParseController(const std::string& text, const std::string& file,
                               const std::string& name, const Registry& registry) {
  ControllerLoad out;
  Json doc;
  std::string why;
  if (!json_file::Parse(text, doc, why)) {
    // The dash fills the slot for the place, keeping the shape "file: place: message" when no
    // entry can be named.
    out.error = file + ": -: " + why;
    return out;
  }
  auto c = std::make_shared<Controller>();
  c->name = name;
  c->file = file;
  ControllerParser p(file, registry);
  // On failure the half-built controller is released with the local pointer and never reaches the
  // caller.
  if (!p.Parse(doc, *c)) {
    out.error = p.error;
    return out;
  }
  out.controller = std::move(c);
  return out;
}

// The path doubles as the file name in messages and in the controller. An unreadable file gives an
// error in the same shape as a parse error.
ControllerLoad LoadControllerFile(const std::string& path, const std::string& name,
                                  const Registry& registry) {
  auto text = ReadTextFile(path);
  if (!text) {
    ControllerLoad out;
    out.error = path + ": -: cannot read the animation controller \"" + name + "\"";
    return out;
  }
  return ParseController(*text, path, name, registry);
}

// Follows the same contract as ParseController but writes its errors directly and leaves at the
// first one. The avatar is handed out only after the last bone was accepted; an empty bone list is
// accepted too.
AvatarLoad ParseAvatar(const std::string& text, const std::string& file, const std::string& name) {
  AvatarLoad out;
  Json doc;
  std::string why;
  if (!json_file::Parse(text, doc, why)) {
    out.error = file + ": -: " + why;
    return out;
  }
  if (!doc.is_object() || !doc.contains("bones") || !doc["bones"].is_array()) {
    out.error =
        file + ": bones: a skeleton descriptor is {\"bones\": [{\"bone\", \"object\", ...}]}";
    return out;
  }
  if (std::string k = json_file::UnknownKey(doc, {"bones", "comment"}); !k.empty()) {
    out.error = file + ": " + json_file::EchoText(k) +
                ": unknown key of a skeleton descriptor (it holds \"bones\" and \"comment\")";
    return out;
  }
  auto a = std::make_shared<Avatar>();
  a->name = name;
  for (size_t i = 0; i < doc["bones"].size(); ++i) {
    const Json& b = doc["bones"][i];
    std::string where = file + ": bones[" + std::to_string(i) + "]";
    if (!b.is_object() || !b.contains("bone") || !b["bone"].is_string()) {
      out.error = where + ": needs a \"bone\" name";
      return out;
    }
    // Unlike the descriptor around it, a bone entry may not hold a "comment" key.
    if (std::string k = json_file::UnknownKey(b, {"bone", "object", "position", "rotation"});
        !k.empty()) {
      out.error = where + ": " + json_file::EchoText(k) + ": unknown key of a bone";
      return out;
    }
    if (b.contains("object") && !b["object"].is_string()) {
      out.error = where + ": object: must be the name of the model's object";
      return out;
    }
    Avatar::Bone bone;
    bone.bone = b["bone"].get<std::string>();
    // When "object" is left out, the bone's own name is used for the model's object: {"bone":
    // "Head"} gives the object name Head.
    bone.object = b.contains("object") && b["object"].is_string() ? b["object"].get<std::string>()
                                                                  : bone.bone;
    float v[3];
    // The rest pose is all or nothing: position without rotation, or the reverse, is an error.
    // With neither, the bone is still accepted and hasRest is not set.
    if (b.contains("position") || b.contains("rotation")) {
      if (!b.contains("position") || !Numbers(b["position"], 3, v)) {
        out.error = where + ": position: must be [x, y, z] beside the rotation";
        return out;
      }
      bone.restPosition = {v[0], v[1], v[2]};
      // The buffer v is reused for the angles, so restPosition has to take its values before this
      // line.
      if (!b.contains("rotation") || !Numbers(b["rotation"], 3, v)) {
        out.error = where + ": rotation: must be [pitch, yaw, roll] beside the position";
        return out;
      }
      bone.restRotation = Quat::Euler(v[0], v[1], v[2]);
      bone.hasRest = true;
    }
    a->bones.push_back(std::move(bone));
  }
  out.avatar = std::move(a);
  return out;
}

}  // namespace ka
