// An invisible control that opens a web link when clicked.
#pragma once

#include "framework/editor/Control.h"

class LinkControl : public Control
{
public:
  LinkControl(PluginBase* plug, Rect rect, const char* url, const char* backupURL = nullptr,
              const char* errMsgOnFailure = nullptr);
  ~LinkControl() override = default;

  // Opens the link, or the backup link when the first does not open, once
  // the dispatch has released its locks.
  void OnMouseDown(int x, int y, MouseMod* mod) override;
  void AfterDispatch() override;
  // Draws nothing: what the area shows comes from the background.
  bool Draw(Editor*) override { return true; }

  const char* URL() const { return mURL; }
  const char* BackupURL() const { return mBackupURL; }

private:
  char mURL[256];
  char mBackupURL[256];
  char mErrMsg[1024];
};
