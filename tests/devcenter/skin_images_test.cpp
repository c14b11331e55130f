// The stand-in's skins: icons made from the shipped ICO and PNG files, the skins blob in the
// rule block, and what an icon manager in this process and in another one makes of it.
#include "tools/devcenter/skin_images.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "library/captionbuttons/icon_manager_pool.h"
#include "library/model/rule_matching.h"
#include "library/rules/mapping_wrapper.h"
#include "library/rules/window_rule_lookup.h"
#include "protocol/rule_block_reader.h"
#include "platform/text.h"
#include "tests/host/host_test_support.h"
#include "tools/devcenter/child_process.h"
#include "tools/devcenter/rule_block_publisher.h"

namespace {
namespace t = dl::host::test;
using namespace dl::captionbuttons;
using dl::devcenter::LoadRulesFile;
using dl::devcenter::PublishedSkins;
using dl::devcenter::RuleBlockPublisher;

// The rules path arrives as a narrow UTF-8 macro and is widened once, for LoadRulesFile and for
// the child's command line.
const std::wstring kDemoRules = dl::platform::Utf8ToWide(DL_DEMO_RULES_FILE);

// The colour (0xRRGGBB) at (x, y) when the icon is drawn at 16×16 on white.
std::uint32_t DrawnPixel(HICON icon, int x, int y) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // The bitmap is made compatible with the screen DC, not the memory DC, because a new memory DC
  // holds a 1×1 monochrome bitmap and colours would be lost.
  dl::platform::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen, 16, 16));
  ::ReleaseDC(nullptr, screen);
  // The old object is put back before DeleteDC, so the bitmap is no longer selected when
  // UniqueBitmap frees it at scope exit.
  HGDIOBJ old = ::SelectObject(dc, bitmap.get());
  RECT all{0, 0, 16, 16};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
  // GetPixel returns a COLORREF laid out as 0x00BBGGRR.
  const COLORREF c = ::GetPixel(dc, x, y);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // Repacks the channels as 0xRRGGBB; for example, a pure red COLORREF 0x000000FF gives R=0xFF,
  // G=0, B=0 and returns 0xFF0000.
  return (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// A fresh pool per call parses the blob from scratch, so no manager or icon is cached between
// calls and each lookup sees what the blob's handles are worth at that moment.
dl::model::RefPtr<TIconManager> DefaultSkinOf(const std::string& blob) {
  dl::model::RefPtr<TIconManagerPool> pool(new TIconManagerPool());
  pool->SetIconManagerParamsString(blob);
  return pool->GetIconManager("Default");
}

// Finds the current rule block through the service block and returns its skin text. An empty
// string means there was no service block or no block id, and callers treat that as failure.
std::string PublishedSkinBlob() {
  const auto service = dl::rules::ReadServiceBlock(dl::rules::OpenServiceBlock().Get());
  if (!service || !service->ruleBlockId) return {};
  const auto block = dl::rules::OpenRuleBlock(service->ruleBlockId);
  return dl::rules::GetWindowRuleSkin(nullptr, block.Get());
}

}  // namespace

TEST(SkinImages, TheDefaultSkinGivesDrawableIconsWithTheirOwnSizes) {
  const auto rules = LoadRulesFile(kDemoRules);
  const PublishedSkins skins(rules.skins, rules.folder);
  // The demo rules ship ten images, and IconCount counts each of them.
  EXPECT_EQ(skins.IconCount(), 10u);
  auto skin = DefaultSkinOf(skins.Blob());
  ASSERT_TRUE(skin);

  const TIcon* background = skin->GetMainBackgroundIcon(bgsNormal);
  ASSERT_TRUE(TIcon::IsValid(background));
  EXPECT_EQ(background->Width(), 26);
  EXPECT_EQ(background->Height(), 18);
  EXPECT_EQ(background->Margins(), 2);
  EXPECT_EQ(skin->GetMainBackgroundIcon(bgsSmall)->Width(), 20);
  // Compared as pointers: the agent's background set hands out the same TIcon objects as the
  // lookup by name.
  EXPECT_EQ(skin->GetBackgroundIconSetForAgent(false, bgsNormal, 0)[bgiInactiveHot],
            skin->GetIcon("CAPTIONBUTTONBACKGROUND_HOT"));

  // The arrow (ICO) and its inverted picture, the grid (PNG, with transparency).
  const TIcon* arrow = skin->GetIcon("MOVETONEXTVIRTUALDESKTOP");
  ASSERT_TRUE(TIcon::IsValid(arrow));
  EXPECT_EQ(arrow->Width(), 16);
  // The same pixel is checked on the main glyph and on the inverted glyph, which must be white
  // there.
  EXPECT_EQ(DrawnPixel(arrow->GetGlyph(iiMain), 4, 7), 0x1D4F91u);
  EXPECT_EQ(DrawnPixel(arrow->GetGlyph(iiMain), 4, 1), 0xFFFFFFu) << "transparent around the arrow";
  EXPECT_EQ(DrawnPixel(arrow->GetGlyph(iiInverted), 4, 7), 0xFFFFFFu);
  const TIcon* grid = skin->GetIcon("MOVETOVIRTUALDESKTOP");
  ASSERT_TRUE(TIcon::IsValid(grid));
  EXPECT_EQ(DrawnPixel(grid->GetGlyph(iiMain), 4, 4), 0x9CC3F0u);
  EXPECT_EQ(DrawnPixel(grid->GetGlyph(iiMain), 8, 8), 0xFFFFFFu) << "the gap between the screens";
}

