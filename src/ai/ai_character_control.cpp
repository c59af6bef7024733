#include "ai/ai_character_control.h"

#include "fighters/player.h"
#include "locomotion/third_person_controller.h"
#include "platform/anim/animation_graph.h"
#include "platform/data/registry.h"
#include "platform/nav/nav_agent.h"

namespace ka {

void AICharacterControl::Awake() {
  // The look-ups the brain's later behaviour relies on; the locomotion controller and the fighter
  // only need the enabled switch until then.
  SceneObject& o = object();
  if (!agent) agent = o.GetComponent<NavAgent>();
  m_Player = o.GetComponent<Player>();
  Npc = o.GetComponent<NPC>();
  m_ThirdPersonController = o.GetComponent<ThirdPersonController>();
  if (!animator) animator = o.GetComponent<AnimationGraph>();
}

void AICharacterControl::Reflect(TypeBuilder<AICharacterControl>& t) {
  using C = AICharacterControl;
  t.Field("agent", &C::agent)
      .Field("target", &C::target)
      .Field("Checkpoints", &C::Checkpoints)
      .Field("Enemies", &C::Enemies)
      .Field("animator", &C::animator)
      .Field("Velocity", &C::Velocity)
      .Field("FightStatusTime", &C::FightStatusTime)
      .Field("timerAtack", &C::timerAtack);
}

}  // namespace ka
