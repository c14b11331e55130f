/*
 * Builds what rules are matched against from a live window: the process image path, the composed
 * class name and the caption, and for application-frame windows the app user model id from the
 * shell property store. DescribeWindow produces the record; RuleSubjectOf turns it into the ANSI,
 * upper-cased form the matcher compares.
 */
#include "library/rules/window_description.h"

#include <propsys.h>
#include <shellapi.h>

#include "library/windows/classification_windows.h"
#include "library/windows/process_flags.h"
#include "platform/system_functions.h"
#include "library/windows/window_identity.h"
#include "library/model/system_seam.h"
#include "platform/handles.h"

using namespace dl::windows;
using namespace dl::platform;

namespace dl::rules {
namespace {

// Upper-cases the copy in place with the system's rules through CharUpperBuffW; an empty string
// skips the call and comes back unchanged.
std::wstring UpperSystem(std::wstring text) {
  if (!text.empty()) ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// PKEY_AppUserModel_ID, written out so that no property-key library is needed.
constexpr PROPERTYKEY kAppUserModelIdKey = {
    {0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 5};
constexpr IID kPropertyStoreIid = {0x886D8EEB, 0x8CF2, 0x4446, {0x8D, 0x02, 0xCD, 0xBA, 0x1D, 0xBD, 0xCF, 0x99}};

}  // namespace

std::wstring WindowAppUserModelId(HWND wnd) noexcept {
  platform::LastErrorGuard keepError;
  try {
    using GetStoreFn = HRESULT(WINAPI*)(HWND, REFIID, void**);
    HMODULE shell = ::GetModuleHandleW(L"shell32.dll");
    if (!shell) return {};
    const auto getStore = reinterpret_cast<GetStoreFn>(
        reinterpret_cast<void*>(::GetProcAddress(shell, "SHGetPropertyStoreForWindow")));
    if (!getStore) return {};
    // shell32 brings ole32, so this is found wherever the store is; without it no value is
    // asked for, so none is left unfreed.
    const auto clear = platform::Ole32().propVariantClear;
    if (!clear) return {};
    IPropertyStore* store = nullptr;
    // A failed result and a null store both end the lookup; only a store obtained here is released
    // below.
    if (FAILED(getStore(wnd, kPropertyStoreIid, reinterpret_cast<void**>(&store))) || !store) return {};
    std::wstring id;
    PROPVARIANT value;
    PropVariantInit(&value);
    // Only a non-null wide string is copied; clear still runs for any other variant type, so
    // whatever GetValue stored is freed.
    if (SUCCEEDED(store->GetValue(kAppUserModelIdKey, &value)) && value.vt == VT_LPWSTR && value.pwszVal)
      id = value.pwszVal;
    clear(&value);
    store->Release();
    return id;
  } catch (...) {
    return {};
  }
}

model::TWindowInfo DescribeWindow(HWND wnd, bool upperCaseFileName, unsigned captionTimeoutMs) {
  model::TWindowInfo info;
  info.Wnd = reinterpret_cast<model::WindowHandleValue>(wnd);
  info.FileName = windows::ImagePathOfProcess(windows::ProcessOfWindow(wnd), true);
  // A path with no backslash, e.g. notepad.exe, becomes \notepad.exe; a path that has a folder is
  // left as it is.
  if (info.FileName.find(L'\\') == std::wstring::npos) info.FileName.insert(0, 1, L'\\');
  if (upperCaseFileName) info.FileName = UpperSystem(std::move(info.FileName));
  info.WindowClass = windows::ComposedClassName(wnd);
  if (windows::IsApplicationFrameWindow(wnd)) {
    const std::wstring id = WindowAppUserModelId(wnd);
    if (!id.empty()) info.WindowClass += L" - " + id;
  }
  std::wstring caption = windows::ComposedCaption(wnd, captionTimeoutMs);
  // The caption is cut in wide characters before the ANSI conversion, so a longer caption keeps
  // only its first kMaxRuleCaptionLength characters.
  if (caption.size() > model::kMaxRuleCaptionLength) caption.resize(model::kMaxRuleCaptionLength);
  info.WindowCaption = model::WideToAnsi(caption);
  return info;
}

model::RuleSubject RuleSubjectOf(const model::TWindowInfo& window) {
  model::RuleSubject s;
  s.upperFileName = model::WideToAnsi(UpperSystem(window.FileName));
  s.windowClass = model::WideToAnsi(window.WindowClass);
  s.caption = window.WindowCaption;
  s.inShellProcess = windows::CurrentProcessFlags().shell;
  return s;
}

}  // namespace dl::rules
