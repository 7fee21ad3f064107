// Dirty check and redraw: whatever meets the redraw region is drawn in list
// order onto the draw surface, every control is cleaned, and the surface goes
// to the screen.
#include "framework/editor/Control.h"
#include "framework/editor/Editor.h"
#include "framework/platform/Raster.h"

namespace
{

int BlitModeFor(const Blend* blend)
{
  if (!blend) return kBlitSourceAlpha;
  switch (blend->mMethod)
  {
    case Blend::kBlendClobber: return kBlitCopy;
    case Blend::kBlendAdd: return kBlitAdd;
    case Blend::kBlendColorDodge: return kBlitColorDodge;
    default: return kBlitSourceAlpha;
  }
}

}  // namespace

bool Editor::DrawBitmap(Bitmap* bitmap, Rect* dest, int frame, const Blend* blend)
{
  int srcX = 0;
  int srcY = 0;
  if (frame > 1 && bitmap->N > 1)
  {
    // Rounded to the nearest pixel, so frames of a strip whose size is not a
    // multiple of the frame count still land on their own rows.
    if (bitmap->mFramesAreHorizontal)
      srcX = static_cast<int>(static_cast<double>(frame - 1) * static_cast<double>(bitmap->W) /
                                  static_cast<double>(bitmap->N) + 0.5);
    else
      srcY = static_cast<int>(static_cast<double>(frame - 1) * static_cast<double>(bitmap->H) /
                                  static_cast<double>(bitmap->N) + 0.5);
  }
  return DrawBitmap(bitmap, dest, srcX, srcY, blend);
}

bool Editor::DrawBitmap(Bitmap* bitmap, Rect* dest, int srcX, int srcY, const Blend* blend)
{
  const Rect r = dest->Intersect(mDrawRect);
  const float weight = blend ? blend->mWeight : 1.0f;
  if (r.IsEmpty()) return true;
  Blit(mDrawSurface, bitmap->mRaster, r.L, r.T, srcX + r.L - dest->L, srcY + r.T - dest->T,
       r.R - r.L, r.B - r.T, weight, BlitModeFor(blend));
  return true;
}

bool Editor::IsDirty(Rect* r)
{
  ScopedLock lock(mMutex);
  ApplyPendingValues();
  bool dirty = false;
  for (int i = 0; i < mControls.GetSize(); ++i)
  {
    Control* control = mControls.Get(i);
    if (control->IsDirty())
    {
      *r = r->Union(control->GetRect());
      dirty = true;
    }
  }
  return dirty;
}

bool Editor::Draw(Rect* r)
{
  // Values still waiting in the mailbox are left to the next dirty check,
  // which hands them over and has their controls redrawn; none is lost here,
  // since a control changed from the instance stays dirty through SetClean.
  ScopedLock lock(mMutex);
  const int n = mControls.GetSize();
  if (n == 0) return true;
  mDrawRect = *r;
  for (int i = 0; i < n; ++i)
  {
    Control* control = mControls.Get(i);
    if (!control->IsHidden() && r->Meets(control->GetRect())) control->Draw(this);
  }
  for (int i = 0; i < n; ++i) mControls.Get(i)->SetClean();
  return CopyToScreen(r);
}
