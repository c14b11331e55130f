/*
 * Operations are holders of strings, pictures and a hot key that the action reads. The picture
 * setters derive the small names, so callers set only the full names, and parameter text fills the
 * same fields through SetParam. TOperations adds only interface lookup and typed access to the
 * base collection.
 */
#pragma once
// TOperation: one named variant of an action, with its caption, pictures, hot key and the
// context of its last successful run; TOperations, an action's operations in creation order.
#include <cstdint>
#include <string>
#include <string_view>

#include "library/activators/activator_interfaces.h"

namespace dl::activators {

inline constexpr wchar_t kOperationClassName[] = L"OPERATION";

class TOperation : public model::ObjectClass<TOperation, model::TAbstractItem, L"TOperation">,
                   public virtual IOperation {
 public:
  TOperation() = default;

  [[nodiscard]] std::wstring GetName() const override { return TAbstractItem::GetName(); }
  void SetName(std::wstring_view name) override { TAbstractItem::SetName(name); }
  void ParseParams(std::wstring_view params) override { TAbstractItem::ParseParams(params); }
  [[nodiscard]] bool IsObjectOfClass(model::TAbstractClass cls) const noexcept override {
    return TAbstractItem::IsObjectOfClass(cls);
  }

  [[nodiscard]] std::wstring GetCaption() const override { return caption_; }
  void SetCaption(std::wstring_view caption) override { caption_ = caption; }
  [[nodiscard]] std::wstring GetImage() const override { return image_; }
  // The small picture follows the picture's name.
  void SetImage(std::wstring_view image) override;
  [[nodiscard]] std::wstring GetDownImage() const override { return downImage_; }
  // Derives downImageSmall_ the same way SetImage derives imageSmall_.
  void SetDownImage(std::wstring_view image) override;
  // The small names have no setters of their own; only the picture setters write them.
  [[nodiscard]] std::wstring GetImageSmall() const override { return imageSmall_; }
  [[nodiscard]] std::wstring GetDownImageSmall() const override { return downImageSmall_; }
  [[nodiscard]] model::RefPtr<IAgent> GetLastContext() const override { return lastContext_; }
  // Kept through a RefPtr; nullptr clears the last context.
  void SetLastContext(IAgent* context) override { lastContext_ = context; }
  [[nodiscard]] std::uint32_t GetHotKeyInfo() const override { return hotKeyInfo_; }
  // Stored as given, with no check of its contents.
  void SetHotKeyInfo(std::uint32_t keyInfo) override { hotKeyInfo_ = keyInfo; }

 protected:
  // Called by the base for each parameter; see the names it copies into the fields.
  void SetParam(const std::wstring& name, const model::Variant& value) override;
  void* FindInterface(const model::Guid& iid) noexcept override;

 private:
  std::wstring caption_;
  std::wstring image_;
  std::wstring downImage_;
  // Only SetImage writes it: image_ with "_SMALL" appended.
  std::wstring imageSmall_;
  // Only SetDownImage writes it: downImage_ with "_SMALL" appended.
  std::wstring downImageSmall_;
  model::RefPtr<IAgent> lastContext_;
  // 0 until set.
  std::uint32_t hotKeyInfo_ = 0;
};

class TOperations : public model::TAbstractCollection, public virtual IOperations {
 public:
  [[nodiscard]] int GetCount() const noexcept override { return TAbstractCollection::GetCount(); }
  void Delete(const model::Variant& index) override { TAbstractCollection::Delete(index); }
  [[nodiscard]] int IndexByKey(std::wstring_view key) const override { return TAbstractCollection::IndexByKey(key); }
  void Clear() override { TAbstractCollection::Clear(); }
  // The index goes to the base as given; the result is empty when the item found is not an
  // IOperation.
  [[nodiscard]] model::RefPtr<IOperation> GetItems(const model::Variant& index) const override;
  // Returns the operation itself on success, nullptr for a null operation or a refused add.
  IOperation* Add(IOperation* operation) override;

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override;
};

// A new operation; the down image is the image when none is given.
[[nodiscard]] model::RefPtr<TOperation> MakeOperation(std::wstring_view name, std::wstring_view image,
                                                      std::wstring_view downImage, std::wstring_view caption,
                                                      std::uint32_t hotKeyInfo);

}  // namespace dl::activators
