// corvalune-render end to end: its output against the test host's render of
// the same file, the formats it keeps, its parameter list, the demo, and every
// failure, which must leave no output file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "RenderFixture.h"

namespace rendertest {
namespace {

using Steinberg::Vst::ParamID;

// Parameter ids as the host uses them. They are not the positions in the printed list, where
// Preset and Bypass come first: Bass has id 0 but is listed as 2.
constexpr ParamID kBass = 0, kMid = 1, kTreble = 2, kSpeed = 3, kDepth = 4, kAmpBypass = 5, kTremoloBypass = 6;
// Blocks of 512 leave 441 frames over, blocks of 100 leave 1 and blocks of 7 leave 5, so each of
// these renders ends with a shorter block.
constexpr int kFrames = 3001;              // no block size divides it
constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// The float samples that a float file holds: only the bits count.
::testing::AssertionResult sameBits(const Signal<double>& got, const Signal<float>& expected)
{
  if (got.size() != expected.size())
    return ::testing::AssertionFailure() << got.size() << " channels, expected " << expected.size();
  for (size_t c = 0; c < got.size(); ++c)
  {
    if (got[c].size() != expected[c].size())
      return ::testing::AssertionFailure() << got[c].size() << " frames, expected " << expected[c].size();
    for (size_t i = 0; i < got[c].size(); ++i)
    {
      // The reader widened the file's floats to double, which is exact, so narrowing gives the
      // stored value back. memcmp then tells 0.0 from -0.0, which == would not.
      const auto sample = static_cast<float>(got[c][i]);
      if (std::memcmp(&sample, &expected[c][i], sizeof(float)) != 0)
        return ::testing::AssertionFailure() << "channel " << c << " frame " << i << ": " << sample << ", expected "
                                             << expected[c][i];
    }
  }
  return ::testing::AssertionSuccess();
}

// Rounds each sample to float, the precision in which a float file holds a 64-bit render.
Signal<float> asFloat(const Signal<double>& signal)
{
  Signal<float> result;
  for (const auto& channel : signal)
    result.emplace_back(channel.begin(), channel.end());
  return result;
}

Signal<double> asDouble(const Signal<float>& signal)
{
  Signal<double> result;
  for (const auto& channel : signal)
    result.emplace_back(channel.begin(), channel.end());
  return result;
}

// Each setting follows its own --set as one argument. No shell is involved, so `speed=0.9 %` needs
// no quotes around its blank.
std::vector<std::string> withSettings(const std::vector<std::string>& settings)
{
  std::vector<std::string> arguments;
  for (const std::string& setting : settings)
  {
    arguments.push_back("--set");
    arguments.push_back(setting);
  }
  return arguments;
}

// `settings` goes to the tool and `changes` to hostRender, and both must describe the same state.
// Changes are normalized to 0 to 1: with a Depth range of 0 to 2, the setting 1.5 becomes 0.75.
struct MatchCase
{
  const char* name;
  int channels;
  int precision;
  int blockSize;  // 0: the tool's default, 512
  std::vector<std::string> settings;
  std::vector<Change> changes;  // what the settings mean to the host
};

// GoogleTest finds this by argument type and prints the name instead of the object's bytes.
void PrintTo(const MatchCase& match, std::ostream* os)
{
  *os << match.name;
}

class RenderMatchesHost : public ::testing::TestWithParam<MatchCase>
{
};

// Feeds one signal to the tool and to the host render and compares the results. Float files add no
// rounding to 32-bit samples, so the two can be held to the last bit.
TEST_P(RenderMatchesHost, BitForBit)
{
  const MatchCase& match = GetParam();
  ScratchFolder folder;
  const Signal<float> input = testSignal(match.channels, kFrames, 0.9);
  writeAudio(folder.path("in.wav"), kFloatWav, 44100, input);

  std::vector<std::string> arguments = withSettings(match.settings);
  // Left out at 0, so that case runs with the tool's own default, which must then match the 512
  // given to the host.
  if (match.blockSize)
    arguments.insert(arguments.end(), {"--block", std::to_string(match.blockSize)});
  arguments.insert(arguments.end(), {"--precision", std::to_string(match.precision)});
  arguments.insert(arguments.end(), {folder.path("in.wav"), folder.path("out.wav")});
  const ToolRun run = runTool(arguments);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors, "");

