/*
 * Turns a ControlFrame into the link's field encoding and back. The op and processId always come
 * first, followed only by the fields of that op: receiver window, receiver, command code and data
 * for a command; handshake command and instance for a handshake; the desktop for a switch.
 * Encoding writes just the header for kStop or an unknown op. Decoding reads the fields in the
 * same order and returns nullopt when any field is missing or the op is not one of the four.
 */
#include "tools/devcenter/control_frame.h"

namespace dl::devcenter {

protocol::Bytes EncodeControlFrame(const ControlFrame& frame) {
  protocol::FieldWriter writer;
  writer.Integer(frame.op).Integer(frame.processId);
  // Field order here must match the read order in DecodeControlFrame exactly, or decoding reads
  // the wrong values or fails.
  if (frame.op == ControlFrame::kCommand)
    writer.Integer(frame.receiverWindow).Bytes8(frame.receiver).Integer(frame.commandCode).Bytes8(frame.data);
  else if (frame.op == ControlFrame::kHandshake)
    writer.Integer(frame.handshakeCommand).Integer(frame.instance);
  else if (frame.op == ControlFrame::kSwitchDesktop)
    writer.Integer(frame.desktop);
  return writer.Take();
}

// Bytes left over after an op's last field are not read and do not cause rejection.
std::optional<ControlFrame> DecodeControlFrame(protocol::BytesView bytes) {
  protocol::FieldReader reader(bytes);
  ControlFrame frame;
  auto op = reader.Integer();
  auto processId = reader.Integer();
  // Without both header integers the op cannot be known, so the frame is rejected before any
  // op-specific field is read.
  if (!op || !processId) return std::nullopt;
  frame.op = *op;
  frame.processId = *processId;
  if (frame.op == ControlFrame::kCommand) {
    auto window = reader.Integer();
    auto receiver = reader.Field();
    auto code = reader.Integer();
    auto data = reader.Field();
    // Any one missing field rejects the whole command; a partly filled frame is never returned.
    if (!window || !receiver || !code || !data) return std::nullopt;
    frame.receiverWindow = *window;
    frame.receiver.assign(*receiver);
    frame.commandCode = *code;
    frame.data.assign(*data);
    return frame;
  }
  if (frame.op == ControlFrame::kHandshake) {
    auto command = reader.Integer();
    auto instance = reader.Integer();
    if (!command || !instance) return std::nullopt;
    frame.handshakeCommand = *command;
    frame.instance = *instance;
    return frame;
  }
  if (frame.op == ControlFrame::kSwitchDesktop) {
    auto desktop = reader.Integer();
    if (!desktop) return std::nullopt;
    frame.desktop = *desktop;
    return frame;
  }
  // A stop carries nothing beyond the header; any op value besides the four gives nullopt.
  if (frame.op == ControlFrame::kStop) return frame;
  return std::nullopt;
}

}  // namespace dl::devcenter
