/*
 * Implements the observer list and the publisher that drives it. Attach and Detach edit the list,
 * and OnUpdate copies it before calling each observer, so a list changed by an observer does not
 * disturb the loop. Done empties the list and drops the subject.
 */
#include "library/activators/observers.h"

#include <vector>

namespace dl::activators {

int TObservers::GetItemIndex(IEAObserver* observer) const {
  // The lookup is by the observer's IInterface pointer.
  return TBaseCollection::GetItemIndex(static_cast<model::IInterface*>(observer));
}

model::RefPtr<IEAObserver> TObservers::GetItems(int index) const { return GetItemsI(index).As<IEAObserver>(); }

void TObservers::Add(IEAObserver* observer) {
  if (observer) TInterfaceCollection::Add(observer, true);
}

void* TObservers::FindInterface(const model::Guid& iid) noexcept {
  if (iid == IObservers::kIid) return static_cast<IObservers*>(this);
  return TAbstractCollection::FindInterface(iid);
}

TPublisher::TPublisher() {
  SetName(L"Publisher");
  observers_ = new TObservers();
}

void TPublisher::Done() {
  // Clearing releases the observers; subject_ is a plain pointer and is only dropped.
  observers_->Clear();
  subject_ = nullptr;
}

void TPublisher::Detach(IEAObserver* observer) {
  const int index = observers_->GetItemIndex(observer);
  if (index >= 0) observers_->Delete(index);
}

void TPublisher::OnUpdate() {
  // The copy holds a reference to each observer, so one that detaches itself during its OnUpdate
  // stays alive until the loop ends; empty entries are skipped.
  std::vector<model::RefPtr<IEAObserver>> observers;
  for (int i = 0; i < observers_->GetCount(); ++i)
    if (auto observer = observers_->GetItems(i)) observers.push_back(std::move(observer));
  for (const auto& observer : observers) observer->OnUpdate(this);
}

void* TPublisher::FindInterface(const model::Guid& iid) noexcept {
  if (iid == IPublisher::kIid) return static_cast<IPublisher*>(this);
  if (iid == model::ISlave::kIid) return static_cast<model::ISlave*>(this);
  return TAbstractItem::FindInterface(iid);
}

}  // namespace dl::activators