  SF_INFO info;
  Signal<double> output;
  ASSERT_TRUE(readAudio(folder.path("out.wav"), info, output));
  EXPECT_EQ(info.format, kFloatWav);
  const int blockSize = match.blockSize ? match.blockSize : 512;
  // At 64 bits the host is fed doubles and its output is narrowed once, at the end. Rendering in
  // float instead could differ in the last bits.
  const Signal<float> expected = match.precision == 64
                                   ? asFloat(hostRender(asDouble(input), 44100, blockSize, match.changes))
                                   : hostRender(input, 44100, blockSize, match.changes);
  EXPECT_TRUE(sameBits(output, expected));
}

// Speed runs from 0.01 to 1, so 0.9 becomes 0.89 / 0.99, about 0.899. For Treble and Mid the
// setting and the normalized value are the same number. The tremolo is bypassed by default, so
// cases that want it set Tremolo Bypass to 0.
INSTANTIATE_TEST_SUITE_P(
  Settings, RenderMatchesHost,
  ::testing::Values(
    MatchCase {"stereo_defaults", 2, 32, 0, {}, {}},
    // Names in any case; a plain value, and a text with its unit that the
    // controller converts.
    MatchCase {"stereo_tremolo_64_bit",
               2,
               64,
               100,
               {"Tremolo Bypass=0", "speed=0.9 %", "DEPTH=1.5"},
               {{kTremoloBypass, 0.0}, {kSpeed, (0.9 - 0.01) / (1.0 - 0.01)}, {kDepth, 0.75}}},
    MatchCase {"mono_amp_bypassed",
               1,
               32,
               7,
               {"Amp Bypass=1", "Tremolo Bypass=0", "Depth=2"},
               {{kAmpBypass, 1.0}, {kTremoloBypass, 0.0}, {kDepth, 1.0}}},
    // One block longer than the file; the last of two settings counts.
    MatchCase {"later_setting_wins", 2, 32, 8192, {"Treble=0.1", "Mid=0", "Treble=0.9"}, {{kTreble, 0.9}, {kMid, 0.0}}}),
  [](const auto& info) { return std::string(info.param.name); });

// Tremolo Bypass=0 switches the tremolo on, so unchanged samples show that Bypass overrides it.
TEST(RenderTool, HostBypassPassesTheInputThroughAndReplacesAnOlderOutput)
{
  ScratchFolder folder;
  const Signal<float> input = testSignal(2, kFrames, 0.9);
  writeAudio(folder.path("in.wav"), kFloatWav, 48000, input);
  // Not valid audio, so reading out.wav later succeeds only if the tool has replaced it.
  writeText(folder.path("out.wav"), "an older render");

  // The bypass reaches the effect only through the block: the controller refuses it.
  const ToolRun run = runTool({"--set", "Bypass=on", "--set", "Tremolo Bypass=0", folder.path("in.wav"),
                               folder.path("out.wav")});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  SF_INFO info;
  Signal<double> output;
  ASSERT_TRUE(readAudio(folder.path("out.wav"), info, output));
  EXPECT_TRUE(sameBits(output, input));
  EXPECT_EQ(folder.entries(), (std::vector<std::string> {"in.wav", "out.wav"}));
}

TEST(RenderTool, OutputCanReplaceItsOwnInput)
{
  ScratchFolder folder;
  const Signal<float> input = testSignal(2, kFrames, 0.9);
  writeAudio(folder.path("take.wav"), kFloatWav, 44100, input);

  // Input and output are one path, so the tool must have read all it needs before it replaces the
  // file.
  const ToolRun run = runTool({"--set", "Mid=0.9", folder.path("take.wav"), folder.path("take.wav")});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  SF_INFO info;
  Signal<double> output;
  ASSERT_TRUE(readAudio(folder.path("take.wav"), info, output));
  EXPECT_TRUE(sameBits(output, hostRender(input, 44100, 512, {{kMid, 0.9}})));
  EXPECT_EQ(folder.entries(), std::vector<std::string> {"take.wav"});
}

struct FormatCase
{
  const char* name;
  int format;
  int sampleRate;
  int channels;
  // Full scale is 2^(bits - 1) steps: 1/32768 for 16 bits, 1/8388608 for 24. The step is the
  // tolerance of the comparison, and 0 selects the bit-exact one.
  double step;  // one step of the sample format, 0 for float
};

void PrintTo(const FormatCase& format, std::ostream* os)
{
  *os << format.name;
}

class RenderKeepsFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(RenderKeepsFormat, FormatRateAndSamples)
{
  const FormatCase& format = GetParam();
  ScratchFolder folder;
  // Neither file name has an extension, so the output format has to come from the input's
  // contents.
  writeAudio(folder.path("in"), format.format, format.sampleRate, testSignal(format.channels, kFrames, 1.0));
  // The tool reads the file as the test does: libsndfile's floats.
  SF_INFO inputInfo;
  Signal<double> input;
  ASSERT_TRUE(readAudio(folder.path("in"), inputInfo, input));

