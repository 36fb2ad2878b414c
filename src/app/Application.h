#pragma once

namespace quellora {

// Runs the desktop program: start-up, the message loop and the orderly end. Returns the exit code.
int RunApplication(int argc, char *argv[]);

}  // namespace quellora
