// One enum carries every code of the service message, for every sender and handler: two
// codes with one number would make a handler act on the other's request.
#include "protocol/service_codes.h"

#include <gtest/gtest.h>

#include <set>

namespace {
using namespace dl::protocol;

TEST(ServiceCodes, EveryCodeHasItsOwnNumber) {
  const ServiceCode codes[] = {
      kSvcConsiderWindow,   kSvcUnregisterWindow, kSvcCaptionChanged,     kSvcQueryHookInPlace,
      kSvcNoninvasiveAfter, kSvcConsiderLater,    kSvcRestoreHook,        kSvcSetCapture,
      kSvcReleaseCapture,   kSvcHookInPlace,      kSvcReleaseTrampoline,  kSvcUnhookThreadItem,
      kSvcRefreshWindowState, kSvcHostReady,      kSvcInstallMouseHook,   kSvcUninstallMouseHook,
      kSvcDebugEntryStateQuery, kSvcDebugEntryStateReply,
      kSvcAttachComplete,   kSvcRefreshFrameIcons, kSvcCloakWindow,       kSvcUncloakWindow,
      kSvcSetCursor,        kSvcMonitorsAllInfo,  kSvcMonitorsOnly,       kSvcSetMarkProperty,
      kSvcRemoveMarkProperty,
      kSvcNotifyObservers,
  };
  std::set<std::uintptr_t> seen;
  for (ServiceCode code : codes) EXPECT_TRUE(seen.insert(code).second) << "code " << code << " twice";
}

// The numbers are shared with library copies of other builds and with the main program.
TEST(ServiceCodes, TheExtendersCodesKeepTheirNumbers) {
  const struct {
    ServiceCode code;
    std::uintptr_t number;
  } table[] = {
      {kSvcAttachComplete, 1},   {kSvcUnregisterWindow, 3},  {kSvcQueryHookInPlace, 10}, {kSvcRestoreHook, 30},
      {kSvcSetCursor, 31},       {kSvcMonitorsAllInfo, 40},  {kSvcMonitorsOnly, 41},     {kSvcHookInPlace, 42},
      {kSvcRefreshFrameIcons, 55}, {kSvcCloakWindow, 61},    {kSvcUncloakWindow, 62},    {kSvcRefreshWindowState, 67},
      {kSvcSetMarkProperty, 71}, {kSvcRemoveMarkProperty, 72}, {kSvcNotifyObservers, 23},
  };
  for (const auto& row : table) EXPECT_EQ(static_cast<std::uintptr_t>(row.code), row.number);
}

TEST(ServiceCodes, UnregistrationKindsKeepTheirNumbers) {
  EXPECT_EQ(kUnregRuleGone, 0);
  EXPECT_EQ(kUnregDetachAll, 1);
  EXPECT_EQ(kUnregDestroyed, 2);
  EXPECT_EQ(kUnregVanished, 3);
  EXPECT_EQ(kUnregRuleChanged, 4);
  EXPECT_EQ(kUnregReplaceExtender, 5);
}

}  // namespace
