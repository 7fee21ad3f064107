/*
 * Redraws a percentage on stderr as advance receives the running frame count, staying silent for
 * the first 300 ms, and lets finish or the destructor end the line if one was shown.
 */
#include "Progress.h"

#include <unistd.h>

#include <cstdio>

namespace render {

namespace {

// Renders shorter than this finish before a percentage would help.
constexpr auto kQuietStart = std::chrono::milliseconds(300);

}  // namespace

Progress::Progress(std::int64_t totalFrames)
  : mEnabled(totalFrames > 0 && ::isatty(STDERR_FILENO) == 1), mTotal(totalFrames),
    mStart(std::chrono::steady_clock::now())
{
}

Progress::~Progress()
{
  if (mShown && !mFinished)
    std::fputc('\n', stderr);
}

void Progress::advance(std::int64_t framesDone)
{
  if (!mEnabled)
    return;
  // Rounds down: 12345 of 48000 frames gives 25.
  const int percent = static_cast<int>(framesDone >= mTotal ? 100 : framesDone * 100 / mTotal);
  // Skips the terminal write for blocks that leave the percentage unchanged.
  if (percent == mLastPercent)
    return;
  if (!mShown && std::chrono::steady_clock::now() - mStart < kQuietStart)
    return;
  show(percent);
}

void Progress::finish()
{
  if (mShown && !mFinished)
  {
    show(100);
    std::fputc('\n', stderr);
  }
  mFinished = true;
}

void Progress::show(int percent)
{
  std::fprintf(stderr, "\rRendering: %3d%%", percent);
  std::fflush(stderr);
  mShown = true;
  mLastPercent = percent;
}

}  // namespace render
