// The program's start: the Qt application, the platform services and the
// main window. main() of the window is this alone; test builds of the
// window pass `started` to watch it.
#pragma once

#include <functional>

namespace plinthor::app {

class MainWindow;

// Runs the window until it closes; the process's exit status. Without a
// display it says so on standard error instead of aborting.
int RunPlinthor(int argc, char* argv[], const std::function<void(MainWindow&)>& started = {});

}  // namespace plinthor::app
