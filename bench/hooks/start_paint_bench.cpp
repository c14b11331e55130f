// A real program's start with the library against the same start under a bare hook library, in
// one run (medians of interleaved rounds). The hooks are installed globally by a host-like
// process, as the host installs them, and reach paint_probe, a plain GUI program that shows a
// window, pumps until it is painted and returns from main. Each start is timed from
// CreateProcess to the process's end and split into start (to main), first paint, close and
// exit (main returned to the process's end); without and with a main program present (a
// messenger server window that accepts every registration).
// Beside it: the quick exit (a program that returns at its first message, while the library's
// threads are starting, or talking to a main program that answers slowly), the floors under
// Wine, and start_probe's "no window" and "window first" cases (the library loaded with
// LoadLibraryW). After every library round no client window of the ended program may be left.
// Fails when a child fails or a window of ours outlives its program.
//   start_paint_bench --host <dll> <tag> [server|slow-server]   (the host-like child)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/hooks/paint_probe_block.h"
#include "platform/registered_messages.h"
#include "protocol/message_names.h"
#include "protocol/messenger_names.h"
#include "tests/support/bin_dir.h"

namespace {

using dl::bench::PaintProbeBlock;

constexpr int kRounds = 9;
constexpr DWORD kChildTimeoutMs = 60000;
// A slow main program: it answers a registration only after this long.
constexpr DWORD kSlowServerAnswerMs = 300;

double Now() {
  LARGE_INTEGER f, t;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&t);
  return 1e6 * double(t.QuadPart) / double(f.QuadPart);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::wstring EventName(const std::wstring& tag, const wchar_t* what) {
  return L"Local\\dl_start_paint_" + tag + L"_" + what;
}

// ---- the host-like child ----------------------------------------------------------------

UINT g_handshake = 0;
bool g_slowServer = false;

// The main program's messenger server, as far as a client's start needs it: it accepts every
// registration, gives no wait handle (the client opens the process itself) and takes every frame.
LRESULT CALLBACK ServerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_handshake && g_handshake != 0) {
    const auto command = dl::protocol::HandshakeCommandOf(wParam);
    if (command == dl::protocol::kHandshakeRegister) {
      if (g_slowServer) ::Sleep(kSlowServerAnswerMs);
      return static_cast<LRESULT>(dl::protocol::kRegistrationAccepted);
    }
    return 0;
  }
  if (msg == WM_COPYDATA) return 1;
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

DWORD WINAPI ServerThread(void* ready) {
  g_handshake = dl::platform::RegisterMessageWithFallback(dl::protocol::kHandshakeMessage);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &ServerProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = dl::protocol::kMessengerServerClass[0];
  ::RegisterClassA(&wc);
  HWND wnd = ::CreateWindowExA(0, wc.lpszClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                               nullptr);
  ::SetEvent(static_cast<HANDLE>(ready));
  if (!wnd) return 1;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  ::DestroyWindow(wnd);
  return 0;
}

using ExportFn = BOOL(WINAPI*)();

// Loads the hook library and installs its global hooks as the host does (the library's own
// export; the bare hook library's procedures directly), optionally with a main program's
// server window, says it is ready and holds the hooks until told to stop.
int HostChild(const wchar_t* dll, const std::wstring& tag, const wchar_t* server) {
  HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(tag, L"ready").c_str());
  HANDLE stop = ::OpenEventW(SYNCHRONIZE, FALSE, EventName(tag, L"stop").c_str());
  if (!ready || !stop) return 2;
  HANDLE serverThread = nullptr;
  DWORD serverThreadId = 0;
  if (server) {
    g_slowServer = std::wcscmp(server, L"slow-server") == 0;
    HANDLE up = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    serverThread = ::CreateThread(nullptr, 0, &ServerThread, up, 0, &serverThreadId);
    if (!serverThread || ::WaitForSingleObject(up, 10000) != WAIT_OBJECT_0) return 3;
    ::CloseHandle(up);
  }
  HMODULE module = ::LoadLibraryW(dll);
  if (!module) return 4;
  auto install = reinterpret_cast<ExportFn>(reinterpret_cast<void*>(::GetProcAddress(module, "InstallMainHooks")));
  auto uninstall = reinterpret_cast<ExportFn>(reinterpret_cast<void*>(::GetProcAddress(module, "UninstallMainHooks")));
  HHOOK bare[2] = {};
  if (install) {
    if (!install()) return 5;
  } else {
    auto getMessage = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(module, "BareGetMessageProc")));
    auto shell = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(module, "BareShellProc")));
    if (!getMessage || !shell) return 6;
    bare[0] = ::SetWindowsHookExW(WH_GETMESSAGE, getMessage, module, 0);
    bare[1] = ::SetWindowsHookExW(WH_SHELL, shell, module, 0);
    if (!bare[0] || !bare[1]) return 7;
  }
  ::SetEvent(ready);
  ::WaitForSingleObject(stop, INFINITE);
  if (uninstall) uninstall();
  for (HHOOK h : bare)
    if (h) ::UnhookWindowsHookEx(h);
  if (serverThread) {
    ::PostThreadMessageW(serverThreadId, WM_QUIT, 0, 0);
    ::WaitForSingleObject(serverThread, 10000);
    ::CloseHandle(serverThread);
  }
  ::FreeLibrary(module);
  return 0;
}

