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
//   start_paint_bench [--only <text> [rounds]]
//   start_paint_bench --host <dll> <tag>, --main-program - <tag>   (the children it starts)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bench/hooks/paint_probe_block.h"
#include "platform/registered_messages.h"
#include "protocol/message_names.h"
#include "protocol/messenger_names.h"
#include "tests/support/bin_dir.h"

namespace {

using dl::bench::PaintProbeBlock;

constexpr int kRounds = 25;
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

// The lower quartile: on a machine whose other work delays any run at random, the quicker runs
// show a variant's own cost best.
double LowerQuartile(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 4];
}

std::wstring EventName(const std::wstring& tag, const wchar_t* what) {
  return L"Local\\dl_start_paint_" + tag + L"_" + what;
}

// ---- the host-like child and the main program ---------------------------------------------

UINT g_handshake = 0;
HANDLE g_slow = nullptr;   // set: the main program answers registrations slowly
HANDLE g_asked = nullptr;  // set when a slow answer begins

// The main program's messenger server, as far as a client's start needs it: it accepts every
// registration, gives no wait handle (the client opens the process itself) and takes every frame.
LRESULT CALLBACK ServerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_handshake && g_handshake != 0) {
    const auto command = dl::protocol::HandshakeCommandOf(wParam);
    if (command == dl::protocol::kHandshakeRegister) {
      if (g_slow && ::WaitForSingleObject(g_slow, 0) == WAIT_OBJECT_0) {
        ::SetEvent(g_asked);
        ::Sleep(kSlowServerAnswerMs);
      }
      return static_cast<LRESULT>(dl::protocol::kRegistrationAccepted);
    }
    return 0;
  }
  if (msg == WM_COPYDATA) return 1;
  return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

// A main program: its server window, until told to stop.
int MainProgramChild(const std::wstring& tag) {
  HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(tag, L"ready").c_str());
  HANDLE stop = ::OpenEventW(SYNCHRONIZE, FALSE, EventName(tag, L"stop").c_str());
  g_slow = ::OpenEventW(SYNCHRONIZE, FALSE, EventName(tag, L"slow").c_str());
  g_asked = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(tag, L"asked").c_str());
  if (!ready || !stop || !g_slow || !g_asked) return 2;
  g_handshake = dl::platform::RegisterMessageWithFallback(dl::protocol::kHandshakeMessage);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &ServerProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = dl::protocol::kMessengerServerClass[0];
  ::RegisterClassA(&wc);
  HWND wnd =
      ::CreateWindowExA(0, wc.lpszClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!wnd) return 3;
  ::SetEvent(ready);
  for (;;) {
    if (::MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) break;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }
  ::DestroyWindow(wnd);
  return 0;
}

using ExportFn = BOOL(WINAPI*)();

// Loads a hook library once and, on command, installs its global hooks as the host does (the
// library's own export; the bare hook library's procedures directly) or removes them again.
// It never pumps messages, like the host.
int HostChild(const wchar_t* dll, const std::wstring& tag) {
  HANDLE commands[3] = {::OpenEventW(SYNCHRONIZE, FALSE, EventName(tag, L"install").c_str()),
                        ::OpenEventW(SYNCHRONIZE, FALSE, EventName(tag, L"uninstall").c_str()),
                        ::OpenEventW(SYNCHRONIZE, FALSE, EventName(tag, L"stop").c_str())};
  HANDLE done = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(tag, L"done").c_str());
  if (!commands[0] || !commands[1] || !commands[2] || !done) return 2;
  HMODULE module = ::LoadLibraryW(dll);
  if (!module) return 4;
  auto install = reinterpret_cast<ExportFn>(reinterpret_cast<void*>(::GetProcAddress(module, "InstallMainHooks")));
  auto uninstall = reinterpret_cast<ExportFn>(reinterpret_cast<void*>(::GetProcAddress(module, "UninstallMainHooks")));
  auto getMessage = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(module, "BareGetMessageProc")));
  auto shell = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(module, "BareShellProc")));
  if (!(install && uninstall) && !(getMessage && shell)) return 5;
  HHOOK bare[2] = {};
  ::SetEvent(done);
  for (;;) {
    const DWORD command = ::WaitForMultipleObjects(3, commands, FALSE, INFINITE);
    if (command == WAIT_OBJECT_0) {
      if (install) {
        if (!install()) return 6;
      } else {
        bare[0] = ::SetWindowsHookExW(WH_GETMESSAGE, getMessage, module, 0);
        bare[1] = ::SetWindowsHookExW(WH_SHELL, shell, module, 0);
        if (!bare[0] || !bare[1]) return 7;
      }
    } else if (command == WAIT_OBJECT_0 + 1) {
      if (uninstall) uninstall();
      for (HHOOK& h : bare)
        if (h) ::UnhookWindowsHookEx(std::exchange(h, nullptr));
    } else {
      break;
    }
    ::SetEvent(done);
  }
  ::FreeLibrary(module);
  return 0;
}