  // All bands up: the output goes past full scale.
  const ToolRun run = runTool({"--set", "Bass=1", "--set", "Mid=1", "--set", "Treble=1", folder.path("in"),
                               folder.path("out")});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors, "");

  SF_INFO info;
  Signal<double> output;
  ASSERT_TRUE(readAudio(folder.path("out"), info, output));
  EXPECT_EQ(info.format, inputInfo.format);
  EXPECT_EQ(info.samplerate, format.sampleRate);
  EXPECT_EQ(info.channels, format.channels);
  ASSERT_EQ(info.frames, kFrames);

  // Starts from the samples read back: writing integers has already rounded the test signal, and
  // the tool sees only the rounded one.
  const Signal<float> expected =
    hostRender(asFloat(input), format.sampleRate, 512, {{kBass, 1.0}, {kMid, 1.0}, {kTreble, 1.0}});
  if (format.step == 0.0)
  {
    EXPECT_TRUE(sameBits(output, expected));
    return;
  }
  // Integer samples stop at full scale: louder ones clip, never wrap around.
  double peak = 0.0;
  for (size_t c = 0; c < expected.size(); ++c)
    for (size_t i = 0; i < expected[c].size(); ++i)
    {
      peak = std::max(peak, std::fabs(static_cast<double>(expected[c][i])));
      // At 16 bits a sample of 1.3 is stored as 32767 and read back as 32767/32768, exactly one
      // step below the clamped 1.0. Wrapped around, it would read about -0.7 and fail.
      const double clipped = std::clamp(static_cast<double>(expected[c][i]), -1.0, 1.0);
      ASSERT_NEAR(output[c][i], clipped, format.step) << "channel " << c << " frame " << i;
    }
  // Guards the check itself: without a peak above 1.0, clipping would not have been tried.
  EXPECT_GT(peak, 1.0) << "the fixture no longer reaches past full scale";
}

