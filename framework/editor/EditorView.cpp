/*
 * Links the host window to the editor in both directions. The timer asks the editor what is dirty
 * and marks that region, and the platform then calls DrawRect, which has the editor draw it. Mouse
 * events share one routine that converts and remembers the position, because key events are routed
 * by the last mouse position. The editor pointer goes null when either side closes, and the timer,
 * drawing and mouse paths then return early.
 */
#include "framework/editor/EditorView.h"

#include <string>

#include "framework/editor/PlatformEditor.h"
#include "framework/editor/ViewGeometry.h"
#include "framework/platform/RecursiveMutex.h"

namespace {

// The length of a UTF-8 text in UTF-16 units, and its first code point.
int CountCharacters(const std::string& text, uint32_t* first)
{
  int count = 0;
  *first = 0;
  for (size_t i = 0; i < text.size();)
  {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    uint32_t code = lead;
    if (lead >= 0xF0) { length = 4; code = lead & 0x07u; }
    else if (lead >= 0xE0) { length = 3; code = lead & 0x0Fu; }
    else if (lead >= 0xC0) { length = 2; code = lead & 0x1Fu; }
    // Each following byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 = 233. The
    // bound on the text size keeps a sequence cut off at the end from reading past it.
    for (size_t k = 1; k < length && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    if (count == 0) *first = code;
    // Counted as the platform's text counts: characters beyond the basic
    // plane take two units.
    count += code >= 0x10000 ? 2 : 1;
    i += length;
  }
  return count;
}

} // namespace

EditorView::EditorView(PlatformEditor* editor)
  : platform::View({0.0, 0.0, static_cast<double>(static_cast<float>(editor->Width())),
                    static_cast<double>(static_cast<float>(editor->Height()))}),
    mEditor(editor)
{
  // Scheduled on whichever run loop is current, so PlatformEditor::OpenWindow switches loops
  // before constructing the view.
  mTimer = platform::Timer::Schedule(ViewGeometry::TimerInterval(editor->FPS()), this);
}

void EditorView::ViewDidMoveToWindow()
{
  if (platform::Window* window = GetWindow())
  {
    window->MakeFirstResponder(this);
    // Without these events the remembered position would change only on clicks, drags and wheel
    // turns, and keys could go to a control the mouse has left.
    window->SetAcceptsMouseMovedEvents(true);
  }
}

void EditorView::KillTimer()
{
  if (mTimer) mTimer->Invalidate();
  // With the pointer cleared a second call does nothing, and a late tick fails the comparison in
  // OnTimer.
  mTimer = nullptr;
}

void EditorView::RemoveFromSuperview()
{
  // Closing the editor's side gives up the editor's reference, which is the
  // last one when no parent holds the view.
  Retain();
  if (PlatformEditor* editor = mEditor)
  {
    // Cleared first, so that CloseWindow sees the removal is already under way and does not call
    // this method again.
    mEditor = nullptr;
    editor->CloseWindow();
  }
  platform::View::RemoveFromSuperview();
  // This may delete the view, so no member may be touched after it.
  Release();
}

void EditorView::OnTimer(platform::Timer* timer)
{
  if (timer != mTimer || !mEditor) return;
  Rect dirty;
  {
    ScopedLock lock(mEditor->Mutex());
    // IsDirty unites into the rectangle it is given, hence the empty start. It also hands over
    // waiting parameter values, so host changes reach the screen without user input.
    if (!mEditor->IsDirty(&dirty)) return;
  }
  const ViewGeometry::Region region = ViewGeometry::DirtyRectToViewRegion(dirty, mEditor->Height());
  SetNeedsDisplayInRect({region.x, region.y, region.w, region.h});
}

void EditorView::DrawRect(platform::ViewRect region)
{
  if (!mEditor) return;
  Rect r = ViewGeometry::ViewRegionToEditorRect({region.x, region.y, region.width, region.height},
                                                mEditor->Height());
  mEditor->Draw(&r);
}

void EditorView::GetMouseXY(const platform::Event& event, int* x, int* y)
{
  const platform::Point p = ConvertPointFromWindow(event.locationInWindow);
  const ViewGeometry::Point editorPoint = ViewGeometry::ViewToEditorPoint(p.x, p.y, mEditor->Height());
  mPrevX = *x = editorPoint.x;
  mPrevY = *y = editorPoint.y;
}

template <class Route>
void EditorView::RouteMouse(const platform::Event& event, bool rightForm, Route&& route)
{
  if (!mEditor) return;
  int x, y;
  GetMouseXY(event, &x, &y);
  MouseMod mod = rightForm ? ViewGeometry::RightFormMod(event.modifierFlags)
                           : ViewGeometry::LeftFormMod(event.modifierFlags);
  route(x, y, &mod);
}

void EditorView::MouseDown(const platform::Event& event)
{
  RouteMouse(event, false, [&](int x, int y, MouseMod* mod) {
    // A third quick click has count 3 and also takes the double-click path; there the editor asks
    // the control whether to treat it as a plain press.
    if (event.clickCount >= 2)
      mEditor->OnMouseDblClick(x, y, mod);
    else
      mEditor->OnMouseDown(x, y, mod);
  });
}

void EditorView::MouseUp(const platform::Event& event)
{
  RouteMouse(event, false, [&](int x, int y, MouseMod* mod) { mEditor->OnMouseUp(x, y, mod); });
}

void EditorView::MouseDragged(const platform::Event& event)
{
  RouteMouse(event, false, [&](int x, int y, MouseMod* mod) { mEditor->OnMouseDrag(x, y, mod); });
}

void EditorView::RightMouseDown(const platform::Event& event)
{
  // A right-button down is a plain mouse-down whatever its click count.
  RouteMouse(event, true, [&](int x, int y, MouseMod* mod) { mEditor->OnMouseDown(x, y, mod); });
}

void EditorView::RightMouseUp(const platform::Event& event)
{
  RouteMouse(event, true, [&](int x, int y, MouseMod* mod) { mEditor->OnMouseUp(x, y, mod); });
}

void EditorView::RightMouseDragged(const platform::Event& event)
{
  RouteMouse(event, true, [&](int x, int y, MouseMod* mod) { mEditor->OnMouseDrag(x, y, mod); });
}

void EditorView::MouseMoved(const platform::Event& event)
{
  // Mouse-over routing is off: the position is only remembered for keys.
  RouteMouse(event, false, [](int, int, MouseMod*) {});
}

void EditorView::ScrollWheel(const platform::Event& event)
{
  RouteMouse(event, false, [&](int x, int y, MouseMod* mod) {
    mEditor->OnMouseWheel(x, y, mod, ViewGeometry::WheelStep(event.deltaY));
  });
}

void EditorView::KeyDown(const platform::Event& event)
{
  uint32_t character = 0;
  const int length = CountCharacters(event.charactersIgnoringModifiers, &character);
  const ViewGeometry::KeyDecision decision = ViewGeometry::DecideKey(
    length, static_cast<unsigned>(event.keyCode), character, mEditor != nullptr);
  switch (decision.route)
  {
    case ViewGeometry::KeyRoute::kDrop:
      return;
    case ViewGeometry::KeyRoute::kNextResponder:
      PassKeyToNextResponder(event);
      return;
    case ViewGeometry::KeyRoute::kEditor:
      // This route relies on DecideKey choosing it only when told an editor is attached. A key the
      // editor does not take is passed on, so others can still act on it.
      if (!mEditor->OnKeyDown(mPrevX, mPrevY, decision.code)) PassKeyToNextResponder(event);
      return;
  }
}
