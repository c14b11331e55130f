// The move request's command data: three integer fields, written and read back, and data too
// short or malformed to be one.
#include <gtest/gtest.h>

#include "protocol/frame_codec.h"
#include "protocol/virtual_desktops.h"

namespace dl::protocol {
namespace {

TEST(MoveRequest, ThreeIntegerFieldsWithNegativeTargetsAndSwitchFlag) {
  const MoveRequest request{0x0001007C, kTargetPreviousDesktop, -1};
  const std::string data = EncodeMoveRequest(request);
  EXPECT_EQ(data.size(), 24u);  // three fields of a 4-byte count and a 4-byte value
  EXPECT_EQ(DecodeMoveRequest(data), request);
  EXPECT_EQ(UnpackInteger(data), 0x0001007Cu);
}

TEST(MoveRequest, DataThatHoldsNoThreeIntegersIsNoRequest) {
  const std::string full = EncodeMoveRequest({1, 2, 0});
  EXPECT_FALSE(DecodeMoveRequest(""));
  EXPECT_FALSE(DecodeMoveRequest(full.substr(0, 16)));
  EXPECT_FALSE(DecodeMoveRequest(full.substr(0, 23)));
  FieldWriter text;
  text.Integer(1).Integer(2).Bytes8("abc");
  EXPECT_FALSE(DecodeMoveRequest(text.Take()));
}

}  // namespace
}  // namespace dl::protocol
