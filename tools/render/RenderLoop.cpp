/*
 * Moves audio from a source through the plug-in to the writer in blocks, as float or double. Each
 * pass reads interleaved frames, splits them into one buffer per channel, processes them, then
 * interleaves the result into the first buffer again and writes it. A read of zero frames ends the
 * loop with success; an interrupt or a failing read, process call or write ends it with false.
 */
#include "RenderLoop.h"

#include <vector>

#include "Progress.h"

namespace render {

using namespace Steinberg;

namespace {

template <typename Sample>
bool renderFrames(testhost::Processor& processor, FrameSource& source, AudioFileWriter& output,
                  const RenderSettings& settings, std::string& error)
{
  const int channels = source.channels();
  const auto block = static_cast<size_t>(settings.blockSize);
  // Everything is allocated before the first block.
  std::vector<Sample> interleaved(block * static_cast<size_t>(channels));
  testhost::Signal<Sample> input(static_cast<size_t>(channels), std::vector<Sample>(block));
  testhost::Signal<Sample> processed(static_cast<size_t>(channels), std::vector<Sample>(block));
  // These point into the channel vectors, which must not be resized while the loop runs.
  std::vector<Sample*> inputPointers;
  std::vector<Sample*> outputPointers;
  for (int c = 0; c < channels; ++c)
  {
    inputPointers.push_back(input[static_cast<size_t>(c)].data());
    outputPointers.push_back(processed[static_cast<size_t>(c)].data());
  }

  Progress progress(source.frames());
  std::int64_t done = 0;
  for (;;)
  {
    if (settings.interrupted && *settings.interrupted)
    {
      error = "the render was interrupted; no output was written.";
      return false;
    }
    const std::int64_t frames = source.read(interleaved.data(), static_cast<std::int64_t>(block));
    if (frames < 0)
    {
      error = source.failure();
      return false;
    }
    if (frames == 0)
      break;

    // A block may be short: 1000 frames in blocks of 512 can end with 488. Only `count` frames are
    // copied, processed and written, so old samples behind them do not reach the output.
    const auto count = static_cast<size_t>(frames);
    // With two channels, the right sample of frame 3 sits at index 3 * 2 + 1 = 7.
    for (size_t i = 0; i < count; ++i)
      for (size_t c = 0; c < static_cast<size_t>(channels); ++c)
        input[c][i] = interleaved[i * static_cast<size_t>(channels) + c];
    const tresult result = processor.processBlock<Sample>(inputPointers.data(), channels, outputPointers.data(),
                                                          channels, static_cast<int32>(frames));
    if (result != kResultOk)
    {
      error = "the plug-in failed to process the block at frame " + std::to_string(done) + " (answer " +
              std::to_string(result) + ").";
      return false;
    }
    for (size_t i = 0; i < count; ++i)
      for (size_t c = 0; c < static_cast<size_t>(channels); ++c)
        interleaved[i * static_cast<size_t>(channels) + c] = processed[c][i];
    if (!output.write(interleaved.data(), frames, error))
      return false;

    done += frames;
    progress.advance(done);
  }
  progress.finish();
  return true;
}

}  // namespace

bool renderAll(testhost::Processor& processor, FrameSource& source, AudioFileWriter& output,
               const RenderSettings& settings, std::string& error)
{
  // The sample type has to match the size chosen in PluginSession::startProcessing.
  if (settings.precision == 64)
    return renderFrames<double>(processor, source, output, settings, error);
  return renderFrames<float>(processor, source, output, settings, error);
}

}  // namespace render
