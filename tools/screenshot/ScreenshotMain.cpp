// corvalune-screenshot [--bundle PATH] [--set NAME=VALUE]... OUT.png
// Opens the editor of the bundle's plug-in in the in-process window system,
// lets it draw, and writes what its view presents.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BundleLocation.h"
#include "CommandLine.h"
#include "PluginSession.h"
#include "PngWriter.h"
#include "framework/platform/InProcessWindow.h"
#include "framework/platform/Raster.h"
#include "pluginterfaces/gui/iplugview.h"

using namespace Steinberg;

namespace {

// Runs as one straight pass: parse the arguments, locate and open the plug-in binary, apply the
// settings, start processing, attach the editor to a window, run the loop, copy the pixels and
// write them out. Each step needs the one before it, so the first failure ends the run through
// Fail, and the PNG is written last, after the view has been detached.
constexpr const char* kUsage =
  "usage: corvalune-screenshot [--bundle PATH] [--set NAME=VALUE]... OUT.png\n"
  "Opens the plug-in's editor, with the given parameter values, and writes it as a PNG.\n";

// Returns the exit code so that main can report and leave in one statement. Command-line mistakes
// pass 2; later failures keep the default 1.
int Fail(const std::string& message, int code = 1)
{
  std::fprintf(stderr, "corvalune-screenshot: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv)
{
  std::string bundle;
  std::string output;
  std::vector<render::ParameterSetting> settings;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h")
    {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Checked before either branch advances i, since argv[argc] is null and must not become a
    // std::string.
    if ((arg == "--bundle" || arg == "--set") && i + 1 >= argc) return Fail(arg + " needs a value.", 2);
    if (arg == "--bundle")
      bundle = argv[++i];
    else if (arg == "--set")
    {
      const std::string setting = argv[++i];
      // Splits at the first '=', so "A=b=c" gives name "A" and value "b=c". "A=" passes with an
      // empty value, while "=1" is refused for lack of a name.
      const size_t equals = setting.find('=');
      if (equals == std::string::npos || equals == 0)
        return Fail("--set takes NAME=VALUE, not \"" + setting + "\".", 2);
      settings.push_back({setting.substr(0, equals), setting.substr(equals + 1)});
    }
    else if (!arg.empty() && arg[0] == '-')
      return Fail("unknown option " + arg + ".\n" + kUsage, 2);
    else if (output.empty())
      output = arg;
    else
      return Fail("only one output file is taken.\n" + std::string(kUsage), 2);
  }
  // An empty argument also ends up here, because it leaves output empty.
  if (output.empty()) return Fail(std::string("no output file given.\n") + kUsage, 2);

  std::string error;
  std::string binary;
  if (!render::locateBundleBinary(bundle, binary, error)) return Fail(error);
  auto session = render::PluginSession::open(binary, error);
  if (!session) return Fail(error);
  if (!session->applySettings(settings, error)) return Fail(error);
  // The settings reach the editor's controls as automation of a first block.
  if (!session->startProcessing(2, 32, 512, 48000.0, error)) return Fail(error);

  // createView hands over a reference; owned adopts it without adding another, so the IPtr's
  // release balances it.
  IPtr<IPlugView> view = owned(session->controller()->createView("editor"));
  if (!view) return Fail("the plug-in offers no editor view.");
  ViewRect size;
  if (view->getSize(&size) != kResultOk || size.getWidth() <= 0 || size.getHeight() <= 0)
    return Fail("the editor reports no size.");

  // Declared before the window, which receives its address, so that it is destroyed after it.
  platform::ManualRunLoop loop;
  platform::InProcessWindow window(size.getWidth(), size.getHeight(), &loop);
  if (view->attached(window.ContentView(), platform::kInProcessViewType) != kResultOk)
    return Fail("the editor did not open.");
  loop.RunFor(0.2);  // a few redraw ticks

  MemRaster image;
  // Pixels are copied while the view is still attached. The result is tested only after removed(),
  // so a failed copy detaches the view too.
  const bool copied = window.CopyPixelsTo(&image);
  view->removed();
  if (!copied) return Fail("the window's pixels could not be read.");
  if (!screenshot::WritePng(image, output, error)) return Fail(error);
  return 0;
}
