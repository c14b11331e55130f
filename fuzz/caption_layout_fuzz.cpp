// The caption-button layout from arbitrary measurements and rule parameters (a rule's
// "buttons_shift" and an agent's size come from another process's shared memory): no overflow,
// and no button placed in the title bar outside the caption's free room.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "library/captionbuttons/caption_layout_logic.h"

namespace {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::int32_t Int(std::int32_t lo, std::int32_t hi) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return lo + static_cast<std::int32_t>(v % static_cast<std::uint32_t>(hi - lo + 1));
  }
  std::int32_t Raw() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    std::int32_t out;
    std::memcpy(&out, &v, sizeof(out));
    return out;
  }
  bool Bool() { return (Byte() & 1) != 0; }
  [[nodiscard]] bool Empty() const { return pos_ >= size_; }

 private:
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dl::captionbuttons;
  Bytes b(data, size);
  LayoutInputs in;
  in.windowWidth = b.Int(0, 32767);  // window sizes the system allows
  in.offsetX = b.Int(-64, 64);
  in.offsetY = b.Int(-64, 64);
  in.styleActive = b.Bool();
  in.systemButtonsWidth = b.Int(0, 1000);
  in.ownButtonsExtent = b.Int(0, 1000);
  in.stdBtnWidth = b.Int(0, 500);
  in.buttonsShift = b.Raw();  // straight from a rule
  in.titleBarControlsWidth = b.Int(0, 2000);
  in.captionLeft = b.Int(0, 64);
  in.toggleButtonEnabled = b.Bool();
  in.toggleWidth = b.Int(0, 500);
  in.toolStyle = b.Bool();
  in.shiftRowDown = b.Bool();
  std::vector<LayoutAgent> agents;
  while (!b.Empty() && agents.size() < 300) agents.push_back({b.Int(0, 500), b.Bool(), b.Bool()});

  const LayoutResult r = ArrangeButtons(in, agents);
  if (r.agents.size() != agents.size()) __builtin_trap();
  for (std::size_t i = 0; i < agents.size(); ++i) {
    const PlacedAgent& p = r.agents[i];
    if (!agents[i].visible) {
      if (p.left != kHiddenButtonLeft) __builtin_trap();
      continue;
    }
    if (p.squeezed) continue;
    // In the title bar: inside the free room, left of the own buttons.
    if (p.left < in.captionLeft + in.titleBarControlsWidth) __builtin_trap();
    if (p.left + agents[i].width > in.windowWidth - 2 * in.offsetX - 1 - in.systemButtonsWidth) __builtin_trap();
    if (p.corner < 0 || p.corner > 3) __builtin_trap();
  }
  if (r.toggleVisible && r.toggleLeft < in.captionLeft) __builtin_trap();
  return 0;
}
