#pragma once
// The safety net of a level: a fighter that leaves the level's bounds (below the kill depth or far
// outside the arena) is knocked out like one that fell into a kill volume; a loose body that
// leaves them is removed, or put back where it was first seen when the level asks for it. Each
// case is written to the log.
#include <cstdint>
#include <map>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ka {

template <class T>
class TypeBuilder;
class PhysicsBody;

class LevelBounds : public Component {
 public:
  /// Derive the box from the level's solid static geometry when the level starts: `Margin` beyond
  /// it on every side, `DepthMargin` below its lowest point. When false, `Min` and `Max` hold.
  bool AutoBounds = true;
  float Margin = 50;
  float DepthMargin = 20;
  Vec3 Min{-100, -20, -100};
  Vec3 Max{100, 200, 100};
  /// Loose bodies that leave the box go back to where they were first seen instead of being
  /// removed (debris is always removed).
  bool PutBackProps = false;
  /// Physics steps between two checks.
  int CheckEvery = 5;

  int FightersOut = 0;
  int PropsRemoved = 0;
  int PropsPutBack = 0;

  void Start() override;
  void FixedUpdate() override;

  /// Whether a world position lies inside the box.
  bool Inside(Vec3 p) const;
  /// Runs one check now.
  void Check();

  static void Reflect(TypeBuilder<LevelBounds>& t);

 private:
  struct Home {
    Ref<PhysicsBody> body;
    Vec3 position;
    Quat rotation;
  };
  void DeriveFromGeometry();
  void HandleBody(PhysicsBody& body);

  std::map<uint64_t, Home> homes_;
  int steps_ = 0;
  int checks_ = 0;
  bool active_ = false;
};

}  // namespace ka