// ---- the driver ---------------------------------------------------------------------------

struct ChildEnd {
  bool ok = false;
  double launchedAt = 0, endedAt = 0;
  DWORD processId = 0;
};

ChildEnd RunChild(const std::wstring& program, const std::wstring& arguments) {
  ChildEnd end;
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  end.launchedAt = Now();
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return end;
  const bool ended = ::WaitForSingleObject(pi.hProcess, kChildTimeoutMs) == WAIT_OBJECT_0;
  end.endedAt = Now();
  end.processId = pi.dwProcessId;
  DWORD code = 1;
  ::GetExitCodeProcess(pi.hProcess, &code);
  if (!ended) ::TerminateProcess(pi.hProcess, 1);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  end.ok = ended && code == 0;
  return end;
}

// A host-like process holding global hooks for as long as it lives.
class Host {
 public:
  Host(const std::wstring& dll, const wchar_t* server) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring tag = std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++counter_);
    ready_ = ::CreateEventW(nullptr, TRUE, FALSE, EventName(tag, L"ready").c_str());
    stop_ = ::CreateEventW(nullptr, TRUE, FALSE, EventName(tag, L"stop").c_str());
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --host \"" + dll + L"\" " + tag;
    if (server) commandLine += std::wstring(L" ") + server;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    ::CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    HANDLE both[2] = {ready_, process_};
    ok_ = ::WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
  }
  ~Host() {
    if (stop_) ::SetEvent(stop_);
    if (process_) {
      if (::WaitForSingleObject(process_, 30000) != WAIT_OBJECT_0) ::TerminateProcess(process_, 1);
      ::CloseHandle(process_);
    }
    if (ready_) ::CloseHandle(ready_);
    if (stop_) ::CloseHandle(stop_);
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  static inline int counter_ = 0;
  HANDLE ready_ = nullptr, stop_ = nullptr, process_ = nullptr;
  bool ok_ = false;
};

// Client windows of the library that belong to the given (ended) process.
int ClientWindowsOf(DWORD processId) {
  int count = 0;
  HWND wnd = nullptr;
  while ((wnd = ::FindWindowExA(HWND_MESSAGE, wnd, dl::protocol::kMessengerClientClass, nullptr)) != nullptr) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(wnd, &owner);
    if (owner == processId) ++count;
  }
  return count;
}

struct Times {
  std::vector<double> whole, start, paint, close, exit;
};

enum class Probe { kPaint, kQuick, kStartProbe, kStartProbeWindow };

