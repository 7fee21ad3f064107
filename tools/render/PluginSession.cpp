/*
 * Loads a plug-in module, creates one instance of its audio effect class and copies the
 * controller's parameter list into mParameters. Settings arrive as text, are matched by name and
 * become normalized values. Each value then goes to three places: the controller,
 * mFirstBlockChanges, which startProcessing flushes to the processor, and mSettings, which
 * currentText reads. So applySettings has to come before startProcessing for its values to be in
 * that flush.
 */
#include "PluginSession.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace render {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Stops at the terminator or at `capacity`, whichever comes first, so a full String128 without a
// terminator is not overrun. Each UTF-16 unit outside ASCII becomes one '?', which keeps the
// printed columns aligned.
std::string toAscii(const TChar* text, size_t capacity)
{
  std::string result;
  for (size_t i = 0; i < capacity && text[i]; ++i)
    result += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  return result;
}

// Widens each char to one UTF-16 unit without decoding, which carries ASCII text over unchanged.
std::u16string toUtf16(const std::string& text)
{
  return std::u16string(text.begin(), text.end());
}

std::string lowered(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return text;
}

std::string trimmed(const std::string& text)
{
  const auto first = text.find_first_not_of(" \t");
  // For text of blanks only, `first` is npos and substr would throw.
  if (first == std::string::npos)
    return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The leading number of `text`, and what follows it with blanks removed.
bool leadingNumber(const std::string& text, double& number, std::string& rest)
{
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes a minus sign but no plus, so a plus is stepped over here: "+3 dB" gives 3 and
  // the rest "dB". It always reads '.' as the decimal point, whatever the locale.
  if (begin != end && *begin == '+')
    ++begin;
  const auto [stop, problem] = std::from_chars(begin, end, number);
  if (problem != std::errc() || stop == begin)
    return false;
  rest = trimmed(std::string(stop, end));
  return true;
}

std::string rangeText(const HostParameterInfo& parameter)
{
  return formatNumber(parameter.minimum) + " to " + formatNumber(parameter.maximum);
}

}  // namespace

// Negative zero compares equal to 0.0 and is replaced, so it prints as "0" and not "-0". Large
// values turn to exponents: 44100 stays "44100", but 1234567 becomes "1.23457e+06".
std::string formatNumber(double value)
{
  char text[32];
  std::snprintf(text, sizeof(text), "%.6g", value == 0.0 ? 0.0 : value);
  return text;
}

// Builds the session member by member, each step using the ones before it. An early return
// destroys the half-built session, so the destructor has to cope with members that are still null;
// mActive is false until startProcessing, which keeps it from touching a missing processor.
std::unique_ptr<PluginSession> PluginSession::open(const std::string& binary, std::string& error)
{
  std::unique_ptr<PluginSession> session(new PluginSession());
  std::string reason;
  session->mModule = testhost::PluginModule::load(binary, reason);
  if (!session->mModule)
  {
    error = "the bundle does not load: " + reason + ".";
    return nullptr;
  }
  const int32 classIndex = session->mModule->findClass(kVstAudioEffectClass);
  PClassInfo classInfo;
  if (classIndex < 0 || !session->mModule->classInfo(classIndex, classInfo))
  {
    error = "the bundle '" + binary + "' offers no audio effect.";
    return nullptr;
  }
  session->mContext = testhost::makeHostObject<testhost::HostContext>("corvalune-render");
  session->mInstance = testhost::PluginInstance::create(*session->mModule, classInfo.cid, session->mContext.get(), reason);
  if (!session->mInstance)
  {
    error = "the plug-in in '" + binary + "' could not be started: " + reason + ".";
    return nullptr;
  }
  if (!session->mInstance->controller())
  {
    error = "the plug-in in '" + binary + "' has no edit controller.";
    return nullptr;
  }
  // Built on the instance's component, so the processor has to be released before the instance.
  session->mProcessor = std::make_unique<testhost::Processor>(session->mInstance->component());
  session->mFirstBlockChanges = testhost::makeHostObject<testhost::ParameterChanges>();
  if (!session->readParameters(error))
    return nullptr;
  return session;
}

