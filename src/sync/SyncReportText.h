#pragma once

#include "sync/SyncReport.h"

#include <QString>

namespace quellora {

// The report in a few lines of Chinese, for the command line and the settings page.
QString SyncReportText(const SyncReport &report);
// One line for the tray icon's tooltip.
QString SyncReportSummary(const SyncReport &report);

}  // namespace quellora
