/*
 * Saved records are heap nodes kept in a process-wide HandedOutList until they are taken back, so
 * a posted value is checked against the nodes actually handed out. SaveRecord adds a node and
 * TakeRecord gets it back through the list. The caller then frees it with FreeRecord, and
 * FreeAllRecords deletes whatever was never taken.
 */
#include "library/entry/noninvasive_records.h"

#include <utility>

#include "library/runtime/handed_out_list.h"

namespace dl::entry {

struct SavedRecord {
  runtime::TMessageRecord record;
  bool handled = false;
  SavedRecord* prev = nullptr;
  SavedRecord* next = nullptr;
};

namespace {
constinit runtime::HandedOutList<SavedRecord> g_records;
}  // namespace

SavedRecord* SaveRecord(const runtime::TMessageRecord& record, bool handled) {
  auto* saved = new SavedRecord{record, handled, nullptr, nullptr};
  g_records.Add(saved);
  return saved;
}

SavedRecord* TakeRecord(LPARAM value) noexcept { return g_records.Take(value); }

void FreeRecord(SavedRecord* saved) noexcept { delete saved; }
runtime::TMessageRecord& RecordOf(SavedRecord* saved) noexcept { return saved->record; }
bool HandledFlagOf(const SavedRecord* saved) noexcept { return saved->handled; }

void FreeAllRecords() noexcept {
  SavedRecord* list = g_records.TakeAll();
  while (list) delete std::exchange(list, list->next);
}

}  // namespace dl::entry
