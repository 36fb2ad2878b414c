#pragma once

#include <QByteArray>

namespace quellora {

// Switches the monitors of an X display off through DPMS (they come back on the next input).
// `displayName` as for XOpenDisplay; empty means $DISPLAY. False when there is no such display,
// it has no DPMS, or the server refused.
bool ForceX11DisplayOff(const QByteArray &displayName = {});

// The monitor-off action of the program: DPMS on the X display the program runs on, nothing on
// other platforms (Wayland has no common request for it).
void MonitorOffIfX11();

}  // namespace quellora
