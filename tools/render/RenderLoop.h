// The block loop: frames from the source through the plug-in into the
// output file, at the precision and block size asked for.
#pragma once

#include <csignal>
#include <string>

#include "AudioFiles.h"
#include "Processor.h"

namespace render {

struct RenderSettings
{
  int precision = 32;  // 32 or 64
  int blockSize = 512;
  // Set by a signal handler: the render stops at the next block.
  const volatile std::sig_atomic_t* interrupted = nullptr;
};

// The plug-in has been set up for the source's channels and rate and for
// blocks of up to `settings.blockSize` frames.
bool renderAll(testhost::Processor& processor, FrameSource& source, AudioFileWriter& output,
               const RenderSettings& settings, std::string& error);

}  // namespace render
