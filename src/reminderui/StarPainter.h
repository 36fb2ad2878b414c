#pragma once

#include "reminders/ReminderStore.h"

#include <QPixmap>

#include <vector>

namespace quellora {

// The ten 13 x 13 status stars of the reminder list and the today window, by image index
// (RowIcon's numbers; index 9 is the striped purple star no list row uses).
inline constexpr int kStarCount = 10;
inline constexpr int kStarSize = 13;
const std::vector<QPixmap> &StarPictures();
const QPixmap &StarPicture(RowIcon icon);

}  // namespace quellora
