#include "platform/anim/anim_preview.h"

#include <cmath>
#include <cstdio>

#include "platform/anim/animation_graph.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace ka {

void AnimPreview::Reflect(TypeBuilder<AnimPreview>& t) {
  t.Field("Interval", &AnimPreview::Interval)
      .Field("State", &AnimPreview::State)
      .Field("LogEvents", &AnimPreview::LogEvents);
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
  elapsed_ = 0;
  int s = 0;
  size_t layer = 0;
  // Empty states (an overlay layer at rest) have nothing to show.
  for (int tries = 0; tries < total; ++tries, ++step) {
    step_ = step % total;
    s = step_;
    layer = 0;
    while (s >= static_cast<int>(c.layers[layer].states.size()))
      s -= static_cast<int>(c.layers[layer++].states.size());
    const StateDef& candidate = c.layers[layer].states[static_cast<size_t>(s)];
    if (!State.empty() ? candidate.name == State
                       : candidate.clip >= 0 || !candidate.motions.empty())
      break;
  }
  const StateDef& st = c.layers[layer].states[static_cast<size_t>(s)];
  // Start each step from the graph's defaults, then hold the bools that would lead out of the
  // state the other way (a fall is shown in the air, not landing at once).
  graph_->Rebind();
  for (const Transition& t : c.layers[layer].transitions) {
    if (t.from != s || t.hasExitTime) continue;
    for (const Condition& cond : t.conditions) {
      const ParamDef& p = c.params[static_cast<size_t>(cond.param)];
      if (p.type == ParamType::Bool) graph_->SetBool(p.id, cond.op == CondOp::IfNot);
    }
  }
  // Only the layer being shown is raised, so each state is seen on its own.
  for (int l = 1; l < static_cast<int>(c.layers.size()); ++l)
    graph_->SetLayerWeight(l, l == static_cast<int>(layer) ? 1 : 0);
  blendParam_ = st.motions.empty() ? -1 : c.params[static_cast<size_t>(st.blendParam)].id;
  if (!st.motions.empty()) {
    blendFrom_ = st.motions.front().threshold;
    blendTo_ = st.motions.back().threshold;
  }
  graph_->Play(st.name, static_cast<int>(layer), 0);
  shownLayer_ = static_cast<int>(layer);
  shownState_ = st.name;
  shownLoops_ = st.loop;
  lastTime_ = 0;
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
  if (Interval > 0 && elapsed_ >= Interval) {
    Show(State.empty() ? step_ + 1 : step_);
    return;
  }
  // A state the graph leaves on its own is taken up again, so each is seen for the whole interval:
  // a one-shot move from its start, a loop where it was.
  if (shownState_.empty()) return;
  if (graph_->IsState(shownLayer_, shownState_)) {
    lastTime_ = graph_->CurrentStateTime(shownLayer_);
  } else if (shownLoops_) {
    graph_->Play(shownState_, shownLayer_, lastTime_ - std::floor(lastTime_));
  } else if (!graph_->IsInTransition(shownLayer_)) {
    graph_->Play(shownState_, shownLayer_, 0);  // once its end has played out
  }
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

void AnimPreview::LayerTopOff() {
  Note("LayerTopOff", 1);
}

void AnimPreview::LayerTopGrabOff() {
  Note("LayerTopGrabOff", 1);
}

}  // namespace ka
