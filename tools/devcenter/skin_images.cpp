/*
 * Loads the icon files that skins name and builds the skins blob from their handles. LoadIconFile
 * picks the loader by extension: .ico goes to LoadImageW, and .png is decoded through the Windows
 * Imaging Component into 32-bit BGRA pixels that IconFromBgra turns into an icon. PublishedSkins
 * resolves each image against the rules folder and keeps every icon in icons_. It writes each
 * handle and size into the blob, so the blob's handles hold only while the object lives.
 */
#include "tools/devcenter/skin_images.h"

#include <wincodec.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "platform/text.h"
#include "protocol/skin_blob.h"

namespace dl::devcenter {
namespace {

namespace sb = protocol::skin_blob;

// The HRESULT is appended as eight hex digits only when one other than S_OK is given.
[[noreturn]] void Fail(const std::wstring& path, const std::string& what, HRESULT hr = S_OK) {
  std::string message = "cannot load the image \"" + platform::WideToUtf8(path) + "\": " + what;
  if (hr != S_OK) {
    char code[32];
    std::snprintf(code, sizeof code, " (error 0x%08lX)", static_cast<unsigned long>(hr));
    message += code;
  }
  throw std::runtime_error(message);
}

// Only text is lowercased, so the suffix must be given in lower case; "A.PNG" matches L".png".
bool EndsWithNoCase(const std::wstring& text, const wchar_t* suffix) {
  const std::wstring s(suffix);
  if (text.size() < s.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (std::towlower(text[text.size() - s.size() + i]) != s[i]) return false;
  return true;
}

// Owns one COM reference: Out hands its address to a creating call, and the destructor releases it
// once, since copying is deleted.
template <typename T>
struct ComPtr {
  T* p = nullptr;
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p) p->Release();
  }
  T** Out() { return &p; }
  T* operator->() const { return p; }
};

// COM for the calling thread for as long as the scope, unless the thread has it already.
class ComScope {
 public:
  // S_FALSE, for a thread that already has COM in this mode, counts as success and is balanced by
  // CoUninitialize; a failure such as another apartment mode skips the uninitialize.
  ComScope() : hr_(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }

 private:
  HRESULT hr_;
};

platform::UniqueIcon IconFromBgra(const std::vector<std::uint8_t>& pixels, int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, the row order the copied pixels come in.
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  platform::UniqueBitmap colour(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!colour) return {};
  std::memcpy(bits, pixels.data(), pixels.size());
  // The alpha channel carries the shape; the mask is all zero so that it takes over.
  std::vector<std::uint8_t> maskBits(static_cast<std::size_t>((width + 15) / 16 * 2) * height, 0);
  // Mask rows are padded to 16-bit words as CreateBitmap expects: width 20 gives (20+15)/16*2 = 4
  // bytes per row.
  platform::UniqueBitmap mask(::CreateBitmap(width, height, 1, 1, maskBits.data()));
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour.get();
  info.hbmMask = mask.get();
  // CreateIconIndirect makes its own copies, so both bitmaps are freed when their owners go out of
  // scope.
  return platform::UniqueIcon(::CreateIconIndirect(&info));
}

platform::UniqueIcon LoadPng(const std::wstring& path, int width, int height) {
  // Declared before every COM pointer, so the interfaces are released before COM is uninitialized.
  ComScope com;
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.Out()));
  if (FAILED(hr)) Fail(path, "no imaging component", hr);
  ComPtr<IWICBitmapDecoder> decoder;
  hr = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                          decoder.Out());
  if (FAILED(hr)) Fail(path, "not a picture the imaging component reads", hr);
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(hr = decoder->GetFrame(0, frame.Out()))) Fail(path, "no picture in the file", hr);
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(hr = factory->CreateFormatConverter(converter.Out()))) Fail(path, "no format converter", hr);
  hr = converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                             WICBitmapPaletteTypeCustom);
  if (FAILED(hr)) Fail(path, "cannot convert to 32-bit pixels", hr);
  IWICBitmapSource* source = converter.p;
  UINT w = 0, h = 0;
  source->GetSize(&w, &h);
  ComPtr<IWICBitmapScaler> scaler;
  // Scales only when both sizes are given and differ from the picture; a zero in either keeps the
  // picture's own size.
  if (width > 0 && height > 0 && (UINT(width) != w || UINT(height) != h)) {
    if (FAILED(hr = factory->CreateBitmapScaler(scaler.Out()))) Fail(path, "no scaler", hr);
    if (FAILED(hr = scaler->Initialize(source, UINT(width), UINT(height), WICBitmapInterpolationModeFant)))
      Fail(path, "cannot scale", hr);
    source = scaler.p;
    w = UINT(width);
    h = UINT(height);
  }
  // The 1-to-256 limit is checked after scaling, so a large PNG passes when a size within it is
  // asked for.
  if (w == 0 || h == 0 || w > 256 || h > 256) Fail(path, "a picture of 1 to 256 pixels each way is needed");
  std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
  if (FAILED(hr = source->CopyPixels(nullptr, w * 4, UINT(pixels.size()), pixels.data())))
    Fail(path, "cannot read the pixels", hr);
  platform::UniqueIcon icon = IconFromBgra(pixels, int(w), int(h));
  if (!icon) Fail(path, "cannot make an icon of it");
  return icon;
}

