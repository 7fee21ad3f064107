// The command line of corvalune-render: options and files, checked before
// anything is loaded or opened.
#pragma once

#include <string>
#include <vector>

namespace render {

// One --set NAME=VALUE, as typed.
struct ParameterSetting
{
  std::string name;
  std::string value;
};

enum class Mode
{
  renderFile,
  renderDemo,
  listParameters,
  help
};

struct RenderOptions
{
  Mode mode = Mode::renderFile;
  std::string bundlePath;  // empty: the bundle found next to the tool
  std::vector<ParameterSetting> settings;
  int blockSize = 512;
  int precision = 32;
  std::string input;
  std::string output;  // also the demo's output
};

constexpr int kMinBlockSize = 1;
constexpr int kMaxBlockSize = 8192;

// False with a sentence in `error` when the command line cannot be used.
bool parseCommandLine(const std::vector<std::string>& arguments, RenderOptions& options, std::string& error);

std::string usageText();

}  // namespace render
