#pragma once
// System functions that older systems or Wine may lack, looked up once per process and per
// library, when first needed. Each pointer is null where the system does not offer it; callers
// fall back then. A library the process had not loaded is loaded from the system folder and kept
// for the life of the process, so the pointers stay valid.
#include <windows.h>
#include <commctrl.h>
#include <propidl.h>

namespace dl::platform {

struct User32DpiFunctions {
  UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
  HANDLE(WINAPI* setThreadDpiAwarenessContext)(HANDLE) = nullptr;  // takes and returns a DPI_AWARENESS_CONTEXT
  BOOL(WINAPI* isNonClientDpiScalingEnabled)(HWND) = nullptr;
  BOOL(WINAPI* isWindowBroadcastingDpiToChildren)(HWND) = nullptr;
};
struct ShcoreFunctions {
  HRESULT(WINAPI* getDpiForMonitor)(HMONITOR, int, UINT*, UINT*) = nullptr;  // type 0: effective DPI
  HRESULT(WINAPI* getProcessDpiAwareness)(HANDLE, int*) = nullptr;
};
// Not imports: a GUI process seldom has ole32 or shlwapi (and what they bring: rpcrt4, combase,
// shcore) before its first window, and the library needs them only for some windows.
struct Ole32Functions {
  HRESULT(WINAPI* propVariantClear)(PROPVARIANT*) = nullptr;
};
struct ShlwapiFunctions {
  BOOL(WINAPI* pathMatchSpecA)(LPCSTR, LPCSTR) = nullptr;
};
struct DwmFunctions {
  HRESULT(WINAPI* setWindowAttribute)(HWND, DWORD, LPCVOID, DWORD) = nullptr;
  HRESULT(WINAPI* getWindowAttribute)(HWND, DWORD, PVOID, DWORD) = nullptr;
  HRESULT(WINAPI* isCompositionEnabled)(BOOL*) = nullptr;
};
// uxtheme: the visual style of window frames. HTHEME is a HANDLE.
struct ThemeFunctions {
  BOOL(WINAPI* isThemeActive)() = nullptr;
  HANDLE(WINAPI* openThemeData)(HWND, LPCWSTR) = nullptr;
  HRESULT(WINAPI* closeThemeData)(HANDLE) = nullptr;
  HRESULT(WINAPI* getCurrentThemeName)(LPWSTR, int, LPWSTR, int, LPWSTR, int) = nullptr;
  HRESULT(WINAPI* drawThemeBackground)(HANDLE, HDC, int, int, const RECT*, const RECT*) = nullptr;
};

// GDI+'s flat interface, for the recoloured caption-button glyphs: few processes ever need it.
// The object types are opaque here; the enumerations are plain integers.
struct GdiplusFunctions {
  struct StartupInput {
    UINT32 version = 1;
    void* debugEventCallback = nullptr;
    BOOL suppressBackgroundThread = FALSE;
    BOOL suppressExternalCodecs = FALSE;
  };
  using Status = int;  // 0: Ok
  int(WINAPI* startup)(ULONG_PTR*, const StartupInput*, void*) = nullptr;
  void(WINAPI* shutdown)(ULONG_PTR) = nullptr;
  Status(WINAPI* createFromHdc)(HDC, void** graphics) = nullptr;
  Status(WINAPI* deleteGraphics)(void*) = nullptr;
  Status(WINAPI* createBitmapFromScan0)(INT, INT, INT, INT, BYTE*, void** bitmap) = nullptr;
  Status(WINAPI* disposeImage)(void*) = nullptr;
  Status(WINAPI* createImageAttributes)(void** attributes) = nullptr;
  Status(WINAPI* setImageAttributesColorMatrix)(void*, INT, BOOL, const float*, const float*, INT) = nullptr;
  Status(WINAPI* disposeImageAttributes)(void*) = nullptr;
  Status(WINAPI* drawImageRectRectI)(void*, void*, INT, INT, INT, INT, INT, INT, INT, INT, INT, void*, void*, void*) = nullptr;
  Status(WINAPI* createSolidFill)(UINT32 argb, void** brush) = nullptr;
  Status(WINAPI* fillRectangleI)(void*, void*, INT, INT, INT, INT) = nullptr;
  Status(WINAPI* deleteBrush)(void*) = nullptr;
  [[nodiscard]] bool Complete() const noexcept {
    return startup && shutdown && createFromHdc && deleteGraphics && createBitmapFromScan0 && disposeImage &&
           createImageAttributes && setImageAttributesColorMatrix && disposeImageAttributes && drawImageRectRectI &&
           createSolidFill && fillRectangleI && deleteBrush;
  }
};

// comctl32's image lists, for menu images: most processes never show one.
struct ImageListFunctions {
  HIMAGELIST(WINAPI* create)(int, int, UINT, int, int) = nullptr;
  BOOL(WINAPI* destroy)(HIMAGELIST) = nullptr;
  int(WINAPI* getImageCount)(HIMAGELIST) = nullptr;
  int(WINAPI* add)(HIMAGELIST, HBITMAP, HBITMAP) = nullptr;
  int(WINAPI* addMasked)(HIMAGELIST, HBITMAP, COLORREF) = nullptr;
  BOOL(WINAPI* remove)(HIMAGELIST, int) = nullptr;
  BOOL(WINAPI* drawEx)(HIMAGELIST, int, HDC, int, int, int, int, COLORREF, COLORREF, UINT) = nullptr;
  HIMAGELIST(WINAPI* loadImageW)(HINSTANCE, LPCWSTR, int, int, COLORREF, UINT, UINT) = nullptr;
  BOOL(WINAPI* setIconSize)(HIMAGELIST, int, int) = nullptr;
  COLORREF(WINAPI* setBkColor)(HIMAGELIST, COLORREF) = nullptr;
  // All of them present: image lists can be used.
  [[nodiscard]] bool Complete() const noexcept {
    return create && destroy && getImageCount && add && addMasked && remove && drawEx && loadImageW && setIconSize && setBkColor;
  }
};

[[nodiscard]] const User32DpiFunctions& User32Dpi() noexcept;
[[nodiscard]] const ImageListFunctions& ImageLists() noexcept;
[[nodiscard]] const ShcoreFunctions& Shcore() noexcept;
[[nodiscard]] const DwmFunctions& Dwm() noexcept;
[[nodiscard]] const ThemeFunctions& Theme() noexcept;
[[nodiscard]] const GdiplusFunctions& Gdiplus() noexcept;
[[nodiscard]] const Ole32Functions& Ole32() noexcept;
[[nodiscard]] const ShlwapiFunctions& Shlwapi() noexcept;
// Registers the common-control classes the library's own windows use ("tooltips_class32") in a
// process that has not done so; false when that is impossible.
[[nodiscard]] bool EnsureTooltipClass() noexcept;

}  // namespace dl::platform