std::wstring Resolve(const std::wstring& file, const std::wstring& folder) {
  // A drive letter or a leading slash or backslash counts as absolute; otherwise icons\x.png in
  // folder D:\r becomes D:\r\icons\x.png.
  const bool absolute = (file.size() > 1 && file[1] == L':') || (!file.empty() && (file[0] == L'\\' || file[0] == L'/'));
  return absolute || folder.empty() ? file : folder + L"\\" + file;
}

}  // namespace

platform::UniqueIcon LoadIconFile(const std::wstring& path, int width, int height) {
  if (EndsWithNoCase(path, L".png")) return LoadPng(path, width, height);
  if (!EndsWithNoCase(path, L".ico")) Fail(path, "only .ico and .png files are read");
  // Zero width and height, with LR_LOADFROMFILE, load the icon at its own size.
  platform::UniqueIcon icon(static_cast<HICON>(::LoadImageW(nullptr, path.c_str(), IMAGE_ICON, width, height, LR_LOADFROMFILE)));
  if (!icon) Fail(path, "not an icon file (error " + std::to_string(::GetLastError()) + ")");
  return icon;
}

SIZE IconSize(HICON icon) {
  ICONINFO info{};
  // GetIconInfo hands back new bitmaps that the caller owns, hence the two UniqueBitmap wrappers.
  if (!::GetIconInfo(icon, &info)) return {0, 0};
  platform::UniqueBitmap mask(info.hbmMask), colour(info.hbmColor);
  BITMAP bm{};
  if (!::GetObjectW(info.hbmMask, sizeof bm, &bm)) return {0, 0};
  // A monochrome icon keeps its picture and its mask one above the other in the mask.
  return {bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
}

PublishedSkins::PublishedSkins(const std::vector<SkinFile>& skins, const std::wstring& folder) {
  std::vector<sb::SkinSpec> specs;
  for (const SkinFile& skin : skins) {
    sb::SkinSpec spec;
    spec.name = skin.name;
    spec.options = skin.options;
    for (const SkinImageFile& image : skin.images) {
      const int w = static_cast<int>(image.width.value_or(0)), h = static_cast<int>(image.height.value_or(0));
      icons_.push_back(LoadIconFile(Resolve(image.file, folder), w, h));
      // The raw handle stays valid after later push_back calls, since moving a UniqueIcon keeps
      // the handle value.
      const HICON main = icons_.back().get();
      HICON inverted = nullptr;
      if (image.inverted) {
        icons_.push_back(LoadIconFile(Resolve(*image.inverted, folder), w, h));
        inverted = icons_.back().get();
      }
      // Sizes the rules file leaves out come from the main icon's own size.
      const SIZE own = IconSize(main);
      // Icon handles are 32-bit values on the wire, as user handles are everywhere.
      const auto value = [](HICON icon) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(icon)); };
      spec.images.push_back({image.name,
                             {value(main), image.width.value_or(static_cast<std::uint32_t>(own.cx)),
                              image.height.value_or(static_cast<std::uint32_t>(own.cy)), image.margins, value(inverted)}});
    }
    specs.push_back(std::move(spec));
  }
  blob_ = sb::WriteSkins(specs);
}

}  // namespace dl::devcenter
