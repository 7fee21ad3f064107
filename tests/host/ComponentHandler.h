// The host's component handler: records the edits the plug-in sends and, when
// asked to offer IComponentHandler3, hands out context menus of its own that
// record their popup and their release.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "HostObject.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace testhost {

// What happened to the menus a handler handed out; shared with the menus, which
// may outlive the handler.
struct ContextMenuLog
{
  struct Popup
  {
    Steinberg::UCoord x;
    Steinberg::UCoord y;
  };
  std::vector<Popup> popups;
  std::vector<std::pair<Steinberg::Vst::IContextMenuItem, Steinberg::Vst::IContextMenuTarget*>> items;
  int menusCreated = 0;
  int menusDestroyed = 0;  // a menu is destroyed by its last release
};

class ContextMenu : public HostObject<ContextMenu, Steinberg::Vst::IContextMenu>
{
public:
  explicit ContextMenu(std::shared_ptr<ContextMenuLog> log);
  ~ContextMenu() override;

  Steinberg::int32 PLUGIN_API getItemCount() override;
  Steinberg::tresult PLUGIN_API getItem(Steinberg::int32 index, Item& item,
                                        Steinberg::Vst::IContextMenuTarget** target) override;
  Steinberg::tresult PLUGIN_API addItem(const Item& item, Steinberg::Vst::IContextMenuTarget* target) override;
  Steinberg::tresult PLUGIN_API removeItem(const Item& item, Steinberg::Vst::IContextMenuTarget* target) override;
  Steinberg::tresult PLUGIN_API popup(Steinberg::UCoord x, Steinberg::UCoord y) override;

private:
  std::shared_ptr<ContextMenuLog> mLog;
  std::vector<std::pair<Item, Steinberg::IPtr<Steinberg::Vst::IContextMenuTarget>>> mItems;
};

class ComponentHandler
  : public HostObject<ComponentHandler, Steinberg::Vst::IComponentHandler, Steinberg::Vst::IComponentHandler3>
{
public:
  enum class EditKind
  {
    begin,
    perform,
    end,
    restart
  };
  struct Edit
  {
    EditKind kind;
    Steinberg::Vst::ParamID id;      // not used by restart
    Steinberg::Vst::ParamValue value;  // perform only
    Steinberg::int32 flags;          // restart only
  };
  struct MenuRequest
  {
    Steinberg::IPlugView* view;
    bool hadParamId;
    Steinberg::Vst::ParamID paramId;
  };

  explicit ComponentHandler(bool offersHandler3 = true);

  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
  Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu(Steinberg::IPlugView* view,
                                                             const Steinberg::Vst::ParamID* paramId) override;

  // What the edit calls answer (kResultOk unless told otherwise).
  void setEditResult(Steinberg::tresult result) { mEditResult = result; }
  // Makes createContextMenu answer null.
  void setReturnsNoMenu(bool noMenu) { mReturnsNoMenu = noMenu; }

  std::vector<Edit> edits() const;
  std::vector<MenuRequest> menuRequests() const;
  const std::shared_ptr<ContextMenuLog>& menuLog() const { return mMenuLog; }
  void clear();

protected:
  bool offersInterface(const Steinberg::TUID iid) const override;

private:
  const bool mOffersHandler3;
  Steinberg::tresult mEditResult = Steinberg::kResultOk;
  bool mReturnsNoMenu = false;
  mutable std::mutex mMutex;
  std::vector<Edit> mEdits;
  std::vector<MenuRequest> mMenuRequests;
  std::shared_ptr<ContextMenuLog> mMenuLog = std::make_shared<ContextMenuLog>();
};

}  // namespace testhost
