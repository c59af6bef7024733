/*
 * Records a frame's UI drawing as a flat list of commands and draws nothing itself. Each shape
 * method drops calls that could show nothing, such as a fully transparent colour, then has Push
 * append a command stamped with the colour and the current clip, and fills in the fields its kind
 * uses. Text bytes and fan outlines go into two shared buffers, and a command keeps only its begin
 * and end there. Clear has to run before the first clip or shape call, because it puts the screen
 * rectangle at the bottom of the clip stack that Push reads.
 */
#include "platform/ui/ui_draw.h"

#include <algorithm>

namespace ka {

UiRectPx UiRectPx::Intersect(const UiRectPx& o) const {
  UiRectPx r{{std::max(min.x, o.min.x), std::max(min.y, o.min.y)},
             {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
  // Rectangles that do not overlap give a max below min; raising it leaves an empty rectangle
  // instead of an inverted one. For x ranges 0..10 and 20..30, min is 20 and max goes from 10 to
  // 20.
  r.max.x = std::max(r.max.x, r.min.x);
  r.max.y = std::max(r.max.y, r.min.y);
  return r;
}

void UiDrawList::Clear(Vec2 screenSize) {
  screen_ = screenSize;
  cmds_.clear();
  text_.clear();
  points_.clear();
  clips_.clear();
  clips_.push_back({{0, 0}, screenSize});
}

void UiDrawList::PushClip(const UiRectPx& r) {
  // Stored already cut to the enclosing clip, so a nested clip can only shrink the area.
  clips_.push_back(clips_.back().Intersect(r));
}

void UiDrawList::PopClip() {
  // The screen clip at the bottom is never popped, so an unbalanced widget cannot break the list.
  if (clips_.size() > 1) clips_.pop_back();
}

// The returned reference holds only until the next Push, which may reallocate cmds_.
UiDrawCmd& UiDrawList::Push(UiPrim kind, Color c) {
  UiDrawCmd& cmd = cmds_.emplace_back();
  cmd.kind = kind;
  cmd.color = c;
  cmd.clip = clips_.back();
  return cmd;
}

void UiDrawList::Rect(const UiRectPx& r, Color c, float rounding) {
  if (c.a <= 0) return;
  UiDrawCmd& cmd = Push(UiPrim::Rect, c);
  cmd.a = r.min;
  cmd.b = r.max;
  cmd.rounding = rounding;
}

void UiDrawList::Circle(Vec2 center, float radius, Color c) {
  if (c.a <= 0 || radius <= 0) return;
  UiDrawCmd& cmd = Push(UiPrim::Circle, c);
  cmd.a = center;
  cmd.radius = radius;
}

void UiDrawList::Ring(Vec2 center, float radius, float thickness, Color c) {
  if (c.a <= 0 || radius <= 0) return;
  UiDrawCmd& cmd = Push(UiPrim::Ring, c);
  cmd.a = center;
  cmd.radius = radius;
  cmd.thickness = thickness;
}

void UiDrawList::Pie(Vec2 center, float radius, float angle0, float angle1, Color c) {
  // Angles must increase: a sweep from 1 to 0.5 draws nothing rather than wrapping round.
  if (c.a <= 0 || radius <= 0 || angle1 <= angle0) return;
  UiDrawCmd& cmd = Push(UiPrim::Pie, c);
  cmd.a = center;
  cmd.radius = radius;
  cmd.angle0 = angle0;
  cmd.angle1 = angle1;
}

void UiDrawList::Arc(Vec2 center, float radius, float thickness, float angle0, float angle1,
                     Color c) {
  if (c.a <= 0 || radius <= 0 || angle1 <= angle0) return;
  UiDrawCmd& cmd = Push(UiPrim::Arc, c);
  cmd.a = center;
  cmd.radius = radius;
  cmd.thickness = thickness;
  cmd.angle0 = angle0;
  cmd.angle1 = angle1;
}

void UiDrawList::Triangle(Vec2 a, Vec2 b, Vec2 c, Color col) {
  if (col.a <= 0) return;
  UiDrawCmd& cmd = Push(UiPrim::Triangle, col);
  cmd.a = a;
  cmd.b = b;
  cmd.c = c;
}

void UiDrawList::Quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color col) {
  if (col.a <= 0) return;
  UiDrawCmd& cmd = Push(UiPrim::Quad, col);
  cmd.a = a;
  cmd.b = b;
  cmd.c = c;
  cmd.d = d;
}

void UiDrawList::Line(Vec2 a, Vec2 b, float thickness, Color c) {
  if (c.a <= 0) return;
  UiDrawCmd& cmd = Push(UiPrim::Line, c);
  cmd.a = a;
  cmd.b = b;
  cmd.thickness = thickness;
}

void UiDrawList::Text(const UiRectPx& r, std::string_view text, float fontSize, TextAlign align,
                      Color c) {
  if (c.a <= 0 || text.empty() || fontSize <= 0) return;
  UiDrawCmd& cmd = Push(UiPrim::Text, c);
  cmd.a = r.min;
  cmd.b = r.max;
  cmd.fontSize = fontSize;
  cmd.align = align;
  // Offsets stay right when text_ reallocates, where pointers would not. With 5 bytes stored,
  // adding "abc" gives the range 5..8.
  cmd.textBegin = static_cast<uint32_t>(text_.size());
  text_.append(text);
  cmd.textEnd = static_cast<uint32_t>(text_.size());
}

void UiDrawList::Fan(Vec2 center, const Vec2* outline, size_t count, Color c) {
  if (c.a <= 0 || count < 3) return;
  UiDrawCmd& cmd = Push(UiPrim::Fan, c);
  cmd.a = center;
  cmd.textBegin = static_cast<uint32_t>(points_.size());
  // The points are copied, so the caller's array need not outlive the call.
  points_.insert(points_.end(), outline, outline + count);
  cmd.textEnd = static_cast<uint32_t>(points_.size());
}

}  // namespace ka
