// The rule dispatcher gives the rule block's skins blob to its icon manager pool once per
// rule block, and only once a window has caption buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/activators/activator_classes.h"
#include "library/activators/message_activators.h"
#include "library/captionbuttons/icon_manager.h"
#include "library/model/hex.h"
#include "library/runtime/shared_messages.h"
#include "tests/rules/dispatcher_fixture.h"
#include "tests/support/window_class.h"

namespace dl::rules::test {
namespace {

// Records each blob passed to SetIconManagerParamsString, in order, and ignores every other call.
// GetIconManager returns null.
class RecordingPool final : public model::TInterfacedObject, public virtual IIconManagerPool {
 public:
  void NotifySkinChange(const std::string&) override {}
  model::RefPtr<captionbuttons::TIconManager> GetIconManager(std::string_view) override { return nullptr; }
  void SetIconManagerParamsString(std::string_view blob) override { pushed.emplace_back(blob); }
  void Subscribe(ISkinChangeSubscriber*) override {}
  void Unsubscribe(ISkinChangeSubscriber*) override {}
  std::vector<std::string> pushed;

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override {
    if (iid == IIconManagerPool::kIid) return static_cast<IIconManagerPool*>(this);
    return TInterfacedObject::FindInterface(iid);
  }
};

// Builds a rule's parameters with a WM-create trigger naming a part. Only a rule whose trigger
// names CaptionButtons gives windows caption buttons, so only its windows need the skins.
std::wstring Params(const wchar_t* name, const wchar_t* trigger) {
  return std::wstring(L"\\window_rule_name=") + model::StringToHex(name) + L"\\trigger=" +
         activators::kWMCreateMessageTriggerClassName + L"{name=" + trigger + L"}";
}

// Block contents, one rule per window class: Buttons with a CaptionButtons trigger, and Plain with
// a trigger named Other.
std::vector<TestRule> Rules() {
  return {{L"DlSkinButtons", "Buttons", RuleType::rtSpecific, 0xB1u, Params(L"Buttons", L"CaptionButtons"), ""},
          {L"DlSkinPlain", "Plain", RuleType::rtSpecific, 0xB2u, Params(L"Plain", L"Other"), ""}};
}

class SkinPushTest : public ::testing::Test {
 protected:
  // Shared messages, the extender class and the activator classes are registered before the
  // dispatcher, so its extenders can build their triggers. Block 1 and its skins are in place
  // before Init, and the pool factory counts each call and hands back the test's one pool.
  SkinPushTest() {
    runtime::RegisterSharedMessages();
    extender::RegisterWindowExtenderClass();
    activators::RegisterActivatorClasses();
    blocks->blocks[1] = Rules();
    // The length is given because the literal holds NUL bytes; without it, the string would end at
    // the first one.
    blocks->skins[1] = std::string("\x04\x00\x00\x00One\0", 8);
    DispatcherEnvironment env = TestEnvironment(blocks, notices);
    env.createIconManagerPool = [this] {
      ++poolsMade;
      return model::RefPtr<IIconManagerPool>(pool.Get());
    };
    // Assigned in the body, after every member it uses has been built. Being declared last, it is
    // also released first.
    dispatcher = model::RefPtr<TRuleDispatcher>(new TRuleDispatcher(env));
    dispatcher->Init(nullptr);
  }
  // Done runs while the pool and the window classes still exist.
  ~SkinPushTest() override { dispatcher->Done(); }

