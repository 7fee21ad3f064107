// A percentage on the terminal for long renders: on stderr, only when stderr
// is a terminal, rewritten in place; short renders print nothing.
#pragma once

#include <chrono>
#include <cstdint>

namespace render {

class Progress
{
public:
  // `totalFrames` below 1 (unknown length) shows nothing.
  explicit Progress(std::int64_t totalFrames);
  ~Progress();  // ends the line when the render stopped early
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void advance(std::int64_t framesDone);
  void finish();

private:
  void show(int percent);

  bool mEnabled = false;
  bool mShown = false;
  bool mFinished = false;
  std::int64_t mTotal = 0;
  int mLastPercent = -1;
  std::chrono::steady_clock::time_point mStart;
};

}  // namespace render
