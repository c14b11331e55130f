// The process's pool of skins: managers made, updated and removed by the skins blob, and
// subscribers told about each change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/captionbuttons/icon_manager_pool.h"
#include "tests/captionbuttons/test_icons.h"

namespace sb = dl::protocol::skin_blob;
using namespace dl::captionbuttons;
using dl::captionbuttons::test::Image;
using dl::captionbuttons::test::SolidIcon;
using dl::model::RefPtr;

namespace {

// Turns each notification into one string in call order, so a test can compare the whole sequence
// of what the pool sent.
class RecordingSubscriber final : public dl::model::TInterfacedObject, public virtual dl::rules::ISkinChangeSubscriber {
 public:
  void OnSkinChanged(const std::string& name) override { events.push_back("changed " + name); }
  void OnDestroy() override { events.push_back("destroy"); }
  std::vector<std::string> events;

 protected:
  // Only the skin-subscriber interface is answered here, and every other id goes to the base,
  // which the pool needs in order to query this object as a subscriber.
  void* FindInterface(const dl::model::Guid& iid) noexcept override {
    if (iid == ISkinChangeSubscriber::kIid) return static_cast<ISkinChangeSubscriber*>(this);
    return TInterfacedObject::FindInterface(iid);
  }
};

sb::SkinSpec Skin(const std::string& name, std::vector<sb::ImageSpec> images) {
  sb::SkinSpec skin;
  skin.name = name;
  skin.images = std::move(images);
  return skin;
}

// Hands the new pool straight to a RefPtr, so the pool is released when that pointer leaves scope;
// the destroy test relies on this.
RefPtr<TIconManagerPool> NewPool() { return RefPtr<TIconManagerPool>(new TIconManagerPool()); }

}  // namespace

TEST(IconManagerPool, TwoSkinsThenOneDeletesTheFirstAndTellsSubscribers) {
  auto red = SolidIcon(16, 0xFF0000), green = SolidIcon(16, 0x00FF00);
  auto pool = NewPool();
  RefPtr<RecordingSubscriber> subscriber(new RecordingSubscriber);
  // The pool has no skins yet, so subscribing reports nothing, and the events that follow come
  // only from the blob load.
  pool->Subscribe(subscriber.Get());

  pool->SetIconManagerParamsString(sb::WriteSkins({Skin("Glass", {Image("A", red.get())}),
                                                   Skin("Flat", {Image("A", green.get())})}));
  EXPECT_EQ(pool->SkinNames(), (std::vector<std::string>{"Glass", "Flat"}));
  EXPECT_EQ(subscriber->events, (std::vector<std::string>{"changed Glass", "changed Flat"}));
  // The lookup ignores case: "GLASS" finds the skin named Glass.
  RefPtr<TIconManager> glass = pool->GetIconManager("GLASS");
  ASSERT_TRUE(glass);
  EXPECT_EQ(glass->GetIcon("A")->Handle(iiMain), red.get());

  subscriber->events.clear();
  pool->SetIconManagerParamsString(sb::WriteSkins({Skin("Flat", {Image("A", green.get())})}));
  EXPECT_EQ(pool->SkinNames(), (std::vector<std::string>{"Flat"}));
  // Loading a blob tells subscribers only about skins that were added, changed or removed.
  EXPECT_EQ(subscriber->events, (std::vector<std::string>{"changed Glass"})) << "Flat is unchanged: not reloaded";
  EXPECT_FALSE(pool->GetIconManager("Glass"));
  // A manager a trigger still holds stays usable after its skin went.
  EXPECT_EQ(glass->GetIcon("A")->Handle(iiMain), red.get());
}

// Subscribe replays one change per existing skin, and a second Subscribe of the same object adds a
// second entry. Each Unsubscribe removes one entry, and calls beyond the last entry do nothing.
TEST(IconManagerPool, SubscribeReportsEveryExistingSkinAndUnsubscribeRemovesTheLatestEntry) {
  auto pool = NewPool();
  pool->SetIconManagerParamsString(sb::WriteSkins({Skin("One", {}), Skin("Two", {})}));
  RefPtr<RecordingSubscriber> subscriber(new RecordingSubscriber);
  pool->Subscribe(subscriber.Get());
  pool->Subscribe(subscriber.Get());
  EXPECT_EQ(subscriber->events, (std::vector<std::string>{"changed One", "changed Two", "changed One", "changed Two"}));

  subscriber->events.clear();
  pool->Unsubscribe(subscriber.Get());
  pool->NotifySkinChange("One");
  EXPECT_EQ(subscriber->events, (std::vector<std::string>{"changed One"})) << "one entry left";
  pool->Unsubscribe(subscriber.Get());
  pool->Unsubscribe(subscriber.Get());  // nothing left: nothing happens
  subscriber->events.clear();
  pool->NotifySkinChange("One");
  EXPECT_TRUE(subscriber->events.empty());
  // A count of 1 is the test's own reference, so the pool holds no reference left over from either
  // subscription.
  EXPECT_EQ(subscriber->RefCount(), 1u) << "the pool let go of every reference";
}

TEST(IconManagerPool, TheLastReleaseTellsSubscribersOnDestroy) {
  RefPtr<RecordingSubscriber> subscriber(new RecordingSubscriber);
  {
    auto pool = NewPool();
    pool->Subscribe(subscriber.Get());
  }
  // Destroying the pool sends OnDestroy to its subscribers and releases them.
  EXPECT_EQ(subscriber->events, (std::vector<std::string>{"destroy"}));
  EXPECT_EQ(subscriber->RefCount(), 1u);
}

TEST(IconManagerPool, LyingAndHugeBlobsEndWithWhatFits) {
  auto red = SolidIcon(16, 0xFF0000);
  auto pool = NewPool();
  std::string blob = sb::WriteSkins({Skin("Good", {Image("A", red.get())})});
  // Trailing bytes that do not form a complete skin are dropped, and the complete skin before them
  // is kept.
  blob += std::string("\x04\x00\x00\x00", 4) + "Lies" + std::string("\xF0\xFF\xFF\xFF", 4) + "short";
  pool->SetIconManagerParamsString(blob);
  EXPECT_EQ(pool->SkinNames(), (std::vector<std::string>{"Good"}));

  std::vector<sb::ImageSpec> many;
  for (int i = 0; i < 10000; ++i) many.push_back(Image("IMAGE" + std::to_string(i), red.get()));
  pool->SetIconManagerParamsString(sb::WriteSkins({Skin("Many", many)}));
  EXPECT_EQ(pool->SkinNames(), (std::vector<std::string>{"Many"}));
  // All 10000 images load, and the last one is still a valid icon.
  EXPECT_TRUE(TIcon::IsValid(pool->GetIconManager("Many")->GetIcon("IMAGE9999")));

  // An empty blob removes every skin.
  pool->SetIconManagerParamsString("");
  EXPECT_TRUE(pool->SkinNames().empty());
}
