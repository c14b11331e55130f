#pragma once
// The skins of the rules file made real, the way the main program does it: an icon for every
// image file (ICO through the system's icon loading, PNG through the Windows Imaging
// Component), and the skins blob that names them. The icons live as long as this object,
// which lives as long as the rule block that carries the blob.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "tools/devcenter/rules_file.h"

namespace dl::devcenter {

// An icon from an .ico or .png file, at the size given (0: the picture's own size).
// Throws std::runtime_error naming the file when it cannot be loaded.
[[nodiscard]] platform::UniqueIcon LoadIconFile(const std::wstring& path, int width = 0, int height = 0);

// The width and height of the icon's picture.
[[nodiscard]] SIZE IconSize(HICON icon);

class PublishedSkins {
 public:
  PublishedSkins() = default;
  // Loads every image of every skin; relative files are found in `folder`.
  PublishedSkins(const std::vector<SkinFile>& skins, const std::wstring& folder);

  [[nodiscard]] const std::string& Blob() const noexcept { return blob_; }
  [[nodiscard]] std::size_t IconCount() const noexcept { return icons_.size(); }

 private:
  std::vector<platform::UniqueIcon> icons_;
  std::string blob_;
};

}  // namespace dl::devcenter