// ---- the driver ---------------------------------------------------------------------------

struct ChildEnd {
  bool ok = false;
  bool ended = false;
  DWORD exitCode = 0;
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
  end.ended = ended;
  end.exitCode = code;
  end.ok = ended && code == 0;
  return end;
}

// A child of this program in one of its roles, with named events to command it.
class Helper {
 public:
  // Events are auto-reset, except those named in `manual`, which stay set until reset.
  Helper(const wchar_t* role, const std::wstring& argument, std::initializer_list<const wchar_t*> events,
         std::initializer_list<const wchar_t*> manual = {}) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    tag_ = std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++counter_);
    for (const wchar_t* name : events) {
      const bool manualReset =
          std::any_of(manual.begin(), manual.end(), [&](const wchar_t* m) { return std::wcscmp(m, name) == 0; });
      events_.push_back({name, ::CreateEventW(nullptr, manualReset, FALSE, EventName(tag_, name).c_str())});
    }
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + role + L" \"" + argument + L"\" " + tag_;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    ::CloseHandle(pi.hThread);
    process_ = pi.hProcess;
  }
  ~Helper() {
    Set(L"stop");
    if (process_) {
      if (::WaitForSingleObject(process_, 30000) != WAIT_OBJECT_0) ::TerminateProcess(process_, 1);
      ::CloseHandle(process_);
    }
    for (auto& e : events_) ::CloseHandle(e.second);
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  [[nodiscard]] std::wstring EventNameOf(const wchar_t* name) const { return EventName(tag_, name); }
  HANDLE Event(const wchar_t* name) const {
    for (auto& e : events_)
      if (std::wcscmp(e.first, name) == 0) return e.second;
    return nullptr;
  }
  void Set(const wchar_t* name) const {
    if (HANDLE e = Event(name)) ::SetEvent(e);
  }
  // Waits for the event, or for the helper's end (a failure).
  bool WaitFor(const wchar_t* name) const {
    HANDLE both[2] = {Event(name), process_};
    return process_ && both[0] && ::WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
  }
  // Sets the command and waits for the helper's answer.
  bool Command(const wchar_t* name) const {
    Set(name);
    return WaitFor(L"done");
  }

 private:
  static inline int counter_ = 0;
  std::wstring tag_;
  std::vector<std::pair<const wchar_t*, HANDLE>> events_;
  HANDLE process_ = nullptr;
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
  std::vector<double> whole, start, paint, close, exit, inProcess;
};

enum class Probe { kPaint, kQuick, kTalking, kStartProbe, kStartProbeWindow };
enum Hooks { kNoHooks = -1, kBareHooks = 0, kLibraryHooks = 1, kFloorHooks = 2 };

