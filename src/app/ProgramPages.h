#pragma once

namespace quellora {

class MainWindow;
class Program;
class ReminderListAccess;

// Builds the pages of a new main window over the program's services: the reminder list and its
// editor, the calendar, the notebook and the address book with their editors, the skins, the
// conversion of old data and the settings with their backup and shutdown rows. Answers the list,
// which the window's reminder commands act on.
ReminderListAccess &InstallPages(Program &program, MainWindow &window);

}  // namespace quellora
