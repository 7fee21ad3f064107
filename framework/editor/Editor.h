// The platform-independent half of the editor: its controls in drawing order,
// the draw surface, size and redraw rate, mouse routing state and the editor
// mutex. Values reach the controls through SetParameterFromInstance.
//
// Locks: the instance mutex before the editor mutex, always. The mouse, wheel
// and key dispatchers take both in that order; drawing and the dirty check
// take the editor mutex alone. Values from the instance never wait for the
// editor mutex: while someone else holds it they wait in a mailbox, which the
// next redraw check or mouse or key dispatch empties into the controls.
#pragma once

#include <atomic>
#include <memory>

#include "framework/editor/EditorTypes.h"
#include "framework/platform/Containers.h"
#include "framework/platform/RecursiveMutex.h"

class Control;
class MemRaster;
class Param;
class PluginBase;
class PopupMenu;
class Raster;
class SysRaster;

class Editor
{
public:
  enum FileAction { kFileOpen = 0, kFileSave = 1 };

  Editor(PluginBase* plug, int w, int h, int fps);
  virtual ~Editor();

  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Platform hooks, in the order of the class's virtual table.
  virtual bool CopyToScreen(Rect* r) = 0;
  virtual bool MeasureText(TextStyle* style, char* text, Rect* dest);
  virtual void ForceEndUserEdit() = 0;
  virtual void Resize(int w, int h);
  virtual bool WindowIsOpen();
  virtual int GetEditorApi();
  virtual int ShowMessageBox(const char* text, const char* caption, int type) = 0;
  virtual PopupMenu* CreatePopupMenu(PopupMenu* menu, Rect* areaRect) = 0;
  virtual void CreateTextEntry(Control* control, TextStyle* text, Rect* textRect,
                               const char* str, Param* param) = 0;
  virtual void HostPath(TextBuf* path) = 0;
  virtual void PluginPath(TextBuf* path) = 0;
  virtual void DesktopPath(TextBuf* path) = 0;
  virtual void AppSupportPath(TextBuf* path, bool isSystem) = 0;
  virtual void SandboxSafeAppSupportPath(TextBuf* path) = 0;
  virtual void PromptForFile(TextBuf* fileName, FileAction action, TextBuf* dir,
                             char* extensions) = 0;
  virtual bool PromptForColor(Color* color, char* prompt) = 0;
  virtual bool OpenURL(const char* url, const char* msgWindowTitle, const char* confirmMsg,
                       const char* errMsgOnFailure) = 0;
  virtual void* OpenWindow(void* parent) = 0;
  // Other platform view types: opens nothing.
  virtual void* OpenWindow(void* parentWnd, void* parentControl, short leftOffset, short topOffset);
  virtual void AttachSubWindow(void* hostWindow);
  virtual void RemoveSubWindow();
  virtual void CloseWindow() = 0;
  virtual void* GetWindow() = 0;
  virtual bool GetTextFromClipboard(TextBuf* text) = 0;
  virtual void HideMouseCursor();
  virtual void ShowMouseCursor();
  virtual void UpdateTooltips() = 0;
  // Loads one raster on a cache miss; a new raster (the cache takes it) or null.
  virtual Raster* LoadPlatformBitmap(int id, const char* name) = 0;

  // Makes the draw surface; called once when the editor is attached.
  void PrepareSurface();
  // Hands a parameter's value to every control bound to it. A plain value is
  // normalised (and so clamped) by the parameter first. Never waits: when the
  // editor mutex is busy the value is left for its holder to hand over.
  void SetParameterFromInstance(int paramIdx, double value, bool normalized);

  // Takes ownership and appends; the control's index, or the unchanged size
  // less one when the list cannot grow (the control is then deleted).
  int AttachControl(Control* control);
  // Inserts the one-frame background bitmap as control 0.
  void AttachBackground(int id, const char* name);
  // A control that receives keys no other control takes; owned.
  void AttachKeyCatcher(Control* control);

  // The cached bitmap for id, loading name on a miss.
  Bitmap LoadBitmap(int id, const char* name, int nFrames = 1, bool framesAreHorizontal = false);

