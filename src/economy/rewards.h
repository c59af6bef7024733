#pragma once
// The shop's coin amounts. They belong to the whole process and never change while it runs.

namespace ka::rewards {

inline constexpr int DailyReward = 40;
/// Per enemy knocked out for good by the player.
inline constexpr int KillReward = 40;
inline constexpr int WinReward = 60;
/// Balance of a store that has no "Coins" key.
inline constexpr int StartCapital = 100;
/// Per completed rewarded advertisement.
inline constexpr int CoinsPlusAdReward = 40;

}  // namespace ka::rewards
