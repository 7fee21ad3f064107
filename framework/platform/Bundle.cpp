/*
 * Finds resource files through a process-wide table that maps bundle identifiers to root folders.
 * RegisterBundleOfModule works out the root from a module's path, reads the identifier from
 * Info.plist and records both. BundleResourcePath looks the root up again and checks that the file
 * exists. One mutex guards the table, and failures come back as empty strings or false.
 */
#include "framework/platform/Bundle.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

namespace platform {

namespace {

std::mutex& RegistryMutex()
{
  // Built on first use, so registration works even during static initialisation.
  static std::mutex mutex;
  return mutex;
}

std::vector<std::pair<std::string, std::string>>& Registry()
{
  static std::vector<std::pair<std::string, std::string>> bundles;
  return bundles;
}

std::string ParentFolder(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsRegularFile(const std::string& path)
{
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string ModulePathContaining(const void* address)
{
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return "";
  return info.dli_fname;
}

std::string ReadBundleIdentifier(const std::string& bundleRoot)
{
  std::ifstream plist(bundleRoot + "/Contents/Info.plist");
  if (!plist) return "";
  std::stringstream buffer;
  buffer << plist.rdbuf();
  const std::string text = buffer.str();
  const std::string key = "<key>CFBundleIdentifier</key>";
  // This is a text search, not an XML parse: the value is whatever the first string element after
  // the key holds, entities left undecoded.
  size_t pos = text.find(key);
  if (pos == std::string::npos) return "";
  pos = text.find("<string>", pos + key.size());
  if (pos == std::string::npos) return "";
  pos += 8;
  const size_t end = text.find("</string>", pos);
  if (end == std::string::npos) return "";
  return text.substr(pos, end - pos);
}

void RegisterBundle(const std::string& identifier, const std::string& bundleRoot)
{
  std::lock_guard<std::mutex> lock(RegistryMutex());
  // Registering an identifier again replaces its root, so each has one entry.
  for (auto& entry : Registry())
    if (entry.first == identifier) { entry.second = bundleRoot; return; }
  Registry().emplace_back(identifier, bundleRoot);
}

bool RegisterBundleOfModule(const std::string& modulePath)
{
  // …/Name.vst3/Contents/<arch>/Name.so
  const std::string archFolder = ParentFolder(modulePath);
  const std::string contents = ParentFolder(archFolder);
  const std::string root = ParentFolder(contents);
  // For /x/Name.vst3/Contents/arch/Name.so, contents is /x/Name.vst3/Contents and root
  // /x/Name.vst3. The size test comes first because size() - 9 would wrap on a shorter path.
  if (root.empty() || contents.size() < 9 || contents.compare(contents.size() - 9, 9, "/Contents") != 0)
    return false;
  const std::string identifier = ReadBundleIdentifier(root);
  if (identifier.empty()) return false;
  RegisterBundle(identifier, root);
  return true;
}

std::string BundleRootForIdentifier(const std::string& identifier)
{
  {
    // The lock ends with this block because the registration below takes the same mutex, which is
    // not recursive.
    std::lock_guard<std::mutex> lock(RegistryMutex());
    for (const auto& entry : Registry())
      if (entry.first == identifier) return entry.second;
  }
  // The bundle that carries this very code is loaded too, even when no module
  // entry recorded it (some hosts never call it).
  static const bool ownBundleRecorded =
    RegisterBundleOfModule(ModulePathContaining(reinterpret_cast<const void*>(&BundleRootForIdentifier)));
  // The attempt runs once per process and its result is kept, so a failure is not retried; bundles
  // recorded later are still found by the first search.
  if (!ownBundleRecorded) return "";
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (const auto& entry : Registry())
    if (entry.first == identifier) return entry.second;
  return "";
}

std::string BundleResourcePath(const std::string& identifier, const std::string& name,
                               const std::string& type)
{
  if (identifier.empty() || name.empty()) return "";
  const std::string root = BundleRootForIdentifier(identifier);
  if (root.empty()) return "";
  std::string path = root + "/Contents/Resources/" + name;
  if (!type.empty()) path += "." + type;
  // A folder of that name does not count as a resource.
  return IsRegularFile(path) ? path : "";
}

} // namespace platform