  // Drawing (editor mutex held by Draw).
  bool DrawBitmap(Bitmap* bitmap, Rect* dest, int frame, const Blend* blend);
  bool DrawBitmap(Bitmap* bitmap, Rect* dest, int srcX, int srcY, const Blend* blend);
  // Unites the dirty controls' rectangles into r; true when any is dirty.
  // Values waiting in the mailbox are handed to their controls first.
  bool IsDirty(Rect* r);
  // Redraws every visible control meeting r, cleans all, copies to the screen.
  bool Draw(Rect* r);

  // Hands the values waiting in the mailbox to their controls; takes the editor mutex.
  void ApplyPendingValues();

  // Mouse and key routing; each takes the instance mutex, then the editor
  // mutex, and hands waiting values over before the event is routed.
  void OnMouseDown(int x, int y, MouseMod* mod);
  void OnMouseUp(int x, int y, MouseMod* mod);
  void OnMouseDrag(int x, int y, MouseMod* mod);
  bool OnMouseDblClick(int x, int y, MouseMod* mod);
  void OnMouseWheel(int x, int y, MouseMod* mod, int d);
  bool OnKeyDown(int x, int y, int key);
  void ReleaseMouseCapture();
  // For a control's handler that must not run under the dispatch's locks
  // (starting a process, say): the control's AfterDispatch runs once the
  // dispatch in progress has released them and the host has had its notices;
  // outside a dispatch it runs at once.
  void DeferUntilUnlocked(Control* control);
  // Taking the editor away: the gesture of a bound control that still holds
  // the mouse ends, with its end notice, and the capture is released, so no
  // later event of the window that held the mouse belongs to a gesture. Takes
  // the locks of a dispatch.
  void EndGestures();
  // The captured control, else the front-most visible control hit at (x, y); -1 for none.
  int GetMouseControlIdx(int x, int y, bool mouseOver = false);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  PluginBase* GetPlug() const { return mPlug; }
  RecursiveMutex& Mutex() { return mMutex; }
  int NControls() const { return mControls.GetSize(); }
  Control* GetControl(int idx) const { return mControls.Get(idx); }
  SysRaster* DrawSurface() const { return mDrawSurface; }
  const Rect& DrawRect() const { return mDrawRect; }
  int MouseCapture() const { return mMouseCapture; }
  int MouseX() const { return mMouseX; }
  int MouseY() const { return mMouseY; }

protected:
  RecursiveMutex mMutex;
  PtrList<Control> mControls;
  PluginBase* mPlug;
  Rect mDrawRect;
  bool mCursorHidden = false;
  int mHiddenCursorX = -1;
  int mHiddenCursorY = -1;
  SysRaster* mDrawSurface = nullptr;
  MemRaster* mTmpBitmap = nullptr;
  int mWidth;
  int mHeight;
  int mFPS;
  int mIdleTicks = 0;
  int mMouseCapture = -1;
  int mMouseOver = -1;
  int mMouseX = 0;
  int mMouseY = 0;
  int mLastClickedParam = -1;
  bool mHandleMouseOver = false;
  bool mStrict = true;
  bool mShowTooltips = false;
  Control* mKeyCatcher = nullptr;

private:
  // The instance mutex then the editor mutex, for one dispatch.
  class DispatchLock;

  // The latest value from the instance for one parameter, not yet handed over.
  struct PendingValue
  {
    std::atomic<double> mValue{0.0};
    std::atomic<bool> mPending{false};
  };

  void ApplyValue(int paramIdx, double normalizedValue);
  // Ends the gesture of a bound control that still holds the capture, then
  // releases it.
  void EndCapturedGesture();
  // Runs handler on control idx inside its own begin and end notices, unless
  // the control is unbound or holds the capture (its change then belongs to
  // the gesture in progress).
  template <class Handler>
  void BracketedEdit(int idx, Handler&& handler);

  std::unique_ptr<PendingValue[]> mPendingValues;  // one per parameter of the instance
  int mNPendingValues = 0;
  int mDispatchDepth = 0;            // dispatches running on the main thread
  Control* mDeferred = nullptr;      // whose AfterDispatch the outermost dispatch runs
};
