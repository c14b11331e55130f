#pragma once
// Replaces one imported function in a module's import address table, and puts it back. The
// bytes are the module's own, read in this process: the import directory is bounds-checked
// against the module's image size all the same.
#include <windows.h>

namespace dl::platform {

class ImportTablePatch {
 public:
  ImportTablePatch() = default;
  ~ImportTablePatch() = default;  // a patch stays until Restore: a process that ends keeps it
  ImportTablePatch(const ImportTablePatch&) = delete;
  ImportTablePatch& operator=(const ImportTablePatch&) = delete;

  // Points `module`'s import of `function` from `importedDll` (names compared without regard
  // to case) at `replacement`. False when the module has no such import or the entry cannot be
  // written; nothing is changed then.
  bool Install(HMODULE module, const char* importedDll, const char* function, void* replacement) noexcept;
  // Puts the original back, unless someone else has replaced the entry since.
  void Restore() noexcept;

  [[nodiscard]] bool Installed() const noexcept { return entry_ != nullptr; }
  // The function the entry held before: what the replacement calls on.
  [[nodiscard]] void* Original() const noexcept { return original_; }

 private:
  void** entry_ = nullptr;
  void* original_ = nullptr;
  void* replacement_ = nullptr;
};

// The address of `module`'s import table entry for that function, or null.
[[nodiscard]] void** FindImportEntry(HMODULE module, const char* importedDll, const char* function) noexcept;

}  // namespace dl::platform
