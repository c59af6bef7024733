#pragma once

namespace ka {
/// The program: parses the command line, then runs the game in a window or headless.
int RunApp(int argc, char** argv);
}  // namespace ka
