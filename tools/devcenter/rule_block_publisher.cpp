/*
 * Writes the rules file into named shared memory: one service block, created once and rewritten in
 * place, and a new rule block for each Publish. Publish fills the rule block first and only then
 * points the service block at its id. It then drops the block that was previous, so at most two
 * rule blocks exist at a time.
 */
#include "tools/devcenter/rule_block_publisher.h"

#include <cstring>
#include <stdexcept>

#include "platform/process_modules.h"
#include "protocol/rule_block_layout.h"
#include "protocol/service_block.h"

namespace dl::devcenter {
namespace {
namespace sb = protocol::service_block;

// A named block backed by the page file, so other processes can open it by name; its size is
// passed as a single 32-bit value.
platform::UniqueHandle CreateBlock(const std::wstring& name, std::size_t size) {
  platform::UniqueHandle mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                      static_cast<DWORD>(size), name.c_str()));
  if (!mapping) throw std::runtime_error("cannot create a shared block (error " + std::to_string(::GetLastError()) + ")");
  return mapping;
}

// Ids start from the clock, so that a restarted stand-in does not meet mappings that a
// library still holds under the ids of an earlier run.
std::uint32_t FirstId() noexcept {
  const std::uint32_t id = ::GetTickCount() & 0x7FFFFFFFu;
  // Masked to 31 bits and never 0, the id that means no rule block.
  return id ? id : 1;
}
}  // namespace

RuleBlockPublisher::RuleBlockPublisher() {
  serviceMapping_ = CreateBlock(sb::kMappingName, sb::kSize);
  serviceView_.reset(::MapViewOfFile(serviceMapping_.get(), FILE_MAP_WRITE, 0, 0, sb::kSize));
  if (!serviceView_) throw std::runtime_error("cannot map the service block");
  // A default service block until the first Publish.
  const auto bytes = sb::WriteServiceBlock({});
  std::memcpy(serviceView_.get(), bytes.data(), bytes.size());
}

std::uint32_t RuleBlockPublisher::Publish(const RulesFile& rules) {
  Block block;
  std::vector<protocol::rule_block::TopLevelSpec> records = rules.records;
  // Building PublishedSkins can throw, before any member has changed.
  if (!rules.skins.empty()) {
    block.skins = std::make_unique<PublishedSkins>(rules.skins, rules.folder);
    // A group that names no skin of its own gets the shared skin blob; one that names a skin keeps
    // it.
    for (auto& record : records)
      if (auto* group = std::get_if<protocol::rule_block::GroupSpec>(&record); group && !group->skin)
        group->skin = block.skins->Blob();
  }
  const std::vector<std::uint8_t> bytes = protocol::rule_block::WriteRuleBlock(records);
  // Ids follow each other from the first: a first id of 5 gives 6, then 7.
  const std::uint32_t id = currentId_ ? currentId_ + 1 : FirstId();
  block.mapping = CreateBlock(protocol::rule_block::MappingName(id), bytes.size());
  block.id = id;
  {
    // The view is unmapped at the end of this scope; the mapping handle held by block keeps the
    // contents.
    platform::UniqueView view(::MapViewOfFile(block.mapping.get(), FILE_MAP_WRITE, 0, 0, bytes.size()));
    if (!view) throw std::runtime_error("cannot map a rule block");
    std::memcpy(view.get(), bytes.data(), bytes.size());
  }

  sb::ServiceBlock service;
  // Without a folder in the rules file, the regular-expression folder is the executable's own.
  const std::wstring folder = rules.regexFolder ? *rules.regexFolder : platform::ExecutableFolder();
  // Copied one code unit at a time into the block's character type.
  service.regexFolder.assign(folder.begin(), folder.end());
  service.eventLogEnabled = rules.eventLog;
  service.dpi = rules.dpi;
  service.ruleBlockId = id;
  const auto serviceBytes = sb::WriteServiceBlock(service);
  std::memcpy(serviceView_.get(), serviceBytes.data(), serviceBytes.size());

  // Moving current_ into previous_ releases the block that was previous, together with its mapping
  // and skins.
  previous_ = std::move(current_);
  current_ = std::move(block);
  currentId_ = id;
  currentSize_ = bytes.size();
  return id;
}

}  // namespace dl::devcenter
