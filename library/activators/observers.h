#pragma once
// The publisher of an action's state changes and the observers it tells (chiefly the agents
// that draw buttons). The publisher lives and dies with its action.
#include "library/activators/activator_interfaces.h"

namespace dl::activators {

class TObservers : public model::TAbstractCollection, public virtual IObservers {
 public:
  [[nodiscard]] int GetCount() const noexcept override { return TAbstractCollection::GetCount(); }
  void Delete(const model::Variant& index) override { TAbstractCollection::Delete(index); }
  [[nodiscard]] int IndexByKey(std::wstring_view key) const override { return TAbstractCollection::IndexByKey(key); }
  void Clear() override { TAbstractCollection::Clear(); }
  // By identity; -1 when absent.
  [[nodiscard]] int GetItemIndex(IEAObserver* observer) const override;
  [[nodiscard]] model::RefPtr<IEAObserver> GetItems(int index) const override;
  // Nil is ignored; each observer gets a generated key.
  void Add(IEAObserver* observer) override;

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override;
};

class TPublisher : public model::ObjectClass<TPublisher, model::TAbstractItem, L"TPublisher">,
                   public virtual IPublisher {
 public:
  TPublisher();

  [[nodiscard]] std::wstring GetName() const override { return TAbstractItem::GetName(); }
  void SetName(std::wstring_view name) override { TAbstractItem::SetName(name); }
  void ParseParams(std::wstring_view params) override { TAbstractItem::ParseParams(params); }
  [[nodiscard]] bool IsObjectOfClass(model::TAbstractClass cls) const noexcept override {
    return TAbstractItem::IsObjectOfClass(cls);
  }

  // The subject is the action that owns this publisher: held without a reference, since the
  // action holds the publisher.
  void Init(model::IItem* owner) override { subject_ = owner; }
  void Done() override;
  void Bind() override {}
  void Unbind() override {}
  [[nodiscard]] model::RefPtr<model::IItem> GetOwner() const override { return subject_; }

  [[nodiscard]] model::RefPtr<model::IItem> GetSubject() const override { return subject_; }
  [[nodiscard]] model::RefPtr<IObservers> GetObservers() const override { return observers_; }
  void Attach(IEAObserver* observer) override { observers_->Add(observer); }
  void Detach(IEAObserver* observer) override;
  // Tells every observer, first to last; an observer that detaches meanwhile is still told.
  void OnUpdate() override;

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override;

 private:
  model::RefPtr<TObservers> observers_;
  model::IItem* subject_ = nullptr;
};

}  // namespace dl::activators
