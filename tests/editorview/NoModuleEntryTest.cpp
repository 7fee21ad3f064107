// A host that never calls the module entry: the editor still finds the
// images of the bundle that carries it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "framework/platform/InProcessWindow.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

using namespace Steinberg;

// Everything is resolved through dlopen and dlsym, with no call between loading the library and
// asking for its factory. Whatever the editor needs to locate its images must therefore be worked
// out without an entry call.
TEST(EditorWithoutModuleEntry, FindsTheImagesOfItsOwnBundle)
{
  // RTLD_NOW makes an unresolved symbol fail here, where dlerror can still name it.
  void* library = dlopen(CORVALUNE_BUNDLE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using GetFactory = IPluginFactory* (PLUGIN_API*)();
  auto getFactory = reinterpret_cast<GetFactory>(dlsym(library, "GetPluginFactory"));
  ASSERT_NE(getFactory, nullptr);
  IPluginFactory* factory = getFactory();
  ASSERT_NE(factory, nullptr);
  PClassInfo info;
  ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
  Vst::IComponent* component = nullptr;
  ASSERT_EQ(factory->createInstance(info.cid, Vst::IComponent::iid, reinterpret_cast<void**>(&component)), kResultOk);
  ASSERT_EQ(component->initialize(nullptr), kResultOk);
  Vst::IEditController* controller = nullptr;
  // The controller is queried from the component itself, so the single initialize above serves
  // both, and each pointer holds a reference of its own.
  ASSERT_EQ(component->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&controller)), kResultOk);

  {
    // Declared before the window, which keeps its address, so that it is destroyed after it.
    platform::ManualRunLoop loop;
    platform::InProcessWindow window(800, 371, &loop);
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->attached(window.ContentView(), platform::kInProcessViewType), kResultOk);
    loop.RunFor(0.1);
    // The background's pixels, not the black of an editor without images.
    int lit = 0;
    // The mask drops the top byte, so a black pixel counts as unlit whatever that byte holds.
    for (uint32_t pixel : window.Pixels())
      if ((pixel & 0xFFFFFFu) != 0) ++lit;
    EXPECT_GT(lit, 800 * 371 / 2);
    view->removed();
    view->release();
  }
  controller->release();
  component->terminate();
  component->release();
  factory->release();
  // Must come last, as the code behind every release above lives in the library.
  dlclose(library);
}
