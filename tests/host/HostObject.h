// Reference counting and interface lookup for the host's own objects.
// Every host object lives on the heap and is held through Steinberg::IPtr;
// the last release deletes it, so a plug-in may keep what it is handed.
#pragma once

#include <atomic>

#include "pluginterfaces/base/funknown.h"

namespace testhost {

template <typename Derived, typename... Interfaces>
class HostObject : public Interfaces...
{
public:
  HostObject() = default;
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;

  Steinberg::uint32 PLUGIN_API addRef() override { return ++mRefCount; }

  Steinberg::uint32 PLUGIN_API release() override
  {
    const Steinberg::uint32 count = --mRefCount;
    if (count == 0)
      delete static_cast<Derived*>(this);
    return count;
  }

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    if (!obj)
      return Steinberg::kInvalidArgument;
    *obj = nullptr;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
      *obj = static_cast<Steinberg::FUnknown*>(static_cast<FirstInterface*>(this));
    else
      ((offers<Interfaces>(iid, obj)) || ...);
    if (!*obj)
      return Steinberg::kNoInterface;
    addRef();
    return Steinberg::kResultOk;
  }

  // The current count, for checks that the plug-in gave back what it took.
  Steinberg::uint32 refCount() const { return mRefCount.load(); }

protected:
  virtual ~HostObject() = default;

  // A derived class may hide an interface it inherits (a handler without
  // IComponentHandler3, for instance).
  virtual bool offersInterface(const Steinberg::TUID) const { return true; }

private:
  template <typename... List>
  struct First;
  template <typename Head, typename... Tail>
  struct First<Head, Tail...>
  {
    using type = Head;
  };
  using FirstInterface = typename First<Interfaces...>::type;

  template <typename Interface>
  bool offers(const Steinberg::TUID iid, void** obj)
  {
    if (!Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid) || !offersInterface(iid))
      return false;
    *obj = static_cast<Interface*>(this);
    return true;
  }

  std::atomic<Steinberg::uint32> mRefCount {1};
};

// Wraps a freshly made host object (count 1) without adding a reference.
template <typename T, typename... Args>
Steinberg::IPtr<T> makeHostObject(Args&&... args)
{
  return Steinberg::IPtr<T>(new T(static_cast<Args&&>(args)...), false);
}

}  // namespace testhost
