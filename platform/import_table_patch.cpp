#include "platform/import_table_patch.h"

#include <cstdint>

namespace dl::platform {
namespace {

bool SameAsciiNoCase(const char* a, const char* b, std::size_t limit) noexcept {
  for (std::size_t i = 0; i < limit; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == 0) return true;
  }
  return false;
}

bool WriteEntry(void** entry, void* value) noexcept {
  DWORD old = 0;
  if (!::VirtualProtect(entry, sizeof(void*), PAGE_READWRITE, &old)) return false;
  *entry = value;
  DWORD ignored = 0;
  ::VirtualProtect(entry, sizeof(void*), old, &ignored);
  ::FlushInstructionCache(::GetCurrentProcess(), entry, sizeof(void*));
  return true;
}

}  // namespace

void** FindImportEntry(HMODULE module, const char* importedDll, const char* function) noexcept {
  if (!module || !importedDll || !function) return nullptr;
  const auto* base = reinterpret_cast<const std::uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC) return nullptr;
  const DWORD imageSize = nt->OptionalHeader.SizeOfImage;
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0 || dir.Size < sizeof(IMAGE_IMPORT_DESCRIPTOR) || dir.VirtualAddress >= imageSize) return nullptr;
  const auto inImage = [&](DWORD rva, std::size_t size) { return rva != 0 && rva < imageSize && size <= imageSize - rva; };
  // The address the loader would have put in the entry, for imports without names.
  FARPROC target = nullptr;
  if (HMODULE dll = ::GetModuleHandleA(importedDll)) target = ::GetProcAddress(dll, function);

  for (DWORD at = dir.VirtualAddress; inImage(at, sizeof(IMAGE_IMPORT_DESCRIPTOR)); at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto* desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + at);
    if (desc->Name == 0 && desc->FirstThunk == 0) break;
    if (!inImage(desc->Name, 1) || !SameAsciiNoCase(reinterpret_cast<const char*>(base + desc->Name), importedDll, imageSize - desc->Name))
      continue;
    const DWORD namesRva = desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk;
    for (DWORD i = 0;; ++i) {
      const DWORD slot = i * static_cast<DWORD>(sizeof(IMAGE_THUNK_DATA));
      if (!inImage(desc->FirstThunk + slot, sizeof(IMAGE_THUNK_DATA)) || !inImage(namesRva + slot, sizeof(IMAGE_THUNK_DATA))) break;
      auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(const_cast<std::uint8_t*>(base) + desc->FirstThunk + slot);
      const auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + namesRva + slot);
      if (entry->u1.Function == 0) break;
      bool match = target && reinterpret_cast<FARPROC>(entry->u1.Function) == target;
      if (!match && desc->OriginalFirstThunk && !IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) {
        const DWORD byName = static_cast<DWORD>(name->u1.AddressOfData);
        if (inImage(byName + 2, 1)) {
          const auto* imported = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + byName);
          match = SameAsciiNoCase(reinterpret_cast<const char*>(imported->Name), function, imageSize - byName - 2);
        }
      }
      if (match) return reinterpret_cast<void**>(&entry->u1.Function);
    }
  }
  return nullptr;
}

bool ImportTablePatch::Install(HMODULE module, const char* importedDll, const char* function, void* replacement) noexcept {
  if (entry_ || !replacement) return false;
  void** entry = FindImportEntry(module, importedDll, function);
  if (!entry) return false;
  void* original = *entry;
  if (original == replacement || !WriteEntry(entry, replacement)) return false;
  entry_ = entry;
  original_ = original;
  replacement_ = replacement;
  return true;
}

void ImportTablePatch::Restore() noexcept {
  if (!entry_) return;
  if (*entry_ == replacement_) WriteEntry(entry_, original_);
  entry_ = nullptr;
  replacement_ = nullptr;
}

}  // namespace dl::platform
