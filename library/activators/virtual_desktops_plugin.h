#pragma once
// TVirtualDesktopsPlugin ("VirtualDesktops"): receives the desktop list the main program
// pushes (command 28) and hands it to every extended window of the process, whose extender
// passes it to the action subscribed as "MoveToVirtualDesktop".
#include "library/runtime/plugin_abstract.h"

namespace dl::activators {

class TVirtualDesktopsPlugin
    : public model::ObjectClass<TVirtualDesktopsPlugin, runtime::TAbstractPlugin, L"TVirtualDesktopsPlugin"> {
 public:
  TVirtualDesktopsPlugin();
  using TAbstractPlugin::OnMessageFromServer;
  void OnMessageFromServer(int commandCode, const runtime::CommandData& data) override;
};

}  // namespace dl::activators
