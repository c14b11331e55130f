/*
 * Packs the move-to-desktop request as three integer fields with the frame codec's writer and
 * reads it back with its reader. Decoding gives nothing unless all three fields read.
 */
#include "protocol/virtual_desktops.h"

#include "protocol/frame_codec.h"

namespace dl::protocol {

std::string EncodeMoveRequest(const MoveRequest& request) {
  FieldWriter writer;
  // The signed target and flag go out as their 32-bit unsigned pattern and are cast back to signed
  // on decoding.
  writer.Integer(request.window)
      .Integer(static_cast<std::uint32_t>(request.target))
      .Integer(static_cast<std::uint32_t>(request.switchFlag));
  return writer.Take();
}

std::optional<MoveRequest> DecodeMoveRequest(std::string_view data) noexcept {
  FieldReader reader(data);
  const auto window = reader.Integer();
  const auto target = reader.Integer();
  const auto switchFlag = reader.Integer();
  if (!window || !target || !switchFlag) return std::nullopt;
  return MoveRequest{*window, static_cast<std::int32_t>(*target), static_cast<std::int32_t>(*switchFlag)};
}

}  // namespace dl::protocol