  std::shared_ptr<TestBlocks> blocks = std::make_shared<TestBlocks>();
  std::shared_ptr<std::vector<SentNotice>> notices = std::make_shared<std::vector<SentNotice>>();
  model::RefPtr<RecordingPool> pool{new RecordingPool};
  int poolsMade = 0;
  dl::test::ScopedClass buttonsClass{L"DlSkinButtons", RecordingWndProc};
  dl::test::ScopedClass plainClass{L"DlSkinPlain", RecordingWndProc};
  model::RefPtr<TRuleDispatcher> dispatcher;
};

}  // namespace

// The pool is made once, during Init. The Plain window is extended without a push, the first
// Buttons window pushes block 1's blob, and a second Buttons window pushes nothing more.
TEST_F(SkinPushTest, TheFirstWindowWithCaptionButtonsBringsTheSkinOncePerRuleBlock) {
  EXPECT_EQ(poolsMade, 1);
  EXPECT_EQ(dispatcher->IconManagerPool().Get(), pool.Get());

  TestWindow plain(L"DlSkinPlain", L"plain", true);
  dispatcher->ConsiderWindow(plain.get(), kReasonEvent, 0, 0);
  ASSERT_TRUE(dispatcher->IsWindowExtended(plain.get()));
  EXPECT_TRUE(pool->pushed.empty()) << "no caption buttons: the skins are not needed yet";

  TestWindow buttons(L"DlSkinButtons", L"buttons", true);
  dispatcher->ConsiderWindow(buttons.get(), kReasonEvent, 0, 0);
  ASSERT_TRUE(dispatcher->IsWindowExtended(buttons.get()));
  ASSERT_EQ(pool->pushed.size(), 1u);
  EXPECT_EQ(pool->pushed[0], std::string("\x04\x00\x00\x00One\0", 8)) << "the blob byte for byte";
  EXPECT_FALSE(dispatcher->NeedUpdateSkin());

  TestWindow second(L"DlSkinButtons", L"second", true);
  dispatcher->ConsiderWindow(second.get(), kReasonEvent, 0, 0);
  EXPECT_EQ(pool->pushed.size(), 1u) << "the same rule block is pushed once";

  // A new rule block: the rule change pushes its skins before the windows are refreshed.
  blocks->blocks[2] = Rules();
  blocks->skins[2] = "two";
  blocks->currentId = 2;
  // With block 2 now current, server command 2 pushes block 2's skins at once; no new window is
  // needed.
  dispatcher->OnMessageFromServer(2, {});
  ASSERT_EQ(pool->pushed.size(), 2u);
  EXPECT_EQ(pool->pushed[1], "two");
}

// Command 44 drops the dispatcher's pool, leaving the test's reference the only one, and flags the
// skin for update. Command 33 then calls the factory a second time.
TEST_F(SkinPushTest, UnloadingReleasesThePoolAndServerRegistrationMakesANewOne) {
  dispatcher->OnMessageFromServer(44, {});
  EXPECT_FALSE(dispatcher->IconManagerPool());
  EXPECT_EQ(pool->RefCount(), 1u) << "only the test holds the pool";
  EXPECT_TRUE(dispatcher->NeedUpdateSkin());
  dispatcher->OnMessageFromServer(33, {});
  EXPECT_EQ(poolsMade, 2);
  EXPECT_TRUE(dispatcher->IconManagerPool());
}

}  // namespace dl::rules::test

namespace dl::rules::test {

// The process's own dispatcher makes its pool the process's pool, where the caption buttons
// find it, and takes it back when it ends.
TEST(ProcessIconManagerPool, TheOwningDispatcherPublishesItsPoolAndWithdrawsIt) {
  // No process pool exists before the dispatcher is built.
  ASSERT_FALSE(ProcessIconManagerPool());
  auto blocks = std::make_shared<TestBlocks>();
  auto notices = std::make_shared<std::vector<SentNotice>>();
  model::RefPtr<RecordingPool> pool(new RecordingPool);
  DispatcherEnvironment env = TestEnvironment(blocks, notices);
  env.ownsProcessHooks = true;  // no thread hook list is made without its factory
  // Capturing by reference is sound here because the dispatcher ends inside the block below.
  env.createIconManagerPool = [&] { return model::RefPtr<IIconManagerPool>(pool.Get()); };
  {
    model::RefPtr<TRuleDispatcher> dispatcher(new TRuleDispatcher(env));
    // The constructor alone, with no Init, publishes the pool; Done withdraws it.
    EXPECT_EQ(ProcessIconManagerPool().Get(), pool.Get());
    dispatcher->Done();
    EXPECT_FALSE(ProcessIconManagerPool());
  }
  // With the dispatcher gone, the pool holds only the test's own reference.
  EXPECT_EQ(pool->RefCount(), 1u);
}

}  // namespace dl::rules::test
