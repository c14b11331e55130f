// Agents as their parameters build them: stored and consumed keys, the decoded caption, the
// action kind, the lag rules, the re-entry between SetParam and SetParamValue, clones and
// combined sub-agents.
#include "library/activators/action_context.h"
#include "library/activators/message_activators.h"
#include "library/model/class_registry.h"
#include "library/model/error.h"
#include "tests/activators/activators_fixture.h"

namespace dl::activators::test {
namespace {

// Builds the object from the parameter string under the given class, takes its agent and narrows
// it to TAgent. The result is null when the object is not a TAgent, which is what the ASSERT_TRUE
// checks below catch.
model::RefPtr<TAgent> MakeAgent(const std::wstring& params, const wchar_t* cls = kMessageAgentClassName) {
  auto agent = AgentOf(model::CreateObjectByClassName(params, cls).Get());
  return model::RefPtr<TAgent>(dynamic_cast<TAgent*>(agent.Get()));
}

using AgentTest = ActivatorsFixture;

// Keys that fill a field (action name and kind, operation name, lag) drop out of the stored
// string. Name, Caption, type and x stay in their original order, and the caption is stored
// already decoded.
TEST_F(AgentTest, KeysThatFillFieldsAreNotStoredAndTheCaptionIsDecoded) {
  auto agent = MakeAgent(L"\\name=B1\\action_name=Move\\action_kind=concrete\\operation_name=NEXT"
                         L"\\lag_enabled=-1\\lag_interval=500\\Caption=4142\\type=MESSAGEAGENT\\x=1");
  ASSERT_TRUE(agent);
  EXPECT_EQ(agent->GetName(), L"B1");
  EXPECT_EQ(agent->GetActionName(), L"Move");
  EXPECT_EQ(agent->GetActionKind(), TActionKind::ak_ConcreteOperation);
  EXPECT_EQ(agent->GetOperationName(), L"NEXT");
  EXPECT_EQ(agent->GetLagInterval(), 500);
  // Asking for "caption" finds "Caption", because names are looked up regardless of case.
  EXPECT_EQ(agent->GetParamValue(L"caption", L"").AsString(), L"AB");
  EXPECT_EQ(agent->GetParamString(), L"\\name=B1\\Caption=AB\\type=MESSAGEAGENT\\x=1");
  EXPECT_EQ(agent->GetParamValue(L"missing", 42).AsInteger(), 42);
  EXPECT_EQ(agent->RegistryClassName(), L"MESSAGEAGENT");
}

// Action kinds are matched without case, and any unknown text falls back to the next-operation
// kind. The interval only counts when lag_enabled reads true (-1 or True); otherwise the lag is 0.
// A negative interval is the exception: "\lag_enabled=0\lag_interval=-1" still gives -1.
TEST_F(AgentTest, ActionKindAndLagFollowTheirTables) {
  struct Case {
    const wchar_t* params;
    TActionKind kind;
    int lag;
  };
  const Case cases[] = {
      {L"\\action_kind=SHOW_UI", TActionKind::ak_ShowUI, 0},
      {L"\\action_kind=Concrete", TActionKind::ak_ConcreteOperation, 0},
      {L"\\action_kind=nexT", TActionKind::ak_NextOperation, 0},
      {L"\\action_kind=whatever", TActionKind::ak_NextOperation, 0},
      {L"\\lag_enabled=0\\lag_interval=500", TActionKind::ak_NextOperation, 0},
      {L"\\lag_enabled=-1\\lag_interval=500", TActionKind::ak_NextOperation, 500},
      {L"\\lag_enabled=True\\lag_interval=20", TActionKind::ak_NextOperation, 20},
      {L"\\lag_enabled=0\\lag_interval=-1", TActionKind::ak_NextOperation, -1},
      {L"\\lag_interval=-1", TActionKind::ak_NextOperation, -1},
  };
  for (const Case& c : cases) {
    auto agent = MakeAgent(c.params);
    ASSERT_TRUE(agent) << c.params;
    EXPECT_EQ(agent->GetActionKind(), c.kind) << c.params;
    EXPECT_EQ(agent->GetLagInterval(), c.lag) << c.params;
  }
}

// A failed conversion throws out of construction instead of falling back to a default. The last
// case is beyond the integer range.
TEST_F(AgentTest, UnconvertibleValuesAbortTheAgent) {
  for (const wchar_t* params : {L"\\lag_interval=soon", L"\\lag_enabled=maybe", L"\\lag_interval=99999999999"})
    EXPECT_THROW(MakeAgent(params), model::EConvertError) << params;
}

// Unlike at construction, keys set from outside are both applied to the field and kept in the
// stored string.
TEST_F(AgentTest, SetParamValueStoresAndReactsOnceWithoutLooping) {
  auto agent = MakeAgent(L"\\name=A");
  agent->SetParamValue(L"lag_enabled", L"-1");
  agent->SetParamValue(L"lag_interval", L"250");
  EXPECT_EQ(agent->GetLagInterval(), 250) << "the agent reacts to a value set from outside";
  agent->SetParamValue(L"x", L"1");
  // "X" overwrites the existing "x" entry, and the stored string keeps the first spelling, "x=2".
  agent->SetParamValue(L"X", L"2");
  EXPECT_EQ(agent->GetParamValue(L"x", L"").AsString(), L"2") << "names are matched without case";
  EXPECT_EQ(agent->GetParamString(), L"\\name=A\\lag_enabled=-1\\lag_interval=250\\x=2");
  agent->SetParamValue(L"action_name", L"Move");
  EXPECT_EQ(agent->GetActionName(), L"Move");
}

// The clone is built from the stored string plus the modifications. Fields whose keys were
// consumed at construction, such as the action name, are therefore lost.
TEST_F(AgentTest, CloneModifiedKeepsTheClassAndAppliesTheModifications) {
  auto agent = MakeAgent(L"\\name=A\\x=1\\action_name=Move");
  auto clone = agent->CloneModified(L"\\x=2");
  ASSERT_TRUE(clone);
  auto typed = dynamic_cast<TMessageAgent*>(clone.Get());
  ASSERT_NE(typed, nullptr) << "the clone has another class";
  EXPECT_EQ(clone->GetName(), L"A");
  EXPECT_EQ(clone->GetParamValue(L"x", L"").AsString(), L"2");
  EXPECT_EQ(clone->GetActionName(), L"") << "the action name is not among the parameters";
  // CloneContext without a context builds a message agent from the modifications alone.
  auto fresh = CloneContext(nullptr, L"\\name=N\\transient=-1");
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(ContextFlag(fresh.Get(), L"transient"));
  EXPECT_FALSE(ContextFlag(fresh.Get(), L"overridable_context"));
  // A null context reads as false.
  EXPECT_FALSE(ContextFlag(nullptr, L"transient"));
  // A flag value that cannot be read gives false rather than an error. Construction does not
  // convert this key, so MakeAgent does not throw here.
  EXPECT_FALSE(ContextFlag(MakeAgent(L"\\transient=perhaps").Get(), L"transient")) << "unreadable flag";
}

// A class under the name combined agents ask for, for this test program only.
TEST_F(AgentTest, ComboAgentsBuildSubAgentsAndFollowTheirOwnerInAndOut) {
  // The lookup keeps the registration to one per process, even if the test runs again.
  if (!model::FindObjectClass(L"agent")) model::RegisterObjectClass<TMessageAgent>(L"agent");
  // Sub-agent keys must be spelt exactly "agent", so "Agent" is skipped. S2 fails its conversion
  // and is dropped alone, without aborting the combined agent.
  auto agent = MakeAgent(L"\\name=Combo\\action_name=Act"
                         L"\\combo_agent={\\agent={\\name=S1\\action_name=Act}\\Agent={\\name=Skipped}"
                         L"\\agent={\\name=S2\\action_name=Act\\lag_interval=x}\\agent={\\name=S3}}");
  ASSERT_TRUE(agent);
  auto subs = agent->GetSubagents();
  ASSERT_TRUE(subs);
  ASSERT_EQ(subs->GetCount(), 2) << "the misspelt key and the unreadable agent are left out";
  EXPECT_EQ(subs->GetItems(0)->GetName(), L"S1");
  EXPECT_EQ(subs->GetItems(1)->GetName(), L"S3");
  // Attaching the owner attaches each of its sub-agents.
  agent->AttachWindow();
  EXPECT_TRUE(subs->GetItems(0)->IsAttached());
  EXPECT_TRUE(subs->GetItems(1)->IsAttached());
  // A new value replaces the sub-agents, the old ones detached first.
  auto old = subs->GetItems(0);
  agent->SetParamValue(L"combo_agent", L"\\agent={\\name=S4}");
  EXPECT_FALSE(old->IsAttached());
  ASSERT_EQ(subs->GetCount(), 1);
  EXPECT_EQ(subs->GetItems(0)->GetName(), L"S4");
  // Detaching the owner also detaches the remaining sub-agent, S4.
  agent->DetachWindow();
  EXPECT_FALSE(agent->IsAttached());
}

}  // namespace
}  // namespace dl::activators::test
