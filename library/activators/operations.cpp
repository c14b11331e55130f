/*
 * Keeps each operation's small picture names in step with its picture names by deriving the
 * "_SMALL" name on every set. SetParam stores each parameter through the base, then copies
 * "Caption", "image" and "down_image" into the fields. TOperations keys each operation by its
 * name, and MakeOperation builds a filled-in operation.
 */
#include "library/activators/operations.h"

namespace dl::activators {

void TOperation::SetImage(std::wstring_view image) {
  image_ = image;
  // Example: "MOVE" gives "MOVE_SMALL"; an empty name gives "_SMALL".
  imageSmall_ = image_ + L"_SMALL";
}

void TOperation::SetDownImage(std::wstring_view image) {
  downImage_ = image;
  downImageSmall_ = downImage_ + L"_SMALL";
}

void TOperation::SetParam(const std::wstring& name, const model::Variant& value) {
  // The base stores every parameter first; only the three names below reach the fields, compared
  // case-sensitively.
  TAbstractItem::SetParam(name, value);
  if (name == L"Caption") SetCaption(value.AsString());
  else if (name == L"image") SetImage(value.AsString());
  else if (name == L"down_image") SetDownImage(value.AsString());
}

void* TOperation::FindInterface(const model::Guid& iid) noexcept {
  if (iid == IOperation::kIid) return static_cast<IOperation*>(this);
  return TAbstractItem::FindInterface(iid);
}

model::RefPtr<IOperation> TOperations::GetItems(const model::Variant& index) const {
  return model::RefPtr<model::IInterface>(TInterfaceCollection::GetItems(index)).As<IOperation>();
}

IOperation* TOperations::Add(IOperation* operation) {
  if (!operation) return nullptr;
  // The operation's name is its key; when the base refuses the add, nullptr tells the caller
  // nothing was added.
  return TInterfaceCollection::Add(operation, false, operation->GetName()) ? operation : nullptr;
}

void* TOperations::FindInterface(const model::Guid& iid) noexcept {
  if (iid == IOperations::kIid) return static_cast<IOperations*>(this);
  return TAbstractCollection::FindInterface(iid);
}

model::RefPtr<TOperation> MakeOperation(std::wstring_view name, std::wstring_view image, std::wstring_view downImage,
                                        std::wstring_view caption, std::uint32_t hotKeyInfo) {
  model::RefPtr<TOperation> operation = model::TAbstractObject::Create<TOperation>(L"");
  operation->SetName(name);
  operation->SetImage(image);
  // Passing the image, not an empty name, makes both down pictures match the normal ones.
  operation->SetDownImage(downImage.empty() ? image : downImage);
  operation->SetCaption(caption);
  operation->SetHotKeyInfo(hotKeyInfo);
  return operation;
}

}  // namespace dl::activators
