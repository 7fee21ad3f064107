// corvalune-render: renders an audio file (or the built-in demo) through the
// Corvalune bundle, hosted the way a DAW hosts it.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AudioFiles.h"
#include "BundleLocation.h"
#include "CommandLine.h"
#include "DemoSignal.h"
#include "PendingOutputFile.h"
#include "PluginSession.h"
#include "RenderLoop.h"

namespace render {

namespace {

// Code 1 reports a failure inside run, code 2 a command line that could not be parsed.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// volatile sig_atomic_t is a type that a signal handler may portably write. The handler does
// nothing else; the render loop and run poll the flag.
volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int)
{
  interrupted = 1;
}

// Ctrl-C and friends end the render between blocks, so the partial file is removed.
void catchInterrupts()
{
  // Zeroed, so SA_RESTART is not set and a system call that is blocked when the signal arrives may
  // end early with EINTR.
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal, &action, nullptr);
}

void report(const std::string& message)
{
  std::fprintf(stderr, "corvalune-render: %s\n", message.c_str());
}

int fail(const std::string& message)
{
  report(message);
  return kExitFailure;
}

// Text already wider than `width` comes back unchanged; the comparison keeps the unsigned
// subtraction from wrapping round.
std::string padded(const std::string& text, size_t width)
{
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// The headings are the first row, so they count towards the column widths like any value. Two
// passes are needed: one to find the widest cell of each column, one to print. The last column is
// neither measured nor padded.
void printParameters(const PluginSession& session)
{
  struct Row
  {
    std::string index, name, range, defaultValue, unit, current;
  };
  std::vector<Row> rows = {{"#", "Name", "Range", "Default", "Unit", "Current"}};
  for (const HostParameterInfo& parameter : session.parameters())
    rows.push_back({std::to_string(parameter.index), parameter.name,
                    formatNumber(parameter.minimum) + " to " + formatNumber(parameter.maximum),
                    formatNumber(parameter.defaultPlain), parameter.units, session.currentText(parameter)});

  size_t widths[5] = {};
  for (const Row& row : rows)
  {
    const std::string* cells[5] = {&row.index, &row.name, &row.range, &row.defaultValue, &row.unit};
    for (size_t i = 0; i < 5; ++i)
      widths[i] = std::max(widths[i], cells[i]->size());
  }
  for (const Row& row : rows)
  {
    // Indexes are right-aligned; widths[0] is the largest index size, so the subtraction cannot go
    // below zero.
    const std::string index = std::string(widths[0] - row.index.size(), ' ') + row.index;
    std::string line = index + "  " + padded(row.name, widths[1]) + "  " + padded(row.range, widths[2]) + "  " +
                       padded(row.defaultValue, widths[3]) + "  " + padded(row.unit, widths[4]) + "  " + row.current;
    // An empty "Current" text would otherwise leave the line ending in padding.
    line.erase(line.find_last_not_of(' ') + 1);
    std::printf("%s\n", line.c_str());
  }
}

// Checks everything that can be refused early, the input, the bundle and the settings, before an
// output file is created. From then on each failure returns through the destructor of `pending`,
// which removes the temporary file.
int run(const RenderOptions& options)
{
  // The input is checked before the plug-in loads: a wrong path is the commoner mistake.
  std::unique_ptr<FrameSource> source;
  // A plain view of the reader that `source` owns. It stays null for the demo, which skips the
  // check for a short file at the end.
  const AudioFileReader* file = nullptr;
  int outputFormat = 0;
  std::string error;
  if (options.mode == Mode::renderFile)
  {
    auto reader = std::make_unique<AudioFileReader>();
    if (!reader->open(options.input, error))
      return fail(error);
    outputFormat = reader->format();
    file = reader.get();
    source = std::move(reader);
  }

  std::string binary;
  if (!locateBundleBinary(options.bundlePath, binary, error))
    return fail(error);
  std::unique_ptr<PluginSession> session = PluginSession::open(binary, error);
  if (!session)
    return fail(error);
  if (!session->applySettings(options.settings, error))
    return fail(error);

  // Comes after applySettings, so the "Current" column already shows the requested values. No
  // output is created in this mode.
  if (options.mode == Mode::listParameters)
  {
    printParameters(*session);
    return 0;
  }
  if (options.mode == Mode::renderDemo)
  {
    source = std::make_unique<DemoSignal>();
    outputFormat = DemoSignal::kFileFormat;
  }

  PendingOutputFile pending;
  if (!pending.create(options.output, error))
    return fail(error);
  const double sampleRate = source->sampleRate();
  {
    // The inner scope destroys the writer before commit syncs and closes the descriptor it was
    // given. On an early return the writer also goes first, as `pending` was declared before it.
    AudioFileWriter writer;
    if (!writer.open(pending.descriptor(), options.output, outputFormat, source->channels(),
                     static_cast<int>(sampleRate), error))
      return fail(error);
    // Uses the same precision and block size as the RenderSettings below; the loop must not send
    // blocks larger than the effect was set up for.
    if (!session->startProcessing(source->channels(), options.precision, options.blockSize, sampleRate, error))
      return fail(error);
    RenderSettings settings;
    settings.precision = options.precision;
    settings.blockSize = options.blockSize;
    settings.interrupted = &interrupted;
    if (!renderAll(session->processor(), *source, writer, settings, error))
      return fail(error);
    // Closed by hand so that a failure is reported and stops the commit.
    if (!writer.close(error))
      return fail(error);
  }
  // The loop looks at the flag only before each read, so a signal that arrives after its last look
  // is caught here, before the rename replaces an older file.
  if (interrupted)
    return fail("the render was interrupted; no output was written.");
  if (!pending.commit(error))
    return fail(error);
  // A file cut short is rendered as far as it goes, and the user told.
  if (file && file->framesRead() < file->declaredFrames())
    report("the input file '" + options.input + "' is short: it holds " + std::to_string(file->framesRead()) +
           " of the " + std::to_string(file->declaredFrames()) + " frames its header declares; the output has those " +
           std::to_string(file->framesRead()) + ".");
  return 0;
}

}  // namespace

}  // namespace render

int main(int argc, char** argv)
{
  using namespace render;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  RenderOptions options;
  std::string error;
  if (!parseCommandLine(arguments, options, error))
  {
    std::fprintf(stderr, "corvalune-render: %s\nRun corvalune-render --help for the options.\n", error.c_str());
    return kExitUsage;
  }
  // Requested help goes to stdout with code 0, whereas usage errors go to stderr.
  if (options.mode == Mode::help)
  {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  // Until this call a signal ends the process in the default way, which is enough while there is
  // no temporary file to remove.
  catchInterrupts();
  return run(options);
}
