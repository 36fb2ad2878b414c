#pragma once

class QLineEdit;

namespace quellora {

// Makes `box` a password box that shows a "*" for every character, whatever mask the style would
// choose; with maxBytes > 0 its text holds at most that many GBK bytes.
void MakePasswordBox(QLineEdit *box, int maxBytes = 0);

}  // namespace quellora
