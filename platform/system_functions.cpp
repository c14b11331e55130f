#include "platform/system_functions.h"

namespace dl::platform {
namespace {

HMODULE SystemModule(const wchar_t* name) noexcept {
  if (HMODULE loaded = ::GetModuleHandleW(name)) return loaded;
  if (HMODULE loaded = ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return loaded;
  // Systems without the search flags: the system folder's full path, never the search order.
  wchar_t path[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length + 1 + ::lstrlenW(name) >= MAX_PATH) return nullptr;
  path[length] = L'\\';
  ::lstrcpyW(path + length + 1, name);
  return ::LoadLibraryW(path);
}

template <typename Fn>
void Resolve(Fn& slot, HMODULE module, const char* name) noexcept {
  slot = module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

}  // namespace

// Each holder is trivially destructible: nothing of it runs at process exit.
const User32DpiFunctions& User32Dpi() noexcept {
  static const User32DpiFunctions functions = [] {
    User32DpiFunctions f;
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    Resolve(f.getDpiForWindow, user32, "GetDpiForWindow");
    Resolve(f.setThreadDpiAwarenessContext, user32, "SetThreadDpiAwarenessContext");
    Resolve(f.isNonClientDpiScalingEnabled, user32, "IsNonClientDpiScalingEnabled");
    Resolve(f.isWindowBroadcastingDpiToChildren, user32, "IsWindowBroadcastingDpiToChildren");
    return f;
  }();
  return functions;
}

const ShcoreFunctions& Shcore() noexcept {
  static const ShcoreFunctions functions = [] {
    ShcoreFunctions f;
    const HMODULE shcore = SystemModule(L"shcore.dll");
    Resolve(f.getDpiForMonitor, shcore, "GetDpiForMonitor");
    Resolve(f.getProcessDpiAwareness, shcore, "GetProcessDpiAwareness");
    return f;
  }();
  return functions;
}

const DwmFunctions& Dwm() noexcept {
  static const DwmFunctions functions = [] {
    DwmFunctions f;
    const HMODULE dwmapi = SystemModule(L"dwmapi.dll");
    Resolve(f.setWindowAttribute, dwmapi, "DwmSetWindowAttribute");
    Resolve(f.getWindowAttribute, dwmapi, "DwmGetWindowAttribute");
    Resolve(f.isCompositionEnabled, dwmapi, "DwmIsCompositionEnabled");
    return f;
  }();
  return functions;
}

const ThemeFunctions& Theme() noexcept {
  static const ThemeFunctions functions = [] {
    ThemeFunctions f;
    const HMODULE uxtheme = SystemModule(L"uxtheme.dll");
    Resolve(f.isThemeActive, uxtheme, "IsThemeActive");
    Resolve(f.openThemeData, uxtheme, "OpenThemeData");
    Resolve(f.closeThemeData, uxtheme, "CloseThemeData");
    Resolve(f.getCurrentThemeName, uxtheme, "GetCurrentThemeName");
    Resolve(f.drawThemeBackground, uxtheme, "DrawThemeBackground");
    return f;
  }();
  return functions;
}

const GdiplusFunctions& Gdiplus() noexcept {
  static const GdiplusFunctions functions = [] {
    GdiplusFunctions f;
    const HMODULE gdiplus = SystemModule(L"gdiplus.dll");
    Resolve(f.startup, gdiplus, "GdiplusStartup");
    Resolve(f.shutdown, gdiplus, "GdiplusShutdown");
    Resolve(f.createFromHdc, gdiplus, "GdipCreateFromHDC");
    Resolve(f.deleteGraphics, gdiplus, "GdipDeleteGraphics");
    Resolve(f.createBitmapFromScan0, gdiplus, "GdipCreateBitmapFromScan0");
    Resolve(f.disposeImage, gdiplus, "GdipDisposeImage");
    Resolve(f.createImageAttributes, gdiplus, "GdipCreateImageAttributes");
    Resolve(f.setImageAttributesColorMatrix, gdiplus, "GdipSetImageAttributesColorMatrix");
    Resolve(f.disposeImageAttributes, gdiplus, "GdipDisposeImageAttributes");
    Resolve(f.drawImageRectRectI, gdiplus, "GdipDrawImageRectRectI");
    Resolve(f.createSolidFill, gdiplus, "GdipCreateSolidFill");
    Resolve(f.fillRectangleI, gdiplus, "GdipFillRectangleI");
    Resolve(f.deleteBrush, gdiplus, "GdipDeleteBrush");
    return f;
  }();
  return functions;
}

const Ole32Functions& Ole32() noexcept {
  static const Ole32Functions functions = [] {
    Ole32Functions f;
    Resolve(f.propVariantClear, SystemModule(L"ole32.dll"), "PropVariantClear");
    return f;
  }();
  return functions;
}

const ShlwapiFunctions& Shlwapi() noexcept {
  static const ShlwapiFunctions functions = [] {
    ShlwapiFunctions f;
    Resolve(f.pathMatchSpecA, SystemModule(L"shlwapi.dll"), "PathMatchSpecA");
    return f;
  }();
  return functions;
}

const ImageListFunctions& ImageLists() noexcept {
  static const ImageListFunctions functions = [] {
    ImageListFunctions f;
    const HMODULE comctl32 = SystemModule(L"comctl32.dll");
    Resolve(f.create, comctl32, "ImageList_Create");
    Resolve(f.destroy, comctl32, "ImageList_Destroy");
    Resolve(f.getImageCount, comctl32, "ImageList_GetImageCount");
    Resolve(f.add, comctl32, "ImageList_Add");
    Resolve(f.addMasked, comctl32, "ImageList_AddMasked");
    Resolve(f.remove, comctl32, "ImageList_Remove");
    Resolve(f.drawEx, comctl32, "ImageList_DrawEx");
    Resolve(f.loadImageW, comctl32, "ImageList_LoadImageW");
    Resolve(f.setIconSize, comctl32, "ImageList_SetIconSize");
    Resolve(f.setBkColor, comctl32, "ImageList_SetBkColor");
    return f;
  }();
  return functions;
}

bool EnsureTooltipClass() noexcept {
  static const bool registered = [] {
    WNDCLASSEXW info{sizeof(info)};
    if (::GetClassInfoExW(nullptr, L"tooltips_class32", &info)) return true;
    struct InitControls {
      DWORD size;
      DWORD classes;
    };
    BOOL(WINAPI * initCommonControlsEx)(const InitControls*) = nullptr;
    Resolve(initCommonControlsEx, SystemModule(L"comctl32.dll"), "InitCommonControlsEx");
    constexpr DWORD kBarClasses = 0x4;  // ICC_BAR_CLASSES: toolbar, status bar, trackbar, tooltips
    const InitControls controls{sizeof(InitControls), kBarClasses};
    return initCommonControlsEx && initCommonControlsEx(&controls) &&
           ::GetClassInfoExW(nullptr, L"tooltips_class32", &info);
  }();
  return registered;
}

}  // namespace dl::platform