struct Variant {
  const char* name;
  int hooks;  // whose global hooks are installed while it runs
  Probe probe;
  bool slowMainProgram;    // the main program answers registrations slowly
  const wchar_t* loadDll;  // start_probe: the library it loads (0: bare, 1: library)
  int against;             // the variant this one is compared with (itself: a baseline)
  Times times;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wcscmp(argv[1], L"--host") == 0) return HostChild(argv[2], argv[3]);
  if (argc == 4 && std::wcscmp(argv[1], L"--main-program") == 0) return MainProgramChild(argv[3]);

  const std::wstring bin = dl::test::BinDir();
  const std::wstring paintProbe = bin + L"\\paint_probe.exe", startProbe = bin + L"\\start_probe.exe";
  const std::wstring dlls[3] = {bin + L"\\bare_hook.dll", bin + L"\\dlmemb64.dll", bin + L"\\floor_hook.dll"};

  // Without a main program, then with one; each phase its own interleaved rounds.
  std::vector<Variant> alone = {
      {"no hooks", kNoHooks, Probe::kPaint, false, nullptr, 0, {}},
      {"bare hook library", kBareHooks, Probe::kPaint, false, nullptr, 1, {}},
      {"library", kLibraryHooks, Probe::kPaint, false, nullptr, 1, {}},
      {"floor (thread hooks, one messenger thread)", kFloorHooks, Probe::kPaint, false, nullptr, 1, {}},
      {"library against the floor", kLibraryHooks, Probe::kPaint, false, nullptr, 3, {}},
      {"quick exit, bare", kBareHooks, Probe::kQuick, false, nullptr, 5, {}},
      {"quick exit, library", kLibraryHooks, Probe::kQuick, false, nullptr, 5, {}},
      {"no window, bare (LoadLibraryW)", kNoHooks, Probe::kStartProbe, false, L"0", 7, {}},
      {"no window, library (LoadLibraryW)", kNoHooks, Probe::kStartProbe, false, L"1", 7, {}},
      {"window first, bare (LoadLibraryW)", kNoHooks, Probe::kStartProbeWindow, false, L"0", 9, {}},
      {"window first, library (LoadLibraryW)", kNoHooks, Probe::kStartProbeWindow, false, L"1", 9, {}},
  };
  std::vector<Variant> withMain = {
      {"bare hook library", kBareHooks, Probe::kPaint, false, nullptr, 0, {}},
      {"library", kLibraryHooks, Probe::kPaint, false, nullptr, 0, {}},
      {"quick exit, bare", kBareHooks, Probe::kQuick, false, nullptr, 2, {}},
      {"quick exit, library", kLibraryHooks, Probe::kQuick, false, nullptr, 2, {}},
      {"floor (thread hooks, one messenger thread)", kFloorHooks, Probe::kPaint, false, nullptr, 0, {}},
      {"library against the floor", kLibraryHooks, Probe::kPaint, false, nullptr, 4, {}},
      {"exit while talking, bare", kBareHooks, Probe::kQuick, true, nullptr, 6, {}},
      {"exit while talking, library", kLibraryHooks, Probe::kTalking, true, nullptr, 6, {}},
  };

  // --only <text> [rounds]: only the variants whose name holds the text (a run by hand, under a
  // Wine trace); every run is printed raw then.
  int rounds = kRounds;
  bool raw = std::getenv("DL_START_PAINT_RAW") != nullptr;
  if (argc >= 3 && std::wcscmp(argv[1], L"--only") == 0) {
    for (std::vector<Variant>* list : {&alone, &withMain}) {
      std::vector<Variant> chosen;
      for (Variant& v : *list) {
        std::wstring name(v.name, v.name + std::strlen(v.name));
        if (name.find(argv[2]) != std::wstring::npos) chosen.push_back(v);
      }
      for (Variant& v : chosen) v.against = 0;
      *list = chosen;
    }
    rounds = argc >= 4 ? _wtoi(argv[3]) : 1;
    raw = true;
  }

  const std::wstring mappingName = L"Local\\dl_start_paint_block_" + std::to_wstring(::GetCurrentProcessId());
  HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(PaintProbeBlock),
                                        mappingName.c_str());
  auto* block =
      mapping ? static_cast<PaintProbeBlock*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
  if (!block) {
    std::puts("start_paint_bench: no mapping for the children");
    return 1;
  }

  // The host-like processes live through the whole run, as a host does; only one of them has
  // its hooks installed at a time.
  Helper bareHost(L"--host", dlls[0], {L"install", L"uninstall", L"stop", L"done"});
  Helper libraryHost(L"--host", dlls[1], {L"install", L"uninstall", L"stop", L"done"});
  Helper floorHost(L"--host", dlls[2], {L"install", L"uninstall", L"stop", L"done"});
  const Helper* hosts[3] = {&bareHost, &libraryHost, &floorHost};
  if (!bareHost.WaitFor(L"done") || !libraryHost.WaitFor(L"done") || !floorHost.WaitFor(L"done")) {
    std::puts("start_paint_bench: a host-like process did not start");
    return 1;
  }
  const Helper* mainProgram = nullptr;

  auto runOnce = [&](Variant& v, bool record) -> bool {
    if (v.hooks != kNoHooks && !hosts[v.hooks]->Command(L"install")) {
      std::printf("start_paint_bench: the hooks for %s were not installed\n", v.name);
      return false;
    }
    if (mainProgram && v.slowMainProgram) {
      ::ResetEvent(mainProgram->Event(L"asked"));
      mainProgram->Set(L"slow");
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
      case Probe::kTalking:
        end = RunChild(paintProbe, L"talking " + mainProgram->EventNameOf(L"asked") + L" " + mappingName);
        break;
      case Probe::kStartProbe:
        end = RunChild(startProbe, L"bare \"" + dlls[_wtoi(v.loadDll)] + L"\"");
        break;
      case Probe::kStartProbeWindow:
        end = RunChild(startProbe, L"--window bare \"" + dlls[_wtoi(v.loadDll)] + L"\"");
        break;
    }
    const int leftBehind = end.processId ? ClientWindowsOf(end.processId) : 0;
    if (mainProgram && v.slowMainProgram) ::ResetEvent(mainProgram->Event(L"slow"));
    if (v.probe == Probe::kTalking && ::WaitForSingleObject(mainProgram->Event(L"asked"), 0) != WAIT_OBJECT_0) {
      std::printf("start_paint_bench: the library never asked the main program (%s)\n", v.name);
      return false;
    }
    if (v.hooks != kNoHooks && !hosts[v.hooks]->Command(L"uninstall")) {
      std::printf("start_paint_bench: the hooks for %s were not removed\n", v.name);
      return false;
    }
    if (!end.ok) {
      if (end.ended)
        std::printf("start_paint_bench: a child failed (%s): exit code 0x%08lX\n", v.name, static_cast<unsigned long>(end.exitCode));
      else
        std::printf("start_paint_bench: a child failed (%s): still running after %lu ms\n", v.name,
                    static_cast<unsigned long>(kChildTimeoutMs));
      return false;
    }
    if (leftBehind) {
      std::printf("start_paint_bench: %d client window(s) outlived their program (%s)\n", leftBehind, v.name);
      return false;
    }
    const bool probe = v.probe == Probe::kPaint || v.probe == Probe::kQuick || v.probe == Probe::kTalking;
    const double paintedAt = v.probe == Probe::kPaint ? block->paintedAt : block->mainAt;
    if (raw)
      std::printf("raw %-38s whole %8.0f start %8.0f shown %8.0f paint %8.0f close %8.0f exit %8.0f\n", v.name,
                  end.endedAt - end.launchedAt, probe ? block->mainAt - end.launchedAt : 0,
                  probe ? block->shownAt - block->mainAt : 0, probe ? paintedAt - block->mainAt : 0,
                  probe ? block->returnAt - paintedAt : 0, probe ? end.endedAt - block->returnAt : 0);
    if (!record) return true;
    v.times.whole.push_back(end.endedAt - end.launchedAt);
    if (probe) {
      v.times.start.push_back(block->mainAt - end.launchedAt);
      v.times.paint.push_back(paintedAt - block->mainAt);
      v.times.close.push_back(block->returnAt - paintedAt);
      v.times.exit.push_back(end.endedAt - block->returnAt);
      v.times.inProcess.push_back(end.endedAt - block->mainAt);
    }
    return true;
  };

  auto runPhase = [&](const char* title, std::vector<Variant>& variants) -> bool {
    if (variants.empty()) return true;
    for (Variant& v : variants)  // warm-up: the files in the cache, the desktop's own copy loaded
      if (!runOnce(v, false)) return false;
    for (int round = 0; round < rounds; ++round) {
      // Each round starts at another variant, so that none always follows the same one.
      for (std::size_t k = 0; k < variants.size(); ++k)
        if (!runOnce(variants[(k + static_cast<std::size_t>(round)) % variants.size()], true)) return false;
    }
    std::printf("\n%s: %d interleaved rounds, medians in us\n", title, rounds);
    std::printf("%-40s %8s %8s %8s %8s %8s   %6s %6s %6s   %6s %6s\n", "", "whole", "start", "paint", "close", "exit",
                "whole", "in-pr.", "exit", "round", "low q.");
    for (const Variant& v : variants) {
      const Variant& base = variants[static_cast<std::size_t>(v.against)];
      auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
        return a.empty() || b.empty() ? 0.0 : Median(a) / Median(b);
      };
      // The two runs of a round see the same load on a shared machine; their ratio is steadier.
      std::vector<double> perRound;
      for (std::size_t i = 0; i < v.times.whole.size() && i < base.times.whole.size(); ++i)
        perRound.push_back(v.times.whole[i] / base.times.whole[i]);
      std::printf("%-40s %8.0f %8.0f %8.0f %8.0f %8.0f   %6.2f %6.2f %6.2f   %6.2f %6.2f  against %s\n", v.name,
                  Median(v.times.whole), Median(v.times.start), Median(v.times.paint), Median(v.times.close),
                  Median(v.times.exit), ratio(v.times.whole, base.times.whole),
                  ratio(v.times.inProcess, base.times.inProcess), ratio(v.times.exit, base.times.exit),
                  Median(perRound), LowerQuartile(v.times.whole) / LowerQuartile(base.times.whole), base.name);
    }
    return true;
  };

  int status = 0;
  if (!runPhase("no main program", alone)) status = 1;
  if (status == 0 && !withMain.empty()) {
    Helper main(L"--main-program", L"-", {L"ready", L"stop", L"slow", L"asked"}, {L"slow", L"asked"});
    if (!main.WaitFor(L"ready")) {
      std::puts("start_paint_bench: the main program did not start");
      status = 1;
    } else {
      mainProgram = &main;
      if (!runPhase("main program present", withMain)) status = 1;
      mainProgram = nullptr;
    }
  }
  std::printf(
      "\ncolumns (us): start = CreateProcess to main; paint = main to the first WM_PAINT done (quick exit: to "
      "the first message); close = to main's return; exit = main's return to the process's end (medians).\nratios, "
      "each against the variant named: of the medians of the whole process, in-process (main to the "
      "process's end) and exit; round = the median of the whole-process ratios of the rounds; low q. = of the "
      "lower quartiles of the whole process.\n");
  ::UnmapViewOfFile(block);
  ::CloseHandle(mapping);
  return status;
}
