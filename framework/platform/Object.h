// Reference-counted objects of the view layer, counted by hand as the
// platform's own objects are: whoever creates or retains one releases it.
// Objects cross module boundaries (a host's window and a plug-in's view), so
// everything another module may call is virtual.
#pragma once

#include <atomic>

namespace platform {

class Object
{
public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  virtual void Retain() { mRefCount.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; the last one destroys the object.
  virtual void Release()
  {
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  virtual int RetainCount() const { return mRefCount.load(std::memory_order_relaxed); }

protected:
  virtual ~Object() = default;

private:
  std::atomic<int> mRefCount{1};
};

} // namespace platform
