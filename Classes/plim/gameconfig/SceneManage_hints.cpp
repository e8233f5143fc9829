// The 11x13 game's landing hints, tap-to-place move and control steps: the shared play of
// Classes/plim/common/FallPlay.h made for this board, and the host's page button.
#include "Classes/plim/common/FallPlayBodies.h"
#include "Classes/plim/gameconfig/SceneManage.h"
#include "platform/engine/effects/Drawing.h"   // chessNode is a ClippingNode

template class fall::FallPlay<SceneManage, SceneManage::kColumns, SceneManage::kRows, SceneManage::kCell, PointManage>;

// The host's turn button shows the next page of hints here; the piece itself is turned by a tap.
void SceneManage::Rotate() {
    if (gameState != RUNNING || touchActive || boxShape < 0) return;
    if (guideMode && guideDropCount < 2) return;
    nextTipPage();
}
