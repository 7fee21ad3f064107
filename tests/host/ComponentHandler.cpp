/*
 * Implements the host side that a plug-in under test talks to, recording calls instead of acting
 * on them. ComponentHandler appends edits and menu requests to lists under a mutex, and tests read
 * them back as copies. The menus it creates share one log with it, which keeps their items, popups
 * and lifetimes on record after a menu is gone.
 */
#include "ComponentHandler.h"

#include <cstring>

namespace testhost {

using namespace Steinberg;
using namespace Steinberg::Vst;

ContextMenu::ContextMenu(std::shared_ptr<ContextMenuLog> log) : mLog(std::move(log))
{
  ++mLog->menusCreated;
}

ContextMenu::~ContextMenu()
{
  ++mLog->menusDestroyed;
}

int32 PLUGIN_API ContextMenu::getItemCount()
{
  return static_cast<int32>(mItems.size());
}

tresult PLUGIN_API ContextMenu::getItem(int32 index, Item& item, IContextMenuTarget** target)
{
  // The negative check must come before the cast to size_t, which would turn -1 into a huge index.
  if (index < 0 || index >= getItemCount())
    return kInvalidArgument;
  item = mItems[static_cast<size_t>(index)].first;
  // The pointer is handed out without an added reference; the menu's own entry keeps the target
  // alive.
  if (target)
    *target = mItems[static_cast<size_t>(index)].second.get();
  return kResultOk;
}

tresult PLUGIN_API ContextMenu::addItem(const Item& item, IContextMenuTarget* target)
{
  // The IPtr holds a reference for as long as the entry exists, while the log below stores a bare
  // pointer that keeps nothing alive.
  mItems.emplace_back(item, IPtr<IContextMenuTarget>(target));
  mLog->items.emplace_back(item, target);
  return kResultOk;
}

tresult PLUGIN_API ContextMenu::removeItem(const Item& item, IContextMenuTarget* target)
{
  for (auto it = mItems.begin(); it != mItems.end(); ++it)
  {
    // Tag and target must both match, and only the first such entry goes. The shared log still
    // lists the item.
    if (it->first.tag == item.tag && it->second.get() == target)
    {
      mItems.erase(it);
      return kResultOk;
    }
  }
  return kResultFalse;
}

tresult PLUGIN_API ContextMenu::popup(UCoord x, UCoord y)
{
  // Returns at once without choosing an item, so no target is called from here.
  mLog->popups.push_back({x, y});
  return kResultOk;
}

ComponentHandler::ComponentHandler(bool offersHandler3) : mOffersHandler3(offersHandler3) {}

// Only IComponentHandler3 is ever withheld, and only when the handler was constructed with false.
bool ComponentHandler::offersInterface(const TUID iid) const
{
  return mOffersHandler3 || !FUnknownPrivate::iidEqual(iid, IComponentHandler3::iid);
}

tresult PLUGIN_API ComponentHandler::beginEdit(ParamID id)
{
  std::lock_guard<std::mutex> lock(mMutex);
  // The edit is recorded even when mEditResult is set to a failure.
  mEdits.push_back({EditKind::begin, id, 0.0, 0});
  return mEditResult;
}

tresult PLUGIN_API ComponentHandler::performEdit(ParamID id, ParamValue value)
{
  std::lock_guard<std::mutex> lock(mMutex);
  mEdits.push_back({EditKind::perform, id, value, 0});
  return mEditResult;
}

tresult PLUGIN_API ComponentHandler::endEdit(ParamID id)
{
  std::lock_guard<std::mutex> lock(mMutex);
  mEdits.push_back({EditKind::end, id, 0.0, 0});
  return mEditResult;
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags)
{
  std::lock_guard<std::mutex> lock(mMutex);
  mEdits.push_back({EditKind::restart, 0, 0.0, flags});
  // Unlike the edit calls, this does not follow mEditResult.
  return kResultOk;
}

IContextMenu* PLUGIN_API ComponentHandler::createContextMenu(IPlugView* view, const ParamID* paramId)
{
  std::lock_guard<std::mutex> lock(mMutex);
  // Recorded before the null answer below, so refused requests count too. The flag tells a missing
  // ID from an ID of 0.
  mMenuRequests.push_back({view, paramId != nullptr, paramId ? *paramId : 0});
  if (mReturnsNoMenu)
    return nullptr;
  return new ContextMenu(mMenuLog);  // one reference, owned by the caller
}

std::vector<ComponentHandler::Edit> ComponentHandler::edits() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  // The copy is made while the lock is held, so the caller can walk it while new edits arrive.
  return mEdits;
}

std::vector<ComponentHandler::MenuRequest> ComponentHandler::menuRequests() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mMenuRequests;
}

// Empties the two call lists only; the menu log and the configured answers stay as they are.
void ComponentHandler::clear()
{
  std::lock_guard<std::mutex> lock(mMutex);
  mEdits.clear();
  mMenuRequests.clear();
}

}  // namespace testhost
