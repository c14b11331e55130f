// The services an extender offers its window parts: message handlers, properties with
// subscribers, server-message receivers, special agents and icons, the rule's registry key.
#include <algorithm>
#include <utility>

#include "protocol/rule_param_names.h"
#include "library/extender/window_extender.h"
#include "library/extender/window_extender_logic.h"

using namespace dl::windows;
using namespace dl::subclassing;

namespace dl::extender {
namespace {

// Removes the last occurrence, as every unsubscribe of the extender does; returns it, or null.
template <typename T>
model::RefPtr<T> RemoveLast(std::vector<model::RefPtr<T>>& list, T* item) {
  // Searching from the back removes the newest of duplicate registrations. std::next(it).base() is
  // the forward iterator of that same element.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->Get() == item) {
      model::RefPtr<T> removed = std::move(*it);
      list.erase(std::next(it).base());
      return removed;
    }
  }
  // The moved-out reference is returned so that the caller decides how long the removed item
  // lives.
  return {};
}

}  // namespace

void TWindowExtender::AttachMessageHandler(IMessageHandler* handler) {
  // A null handler is ignored. The same handler can be attached twice, and then needs two
  // detaches.
  if (handler) messageHandlers_.emplace_back(handler);
}

void TWindowExtender::DetachMessageHandler(IMessageHandler* handler) {
  // When a message is in progress, the removed reference is parked in detachedWhileInside_.
  // WindowProcScope clears that list when the nesting count falls back to zero, so the handler is
  // not destroyed under the loop still calling it.
  model::RefPtr<IMessageHandler> removed = RemoveLast(messageHandlers_, handler);
  // A handler may detach itself (or another) while the loops of the window procedure call it.
  if (removed && nesting_.load(std::memory_order_relaxed) > 0) detachedWhileInside_.push_back(std::move(removed));
}

void TWindowExtender::SetProp(std::wstring_view name, std::intptr_t value) {
  const int index = properties_->IndexByKey(name);
  // An existing entry is deleted and the new value added at its former index; for a new name the
  // index passed to Add is negative.
  if (index >= 0) properties_->Delete(index);
  properties_->Add(reinterpret_cast<void*>(value), false, name, index);
  // A copy: a subscriber may unsubscribe while it is told.
  const auto subscribers = propChangeSubscribers_;
  // Subscribers are told on every set, even when the value is unchanged.
  for (const auto& subscriber : subscribers) subscriber->OnPropChanged(name, value);
}

std::intptr_t TWindowExtender::GetProp(std::wstring_view name, std::intptr_t defValue) const {
  const int index = properties_->IndexByKey(name);
  // An absent name returns defValue, so a stored value equal to it cannot be told from absence.
  // PropertyView uses INTPTR_MIN as its probe for that reason.
  return index < 0 ? defValue : reinterpret_cast<std::intptr_t>(properties_->GetItemsI(index));
}

void TWindowExtender::RemoveProp(std::wstring_view name) {
  const int index = properties_->IndexByKey(name);
  // Unlike SetProp, removal tells no subscriber.
  if (index >= 0) properties_->Delete(index);
}

void TWindowExtender::PropChangeSubscribe(IPropChangeSubscriber* subscriber) {
  if (subscriber) propChangeSubscribers_.emplace_back(subscriber);
}

void TWindowExtender::PropChangeUnsubscribe(IPropChangeSubscriber* subscriber) {
  (void)RemoveLast(propChangeSubscribers_, subscriber);
}

void TWindowExtender::Subscribe(std::wstring_view name, IServerMessageReceiver* receiver) {
  if (receiver) serverMessageSubscribers_->Add(receiver, false, name);
}

void TWindowExtender::Unsubscribe(std::wstring_view name) {
  // Only the entry IndexByKey finds for the name is deleted.
  const int index = serverMessageSubscribers_->IndexByKey(name);
  if (index >= 0) serverMessageSubscribers_->Delete(index);
}

void TWindowExtender::Unsubscribe(IServerMessageReceiver* receiver) {
  // Entries are compared by their IInterface identity, so a receiver passed through another
  // interface pointer still matches.
  model::RefPtr<model::IInterface> target = model::QueryAs<model::IInterface>(receiver);
  // Walking backward keeps deletions from skipping entries; every entry of the receiver goes,
  // under any name.
  for (int i = serverMessageSubscribers_->GetCount() - 1; i >= 0; --i) {
    model::RefPtr<model::IInterface> item = serverMessageSubscribers_->GetItemsI(i);
    if (item.As<model::IInterface>() == target) serverMessageSubscribers_->Delete(i);
  }
}

void TWindowExtender::OnMessageFromServer(HWND, std::wstring_view receiver, int commandCode,
                                          const runtime::CommandData& data) {
  // An empty receiver name is never dispatched.
  if (receiver.empty()) return;
  const int index = serverMessageSubscribers_->IndexByKey(receiver);
  if (index < 0) return;
  model::RefPtr<model::IInterface> item = serverMessageSubscribers_->GetItemsI(index);
  // An entry that does not expose IServerMessageReceiver is passed over without a call.
  if (model::RefPtr<IServerMessageReceiver> subscriber = item.As<IServerMessageReceiver>())
    subscriber->OnMessageFromServer(commandCode, data);
}

void TWindowExtender::RegisterSpecialAgent(IAgent* agent, std::intptr_t id) {
  if (!agent) return;
  // One agent per id: registering an id again replaces its agent.
  for (auto& entry : specialAgents_) {
    if (entry.first == id) {
      entry.second = agent;
      return;
    }
  }
  specialAgents_.emplace_back(id, agent);
}

void TWindowExtender::UnregisterSpecialAgent(IAgent* agent) {
  // Only the newest entry of the agent is removed; the same agent under another id stays
  // registered.
  for (auto it = specialAgents_.rbegin(); it != specialAgents_.rend(); ++it) {
    if (it->second.Get() == agent) {
      specialAgents_.erase(std::next(it).base());
      return;
    }
  }
}

// An unregistered id gives a null reference.
model::RefPtr<IAgent> TWindowExtender::GetSpecialAgent(std::intptr_t id) const {
  for (const auto& entry : specialAgents_)
    if (entry.first == id) return entry.second;
  return {};
}

HICON TWindowExtender::GetSpecialIcon(std::wstring_view name) const {
  const auto handle = SpecialIconHandle(specialIcons_, name);
  // A missing or malformed entry returns null without touching any icon.
  if (!handle) return nullptr;
  // Icon handles are 32-bit values in every process; the caller owns the copy.
  return ::CopyIcon(reinterpret_cast<HICON>(static_cast<std::uintptr_t>(*handle)));
}

std::wstring TWindowExtender::GetRegistryParamsPath() const {
  // The rule name comes from the extender's own parameter string, so every part of one rule gets
  // the same key.
  return RegistryParamsPathFor(GetParamDefault(protocol::kWindowRuleNameParam, L""));
}

}  // namespace dl::extender
