// Edit notices toward the host and the host's context menu.
#include <gtest/gtest.h>

#include <memory>

#include "Vst3TestSupport.h"

using namespace vst3test;

namespace {

using PlugPtr = std::unique_ptr<TestPlug, PlugDeleter>;

// No component handler is set here, so edit notices have no receiver until a test installs one.
PlugPtr MakeInitialized()
{
  PlugPtr plug(new TestPlug());
  plug->initialize(nullptr);
  return plug;
}

} // namespace

TEST(Edits, GestureReachesTheHandlerInOrder)
{
  PlugPtr plug = MakeInitialized();
  RecordingHandler handler;
  plug->setComponentHandler(&handler);
  plug->paramChanges.clear();

  plug->BeginHostEdit(0);
  plug->SetParameterFromEditor(0, 0.25);
  plug->SetParameterFromEditor(0, 0.5);
  plug->EndHostEdit(0);
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 0", "perform 0 0.250000",
                                                     "perform 0 0.500000", "end 0"}));
  // The hook runs once for each SetParameterFromEditor call. The begin and end notices do not run
  // it.
  EXPECT_EQ(plug->paramChanges, (std::vector<int>{0, 0}));

  // A switch stores its rounded value, while the host hears the value as sent.
  handler.calls.clear();
  plug->SetParameterFromEditor(5, 0.7);
  EXPECT_EQ(plug->Plain(5), 1.0);
  // A value set outside a gesture is sent on its own: no begin or end is added around it.
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"perform 5 0.700000"}));
  // The handler is declared after the plug and so is destroyed first. The plug has to let go of
  // its reference before that.
  plug->setComponentHandler(nullptr);
}

TEST(Edits, ResultsPassBackAndNoHandlerAnswersFalse)
{
  PlugPtr plug = MakeInitialized();
  EXPECT_EQ(plug->beginEdit(0), kResultFalse);
  EXPECT_EQ(plug->performEdit(0, 0.5), kResultFalse);
  EXPECT_EQ(plug->endEdit(0), kResultFalse);
  plug->SetParameterFromEditor(3, 0.25);  // still applied without a host
  // The editor hands over normalized values: 0.25 at index 3 stands for 0.01 + 0.25 * 0.99 =
  // 0.2575 plain and reads back as 0.25.
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(3), 0.25);

  RecordingHandler handler;
  // An answer other than the kResultFalse given without a handler, so seeing it proves that the
  // handler's own result comes back.
  handler.answer = kInvalidArgument;
  plug->setComponentHandler(&handler);
  EXPECT_EQ(plug->beginEdit(3), kInvalidArgument);
  EXPECT_EQ(plug->performEdit(3, 0.5), kInvalidArgument);
  EXPECT_EQ(plug->endEdit(3), kInvalidArgument);
  EXPECT_EQ(plug->GetAPI(), kAPIVST3);
  plug->setComponentHandler(nullptr);
}

TEST(ContextMenu, OpensOnTheFirstViewAndReleasesEverything)
{
  const struct
  {
    const char* what;
    // What the host side provides: a handler at all, its IComponentHandler3 interface, a menu when
    // asked for one, and a view in the plug's list. Taking away any one of them must prevent the
    // popup.
    bool handler, offer3, giveMenu, view;
    int menusAsked;
    size_t popups;
  } rows[] = {
    {"menu shown", true, true, true, true, 1, 1},
    {"no menu from the host", true, true, false, true, 1, 0},
    {"handler without IComponentHandler3", true, false, true, true, 0, 0},
    {"empty view list", true, true, true, false, 0, 0},
    {"no handler", false, true, true, true, 0, 0},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.what);
    PlugPtr plug = MakeInitialized();
    RecordingHandler handler;
    handler.offerHandler3 = row.offer3;
    handler.giveMenu = row.giveMenu;
    if (row.handler) plug->setComponentHandler(&handler);
    // Taken after setComponentHandler, so the reference the plug keeps is already counted. The
    // comparison below then covers just those taken while the menu opens.
    const int handlerRefs = handler.refs;
    TestView view;
    if (row.view) plug->addDependentView(&view);

    plug->PopupHostContextMenuForParam(4, 120, 33);
    EXPECT_EQ(handler.menusAsked, row.menusAsked);
    EXPECT_EQ(handler.menu.popups.size(), row.popups);
    // The guard keeps the index away from an empty list. The coordinates must arrive unchanged and
    // in the order x, y.
    if (row.popups) { EXPECT_EQ(handler.menu.popups[0], (std::pair<int, int>{120, 33})); }
    if (row.menusAsked)
    {
      EXPECT_EQ(handler.menuView, static_cast<IPlugView*>(&view));
      EXPECT_EQ(handler.menuParam, 4);
    }
    // One is also the count in the rows that never ask for a menu, so a menu that was handed out
    // must have been released again.
    EXPECT_EQ(handler.menu.refs, 1);
    EXPECT_EQ(handler.refs, handlerRefs);
    EXPECT_TRUE(handler.calls.empty());  // no edit starts
    plug->setComponentHandler(nullptr);
    // This also runs in the row that never added the view, so removing an unlisted view has to be
    // harmless.
    plug->removeDependentView(&view);
  }
}

