#pragma once
// What the activator tests share: an action with operations A, B and C that records each run
// (and can refuse or fail), an observer, an event-log sink that keeps receiver and command, a
// recording opener for the extended-UI menu, and a fixture that extends real windows with a
// rule string through the class registry, as the rule dispatcher does.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/activators/activator_classes.h"
#include "library/activators/extended_ui_menu.h"
#include "library/activators/message_activators.h"
#include "library/activators/message_handler_action.h"
#include "library/activators/triggers.h"
#include "tests/extender/window_parts_fixture.h"

namespace dl::activators::test {

struct ActionRun {
  std::wstring action;
  std::wstring operation;
  std::wstring context;  // the context agent's name
  std::int64_t tick = 0;   // QueryPerformanceCounter
  bool attachReturned = false;
};

// Operations A, B and C; "FAIL" answers false, "THROW" raises with a message holding ";".
class TestCycleAction : public model::ObjectClass<TestCycleAction, TMessageHandlerAction, L"TTestCycleAction"> {
 public:
  void CreateOperations() override;
  bool ApplyOperation(const std::wstring& operationName, IAgent* context) override;
  [[nodiscard]] bool HasMenuOfKind(TMenuKind kind, IAgent* context) override;
  [[nodiscard]] std::wstring GetMenuStructure(TMenuKind kind, IAgent* context) override;
  bool ExecuteMenuCommand(const std::wstring& commandName, IAgent* context, TMenuKind kind) override;

  using TAction::NotifyObservers;
  using TAction::RestorePosition;
  using TAction::StorePosition;

  static inline std::vector<ActionRun> runs;
  static inline bool attachReturned = false;
  static inline std::wstring menuText;  // what GetMenuStructure answers
  static inline std::vector<std::wstring> menuCommands;
};

// A message agent that counts its live instances: a cycle between parts shows as one left over.
class CountedAgent : public model::ObjectClass<CountedAgent, TMessageAgent, L"TCountedAgent"> {
 public:
  CountedAgent() { ++live; }
  ~CountedAgent() override { --live; }
  static inline int live = 0;
};

class CountingObserver : public model::TInterfacedObject, public virtual IEAObserver {
 public:
  void OnUpdate(IPublisher*) override { ++updates; }
  int updates = 0;

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override;
};

class RecordingSink : public model::TInterfacedObject, public virtual model::IEventLogSink {
 public:
  struct Line {
    std::wstring receiver;
    std::uint32_t command;
    std::wstring text;
  };
  void SendCommand(std::wstring_view receiver, std::uint32_t command, std::wstring_view data) override {
    lines.push_back({std::wstring(receiver), command, std::wstring(data)});
  }
  // The texts of the lines whose fourth field (after the process and thread ids) names the
  // action class: the action's own lines.
  [[nodiscard]] std::vector<std::wstring> ActionLines() const;
  std::vector<Line> lines;

 protected:
  void* FindInterface(const model::Guid& iid) noexcept override;
};

// The requests the opener saw; it answers an open-menu token when `keepOpen`.
struct OpenerLog {
  std::vector<ExtendedUIMenuRequest> requests;
  int closed = 0;
  bool keepOpen = true;
  HMENU handle = nullptr;          // what the open menu answers as its handle
  std::vector<UINT> clicks;        // command ids clicked on the open menu
};
OpenerLog& Opener();
std::unique_ptr<ExtendedUIMenu> RecordingOpener(const ExtendedUIMenuRequest& request);

class ActivatorsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A new window, extended with the rule string (initialised, bound, attached).
  model::RefPtr<extender::TWindowExtender> Extend(const std::wstring& params, HWND* wnd = nullptr);
  // The same for a window the test made.
  model::RefPtr<extender::TWindowExtender> ExtendWindow(const std::wstring& params, HWND wnd);
  HWND NewWindow();
  // The extender's trigger / action of that name.
  static model::RefPtr<TTrigger> Trigger(extender::TWindowExtender& ext, const std::wstring& name);
  static model::RefPtr<TestCycleAction> Action(extender::TWindowExtender& ext, const std::wstring& name);
  // Milliseconds between two runs' ticks.
  static double Ms(const ActionRun& from, const ActionRun& to);

  model::RefPtr<extender::TestOwner> owner;
  model::RefPtr<RecordingSink> sink{new RecordingSink()};
  std::vector<HWND> windows;
};

}  // namespace dl::activators::test
