// The editor's view inside the host's window: runs the redraw timer, draws
// the editor and turns mouse, wheel and key events into editor calls. The view
// is not flipped: its origin is at the bottom left.
#pragma once

#include "framework/editor/EditorTypes.h"
#include "framework/platform/View.h"

class Control;
class Param;
class PlatformEditor;

class EditorView : public platform::View
{
public:
  // Makes the view of the editor's size with its repeating redraw timer on the
  // current run loop.
  explicit EditorView(PlatformEditor* editor);

  bool IsOpaque() const override { return mEditor != nullptr; }
  bool AcceptsFirstResponder() const override { return true; }
  bool AcceptsFirstMouse(const platform::Event&) const override { return true; }
  void ViewDidMoveToWindow() override;
  void RemoveFromSuperview() override;

  void KillTimer();
  void OnTimer(platform::Timer* timer) override;
  void DrawRect(platform::ViewRect region) override;

  void MouseDown(const platform::Event& event) override;
  void MouseUp(const platform::Event& event) override;
  void MouseDragged(const platform::Event& event) override;
  void RightMouseDown(const platform::Event& event) override;
  void RightMouseUp(const platform::Event& event) override;
  void RightMouseDragged(const platform::Event& event) override;
  void MouseMoved(const platform::Event& event) override;
  void ScrollWheel(const platform::Event& event) override;
  void KeyDown(const platform::Event& event) override;

  PlatformEditor* GetEditor() const { return mEditor; }
  platform::Timer* GetTimer() const { return mTimer; }
  int PrevX() const { return mPrevX; }
  int PrevY() const { return mPrevY; }

private:
  friend class PlatformEditor;
  ~EditorView() override = default;
  // The event's position in editor pixels, remembered for key events.
  void GetMouseXY(const platform::Event& event, int* x, int* y);
  // With an editor attached: position and modifier record (left or right
  // form), then route(x, y, mod).
  template <class Route>
  void RouteMouse(const platform::Event& event, bool rightForm, Route&& route);

  platform::Timer* mTimer = nullptr;  // owned by the run loop; null once stopped
  void* mTextFieldView = nullptr;
  Control* mEdControl = nullptr;
  Param* mEdParam = nullptr;
  int mPrevX = 0;
  int mPrevY = 0;
  PlatformEditor* mEditor;  // null once the editor has let go of the view
};
