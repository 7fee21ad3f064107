/*
 * Turns the arguments into a RenderOptions, or stops at the first problem with a sentence for the
 * user. One pass sorts them into files and options, storing values as it checks them; what depends
 * on the whole line, such as the mode and the number of files, is settled after the loop. Whether
 * the files exist or a parameter name is known is not checked here. On failure the options may
 * already be partly filled, so they are usable only when parsing returns true.
 */
#include "CommandLine.h"

#include <charconv>

namespace render {

namespace {

// Spaces inside the text stay, so "Tremolo Bypass" survives. Text that is blank throughout becomes
// empty, which parseSetting then refuses.
std::string trimmed(const std::string& text)
{
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool parseSetting(const std::string& argument, ParameterSetting& setting, std::string& error)
{
  // The first equals sign splits, so a value may hold others: "A=b=c" gives the name "A" and the
  // value "b=c".
  const auto equals = argument.find('=');
  if (equals == std::string::npos)
  {
    error = "--set needs NAME=VALUE, as in --set Bass=0.5, not '" + argument + "'.";
    return false;
  }
  setting.name = trimmed(argument.substr(0, equals));
  setting.value = trimmed(argument.substr(equals + 1));
  if (setting.name.empty() || setting.value.empty())
  {
    error = "--set needs a parameter name and a value, as in --set Bass=0.5, not '" + argument + "'.";
    return false;
  }
  return true;
}

// The number has to fill the whole text: "512x" stops at the x and is refused. So are a leading
// plus sign or space, which from_chars does not accept, and numbers too large for an int.
bool parseWholeNumber(const std::string& text, int& value)
{
  const char* end = text.data() + text.size();
  const auto [stop, problem] = std::from_chars(text.data(), end, value);
  return problem == std::errc() && stop == end && !text.empty();
}

}  // namespace

bool parseCommandLine(const std::vector<std::string>& arguments, RenderOptions& options, std::string& error)
{
  std::vector<std::string> files;
  bool listParameters = false;
  bool demo = false;
  bool optionsEnded = false;

  for (size_t i = 0; i < arguments.size(); ++i)
  {
    const std::string& argument = arguments[i];
    // A lone "-" or an empty argument counts as a file name, and after "--" so does everything,
    // which allows names that start with a dash.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-')
    {
      files.push_back(argument);
      continue;
    }
    if (argument == "--")
    {
      optionsEnded = true;
      continue;
    }

    // Both "--option value" and "--option=value".
    std::string name = argument;
    std::string value;
    bool hasInlineValue = false;
    // Splits at the first equals sign, so "--set=Bass=0.5" gives the name "--set" and the value
    // "Bass=0.5". Short options are not split: "-h=1" stays whole and is refused as unknown.
    if (const auto equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos)
    {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      hasInlineValue = true;
    }
    // Called once by an option that needs a value. It moves the loop's own index past the value,
    // so the loop does not see it as an option or file; a value may therefore start with a dash,
    // and "--block -5" reaches the range check with -5.
    auto takeValue = [&]() -> bool {
      if (hasInlineValue)
        return true;
      if (i + 1 >= arguments.size())
      {
        error = name + " needs a value.";
        return false;
      }
      value = arguments[++i];
      return true;
    };
    // Without this an inline value on a plain switch, as in "--list-params=x", would be dropped
    // silently.
    auto refuseValue = [&]() -> bool {
      if (hasInlineValue)
        error = name + " takes no value.";
      return !hasInlineValue;
    };

    if (name == "--help" || name == "-h")
    {
      if (!refuseValue())
        return false;
      // Help ends the parse at once: later arguments are not looked at and no files are required.
      // An error in an earlier argument still comes first.
      options.mode = Mode::help;
      return true;
    }
    else if (name == "--list-params")
    {
      if (!refuseValue())
        return false;
      // Only noted for now, because a clash with --demo or with a file can appear later on the
      // line.
      listParameters = true;
    }
    else if (name == "--bundle")
    {
      if (!takeValue())
        return false;
      if (value.empty())
      {
        error = "--bundle needs the path of a bundle.";
        return false;
      }
      options.bundlePath = value;
    }
    else if (name == "--set")
    {
      if (!takeValue())
        return false;
      ParameterSetting setting;
      if (!parseSetting(value, setting, error))
        return false;
      // Settings keep their order and repeats; the same name given twice gives two entries.
      options.settings.push_back(setting);
    }
    else if (name == "--block")
    {
      if (!takeValue())
        return false;
      // The limits themselves are allowed, so 1 and 8192 pass while 0 and 8193 do not. The number
      // is parsed straight into the options, and a refused one ends the parse.
      if (!parseWholeNumber(value, options.blockSize) || options.blockSize < kMinBlockSize ||
          options.blockSize > kMaxBlockSize)
      {
        error = "--block takes a whole number from " + std::to_string(kMinBlockSize) + " to " +
                std::to_string(kMaxBlockSize) + ", not '" + value + "'.";
        return false;
      }
    }
    else if (name == "--precision")
    {
      if (!takeValue())
        return false;
      // Compared as text, so "064" or "32.0" is refused.
      if (value != "32" && value != "64")
      {
        error = "--precision takes 32 or 64, not '" + value + "'.";
        return false;
      }
      options.precision = value == "32" ? 32 : 64;
    }
    else if (name == "--demo")
    {
      if (!takeValue())
        return false;
      if (value.empty())
      {
        error = "--demo needs the path of the file to write.";
        return false;
      }
      demo = true;
      options.output = value;
    }
    else
    {
      // Shows the argument as typed, with any inline value, not the split name.
      error = "there is no option '" + argument + "'.";
      return false;
    }
  }

  if (listParameters && demo)
  {
    error = "--list-params and --demo cannot be combined.";
    return false;
  }
  if (listParameters || demo)
  {
    // Both modes run without an input, and the demo already has its output from the option, so any
    // loose file name is an error.
    if (!files.empty())
    {
      error = std::string(listParameters ? "--list-params" : "--demo") + " takes no input file, but got '" +
              files.front() + "'.";
      return false;
    }
    options.mode = listParameters ? Mode::listParameters : Mode::renderDemo;
    return true;
  }
  // The message depends on the count: none asks for both files, one names the file already given
  // and asks for the output, three or more says there are too many.
  if (files.size() != 2)
  {
    error = files.empty() ? "an input file and an output file are needed."
            : files.size() == 1 ? "an output file is needed after '" + files[0] + "'."
                                : "only one input file and one output file can be given.";
    return false;
  }
  options.mode = Mode::renderFile;
  options.input = files[0];
  options.output = files[1];
  return true;
}

// The block range and the defaults are typed into this text, so a change to kMinBlockSize,
// kMaxBlockSize or the defaults in RenderOptions has to be repeated here by hand.
std::string usageText()
{
  return R"(Usage: corvalune-render [options] IN OUT
       corvalune-render [options] --demo OUT
       corvalune-render [options] --list-params

Renders the audio file IN through the Corvalune plug-in and writes OUT in the
same format, sample format and sample rate. IN is a mono or stereo WAV, AIFF
or FLAC file.

Options:
  --bundle PATH        the Corvalune.vst3 bundle (or its .so) to load; by
                       default the one installed beside the tool, else the
                       bundle of the build tree
  --set NAME=VALUE     sets a parameter before rendering (repeatable). NAME is
                       the parameter's name (any case), as --list-params shows
                       it; VALUE is a plain value in the parameter's range, or
                       a text the plug-in reads, such as "0.5 %" or "on"
  --block N            block size in frames, 1 to 8192 (default 512)
  --precision 32|64    32-bit or 64-bit processing (default 32)
  --list-params        lists the parameters with their ranges, defaults, units
                       and current texts (after any --set)
  --demo OUT           renders a built-in plucked-string riff instead of a
                       file: 6 seconds, 48 kHz stereo, written as 16-bit WAV
  --help               shows this text

Example:
  corvalune-render --set "Tremolo Bypass=0" --set Depth=1.2 guitar.wav out.wav
)";
}

}  // namespace render
