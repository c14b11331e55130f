/*
 * Implements the activator tests' doubles and the fixture that extends real windows. SetUp
 * registers shared messages, storage, atoms and classes once per process, then on each test resets
 * the action's static records and the opener log and routes the event log into a recording sink.
 * Extend and ExtendWindow build an extender from a rule string through the class registry, keep it
 * in the owner, and run Init, Bind and AttachWindow in that order. TearDown undoes each extender
 * before destroying the windows. TestCycleAction appends each applied operation to a static list
 * with a counter tick, so tests read order and timing afterwards.
 */
#include "tests/activators/activators_fixture.h"

#include <stdexcept>

#include "library/activators/action_context.h"
#include "library/activators/message_activators.h"
#include "library/runtime/process_local_storage.h"
#include "library/runtime/shared_messages.h"
#include "library/windows/classification_atoms.h"
#include "library/model/class_registry.h"
#include "library/model/params.h"
#include "tests/support/logged_window.h"

namespace dl::activators::test {

// Adds operations A, B and C with images IMG_A, IMG_B and IMG_C and captions "Caption A", "Caption
// B" and "Caption C". The first operation is passed as the next one, with no current one.
void TestCycleAction::CreateOperations() {
  for (const wchar_t* name : {L"A", L"B", L"C"})
    Operations().Add(MakeOperation(name, L"IMG_" + std::wstring(name), L"", L"Caption " + std::wstring(name), 0).Get());
  SetCurrentAndNext(nullptr, Operations().GetItems(0).Get());
}

bool TestCycleAction::ApplyOperation(const std::wstring& operationName, IAgent* context) {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  // Each run records whether ExtendWindow had finished attaching, so a test can tell a run during
  // AttachWindow from a later one.
  runs.push_back({GetName(), operationName, context ? context->GetName() : L"", now.QuadPart, attachReturned});
  // The run is recorded before these checks, so failing and throwing runs are logged too.
  if (operationName == L"FAIL") return false;
  if (operationName == L"THROW") throw std::runtime_error("broken; really");
  return true;
}

// A menu exists only for the caption-button kind, and only once a test has set menuText.
bool TestCycleAction::HasMenuOfKind(TMenuKind kind, IAgent*) {
  return kind == TMenuKind::mkCaptionButton && !menuText.empty();
}

std::wstring TestCycleAction::GetMenuStructure(TMenuKind kind, IAgent* context) {
  return HasMenuOfKind(kind, context) ? menuText : std::wstring();
}

bool TestCycleAction::ExecuteMenuCommand(const std::wstring& commandName, IAgent* context, TMenuKind kind) {
  // The base class handles the command first. The command name is then recorded and run as an
  // operation, whose answer is returned.
  TMessageHandlerAction::ExecuteMenuCommand(commandName, context, kind);
  menuCommands.push_back(commandName);
  return ExecuteOperation(commandName, context);
}

void* CountingObserver::FindInterface(const model::Guid& iid) noexcept {
  if (iid == IEAObserver::kIid) return static_cast<IEAObserver*>(this);
  return TInterfacedObject::FindInterface(iid);
}

std::vector<std::wstring> RecordingSink::ActionLines() const {
  std::vector<std::wstring> out;
  for (const Line& line : lines) {
    // "PPPPPPPP;TTTTTTTT;" then the line itself.
    if (line.text.size() < 18) continue;
    std::wstring text = line.text.substr(18);
    // Keeps only the lines whose action-class field names TTestCycleAction.
    if (text.find(L";TTestCycleAction;") != std::wstring::npos) out.push_back(text);
  }
  return out;
}

void* RecordingSink::FindInterface(const model::Guid& iid) noexcept {
  if (iid == model::IEventLogSink::kIid) return static_cast<model::IEventLogSink*>(this);
  return TInterfacedObject::FindInterface(iid);
}

OpenerLog& Opener() {
  // A function-local static gives one log shared by the opener and the recorded menu; SetUp resets
  // it for each test.
  static OpenerLog log;
  return log;
}

namespace {
class RecordedMenu : public ExtendedUIMenu {
 public:
  // Each destroyed menu counts as one close.
  ~RecordedMenu() override { ++Opener().closed; }
  [[nodiscard]] HMENU Handle() const noexcept override { return Opener().handle; }
  bool ClickCommand(UINT commandId) override {
    Opener().clicks.push_back(commandId);
    return true;
  }
};
}  // namespace

std::unique_ptr<ExtendedUIMenu> RecordingOpener(const ExtendedUIMenuRequest& request) {
  Opener().requests.push_back(request);
  // With keepOpen false, the request is still recorded but no menu is answered.
  if (!Opener().keepOpen) return nullptr;
  return std::make_unique<RecordedMenu>();
}

// ---------------------------------------------------------------------------------------

void ActivatorsFixture::SetUp() {
  // The static initialiser runs these registrations once per process, so later tests do not repeat
  // them.
  static const bool once = [] {
    runtime::RegisterSharedMessages();
    runtime::ProcessLocalStorage::Instance().Open();
    windows::RegisterClassAtoms();
    extender::RegisterWindowExtenderClass();
    RegisterActivatorClasses();
    model::RegisterObjectClass<TestCycleAction>(L"TESTCYCLEACTION");
    // A trigger that never fires by itself: the tests fire it.
    model::RegisterObjectClass<TMessageTrigger>(L"TESTMESSAGETRIGGER");
    model::RegisterObjectClass<CountedAgent>(L"COUNTEDAGENT");
    return true;
  }();
  (void)once;
  // The action's records are static and would carry over between tests, so they are cleared here.
  TestCycleAction::runs.clear();
  TestCycleAction::attachReturned = false;
  TestCycleAction::menuText.clear();
  TestCycleAction::menuCommands.clear();
  Opener() = OpenerLog{};
  // Every extended-UI menu request in a test goes to the recording opener.
  SetExtendedUIMenuOpener(&RecordingOpener);
  owner = new extender::TestOwner();
  model::SetEventLogSink(sink.Get());
  model::SetEventLogEnabled(true);
}

void ActivatorsFixture::TearDown() {
  // Each extender is detached, unbound and finished, the reverse of the Init, Bind, AttachWindow
  // order in ExtendWindow, before its window is destroyed.
  for (auto& e : owner->extenders) {
    e->DetachWindow();
    e->Unbind();
    e->Done();
  }
  owner->extenders.clear();
  // IsWindow skips windows that a test has already destroyed.
  for (HWND w : windows)
    if (::IsWindow(w)) ::DestroyWindow(w);
  // The opener and the event log are reset so that no later test reaches this test's sink or
  // opener.
  SetExtendedUIMenuOpener(nullptr);
  model::SetEventLogEnabled(false);
  model::SetEventLogSink(nullptr);
}

HWND ActivatorsFixture::NewWindow() {
  HWND wnd = dl::test::CreateLoggedWindow(nullptr);
  windows.push_back(wnd);
  return wnd;
}

model::RefPtr<extender::TWindowExtender> ActivatorsFixture::Extend(const std::wstring& params, HWND* wndOut) {
  const HWND wnd = NewWindow();
  if (wndOut) *wndOut = wnd;
  return ExtendWindow(params, wnd);
}

model::RefPtr<extender::TWindowExtender> ActivatorsFixture::ExtendWindow(const std::wstring& params, HWND wnd) {
  auto object = model::CreateObjectByClassName(params, extender::kWindowExtenderClassName);
  model::RefPtr<extender::TWindowExtender> ext(
      dynamic_cast<extender::TWindowExtender*>(object.As<extender::IWindowExtender>().Get()));
  // A null extender is returned without being kept or initialised.
  if (!ext) return ext;
  owner->extenders.push_back(ext);
  // attachReturned stays false while Init, Bind and AttachWindow run, so runs inside them record
  // false. It turns true once the window is attached.
  TestCycleAction::attachReturned = false;
  ext->Init(owner.Get());
  ext->Bind();
  ext->AttachWindow(wnd);
  TestCycleAction::attachReturned = true;
  return ext;
}

model::RefPtr<TTrigger> ActivatorsFixture::Trigger(extender::TWindowExtender& ext, const std::wstring& name) {
  // The downcast answers null when the item found is not a TTrigger.
  auto trigger = TriggerOf(ext.GetTriggers()->GetItemByName(name).Get());
  return model::RefPtr<TTrigger>(dynamic_cast<TTrigger*>(trigger.Get()));
}

model::RefPtr<TestCycleAction> ActivatorsFixture::Action(extender::TWindowExtender& ext, const std::wstring& name) {
  auto action = ActionOf(ext.GetActions()->GetItemByName(name).Get());
  // The downcast answers null when the action found is not a TestCycleAction.
  return model::RefPtr<TestCycleAction>(dynamic_cast<TestCycleAction*>(action.Get()));
}

double ActivatorsFixture::Ms(const ActionRun& from, const ActionRun& to) {
  LARGE_INTEGER f;
  ::QueryPerformanceFrequency(&f);
  // Counter ticks divided by the counter frequency, times 1000: 3000 ticks at 10,000,000 a second
  // give 0.3 ms.
  return 1000.0 * double(to.tick - from.tick) / double(f.QuadPart);
}

}  // namespace dl::activators::test
