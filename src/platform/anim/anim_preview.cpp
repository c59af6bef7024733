#include "platform/anim/anim_preview.h"

#include <cstdio>

#include "platform/anim/animation_graph.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace ka {

void AnimPreview::Reflect(TypeBuilder<AnimPreview>& t) {
  t.Field("Interval", &AnimPreview::Interval).Field("LogEvents", &AnimPreview::LogEvents);
  t.Op("LeftPunchCol", &AnimPreview::LeftPunchCol)
      .Op("RightPunchCol", &AnimPreview::RightPunchCol)
      .Op("KickCol", &AnimPreview::KickCol)
      .Op("KickJumpCol", &AnimPreview::KickJumpCol)
      .Op("UppercutCol", &AnimPreview::UppercutCol)
      .Op("OffHitBoxes", &AnimPreview::OffHitBoxes)
      .Op("CanMove", &AnimPreview::CanMove)
      .Op("MoveForwardStart", &AnimPreview::MoveForwardStart)
      .Op("MoveForwardEnd", &AnimPreview::MoveForwardEnd)
      .Op("StaminaDodge", &AnimPreview::StaminaDodge)
      .Op("IFramesOff", &AnimPreview::IFramesOff)
      .Op("ThrowProjectile", &AnimPreview::ThrowProjectile)
      .Op("NormalWalk", &AnimPreview::NormalWalk)
      .Op("LayerTopOn", &AnimPreview::LayerTopOn)
      .Op("LayerTopOff", &AnimPreview::LayerTopOff)
      .Op("LayerTopGrabOff", &AnimPreview::LayerTopGrabOff)
      .Op("OnFootstep", &AnimPreview::OnFootstep)
      .Op("OnLand", &AnimPreview::OnLand);
}

void AnimPreview::Start() {
  graph_ = object().GetComponent<AnimationGraph>();
  Show(0);
}

void AnimPreview::Show(int step) {
  if (!graph_ || !graph_->controller()) return;
  const Controller& c = *graph_->controller();
  int total = 0;
  for (auto& l : c.layers) total += static_cast<int>(l.states.size());
  if (total == 0) return;
  step_ = step % total;
  elapsed_ = 0;
  int s = step_;
  size_t layer = 0;
  while (s >= static_cast<int>(c.layers[layer].states.size())) s -= static_cast<int>(c.layers[layer++].states.size());
  const StateDef& st = c.layers[layer].states[static_cast<size_t>(s)];
  // Only the layer being shown is raised, so each state is seen on its own.
  for (int l = 1; l < static_cast<int>(c.layers.size()); ++l) graph_->SetLayerWeight(l, l == static_cast<int>(layer) ? 1 : 0);
  for (size_t l = 0; l < c.layers.size(); ++l)
    if (l != layer) graph_->Play(c.layers[l].states[static_cast<size_t>(c.layers[l].defaultState)].name, static_cast<int>(l));
  blendParam_ = st.motions.empty() ? -1 : c.params[static_cast<size_t>(st.blendParam)].id;
  if (!st.motions.empty()) {
    blendFrom_ = st.motions.front().threshold;
    blendTo_ = st.motions.back().threshold;
  }
  graph_->Play(st.name, static_cast<int>(layer), 0);
  current_ = c.layers[layer].name + "/" + st.name;
  if (LogEvents) Log("AnimPreview: " + object().name() + ": " + current_);
}

void AnimPreview::Update() {
  if (!graph_) return;
  elapsed_ += world().time().deltaTime;
  if (!current_.empty() && blendParam_ != -1 && Interval > 0) {
    float f = elapsed_ / Interval;
    graph_->SetFloat(blendParam_, blendFrom_ + (blendTo_ - blendFrom_) * (f > 1 ? 1 : f));
  }
  if (Interval > 0 && elapsed_ >= Interval) Show(step_ + 1);
}

void AnimPreview::Note(const char* op, float weight) {
  ++eventsSeen_;
  if (!LogEvents) return;
  char w[32];
  std::snprintf(w, sizeof w, "%.2f", weight);
  Log("AnimPreview: " + object().name() + ": event " + op + " (weight " + w + ")");
}

void AnimPreview::NormalWalk() {
  Note("NormalWalk", 1);
}

void AnimPreview::LayerTopOn() {
  Note("LayerTopOn", 1);
  if (graph_) graph_->SetLayerWeight(1, 1);
}

void AnimPreview::LayerTopOff() { Note("LayerTopOff", 1); }

void AnimPreview::LayerTopGrabOff() { Note("LayerTopGrabOff", 1); }

}  // namespace ka
