/*
 * Keeps the single request sender in an atomic pointer. The release store and acquire load let a
 * sender set at start be seen by any thread that sends later; with no sender, nothing is sent.
 */
#include "library/activators/main_program_requests.h"

#include <atomic>

namespace dl::activators {
namespace {

constinit std::atomic<MainProgramRequestSender> g_sender{nullptr};

}  // namespace

void SetMainProgramRequestSender(MainProgramRequestSender sender) noexcept {
  g_sender.store(sender, std::memory_order_release);
}

MainProgramRequestSender GetMainProgramRequestSender() noexcept { return g_sender.load(std::memory_order_acquire); }

bool SendMainProgramRequest(std::wstring_view receiver, int commandCode, const std::string& data) noexcept {
  const MainProgramRequestSender sender = GetMainProgramRequestSender();
  return sender && sender(receiver, commandCode, data);
}

}  // namespace dl::activators
