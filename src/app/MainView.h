#pragma once

#include "widgets/PageKeys.h"

#include <QString>

namespace quellora {

// What the commands of the main window need from the window itself.
class MainView {
 public:
  virtual ~MainView() = default;
  virtual void ShowPage(PageKey key) = 0;
  // The frame of the page is the one shown.
  virtual bool IsPageShown(PageKey key) const = 0;
  // Takes the keyboard focus away from the visible controls.
  virtual void FocusScratchBox() = 0;
  virtual void SetLoggedInTitle(bool loggedIn) = 0;
  // The address book and the notebook: caption, page, list reloaded, search box emptied and
  // focused.
  virtual void OpenAddressBook() = 0;
  virtual void OpenNotebook() = 0;
  // The calendar page on the current month.
  virtual void OpenCalendar() = 0;
};

}  // namespace quellora
