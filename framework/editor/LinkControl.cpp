/*
 * Keeps the link texts in fixed buffers and opens them in two steps: OnMouseDown only hands the
 * control to the editor, which calls AfterDispatch to do the opening.
 */
#include "framework/editor/LinkControl.h"

#include <cstring>

#include "framework/core/PluginBase.h"
#include "framework/editor/Editor.h"

namespace {

void CopyText(char* dest, size_t size, const char* text)
{
  // A null or empty text leaves dest untouched, so the constructor zeroes the buffers first.
  if (!text || !*text) return;
  // Longer text is cut: a 300-character link keeps its first 255 in a 256-byte buffer. strncpy
  // then writes no terminator, hence the next line.
  std::strncpy(dest, text, size - 1);
  dest[size - 1] = '\0';
}

} // namespace

LinkControl::LinkControl(PluginBase* plug, Rect rect, const char* url, const char* backupURL,
                         const char* errMsgOnFailure)
  : Control(plug, rect, -1, Blend::kBlendNone)
{
  std::memset(mURL, 0, sizeof(mURL));
  std::memset(mBackupURL, 0, sizeof(mBackupURL));
  std::memset(mErrMsg, 0, sizeof(mErrMsg));
  CopyText(mURL, sizeof(mURL), url);
  CopyText(mBackupURL, sizeof(mBackupURL), backupURL);
  CopyText(mErrMsg, sizeof(mErrMsg), errMsgOnFailure);
}

void LinkControl::OnMouseDown(int, int, MouseMod*)
{
  // The opener starts a process: not under the dispatch's locks, which a
  // block may be waiting for.
  if (Editor* editor = mPlug ? mPlug->GetEditor() : nullptr) editor->DeferUntilUnlocked(this);
}

void LinkControl::AfterDispatch()
{
  Editor* editor = mPlug ? mPlug->GetEditor() : nullptr;
  if (!editor) return;
  // An empty first link, or a false result from OpenURL, leads on to the backup.
  if (mURL[0] && editor->OpenURL(mURL, mErrMsg, nullptr, nullptr)) return;
  if (mBackupURL[0]) editor->OpenURL(mBackupURL, mErrMsg, nullptr, nullptr);
}