INSTANTIATE_TEST_SUITE_P(
  Formats, RenderKeepsFormat,
  ::testing::Values(FormatCase {"wav_pcm16_stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 1.0 / 32768},
                    FormatCase {"aiff_pcm24_mono", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 96000, 1, 1.0 / 8388608},
                    FormatCase {"flac_pcm16_stereo", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 1.0 / 32768},
                    FormatCase {"wavex_float_mono", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 22050, 1, 0.0}),
  [](const auto& info) { return std::string(info.param.name); });

// `bytesPerSample` must agree with `format`: 2 for 16 bits, 3 for 24, 4 for 32 bits and float. The
// place of the cut is worked out from it.
struct ShortCase
{
  const char* name;
  int format;
  int channels;
  int bytesPerSample;
};

void PrintTo(const ShortCase& file, std::ostream* os)
{
  *os << file.name;
}

class RenderReportsShortInput : public ::testing::TestWithParam<ShortCase>
{
};

// A file cut off after its header was written: libsndfile reads the frames
// that are there, and the header still declares them all.
TEST_P(RenderReportsShortInput, AndRendersWhatItHolds)
{
  const ShortCase& file = GetParam();
  constexpr int kDeclared = 48000, kHeld = 250;
  ScratchFolder folder;
  const std::string in = folder.path("in");
  writeAudio(in, file.format, 48000, testSignal(file.channels, kDeclared, 0.5));
  const auto frameBytes = static_cast<std::uintmax_t>(file.channels * file.bytesPerSample);
  // Whatever is not samples counts as header, which holds as long as nothing follows them. For
  // 16-bit stereo a frame is 4 bytes, so 192000 bytes come off here and the cut file keeps the
  // header plus 250 * 4 = 1000 bytes.
  const std::uintmax_t headerBytes = std::filesystem::file_size(in) - kDeclared * frameBytes;
  std::filesystem::resize_file(in, headerBytes + kHeld * frameBytes);
  SF_INFO inputInfo;
  Signal<double> input;
  ASSERT_TRUE(readAudio(in, inputInfo, input));
  // Confirms that the cut fell where intended before the tool is judged by it.
  ASSERT_EQ(inputInfo.frames, kHeld);

  const ToolRun run = runTool({in, folder.path("out")});
  // Short input is reported but not refused: the exit code is 0 and the message is on stderr.
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string report = "the input file '" + in + "' is short: it holds " + std::to_string(kHeld) + " of the " +
                             std::to_string(kDeclared) + " frames its header declares";
  EXPECT_NE(run.errors.find(report), std::string::npos) << run.errors;
  SF_INFO info;
  Signal<double> output;
  ASSERT_TRUE(readAudio(folder.path("out"), info, output));
  EXPECT_EQ(info.format, inputInfo.format);
  // The output ends where the input does; the missing frames are not filled with silence.
  EXPECT_EQ(info.frames, kHeld);
}

INSTANTIATE_TEST_SUITE_P(
  Formats, RenderReportsShortInput,
  ::testing::Values(ShortCase {"wav_pcm16_stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 2},
                    ShortCase {"wav_big_endian_pcm32_mono", SF_FORMAT_WAV | SF_FORMAT_PCM_32 | SF_ENDIAN_BIG, 1, 4},
                    ShortCase {"wavex_float_stereo", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 2, 4},
                    ShortCase {"aiff_pcm24_mono", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 3}),
  [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase
{
  const char* name;
  std::vector<std::string> arguments;  // IN, OUT and FOLDER/ are replaced
  // 1 when a file, bundle or parameter value is refused, 2 when the command line itself is
  // malformed.
  int exitCode;
  std::vector<std::string> messages;  // each must appear on stderr
};

void PrintTo(const ErrorCase& error, std::ostream* os)
{
  *os << error.name;
}

class RenderRefuses : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(RenderRefuses, WithASentenceAndNoOutput)
{
  const ErrorCase& error = GetParam();
  ScratchFolder folder;
  writeAudio(folder.path("in.wav"), kFloatWav, 44100, testSignal(2, 500, 0.5));
  writeAudio(folder.path("three.wav"), kFloatWav, 44100, testSignal(3, 500, 0.5));
  writeAudio(folder.path("sun.au"), SF_FORMAT_AU | SF_FORMAT_PCM_16, 44100, testSignal(2, 500, 0.5));
  writeText(folder.path("notes.wav"), "not audio at all\n");
  // Serves three cases: a folder given as input, a folder given as output, and a bundle without a
  // binary.
  std::filesystem::create_directory(folder.path("Empty.vst3"));
  // Taken after the setup and before the run, so the comparison at the end shows what the tool
  // itself added or removed.
  const std::vector<std::string> before = folder.entries();

  std::vector<std::string> arguments;
  for (const std::string& argument : error.arguments)
  {
    // IN and OUT are replaced only as whole arguments. FOLDER/ must stand at the start, which
    // rfind with position 0 tests, and its 7 characters are dropped: FOLDER/gone.wav becomes
    // gone.wav in the scratch folder. Others, such as --block=8193, pass unchanged.
    if (argument == "IN")
      arguments.push_back(folder.path("in.wav"));
    else if (argument == "OUT")
      arguments.push_back(folder.path("out.wav"));
    else if (argument.rfind("FOLDER/", 0) == 0)
      arguments.push_back(folder.path(argument.substr(7)));
    else
      arguments.push_back(argument);
  }
  const ToolRun run = runTool(arguments);
  EXPECT_EQ(run.exitCode, error.exitCode) << run.errors;
  for (const std::string& message : error.messages)
    EXPECT_NE(run.errors.find(message), std::string::npos) << "'" << message << "' not in: " << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_FALSE(exists(folder.path("out.wav")));
  EXPECT_EQ(folder.entries(), before) << "the tool left a file behind";
}

const char* const kAllNames = "Preset, Bypass, Bass, Mid, Treble, Speed, Depth, Amp Bypass, Tremolo Bypass.";

// Several values sit just past a limit: Speed=0 below 0.01, a block of 8193 above 8192. A unit
// does not scale a value, so `50 %` counts as 50 against Bass's range of 0 to 1.
INSTANTIATE_TEST_SUITE_P(
  Errors, RenderRefuses,
  ::testing::Values(
    ErrorCase {"missing_input", {"FOLDER/gone.wav", "OUT"}, 1, {"cannot open the input file", "gone.wav"}},
    ErrorCase {"input_is_not_audio", {"FOLDER/notes.wav", "OUT"}, 1, {"notes.wav", "not a WAV, AIFF or FLAC file"}},
    ErrorCase {"input_is_a_folder", {"FOLDER/Empty.vst3", "OUT"}, 1, {"is a folder"}},
    ErrorCase {"unsupported_format", {"FOLDER/sun.au", "OUT"}, 1, {"only WAV, AIFF and FLAC files can be rendered"}},
    ErrorCase {"three_channels", {"FOLDER/three.wav", "OUT"}, 1, {"has 3 channels", "only mono and stereo"}},
    ErrorCase {"unknown_parameter", {"--set", "Gain=1", "IN", "OUT"}, 1, {"no parameter named 'Gain'", kAllNames}},
    ErrorCase {"above_range", {"--set", "Depth=2.5", "IN", "OUT"}, 1, {"Depth takes a value from 0 to 2, not 2.5"}},
    ErrorCase {"below_range", {"--set", "Speed=0", "IN", "OUT"}, 1, {"Speed takes a value from 0.01 to 1"}},
    ErrorCase {"text_with_unit_above_range", {"--set", "Bass=50 %", "IN", "OUT"}, 1, {"Bass takes a value from 0 to 1"}},
    ErrorCase {"not_a_number", {"--set", "Bass=loud", "IN", "OUT"}, 1, {"Bass takes a number from 0 to 1, not 'loud'"}},
    ErrorCase {"unknown_list_entry", {"--set", "bypass=maybe", "IN", "OUT"}, 1, {"Bypass", "not 'maybe'"}},
    ErrorCase {"no_bundle_there", {"--bundle", "FOLDER/Gone.vst3", "IN", "OUT"}, 1, {"there is no bundle at"}},
    ErrorCase {"bundle_without_binary",
               {"--bundle", "FOLDER/Empty.vst3", "IN", "OUT"},
               1,
               {"holds no Contents/x86_64-linux/Empty.so"}},
    ErrorCase {"bundle_does_not_load", {"--bundle", "FOLDER/notes.wav", "IN", "OUT"}, 1, {"the bundle does not load"}},
    ErrorCase {"output_folder_missing", {"IN", "FOLDER/nowhere/out.wav"}, 1, {"cannot write into the folder"}},
    ErrorCase {"output_is_a_folder", {"IN", "FOLDER/Empty.vst3"}, 1, {"is a folder"}},
    ErrorCase {"block_zero", {"--block", "0", "IN", "OUT"}, 2, {"--block takes a whole number from 1 to 8192"}},
    ErrorCase {"block_too_large", {"--block=8193", "IN", "OUT"}, 2, {"--block takes a whole number"}},
    ErrorCase {"block_not_a_number", {"--block", "12x", "IN", "OUT"}, 2, {"not '12x'"}},
    ErrorCase {"precision_16", {"--precision", "16", "IN", "OUT"}, 2, {"--precision takes 32 or 64"}},
    ErrorCase {"setting_without_value", {"--set", "Bass", "IN", "OUT"}, 2, {"--set needs NAME=VALUE"}},
    ErrorCase {"no_output_named", {"IN"}, 2, {"an output file is needed"}},
    ErrorCase {"unknown_option", {"--gain", "3", "IN", "OUT"}, 2, {"there is no option '--gain'"}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(RenderTool, AFailedWriteLeavesNoPartialFileAndKeepsTheOldOutput)
{
  ScratchFolder folder;
  // 44100 stereo float frames need 352800 bytes, far more than 16384, so the write is bound to
  // fail partway.
  writeAudio(folder.path("in.wav"), kFloatWav, 44100, testSignal(2, 44100, 0.5));
  writeText(folder.path("out.wav"), "an older render");

  // The output stops growing at 16 KiB, as on a full disk.
  const ToolRun run = runTool({folder.path("in.wav"), folder.path("out.wav")}, 16 * 1024);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("writing the output file"), std::string::npos) << run.errors;
  // The old text survives only if the tool writes elsewhere first and replaces out.wav after the
  // writing has succeeded.
  EXPECT_EQ(readText(folder.path("out.wav")), "an older render");
  EXPECT_EQ(folder.entries(), (std::vector<std::string> {"in.wav", "out.wav"}));
}

// Splits the printed table into rows of cells: `2  Bass  0 to 1` gives `2`, `Bass` and `0 to 1`. A
// column left blank yields no cell at all, so the cells after it move up; an empty line gives an
// empty row.
std::vector<std::vector<std::string>> tableRows(const std::string& text)
{
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
  {
    // Columns are separated by at least two blanks; names hold single ones.
    std::vector<std::string> cells;
    size_t position = line.find_first_not_of(' ');
    while (position != std::string::npos)
    {
      size_t end = line.find("  ", position);
      cells.push_back(line.substr(position, end == std::string::npos ? std::string::npos : end - position));
      position = end == std::string::npos ? end : line.find_first_not_of(' ', end);
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST(RenderTool, ListsTheHostParametersInOrderWithTheirCurrentTexts)
{
  // Needs no audio files. The setting shows in the Current column alone, so Depth below has its
  // default 0.5 beside 1.25.
  const ToolRun run = runTool({"--list-params", "--set", "depth=1.25"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto rows = tableRows(run.output);
  ASSERT_EQ(rows.size(), 10u) << run.output;
  EXPECT_EQ(rows[0], (std::vector<std::string> {"#", "Name", "Range", "Default", "Unit", "Current"}));

  const std::vector<std::string> names = {"Preset", "Bypass", "Bass",  "Mid",           "Treble",
                                          "Speed",  "Depth",  "Amp Bypass", "Tremolo Bypass"};
  for (size_t i = 0; i < names.size(); ++i)
  {
    // Stops the test before the next two lines index a row that is too short.
    ASSERT_GE(rows[i + 1].size(), 2u) << run.output;
    EXPECT_EQ(rows[i + 1][0], std::to_string(i));
    EXPECT_EQ(rows[i + 1][1], names[i]);
  }
  EXPECT_EQ(rows[3], (std::vector<std::string> {"2", "Bass", "0 to 1", "0.8", "%", "0.80"}));
  EXPECT_EQ(rows[6], (std::vector<std::string> {"5", "Speed", "0.01 to 1", "0.5", "%", "0.50"}));
  EXPECT_EQ(rows[7], (std::vector<std::string> {"6", "Depth", "0 to 2", "0.5", "%", "1.25"}));
  // Five cells instead of six: a bypass has no unit, and the blank column drops out.
  EXPECT_EQ(rows[9], (std::vector<std::string> {"8", "Tremolo Bypass", "0 to 1", "1", "1"}));
}

TEST(RenderTool, DemoWritesAListenableStereoWav)
{
  ScratchFolder folder;
  const ToolRun run = runTool({"--demo", folder.path("demo.wav"), "--set", "Tremolo Bypass=0"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  SF_INFO info;
  Signal<double> demo;
  ASSERT_TRUE(readAudio(folder.path("demo.wav"), info, demo));
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(info.samplerate, 48000);
  EXPECT_EQ(info.channels, 2);
  EXPECT_GE(info.frames, 3 * 48000);
  // Checked per channel, so a silent one cannot hide behind the other.
  for (const auto& channel : demo)
  {
    double peak = 0.0;
    double energy = 0.0;
    for (double sample : channel)
    {
      peak = std::max(peak, std::fabs(sample));
      energy += sample * sample;
    }
    // The root mean square must exceed 0.01, which is 40 dB below full scale.
    EXPECT_GT(std::sqrt(energy / static_cast<double>(channel.size())), 0.01) << "next to silent";
    EXPECT_LT(peak, 1.0) << "clipped";
  }
}

TEST(RenderTool, HelpNamesEveryOption)
{
  // Help goes to stdout with exit code 0, unlike the usage errors, which end in 2 with their
  // message on stderr.
  const ToolRun run = runTool({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* option : {"--bundle", "--set", "--block", "--precision", "--list-params", "--demo", "--help"})
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace rendertest
