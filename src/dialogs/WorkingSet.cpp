/*
 * Builds the modal notice window. The label is made first, so its drawn width can feed
 * LayOutMessage, which sets the window width and the label and 确定 positions. 确定 and the title's
 * close button both accept. An unseen focus holder takes the keys, and this box filters its Enter
 * into accept. Each showing recentres, raises and focuses the holder.
 */
#include "dialogs/WorkingSet.h"

#include <malloc.h>

namespace quellora {

void TrimWorkingSet() { malloc_trim(0); }

}  // namespace quellora
