// An editor that reports its destruction, and a control that records the
// values the instance hands it.
#pragma once

#include <vector>

#include "framework/core/PluginBase.h"
#include "framework/editor/Control.h"
#include "HeadlessEditor.h"

class ProbeEditor : public HeadlessEditor
{
public:
  ProbeEditor(PluginBase* plug, bool* destroyed = nullptr, int* paramsAtDestruction = nullptr)
    : HeadlessEditor(plug, 800, 371, 25), mDestroyed(destroyed), mParamsAtDestruction(paramsAtDestruction)
  {
  }
  ~ProbeEditor() override
  {
    // Reads the instance's parameters: they must still exist.
    if (mDestroyed) *mDestroyed = true;
    if (mParamsAtDestruction)
    {
      *mParamsAtDestruction = GetPlug()->ParamCount();
      for (int i = 0; i < GetPlug()->ParamCount(); ++i) (void)GetPlug()->ParamAt(i)->PlainValue();
    }
  }


private:
  bool* mDestroyed;
  int* mParamsAtDestruction;
};

class RecordingControl : public Control
{
public:
  RecordingControl(PluginBase* plug, int paramIdx) : Control(plug, Rect{0, 0, 10, 10}, paramIdx) {}
  bool Draw(Editor*) override { return true; }
  void SetValueFromInstance(double value) override
  {
    received.push_back(value);
    Control::SetValueFromInstance(value);
  }
  std::vector<double> received;
};