TEST(SkinImages, PublishingPutsTheBlobIntoGroupsWithoutASkinTextAndKeepsTheIconsWithTheBlock) {
  RuleBlockPublisher publisher;
  auto rules = LoadRulesFile(kDemoRules);
  // The first block's id is kept to check later that the block was ended.
  const std::uint32_t id = publisher.Publish(rules);
  const std::string blob = PublishedSkinBlob();
  ASSERT_FALSE(blob.empty());
  auto skin = DefaultSkinOf(blob);
  ASSERT_TRUE(skin);
  EXPECT_TRUE(TIcon::IsValid(skin->GetIcon("MOVETONEXTVIRTUALDESKTOP")));

  // One more publication keeps the previous block, and its icons, alive.
  (void)publisher.Publish(rules);
  // The blob text from the first publication still resolves to valid icons, since its block is
  // still alive.
  EXPECT_TRUE(TIcon::IsValid(DefaultSkinOf(blob)->GetIcon("MOVETONEXTVIRTUALDESKTOP")));
  // The one after that ends the first block and destroys its icons.
  (void)publisher.Publish(rules);
  // Opening the first block's id now fails.
  EXPECT_FALSE(dl::rules::TMappingWrapper(id).Valid());
  EXPECT_FALSE(TIcon::IsValid(DefaultSkinOf(blob)->GetIcon("MOVETONEXTVIRTUALDESKTOP")));
}

TEST(SkinImages, AnImageThatCannotBeLoadedKeepsThePreviousBlock) {
  RuleBlockPublisher publisher;
  auto rules = LoadRulesFile(kDemoRules);
  const std::uint32_t good = publisher.Publish(rules);
  for (const wchar_t* file : {L"skins/default/missing.png", L"skins/default/missing.ico",
                              L"skins/default/background.txt"}) {
    // A fresh copy each round, so exactly one image is broken per publication.
    auto broken = rules;
    broken.skins[0].images[0].file = file;
    EXPECT_THROW((void)publisher.Publish(broken), std::runtime_error);
    // A failed publication leaves the first good block as current.
    EXPECT_EQ(publisher.CurrentId(), good);
  }
}

TEST(SkinImages, IconsPublishedByAnotherProcessAreUnusableHereAndFallBackCleanly) {
  t::ExpectNoHostRunning();
  t::ConfigFolderOverride config;
  t::TempFolder folder(L"skins");
  const std::wstring log = folder.Path() + L"record.jsonl";
  // The child holds its publication for 60 s and logs to a file here, which the loop below polls.
  auto dc = dl::devcenter::ChildProcess::Start(dl::devcenter::QuoteArgument(t::BinFolder() + L"devcenter.exe") +
                                               L" run --rules " + dl::devcenter::QuoteArgument(kDemoRules) +
                                               L" --hold-ms 60000 --log " + dl::devcenter::QuoteArgument(log));
  // Polls every 20 ms for up to 30 s. The loop also stops if the child exits, and the assertion
  // below then fails.
  const DWORD deadline = ::GetTickCount() + 30000;
  bool published = false;
  while (!published && ::GetTickCount() < deadline && dc.Running()) {
    for (const auto& line : t::ReadLines(log))
      if (line.find("\"rules_published\"") != std::string::npos) published = true;
    if (!published) ::Sleep(20);
  }
  ASSERT_TRUE(published);

  // Read from the block the child published, so the icon handles in it belong to the other
  // process.
  const std::string blob = PublishedSkinBlob();
  auto skin = DefaultSkinOf(blob);
  ASSERT_TRUE(skin);
  // The names and sizes arrive; the handles are the stand-in's, and Wine keeps icons
  // process-local, so every picture is unusable here and every lookup ends invalid.
  const TIcon* arrow = skin->GetIcon("MOVETONEXTVIRTUALDESKTOP");
  // The TIcon exists and keeps its size; only its picture is unusable.
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->Width(), 16);
  EXPECT_FALSE(TIcon::IsValid(arrow));
  EXPECT_EQ(arrow->GetGlyph(iiInverted), nullptr);
  for (const TIcon* icon : skin->GetBackgroundIconSetForAgent(false, bgsNormal, 0)) EXPECT_FALSE(TIcon::IsValid(icon));
  EXPECT_FALSE(TIcon::IsValid(skin->GetMainBackgroundIcon(bgsSmall)));

  auto stop = dl::devcenter::ChildProcess::Start(dl::devcenter::QuoteArgument(t::BinFolder() + L"devcenter.exe") + L" stop");
  // The stop command must exit, and so must the running child, each within 30 s.
  EXPECT_TRUE(stop.WaitForExit(30000));
  EXPECT_TRUE(dc.WaitForExit(30000));
}
