/*
 * Puts each new temporary transaction at the head of its window's chain and takes it out again
 * from any position, so they need not end in reverse order.
 */
#include "engine/session/window/TFTempTransaction.h"

#include "engine/session/TFWindowModel.h"

namespace Zelto {

TFTempTransaction::TFTempTransaction(TFWindowModel& window, bool temporary)
    : DBTransaction(temporary), mWindow(&window), mOuter(std::exchange(window.mTempTransaction, this)) {
    // This object already heads the chain here, so the window's own transaction is asked for
    // explicitly; otherwise the callback could be read from this object itself.
    SetNameCallback(window.GetTransaction(true).GetNameCallback());
}

TFTempTransaction::~TFTempTransaction() {
    if (!mWindow) return;
    TFTempTransaction** link = &mWindow->mTempTransaction;
    while (*link != this) link = &(*link)->mOuter;
    *link = mOuter;
}

}  // namespace Zelto
