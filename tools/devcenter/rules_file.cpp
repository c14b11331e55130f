/*
 * Turns the UTF-8 JSON rules text into a RulesFile and reports each problem as a RulesFileError
 * that carries the file name and the line concerned. Reader::Parse runs the JSON parser over a
 * CountingIterator, so a callback knows how far the parser has read. It stores under "@lines" in
 * every object the line where that object and each of its keys began. Reader::Read then walks that
 * annotated tree, checking allowed keys, types and ranges and converting text to the ANSI code
 * page, and each failure looks up its line through LineOf. ParseRulesFile needs Parse before Read;
 * LoadRulesFile adds reading the file and noting its folder.
 */
#include "tools/devcenter/rules_file.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "library/model/crc32.h"
#include "library/model/hex.h"
#include "platform/handles.h"
#include "platform/text.h"
#include "protocol/frame_codec.h"

namespace dl::devcenter {
namespace {
namespace rb = protocol::rule_block;
using nlohmann::json;

// Where each object and each of its keys started, kept beside the parsed document.
constexpr const char* kLinesKey = "@lines";
// Key inside a "@lines" object that holds the line of the object itself, as opposed to the line of
// one of its keys.
constexpr const char* kOwnLineKey = "@";

std::size_t LineAt(const std::string& text, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

// A character iterator that tells how far the parser has read.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  // Each increment moves p_ and adds one to the counter behind read_, so every copy the parser
  // makes counts into the single variable Parse owns.
  CountingIterator(const char* p, std::size_t* read) : p_(p), read_(read) {}
  reference operator*() const { return *p_; }
  CountingIterator& operator++() {
    ++p_;
    ++*read_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  // Equality compares positions only, so the end iterator's counter pointer never matters.
  friend bool operator==(const CountingIterator& a, const CountingIterator& b) { return a.p_ == b.p_; }
  friend bool operator!=(const CountingIterator& a, const CountingIterator& b) { return a.p_ != b.p_; }

 private:
  const char* p_;
  std::size_t* read_;
};

class Reader {
 public:
  // Holds references, so text and file must outlive the Reader, as they do within ParseRulesFile.
  Reader(const std::string& text, const std::wstring& file) : text_(text), file_(file) {}

  json Parse() {
    std::size_t read = 0;
    // One entry per object still open: its own line and the line of each key seen so far; the
    // stack follows nesting, so an inner object's keys never land in the outer entry.
    std::vector<std::pair<std::size_t, std::map<std::string, std::size_t>>> open;  // per object depth
    auto callback = [&](int, json::parse_event_t event, json& parsed) {
      // read - 1 is the offset of the last character consumed, so each event gets the line the
      // parser is standing on when it fires.
      const std::size_t line = LineAt(text_, read ? read - 1 : 0);
      switch (event) {
        case json::parse_event_t::object_start: open.push_back({line, {}}); break;
        case json::parse_event_t::key:
          // A key given twice keeps the line of its later occurrence, because the map entry is
          // overwritten.
          if (!open.empty()) open.back().second[parsed.get<std::string>()] = line;
          break;
        case json::parse_event_t::object_end:
          if (!open.empty()) {
            json lines = json::object();
            for (const auto& [key, at] : open.back().second) lines[key] = at;
            lines[kOwnLineKey] = open.back().first;
            // Written into the finished object itself, so every loop over keys in Read and its
            // helpers must skip kLinesKey; an object with no keys still gets {"@": line}.
            parsed[kLinesKey] = std::move(lines);
            open.pop_back();
          }
          break;
        default: break;
      }
      // Returning true keeps every parsed value in the result.
      return true;
    };
    try {
      return json::parse(CountingIterator(text_.data(), &read), CountingIterator(text_.data() + text_.size(), &read),
                         callback);
    } catch (const json::parse_error& e) {
      throw RulesFileError(file_, LineAt(text_, e.byte ? e.byte - 1 : 0), Clean(e.what()));
    }
  }

  RulesFile Read(const json& root) {
    Expect(root, root.is_object(), "the file must hold one JSON object");
    Keys(root, {"regex_folder", "event_log", "dpi", "records", "desktops", "current_desktop", "skins"});
    RulesFile out;
    if (root.contains("regex_folder")) out.regexFolder = platform::Utf8ToWide(String(root, "regex_folder"));
    if (root.contains("event_log")) out.eventLog = Bool(root, "event_log");
    if (root.contains("dpi")) out.dpi = Unsigned(root, "dpi");
    // Desktops are read before current_desktop so the id can be checked against them; a
    // current_desktop with no "desktops" list always fails.
    if (root.contains("desktops")) out.desktops = Desktops(root);
    if (root.contains("current_desktop")) {
      out.currentDesktop = Unsigned(root, "current_desktop");
      const bool known = std::any_of(out.desktops.begin(), out.desktops.end(),
                                     [&](const DesktopSpec& d) { return d.id == *out.currentDesktop; });
      if (!known) Fail(root, "\"current_desktop\" must be the id of one of the \"desktops\"", "current_desktop");
    }
    // "records" is the only required top-level key; the others keep RulesFile's defaults when
    // absent.
    const json& records = Member(root, "records");
    // Errors about array elements are reported at the line of the array's key in the parent, since
    // only objects carry lines.
    Expect(root, "records", records.is_array(), "\"records\" must be an array");
    for (const json& record : records) {
      Expect(root, "records", record.is_object(), "each record must be an object");
      Keys(record, {"group", "tabbed_explorer"});
      // Equal answers mean both keys or neither, and both cases are rejected.
      if (record.contains("group") == record.contains("tabbed_explorer"))
        Fail(record, "a record holds exactly one of \"group\" and \"tabbed_explorer\"");
      if (record.contains("group")) out.records.emplace_back(Group(Object(record, "group")));
      else out.records.emplace_back(TabbedExplorer(Object(record, "tabbed_explorer")));
    }
    if (root.contains("skins")) {
      const json& skins = Object(root, "skins");
      // Skins come out in the order the JSON object iterates, which for nlohmann's default
      // std::map-backed object is sorted by name, not file order.
      for (const auto& [name, skin] : skins.items()) {
        if (name == kLinesKey) continue;
        Expect(skins, name, skin.is_object(), "skin \"" + name + "\" must be an object");
        out.skins.push_back(Skin(name, skin));
      }
    }
    return out;
  }

 private:
  // Drops everything up to and including the first "] ", the library's bracketed exception id,
  // leaving the readable message; without that marker the text is kept whole.
  static std::string Clean(std::string what) {
    const std::size_t at = what.find("] ");
    return at == std::string::npos ? what : what.substr(at + 2);
  }

  // Falls back from the key's line to the object's own line, then to 1 for values that carry no
  // annotation, such as a non-object array element.
  std::size_t LineOf(const json& object, const std::string& key = kOwnLineKey) const {
    if (object.is_object() && object.contains(kLinesKey) && object[kLinesKey].contains(key))
      return object[kLinesKey][key].get<std::size_t>();
    if (object.is_object() && object.contains(kLinesKey)) return object[kLinesKey][kOwnLineKey].get<std::size_t>();
    return 1;
  }
  [[noreturn]] void Fail(const json& object, const std::string& what, const std::string& key = kOwnLineKey) const {
    throw RulesFileError(file_, LineOf(object, key), what);
  }
  void Expect(const json& object, bool ok, const std::string& what) const {
    if (!ok) Fail(object, what);
  }
  void Expect(const json& object, const std::string& key, bool ok, const std::string& what) const {
    if (!ok) Fail(object, what, key);
  }
  // Only rejects keys outside the allowed list; whether a required key is present is checked where
  // it is read.
  void Keys(const json& object, std::initializer_list<const char*> allowed) const {
    for (const auto& [key, value] : object.items()) {
      if (key == kLinesKey) continue;
      bool known = false;
      for (const char* a : allowed) known = known || key == a;
      if (!known) Fail(object, "unknown key \"" + key + "\"", key);
    }
  }
  const json& Member(const json& object, const char* key) const {
    if (!object.contains(key)) Fail(object, std::string("missing \"") + key + "\"");
    return object[key];
  }
  const json& Object(const json& object, const char* key) const {
    const json& v = Member(object, key);
    Expect(object, key, v.is_object(), std::string("\"") + key + "\" must be an object");
    return v;
  }
  std::string String(const json& object, const char* key) const {
    const json& v = Member(object, key);
    Expect(object, key, v.is_string(), std::string("\"") + key + "\" must be a string");
    return v.get<std::string>();
  }
  // JSON text is UTF-8; the block holds the system's ANSI code page.
  std::string Ansi(const json& object, const char* key) const {
    return platform::WideToAnsi(platform::Utf8ToWide(String(object, key)));
  }
  std::optional<std::string> OptionalAnsi(const json& object, const char* key) const {
    if (!object.contains(key)) return std::nullopt;
    return Ansi(object, key);
  }
  bool Bool(const json& object, const char* key) const {
    const json& v = Member(object, key);
    Expect(object, key, v.is_boolean(), std::string("\"") + key + "\" must be true or false");
    return v.get<bool>();
  }
  std::uint32_t Unsigned(const json& object, const char* key) const {
    const json& v = Member(object, key);
    // Only numbers the parser stored as unsigned pass, so negatives and fractions (even 1.0) fail,
    // as does anything above 4294967295.
    Expect(object, key, v.is_number_unsigned() && v.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max(),
           std::string("\"") + key + "\" must be a number from 0 to 4294967295");
    return static_cast<std::uint32_t>(v.get<std::uint64_t>());
  }

  // A parameter string as text, or as [name, value] pairs (ValueText gives the forms of a value).
  std::string Params(const json& object, const char* key) const {
    const json& v = Member(object, key);
    if (v.is_string()) return Ansi(object, key);
    return PairsText(object, key, v);
  }

  // Each pair becomes a backslash, the name, "=" and the value, joined with no separator:
  // [["a","1"],["b","2"]] gives \a=1\b=2, and an empty array gives an empty string.
  std::string PairsText(const json& object, const char* key, const json& v) const {
    Expect(object, key, v.is_array(), std::string("\"") + key + "\" must be a string or a list of [name, value] pairs");
    std::string out;
    for (const json& pair : v) {
      Expect(object, key, pair.is_array() && pair.size() == 2 && pair[0].is_string(),
             std::string("each entry of \"") + key + "\" must be a [name, value] pair");
      out += "\\" + platform::WideToAnsi(platform::Utf8ToWide(pair[0].get<std::string>())) + "=" +
             ValueText(object, key, pair[1]);
    }
    return out;
  }

  // A value: text as it stands; {"text": ...}, which travels hex-encoded; {"localized": {...}},
  // an action's localised texts; or {"class": ..., "params": [...]}, a class specification
  // (without "class": a braced parameter string, as an agent's value).
  std::string ValueText(const json& object, const char* key, const json& value) const {
    if (value.is_string()) return platform::WideToAnsi(platform::Utf8ToWide(value.get<std::string>()));
    // The "text" form is tried first, so an object holding both "text" and "params" counts as
    // text; a "text" that is not a string falls through to the other forms.
    if (value.is_object() && value.contains("text") && value["text"].is_string()) {
      const std::wstring hex = model::StringToHex(platform::Utf8ToWide(value["text"].get<std::string>()));
      return std::string(hex.begin(), hex.end());
    }
    if (value.is_object() && value.contains("localized")) return Localized(object, key, value["localized"]);
    if (value.is_object() && value.contains("params")) {
      std::string cls;
      if (value.contains("class")) {
        Expect(object, key, value["class"].is_string(), "\"class\" must be a string");
        cls = platform::WideToAnsi(platform::Utf8ToWide(value["class"].get<std::string>()));
      }
      // A string "params" is taken as it stands; an array goes through PairsText, so
      // specifications can nest. {"class": "C", "params": [["k", "v"]]} gives C{\k=v}.
      const json& params = value["params"];
      const std::string inner = params.is_string() ? platform::WideToAnsi(platform::Utf8ToWide(params.get<std::string>()))
                                                   : PairsText(object, key, params);
      return cls + "{" + inner + "}";
    }
    // Fail never returns, so no value is needed after it.
    Fail(object,
         std::string("a value in \"") + key +
             "\" must be a string, {\"text\": ...}, {\"localized\": {...}} or {\"class\": ..., \"params\": [...]}",
         key);
  }

  // [{"id": 1, "name": "Work"}, ...]: ids above 0 and unique, names without ";" (the list's
  // separator) and not empty.
  std::vector<DesktopSpec> Desktops(const json& root) const {
    const json& list = Member(root, "desktops");
    Expect(root, "desktops", list.is_array(), "\"desktops\" must be an array");
    std::vector<DesktopSpec> out;
    for (const json& d : list) {
      Expect(root, "desktops", d.is_object(), "each desktop must be an object");
      Keys(d, {"id", "name"});
      DesktopSpec spec;
      spec.id = Unsigned(d, "id");
      // Duplicates are found by scanning the ids accepted so far, so the error points at the
      // second occurrence.
      if (spec.id == 0 || spec.id > 0x7FFFFFFFu) Fail(d, "a desktop id is from 1 to 2147483647", "id");
      for (const DesktopSpec& other : out)
        if (other.id == spec.id) Fail(d, "desktop id " + std::to_string(spec.id) + " is given twice", "id");
      spec.name = platform::Utf8ToWide(String(d, "name"));
      if (spec.name.empty() || spec.name.find(L';') != std::wstring::npos)
        Fail(d, "a desktop name is not empty and holds no \";\"", "name");
      out.push_back(std::move(spec));
    }
    return out;
  }

  // The skin's name comes from its key in "skins". Each image is either a bare file-name string or
  // an object with "file" and optional sizes, and "images" itself is required.
  SkinFile Skin(const std::string& name, const json& skin) const {
    Keys(skin, {"options", "images"});
    SkinFile out;
    out.name = platform::WideToAnsi(platform::Utf8ToWide(name));
    out.options = OptionalAnsi(skin, "options");
    const json& images = Object(skin, "images");
    for (const auto& [image, value] : images.items()) {
      if (image == kLinesKey) continue;
      SkinImageFile file;
      file.name = platform::WideToAnsi(platform::Utf8ToWide(image));
      if (value.is_string()) {
        file.file = platform::Utf8ToWide(value.get<std::string>());
      } else {
        Expect(images, image, value.is_object(), "image \"" + image + "\" must be a file name or an object");
        Keys(value, {"file", "inverted", "width", "height", "margins"});
        file.file = platform::Utf8ToWide(String(value, "file"));
        if (value.contains("inverted")) file.inverted = platform::Utf8ToWide(String(value, "inverted"));
        if (value.contains("width")) file.width = Unsigned(value, "width");
        if (value.contains("height")) file.height = Unsigned(value, "height");
        if (value.contains("margins")) file.margins = Unsigned(value, "margins");
      }
      // Holds for both forms, so an empty string is rejected as well.
      Expect(images, image, !file.file.empty(), "image \"" + image + "\" names no file");
      out.images.push_back(std::move(file));
    }
    return out;
  }

  // {"localized": {"name": "text", ...}}: the packed name/value pairs of an action's localised
  // texts, hex-encoded.
  std::string Localized(const json& object, const char* key, const json& texts) const {
    Expect(object, key, texts.is_object(), "\"localized\" must be an object of texts");
    protocol::NameValueList pairs;
    for (const auto& [name, text] : texts.items()) {
      if (name == kLinesKey) continue;
      Expect(object, key, text.is_string(), "each localized text must be a string");
      pairs.emplace_back(platform::WideToAnsi(platform::Utf8ToWide(name)),
                         platform::WideToAnsi(platform::Utf8ToWide(text.get<std::string>())));
    }
    // The pairs arrive in sorted name order, since that is how the JSON object iterates;
    // PackNameValueList packs them and AnsiToHex turns the bytes into the returned text.
    const std::wstring hex = model::AnsiToHex(protocol::PackNameValueList(pairs));
    return std::string(hex.begin(), hex.end());
  }

  rb::GroupSpec Group(const json& g) const {
    Keys(g, {"skin", "common_params", "rules"});
    rb::GroupSpec out;
    out.skin = OptionalAnsi(g, "skin");
    if (g.contains("common_params")) out.commonParams = Params(g, "common_params");
    // Without "rules" the group has none; "skin" and "common_params" stay unset when absent.
    if (!g.contains("rules")) return out;
    const json& rules = g["rules"];
    Expect(g, "rules", rules.is_array(), "\"rules\" must be an array");
    for (const json& r : rules) {
      Expect(g, "rules", r.is_object(), "each rule must be an object");
      out.rules.push_back(Rule(r));
    }
    return out;
  }

  rb::RuleSpec Rule(const json& r) const {
    Keys(r, {"type", "name", "params", "checksum", "special_icons", "criteria"});
    rb::RuleSpec out;
    const std::string type = String(r, "type");
    if (type == "specific") out.type = rb::kSpecificRule;
    else if (type == "default") out.type = rb::kDefaultRule;
    else if (type == "exclusion") out.type = rb::kExclusionRule;
    else Fail(r, "rule type \"" + type + "\" is none of \"specific\", \"default\", \"exclusion\"", "type");
    out.name = Ansi(r, "name");
    if (out.name->empty()) Fail(r, "a rule needs a name that is not empty", "name");
    out.params = r.contains("params") ? Params(r, "params") : std::string();
    // A checksum given in the file wins; otherwise it is the CRC-32 of the parameter string, which
    // is the empty string when "params" is absent.
    out.checksum = r.contains("checksum") ? Unsigned(r, "checksum") : model::Crc32(*out.params);
    out.specialIcons = OptionalAnsi(r, "special_icons");
    if (r.contains("criteria")) {
      const json& criteria = r["criteria"];
      Expect(r, "criteria", criteria.is_array(), "\"criteria\" must be an array");
      for (const json& c : criteria) {
        Expect(r, "criteria", c.is_object(), "each criterion must be an object");
        out.criteria.push_back(Criterion(c));
      }
    }
    // Only a default rule may have no criteria; the message names the type as written in the file.
    if (out.criteria.empty() && out.type != rb::kDefaultRule)
      Fail(r, "a " + type + " rule without criteria never matches: give it criteria");
    return out;
  }

  rb::CriterionSpec Criterion(const json& c) const {
    Keys(c, {"class", "file", "caption", "mode"});
    // Each bool adds 0 or 1, so the sum counts how many of the three kinds are present.
    const int kinds = c.contains("class") + c.contains("file") + c.contains("caption");
    if (kinds != 1) Fail(c, "a criterion holds exactly one of \"class\", \"file\", \"caption\"");
    rb::CriterionSpec out;
    // Checked before the kind is chosen, so a mode on a class or file criterion is reported at the
    // "mode" line.
    if (c.contains("mode") && !c.contains("caption")) Fail(c, "only a caption criterion has a \"mode\"", "mode");
    if (c.contains("class")) {
      out.type = rb::kClassCriterion;
      out.pattern = Ansi(c, "class");
    } else if (c.contains("file")) {
      out.type = rb::kFileNameCriterion;
      out.pattern = Ansi(c, "file");
    } else {
      out.type = rb::kCaptionCriterion;
      out.pattern = Ansi(c, "caption");
      const std::string mode = c.contains("mode") ? String(c, "mode") : "substring";
      if (mode == "substring") out.captionMode = rb::kSubstring;
      else if (mode == "exact") out.captionMode = rb::kExact;
      else if (mode == "regex") out.captionMode = rb::kRegularExpression;
      else Fail(c, "caption mode \"" + mode + "\" is none of \"substring\", \"exact\", \"regex\"", "mode");
    }
    // Holds for every kind and is reported at the criterion's own line.
    if (out.pattern->empty()) Fail(c, "an empty pattern never matches");
    return out;
  }

  rb::TabbedExplorerSpec TabbedExplorer(const json& t) const {
    Keys(t, {"enabled", "path"});
    rb::TabbedExplorerSpec out;
    // "enabled" defaults to true; path stays unset when absent.
    out.enabled = t.contains("enabled") ? Bool(t, "enabled") : true;
    if (t.contains("path")) {
      const std::wstring path = platform::Utf8ToWide(String(t, "path"));
      // Copies one code unit at a time; wchar_t is 16 bits on Windows, so the UTF-16 text carries
      // over unchanged.
      out.path = std::u16string(path.begin(), path.end());
    }
    return out;
  }

  const std::string& text_;
  const std::wstring& file_;
};

}  // namespace

// line_ and what_ keep the parts, so callers can report them apart from the joined "file:line:
// what" message.
RulesFileError::RulesFileError(const std::wstring& file, std::size_t line, const std::string& what)
    : std::runtime_error(platform::WideToUtf8(file) + ":" + std::to_string(line) + ": " + what),
      line_(line),
      what_(what) {}

RulesFile ParseRulesFile(const std::string& text, const std::wstring& file) {
  Reader reader(text, file);
  // Parse must run first so that Read finds the "@lines" annotations.
  return reader.Read(reader.Parse());
}

RulesFile LoadRulesFile(const std::wstring& path) {
  // FILE_SHARE_WRITE lets the file open while an editor still holds it open for writing.
  platform::UniqueFileHandle f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) throw RulesFileError(path, 0, "cannot open the file (error " + std::to_string(::GetLastError()) + ")");
  std::string text;
  char block[4096];
  // The loop below ends when ReadFile fails or reports 0 bytes read, which is the end of the file.
  DWORD got = 0;
  while (::ReadFile(f.get(), block, sizeof block, &got, nullptr) && got > 0) text.append(block, got);
  RulesFile rules = ParseRulesFile(text, path);
  // The folder is everything before the last slash or backslash; a bare file name leaves it empty,
  // meaning the current folder.
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos) rules.folder = path.substr(0, slash);
  return rules;
}

}  // namespace dl::devcenter
