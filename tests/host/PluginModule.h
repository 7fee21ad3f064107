// Loads a VST 3 module (the shared object inside a bundle) the way a Linux
// host does: dlopen, ModuleEntry(handle), GetPluginFactory; on destruction the
// factory is released, ModuleExit runs and the library is closed.
//
// Every instance created through the module must be released before the
// module is destroyed: its code goes away with dlclose.
#pragma once

#include <memory>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

namespace testhost {

class PluginModule
{
public:
  using EntryFunction = bool (*)(void*);
  using ExitFunction = bool (*)();
  using FactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*)();

  // Null with a readable reason in `error` when the module cannot be used.
  static std::unique_ptr<PluginModule> load(const std::string& path, std::string& error);

  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  const std::string& path() const { return mPath; }
  void* libraryHandle() const { return mLibrary; }

  // The factory obtained at load time; the module holds one reference.
  Steinberg::IPluginFactory* factory() const { return mFactory; }
  // The newer factory interfaces, or null when the factory does not offer them.
  Steinberg::IPtr<Steinberg::IPluginFactory2> factory2() const;
  Steinberg::IPtr<Steinberg::IPluginFactory3> factory3() const;
  // The exported entry point itself, for checks of its own behaviour.
  FactoryFunction factoryFunction() const { return mGetFactory; }

  bool factoryInfo(Steinberg::PFactoryInfo& info) const;
  Steinberg::int32 classCount() const;
  bool classInfo(Steinberg::int32 index, Steinberg::PClassInfo& info) const;
  bool classInfo2(Steinberg::int32 index, Steinberg::PClassInfo2& info) const;
  bool classInfoW(Steinberg::int32 index, Steinberg::PClassInfoW& info) const;
  // The index of the first class in the category, -1 when there is none.
  Steinberg::int32 findClass(const char* category) const;

  // The factory's own answer, unchanged.
  Steinberg::tresult createInstance(const Steinberg::TUID classId, const Steinberg::TUID interfaceId,
                                    void** object) const;

  template <typename Interface>
  Steinberg::IPtr<Interface> create(const Steinberg::TUID classId) const
  {
    void* object = nullptr;
    if (createInstance(classId, Interface::iid, &object) != Steinberg::kResultOk || !object)
      return {};
    return Steinberg::IPtr<Interface>(static_cast<Interface*>(object), false);
  }

private:
  PluginModule() = default;

  std::string mPath;
  void* mLibrary = nullptr;
  ExitFunction mExit = nullptr;
  FactoryFunction mGetFactory = nullptr;
  Steinberg::IPluginFactory* mFactory = nullptr;
  bool mEntered = false;
};

}  // namespace testhost
