/*
 * Reads the current monitors and publishes them in a named shared-memory block laid out by
 * protocol::monitor_block. SeeDisplayDevices collects each monitor's device name and rectangle.
 * MonitorBlockPublisher owns the mapping, rewrites it on Publish and keeps a copy of what it
 * wrote. MonitorWatcher compares a fresh reading with that copy and publishes again only when they
 * differ.
 */
#include "tools/devcenter/monitor_block_publisher.h"
#include "platform/system_functions.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace dl::devcenter {
namespace mb = protocol::monitor_block;
namespace {

// Callback for EnumDisplayMonitors, with data pointing at the vector being filled; a monitor whose
// info cannot be read is skipped, while an exception stops the enumeration by returning FALSE.
BOOL CALLBACK CollectDevice(HMONITOR monitor, HDC, LPRECT, LPARAM data) noexcept {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoW(monitor, &info)) return TRUE;
  try {
    mb::DisplayDevice device;
    // Copies up to the terminator, bounded by the buffer length in case szDevice has none.
    for (const wchar_t* c = info.szDevice; *c && c < info.szDevice + CCHDEVICENAME; ++c)
      device.deviceName += static_cast<char16_t>(*c);
    device.realRect = {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
    device.attached = true;
    reinterpret_cast<DisplayDevices*>(data)->push_back(std::move(device));
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

DisplayDevices SeeDisplayDevices() {
  const auto setAwareness = platform::User32Dpi().setThreadDpiAwarenessContext;
  // Per-monitor-aware v2 makes rcMonitor report physical pixels rather than scaled ones; where the
  // function is unavailable the thread keeps its current awareness.
  HANDLE previous = setAwareness ? setAwareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) : nullptr;
  DisplayDevices devices;
  ::EnumDisplayMonitors(nullptr, nullptr, &CollectDevice, reinterpret_cast<LPARAM>(&devices));
  // Restores the previous context only when the switch returned one.
  if (setAwareness && previous) setAwareness(previous);
  return devices;
}

MonitorBlockPublisher::MonitorBlockPublisher(const wchar_t* mappingName) {
  // Sized once for the maximum device count, so later Publish calls never need to grow the
  // mapping.
  const std::size_t capacity = mb::BlockSize(kMaxDevices);
  mapping_.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(capacity),
                                      mappingName));
  if (!mapping_)
    throw std::runtime_error("cannot create the monitor block (error " + std::to_string(::GetLastError()) + ")");
  view_.reset(::MapViewOfFile(mapping_.get(), FILE_MAP_WRITE, 0, 0, capacity));
  if (!view_) throw std::runtime_error("cannot map the monitor block");
  // The block holds only zero bytes, its count included, until the first Publish.
  std::memset(view_.get(), 0, capacity);
}

void MonitorBlockPublisher::Publish(const DisplayDevices& devices) {
  // Devices past kMaxDevices are dropped, so the written block fits the mapping's capacity.
  DisplayDevices kept(devices.begin(), devices.begin() + static_cast<std::ptrdiff_t>(std::min(devices.size(), kMaxDevices)));
  const std::vector<std::uint8_t> bytes = mb::WriteMonitorBlock(kept);
  auto* view = static_cast<volatile std::uint8_t*>(view_.get());
  auto* count = static_cast<std::uint8_t*>(view_.get()) + mb::kCountOffset;
  // Count cleared first, records copied, count written last, with barriers between, so a new count
  // appears only after the records it covers are in place.
  std::memset(count, 0, mb::kCountSize);
  ::MemoryBarrier();
  std::memcpy(static_cast<std::uint8_t*>(view_.get()) + mb::kFirstRecordOffset, bytes.data() + mb::kFirstRecordOffset,
              bytes.size() - mb::kFirstRecordOffset);
  ::MemoryBarrier();
  // Byte stores through a volatile pointer, so the compiler keeps each one and does not move them
  // ahead of the barrier.
  for (std::size_t i = 0; i < mb::kCountSize; ++i) view[mb::kCountOffset + i] = bytes[mb::kCountOffset + i];
  published_ = std::move(kept);
}

MonitorWatcher::MonitorWatcher(MonitorBlockPublisher& publisher, Seer seer)
    : publisher_(publisher), seer_(std::move(seer)) {}

void MonitorWatcher::PublishNow() { publisher_.Publish(seer_()); }

bool MonitorWatcher::CheckForChange() {
  DisplayDevices now = seer_();
  // Truncated as Publish truncates, so a reading with more than kMaxDevices monitors can compare
  // equal to what was published.
  if (now.size() > MonitorBlockPublisher::kMaxDevices) now.resize(MonitorBlockPublisher::kMaxDevices);
  if (now == publisher_.Published()) return false;
  publisher_.Publish(now);
  return true;
}

}  // namespace dl::devcenter