TEST(ContextMenu, RemovingAnyViewEmptiesTheList)
{
  PlugPtr plug = MakeInitialized();
  TestView first, second;
  plug->addDependentView(&first);
  plug->addDependentView(&second);
  ASSERT_EQ(plug->Views().size(), 2u);
  EXPECT_EQ(plug->Views()[0], static_cast<IPlugView*>(&first));
  // Removal does not look for the given view: it clears the whole list, and the second view goes
  // with the first.
  plug->removeDependentView(&first);
  EXPECT_TRUE(plug->Views().empty());

  RecordingHandler handler;
  plug->setComponentHandler(&handler);
  plug->PopupHostContextMenuForParam(0, 1, 1);  // second view still open, but no menu
  EXPECT_EQ(handler.menusAsked, 0);
  // The next view fills the list again, also for an instance without an editor.
  IPlugView* view = plug->createView("editor");
  ASSERT_NE(view, nullptr);
  // A view made by createView puts itself on the list, and its last release takes it off again.
  EXPECT_EQ(plug->Views().size(), 1u);
  view->release();
  EXPECT_TRUE(plug->Views().empty());
  plug->setComponentHandler(nullptr);
}

// A host that runs its event loop inside beginEdit may let the user make
// another edit before the call returns. The notices of that nested edit wait
// behind those of the outer one, so the host hears every value in the order
// the instance took them and ends where the instance ends.
TEST(Edits, AHostReenteringFromBeginEditHearsTheNoticesInTheOrderTheyWereMade)
{
  PlugPtr plug = MakeInitialized();
  RecordingHandler handler;
  plug->setComponentHandler(&handler);
  bool reentered = false;
  handler.onBegin = [&](ParamID) {
    if (reentered) return;
    reentered = true;
    plug->SetParameterFromEditor(0, 0.9);
  };

  {
    // One dispatch: a click on a control sends begin, value and end under the lock.
    PluginBase::InstanceLock lock(plug.get());
    plug->BeginHostEdit(0);
    plug->SetParameterFromEditor(0, 0.8);
    plug->EndHostEdit(0);
  }
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 0", "perform 0 0.800000", "end 0",
                                                     "perform 0 0.900000"}));
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(0), 0.9);

  // A whole nested gesture, itself begun inside the first beginEdit.
  handler.calls.clear();
  reentered = false;
  handler.onBegin = [&](ParamID) {
    if (reentered) return;
    reentered = true;
    PluginBase::InstanceLock lock(plug.get());
    plug->BeginHostEdit(1);
    plug->SetParameterFromEditor(1, 0.3);
    plug->EndHostEdit(1);
  };
  {
    PluginBase::InstanceLock lock(plug.get());
    plug->BeginHostEdit(0);
    plug->SetParameterFromEditor(0, 0.2);
    plug->EndHostEdit(0);
  }
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 0", "perform 0 0.200000", "end 0", "begin 1",
                                                     "perform 1 0.300000", "end 1"}));
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(0), 0.2);
  EXPECT_DOUBLE_EQ(plug->getParamNormalized(1), 0.3);
  plug->setComponentHandler(nullptr);
}