PluginSession::~PluginSession()
{
  // The effect is switched off while both the processor and its instance still exist.
  if (mActive)
    mProcessor->setActive(false);
  mProcessor.reset();
  mInstance.reset();  // terminates and releases the instance before its code goes away
  mContext = nullptr;
  mModule.reset();
}

// One parameter the plug-in does not describe fails the whole open, so a session that exists has
// the complete list.
bool PluginSession::readParameters(std::string& error)
{
  IEditController* controller = mInstance->controller();
  const int32 count = controller->getParameterCount();
  for (int32 index = 0; index < count; ++index)
  {
    ParameterInfo info {};
    if (controller->getParameterInfo(index, info) != kResultOk)
    {
      error = "the plug-in does not describe its parameter " + std::to_string(index) + ".";
      return false;
    }
    HostParameterInfo parameter;
    parameter.index = index;
    parameter.id = info.id;
    parameter.name = toAscii(info.title, 128);
    parameter.units = toAscii(info.units, 128);
    parameter.stepCount = info.stepCount;
    parameter.flags = info.flags;
    parameter.defaultNormalized = info.defaultNormalizedValue;
    // The plain range is whatever the controller returns for normalized 0 and 1; the later range
    // checks and messages rest on these two values.
    parameter.minimum = controller->normalizedParamToPlain(info.id, 0.0);
    parameter.maximum = controller->normalizedParamToPlain(info.id, 1.0);
    parameter.defaultPlain = controller->normalizedParamToPlain(info.id, info.defaultNormalizedValue);
    mParameters.push_back(parameter);
  }
  return true;
}

// Ignores ASCII case, and the first match wins when two titles are equal that way. The pointer
// goes into mParameters, which is filled once during open and not changed afterwards, so it stays
// valid as long as the session.
const HostParameterInfo* PluginSession::find(const std::string& name) const
{
  const std::string wanted = lowered(name);
  for (const HostParameterInfo& parameter : mParameters)
    if (lowered(parameter.name) == wanted)
      return &parameter;
  return nullptr;
}

// Takes one of three routes. A bare number is range-checked and converted by the controller; a
// number followed by the parameter's own unit is range-checked, then parsed by the plug-in as
// text; other text goes to the plug-in only for a list parameter. For a non-list parameter in dB
// from -60 to 0, "-6" takes the first route and "-6 db" the second, while "3" and "-6 Hz" are
// refused.
bool PluginSession::normalizedValueFor(const HostParameterInfo& parameter, const std::string& value,
                                       ParamValue& normalized, std::string& error) const
{
  IEditController* controller = mInstance->controller();
  double number = 0.0;
  std::string rest;
  const bool numeric = leadingNumber(value, number, rest);
  // A list entry that begins with a digit, such as "2 poles", also counts as numeric; with a rest
  // that is not the unit it skips the range check and is looked up as text.
  const bool withUnit = numeric && !rest.empty() && !parameter.units.empty() && lowered(rest) == lowered(parameter.units);

  if (numeric && (rest.empty() || withUnit))
  {
    // The range ends come back from the plug-in's own conversion; allow them
    // their last bits of rounding.
    const double slack = 1e-9 * std::max(1.0, std::fabs(parameter.maximum - parameter.minimum));
    // Written as a negated test so that NaN, which from_chars accepts and which fails every
    // comparison, is refused as well. For a range of -60 to 12 the slack is 7.2e-8.
    if (!(number >= parameter.minimum - slack && number <= parameter.maximum + slack))
    {
      error = parameter.name + " takes a value from " + rangeText(parameter) + ", not " + value + ".";
      return false;
    }
    if (rest.empty())
    {
      normalized = controller->plainParamToNormalized(parameter.id, number);
      return true;
    }
  }
  else if (!parameter.isList())
  {
    error = parameter.name + " takes a number from " + rangeText(parameter) + ", not '" + value + "'.";
    return false;
  }

  // A text as the host would type it: a number with its unit, or an entry of a list.
  std::u16string text = toUtf16(value);
  // The call takes a non-const pointer to null-terminated text, hence the local copy instead of a
  // pointer into `value`.
  if (controller->getParamValueByString(parameter.id, reinterpret_cast<TChar*>(text.data()), normalized) !=
      kResultOk)
  {
    error = parameter.name + " takes a value from " + rangeText(parameter) + " or one of its texts, not '" +
            value + "'.";
    return false;
  }
  return true;
}