struct Variant {
  const char* name;
  std::wstring dll;        // global hooks of this library (empty: none)
  const wchar_t* server;   // null, L"server" or L"slow-server"
  Probe probe;
  std::wstring loadDll;    // start_probe: the library it loads
  int against;             // the variant this one is compared with (itself: a baseline)
  bool library;            // the library is in the program: no client window may outlive it
  Times times;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 4 && std::wcscmp(argv[1], L"--host") == 0) return HostChild(argv[2], argv[3], argc >= 5 ? argv[4] : nullptr);

  const std::wstring bin = dl::test::BinDir();
  const std::wstring paintProbe = bin + L"\\paint_probe.exe", startProbe = bin + L"\\start_probe.exe";
  const std::wstring bare = bin + L"\\bare_hook.dll", library = bin + L"\\dlmemb64.dll";
  const std::wstring floor = bin + L"\\floor_hook.dll";

  std::vector<Variant> variants = {
      {"no hooks", L"", nullptr, Probe::kPaint, L"", 0, false, {}},
      {"bare hook library", bare, nullptr, Probe::kPaint, L"", 1, false, {}},
      {"library", library, nullptr, Probe::kPaint, L"", 1, true, {}},
      {"bare, main program present", bare, L"server", Probe::kPaint, L"", 3, false, {}},
      {"library, main program present", library, L"server", Probe::kPaint, L"", 3, true, {}},
      {"quick exit, bare", bare, nullptr, Probe::kQuick, L"", 5, false, {}},
      {"quick exit, library", library, nullptr, Probe::kQuick, L"", 5, true, {}},
      {"quick exit, bare, slow main prog.", bare, L"slow-server", Probe::kQuick, L"", 7, false, {}},
      {"quick exit, library, slow main pr.", library, L"slow-server", Probe::kQuick, L"", 7, true, {}},
      {"no window, bare (LoadLibraryW)", L"", nullptr, Probe::kStartProbe, bare, 9, false, {}},
      {"no window, library (LoadLibraryW)", L"", nullptr, Probe::kStartProbe, library, 9, true, {}},
      {"window first, bare (LoadLibraryW)", L"", nullptr, Probe::kStartProbeWindow, bare, 11, false, {}},
      {"window first, library (LoadLibraryW)", L"", nullptr, Probe::kStartProbeWindow, library, 11, true, {}},
  };

  // --only <text> [rounds]: only the variants whose name holds the text (a run by hand, under a
  // Wine trace); every line is printed raw then.
  int rounds = kRounds;
  bool raw = std::getenv("DL_START_PAINT_RAW") != nullptr;
  if (argc >= 3 && std::wcscmp(argv[1], L"--only") == 0) {
    std::vector<Variant> chosen;
    for (Variant& v : variants) {
      std::wstring name(v.name, v.name + std::strlen(v.name));
      if (name.find(argv[2]) != std::wstring::npos) chosen.push_back(v);
    }
    for (Variant& v : chosen) v.against = 0;
    variants = chosen;
    rounds = argc >= 4 ? _wtoi(argv[3]) : 1;
    raw = true;
    if (variants.empty()) return 1;
  }

  const std::wstring mappingName = L"Local\\dl_start_paint_block_" + std::to_wstring(::GetCurrentProcessId());
  HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(PaintProbeBlock),
                                        mappingName.c_str());
  auto* block = mapping ? static_cast<PaintProbeBlock*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0))
                        : nullptr;
  if (!block) {
    std::puts("start_paint_bench: no mapping for the children");
    return 1;
  }

  auto runOnce = [&](Variant& v, bool record) -> bool {
    Host* host = nullptr;
    if (!v.dll.empty()) {
      host = new Host(v.dll, v.server);
      if (!host->ok()) {
        std::printf("start_paint_bench: the host-like process for %s did not start\n", v.name);
        delete host;
        return false;
      }
    }
    *block = PaintProbeBlock{};
    ChildEnd end;
    switch (v.probe) {
      case Probe::kPaint:
        end = RunChild(paintProbe, mappingName);
        break;
      case Probe::kQuick:
        end = RunChild(paintProbe, L"quick " + mappingName);
        break;
      case Probe::kStartProbe:
        end = RunChild(startProbe, L"bare \"" + v.loadDll + L"\"");
        break;
      case Probe::kStartProbeWindow:
        end = RunChild(startProbe, L"--window bare \"" + v.loadDll + L"\"");
        break;
    }
    const int leftBehind = end.processId ? ClientWindowsOf(end.processId) : 0;
    delete host;
    if (!end.ok) {
      std::printf("start_paint_bench: a child failed (%s)\n", v.name);
      return false;
    }
    if (leftBehind) {
      std::printf("start_paint_bench: %d client window(s) outlived their program (%s)\n", leftBehind, v.name);
      return false;
    }
    if (!record) return true;
    v.times.whole.push_back(end.endedAt - end.launchedAt);
    if (v.probe == Probe::kPaint || v.probe == Probe::kQuick) {
      v.times.start.push_back(block->mainAt - end.launchedAt);
      v.times.paint.push_back(v.probe == Probe::kPaint ? block->paintedAt - block->mainAt : 0);
      v.times.close.push_back(block->returnAt - (v.probe == Probe::kPaint ? block->paintedAt : block->mainAt));
      v.times.exit.push_back(end.endedAt - block->returnAt);
    }
    if (raw)
      std::printf("raw %-38s whole %8.0f start %8.0f shown %8.0f paint %8.0f close %8.0f exit %8.0f\n", v.name,
                  end.endedAt - end.launchedAt, block->mainAt - end.launchedAt, block->shownAt - block->mainAt,
                  block->paintedAt - block->shownAt, block->returnAt - block->paintedAt, end.endedAt - block->returnAt);
    return true;
  };

  for (Variant& v : variants)  // warm-up: the files in the cache, the desktop's own copy loaded
    if (!runOnce(v, false)) return 1;
  for (int round = 0; round < rounds; ++round) {
    // Each round starts at another variant, so that none always follows the same one.
    for (std::size_t k = 0; k < variants.size(); ++k)
      if (!runOnce(variants[(k + round) % variants.size()], true)) return 1;
  }

  std::printf("%d interleaved rounds, medians in us; ratio against the variant named after it\n", rounds);
  std::printf("%-38s %8s %8s %8s %8s %8s  %6s\n", "", "whole", "start", "paint", "close", "exit", "ratio");
  for (const Variant& v : variants) {
    const Variant& base = variants[static_cast<std::size_t>(v.against)];
    const double whole = Median(v.times.whole);
    std::printf("%-38s %8.0f %8.0f %8.0f %8.0f %8.0f  %6.2f  (against %s)\n", v.name, whole, Median(v.times.start),
                Median(v.times.paint), Median(v.times.close), Median(v.times.exit), whole / Median(base.times.whole),
                base.name);
  }
  (void)floor;
  ::UnmapViewOfFile(block);
  ::CloseHandle(mapping);
  return 0;
}
