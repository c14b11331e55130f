/*
 * Keeps the process's one messenger client in a constant-initialised slot and publishes that slot
 * to the hook procedures through the library's service slots. CreateProcessMessenger builds the
 * client with an environment whose becomeProcessClient member points at BecomeProcessClient. It
 * also fills the application's dispatcher and release members with functions that look the client
 * up in the slot when they are called. ReleaseProcessClient clears the service slots and the
 * event-log sink before it drops the slot's reference. The send functions and MessengerStateBits
 * read the slot on each call and do nothing, or answer zero or false, while it is empty.
 */
#include "library/entry/messenger_binding.h"

#include <atomic>

#include "library/runtime/library_services.h"
#include "library/runtime/process_local_storage.h"
#include "library/runtime/shared_messages.h"
#include "library/link/messenger_client.h"
#include "library/model/event_log.h"
#include "protocol/entry_state.h"
#include "protocol/frame_codec.h"
#include "protocol/service_codes.h"
#include "platform/callback_guard.h"

namespace dl::entry {
namespace {

// The hooks' face of the process's client. Constant-initialised, never destroyed: hook
// procedures may read it on any thread at any time.
class ProcessMessengerSlot final : public runtime::IMessengerClient, public runtime::IMessengerClientInternal {
 public:
  constexpr ProcessMessengerSlot() = default;

  // Takes the process's reference (one AddRef'ed pointer), or drops it with nullptr.
  void Hold(link::TMessengerClient* client) noexcept {
    // AddRef comes before the exchange, so the new pointer is already counted when a reader can
    // load it, and the old one is released only after it has left the slot. Holding the same
    // client twice leaves its count unchanged: one AddRef, then one Release of the same pointer.
    // Hold(nullptr) releases the current client and empties the slot.
    if (client) client->AddRef();
    if (link::TMessengerClient* old = client_.exchange(client, std::memory_order_acq_rel)) old->Release();
  }
  [[nodiscard]] link::TMessengerClient* Client() const noexcept { return client_.load(std::memory_order_acquire); }

  // Each forwarding method loads the slot again on every call; with an empty slot they answer
  // false, kStateStopped or zero thread ids, and the void ones do nothing.
  bool NeedRestart() override { return Client() && Client()->NeedRestart(); }
  void Restart() override {
    if (auto* c = Client()) c->Restart();
  }
  int GetState() override { return Client() ? Client()->GetState() : link::kStateStopped; }
  void Done() override {
    if (auto* c = Client()) c->Done();
  }
  DWORD GetServerThreadId() override { return Client() ? Client()->GetServerThreadId() : 0; }
  DWORD GetClientThreadId() override { return Client() ? Client()->GetClientThreadId() : 0; }
  void ResumeThread() override {
    if (auto* c = Client()) c->ResumeClientThread();
  }

 private:
  // One counted reference to the current client, or nullptr; atomic because hook procedures on any
  // thread read it.
  std::atomic<link::TMessengerClient*> client_{nullptr};
};

// constinit makes the slot ready before any dynamic initialiser or hook procedure can touch it.
constinit ProcessMessengerSlot g_slot;

// The slot is filled first and only then published with release stores, so a reader that acquires
// a service slot also sees the client already held.
void BecomeProcessClient(link::TMessengerClient* client) noexcept {
  g_slot.Hold(client);
  runtime::Services().messengerInternal.store(&g_slot, std::memory_order_release);
  runtime::Services().messenger.store(&g_slot, std::memory_order_release);
  model::SetEventLogSink(client);
}

// Runs in the reverse order of BecomeProcessClient: readers lose the service slots and the
// event-log sink before the reference is dropped.
void ReleaseProcessClient() noexcept {
  runtime::Services().messenger.store(nullptr, std::memory_order_release);
  runtime::Services().messengerInternal.store(nullptr, std::memory_order_release);
  model::SetEventLogSink(nullptr);
  g_slot.Hold(nullptr);
}

}  // namespace

void CreateProcessMessenger(ApplicationEnvironment& environment) noexcept {
  try {
    link::MessengerEnvironment env;
    env.handshakeMessage = runtime::Messages().handshake;
    // A function rather than a number, so the client reads StorageBusyCount each time it asks.
    env.busyCount = [] { return static_cast<long>(runtime::StorageBusyCount()); };
    env.resumeWanted = &runtime::Services().messengerResumeWanted;
    env.becomeProcessClient = &BecomeProcessClient;
    // The slot keeps its own AddRef'ed reference through Hold, separate from this local one.
    model::RefPtr<link::TMessengerClient> client = link::TMessengerClient::Create(std::move(env));

    // These capture nothing and read the slot at call time, so they do nothing once
    // ReleaseProcessClient has emptied it.
    environment.registerDispatcher = [](runtime::IServerMessageDispatcher* dispatcher) {
      if (auto* c = g_slot.Client()) c->RegisterServerMessageDispatcher(dispatcher);
    };
    environment.unregisterDispatcher = [] {
      if (auto* c = g_slot.Client()) c->UnregisterServerMessageDispatcher();
    };
    environment.releaseMessenger = &ReleaseProcessClient;
  } catch (...) {
    // The application runs without a link.
  }
}

unsigned MessengerStateBits() noexcept {
  link::TMessengerClient* client = g_slot.Client();
  if (!client) return 0;
  // The state is stored plus one, so a client whose state is 0 still yields a nonzero field, while
  // no client yields 0; for example state 2 with a shift of 4 gives 3 << 4 = 0x30. Registration of
  // instances 0 and 1 adds one flag each.
  unsigned bits = static_cast<unsigned>(client->GetState() + 1) << protocol::kEntryLinkStateShift;
  if (client->IsRegistered(0)) bits |= protocol::kEntryLinkRegistered;
  if (client->IsRegistered(1)) bits |= protocol::kEntryShellLinkRegistered;
  return bits;
}

void SendToMainProgram(std::wstring_view receiver, int commandCode, const std::string& data) noexcept {
  try {
    // SendMessage's answer is dropped here; an exception is recorded, so none leaves this noexcept
    // function into a hook.
    if (link::TMessengerClient* client = g_slot.Client())
      (void)client->SendMessage(receiver, commandCode, data, 0, nullptr, 0);
  } catch (...) {
    platform::RecordCallbackFailure("messenger_binding: SendToMainProgram");
  }
}

bool TrySendToMainProgram(std::wstring_view receiver, int commandCode, const std::string& data) noexcept {
  try {
    link::TMessengerClient* client = g_slot.Client();
    // False covers an empty slot, a refused request and an exception alike.
    return client && client->SendMessage(receiver, commandCode, data, 0, nullptr, 0);
  } catch (...) {
    platform::RecordCallbackFailure("messenger_binding: TrySendToMainProgram");
    return false;
  }
}

void SendDiagnosticRequest(int commandCode, unsigned entryState) noexcept {
  try {
    if (link::TMessengerClient* client = g_slot.Client())
      (void)client->SendMessage(protocol::kDiagnosticsReceiver, commandCode, protocol::PackInteger(entryState), 0, nullptr, 0);
  } catch (...) {
    platform::RecordCallbackFailure("messenger_binding: SendDiagnosticRequest");
  }
}

}  // namespace dl::entry
