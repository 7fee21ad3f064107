/*
 * Registered classes sit in a vector in order of registration, each with its 8-bit description and
 * a UTF-16 copy made once, so the host's queries by index only read the list. Creating an instance
 * looks the class up by ID, calls its create function with the context given at registration, and
 * exchanges the new object's first reference for the interface the host wants. Failures on that
 * path, exceptions included, become result codes. The factory deletes itself on its last release
 * and then withdraws gPluginFactory if that still points to it.
 */
#include "framework/vst3/PluginFactory.h"

#include <cstring>
#include <new>

namespace Steinberg {

CPluginFactory* gPluginFactory = nullptr;

namespace {

// Widens 8-bit text into a UTF-16 field, always terminated inside the field
// (the source field may be full, with no terminator of its own).
template <size_t N, size_t M>
void widenText(char16 (&dst)[N], const char8 (&src)[M])
{
  // Stops one short of N to leave room for the terminator: "ABCDE" into a field of 4 gives A, B,
  // C, 0. The cast through unsigned char keeps byte 0xE9 as 0x00E9 instead of sign-extending it to
  // 0xFFE9.
  size_t i = 0;
  for (; i + 1 < N && i < M && src[i] != 0; ++i)
    dst[i] = static_cast<char16>(static_cast<unsigned char>(src[i]));
  for (; i < N; ++i)
    dst[i] = 0;
}

PClassInfoW toUnicode(const PClassInfo2& info)
{
  // Only the name, vendor and version texts are widened; category and subCategories are 8-bit in
  // both structures and are copied as bytes.
  PClassInfoW w{};
  std::memcpy(w.cid, info.cid, sizeof(TUID));
  w.cardinality = info.cardinality;
  std::memcpy(w.category, info.category, sizeof(w.category));
  widenText(w.name, info.name);
  w.classFlags = info.classFlags;
  std::memcpy(w.subCategories, info.subCategories, sizeof(w.subCategories));
  widenText(w.vendor, info.vendor);
  widenText(w.version, info.version);
  widenText(w.sdkVersion, info.sdkVersion);
  return w;
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
  // A factory that was never published, or has been replaced, leaves the pointer alone.
  if (gPluginFactory == this)
    gPluginFactory = nullptr;
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction createFunc, void* context)
{
  if (!info || !createFunc)
    return false;
  try
  {
    classes.push_back(RegisteredClass{*info, toUnicode(*info), createFunc, context});
    return true;
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
}

bool CPluginFactory::isClassRegistered(const TUID cid) const
{
  return findClass(cid) != nullptr;
}

const CPluginFactory::RegisteredClass* CPluginFactory::findClass(const char8* cid) const
{
  // Duplicates are not refused at registration: two entries with the same ID are both counted and
  // listed, but the first one is found here.
  for (const RegisteredClass& entry : classes)
    if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) == 0)
      return &entry;
  return nullptr;
}

// The returned pointer lasts only until the next registerClass, which may reallocate the vector.
const CPluginFactory::RegisteredClass* CPluginFactory::classAt(int32 index) const
{
  if (index < 0 || static_cast<size_t>(index) >= classes.size())
    return nullptr;
  return &classes[static_cast<size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
  if (!info)
    return kInvalidArgument;
  *info = factoryInfo;
  return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
  return static_cast<int32>(classes.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
  const RegisteredClass* entry = classAt(index);
  if (!entry || !info)
    return kInvalidArgument;
  // PClassInfo has no fields for vendor, version or subcategories; those are reached through the
  // two newer queries.
  std::memcpy(info->cid, entry->info.cid, sizeof(TUID));
  info->cardinality = entry->info.cardinality;
  std::memcpy(info->category, entry->info.category, sizeof(info->category));
  std::memcpy(info->name, entry->info.name, sizeof(info->name));
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
  const RegisteredClass* entry = classAt(index);
  if (!entry || !info)
    return kInvalidArgument;
  *info = entry->info;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
  const RegisteredClass* entry = classAt(index);
  if (!entry || !info)
    return kInvalidArgument;
  *info = entry->infoW;
  return kResultOk;
}

// The context is accepted but not kept.
tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* /*context*/)
{
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  *obj = nullptr;
  if (!cid || !iid)
    return kInvalidArgument;

  // The ID is read as the 16 raw bytes of a TUID, not as terminated text, so it may contain zero
  // bytes.
  const RegisteredClass* entry = findClass(cid);
  if (!entry)
    return kNoInterface;

  FUnknown* instance = nullptr;
  try
  {
    instance = entry->create(entry->context);
  }
  catch (...)
  {
    instance = nullptr;
  }
  if (!instance)
    return kNoInterface;

  // The host keeps the reference queryInterface adds; ours goes.
  tresult result = kNoInterface;
  try
  {
    result = instance->queryInterface(iid, obj);
  }
  catch (...)
  {
    result = kNoInterface;
  }
  // Starting from the one reference create returned, a successful query makes two and this leaves
  // the host's one; after a failed query it drops to zero and the instance goes away.
  instance->release();
  if (result != kResultOk)
  {
    *obj = nullptr;
    return kNoInterface;
  }
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  // Each QUERY_INTERFACE returns from the function on a match, with a reference added and the
  // pointer cast to the named interface.
  QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory)
  QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory)
  QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
  QUERY_INTERFACE(iid, obj, IPluginFactory3::iid, IPluginFactory3)
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
  return ++refCount;
}

uint32 PLUGIN_API CPluginFactory::release()
{
  // Kept in a local because the member no longer exists after the delete.
  const uint32 remaining = --refCount;
  if (remaining == 0)
    delete this;
  return remaining;
}

} // namespace Steinberg