bool PluginSession::applySettings(const std::vector<ParameterSetting>& settings, std::string& error)
{
  // The first pass only resolves, so a bad setting returns before the controller, the block
  // changes or mSettings are touched. When a parameter is named twice both entries stay in order,
  // and the later value is the one mSettings ends up with.
  std::vector<std::pair<const HostParameterInfo*, ParamValue>> resolved;
  for (const ParameterSetting& setting : settings)
  {
    const HostParameterInfo* parameter = find(setting.name);
    if (!parameter)
    {
      error = "there is no parameter named '" + setting.name + "'; the parameters are:";
      for (size_t i = 0; i < mParameters.size(); ++i)
        error += (i ? ", " : " ") + mParameters[i].name;
      error += ".";
      return false;
    }
    ParamValue normalized = 0.0;
    if (!normalizedValueFor(*parameter, setting.value, normalized, error))
      return false;
    resolved.emplace_back(parameter, normalized);
  }

  IEditController* controller = mInstance->controller();
  for (const auto& [parameter, normalized] : resolved)
  {
    // The controller's value is what the host shows and saves; the effect
    // hears a value only through the parameter changes of a block. The host
    // parameters (preset, bypass) refuse the controller call and take the
    // block's value alone.
    controller->setParamNormalized(parameter->id, normalized);
    mFirstBlockChanges->add(parameter->id, normalized);
    mSettings[parameter->id] = normalized;
  }
  return true;
}

// Prefers the value in mSettings, because a parameter that refused the controller call would
// otherwise show its old value here.
std::string PluginSession::currentText(const HostParameterInfo& parameter) const
{
  IEditController* controller = mInstance->controller();
  const auto setting = mSettings.find(parameter.id);
  const ParamValue normalized =
    setting != mSettings.end() ? setting->second : controller->getParamNormalized(parameter.id);
  String128 text {};
  if (controller->getParamStringByValue(parameter.id, normalized, text) == kResultOk)
    return toAscii(text, 128);
  // No text from the plug-in: show the plain value.
  return formatNumber(controller->normalizedParamToPlain(parameter.id, normalized));
}

// Follows the order VST 3 expects: bus arrangement, bus activation and processing setup all happen
// while the effect is inactive, and only then is it switched on. The block size given here is the
// upper limit for each later block.
bool PluginSession::startProcessing(int channels, int precision, int maxBlockSize, double sampleRate,
                                    std::string& error)
{
  const std::string layout = channels == 1 ? "mono" : "stereo";
  // Every precision other than 64 means 32-bit, the same rule renderAll uses to pick its sample
  // type; the two must agree.
  const int32 sampleSize = precision == 64 ? kSample64 : kSample32;
  if (mProcessor->setBusArrangements(channels, channels) != kResultOk)
  {
    error = "the plug-in does not process " + layout + " audio.";
    return false;
  }
  if (mProcessor->activateMainBuses(true) != kResultOk)
  {
    error = "the plug-in did not switch on its " + layout + " buses.";
    return false;
  }
  if (mInstance->audioProcessor()->canProcessSampleSize(sampleSize) != kResultOk ||
      mProcessor->setupProcessing(sampleSize, maxBlockSize, sampleRate, kOffline) != kResultOk)
  {
    error = "the plug-in refused " + std::to_string(precision) + "-bit processing at " + formatNumber(sampleRate) +
            " Hz in blocks of " + std::to_string(maxBlockSize) + " frames.";
    return false;
  }
  if (mProcessor->setActive(true) != kResultOk)
  {
    error = "the plug-in could not be switched on.";
    return false;
  }
  // Set before the flush, so that the destructor switches the effect off even if the settings are
  // refused.
  mActive = true;
  // After the setup, which clears the host bypass.
  if (mFirstBlockChanges->getParameterCount() > 0 && mProcessor->flush(mFirstBlockChanges.get()) != kResultOk)
  {
    error = "the plug-in refused the parameter settings.";
    return false;
  }
  return true;
}

}  // namespace render
