#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace ka {

class SceneObject;
class Component;

/// Kinds of designer field and of by-name operation argument.
enum class FieldKind {
  None,
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Quat,
  Color,
  Object,
  Component,
  List
};

const char* FieldKindName(FieldKind kind);

/// A designer value on its way between a data file and a component field. Vectors, rotations and
/// colours use `v`; a rotation is a quaternion (x, y, z, w).
struct FieldValue {
  FieldKind kind = FieldKind::None;
  bool b = false;
  int64_t i = 0;
  double f = 0;
  std::string s;
  Vec4 v;
  SceneObject* object = nullptr;
  Component* component = nullptr;
  std::vector<FieldValue> list;

  static FieldValue Bool(bool x) {
    FieldValue r;
    r.kind = FieldKind::Bool;
    r.b = x;
    return r;
  }
  static FieldValue Int(int64_t x) {
    FieldValue r;
    r.kind = FieldKind::Int;
    r.i = x;
    return r;
  }
  static FieldValue Float(double x) {
    FieldValue r;
    r.kind = FieldKind::Float;
    r.f = x;
    return r;
  }
  static FieldValue String(std::string x) {
    FieldValue r;
    r.kind = FieldKind::String;
    r.s = std::move(x);
    return r;
  }
  static FieldValue Object(SceneObject* o) {
    FieldValue r;
    r.kind = FieldKind::Object;
    r.object = o;
    return r;
  }
};

}  // namespace ka
