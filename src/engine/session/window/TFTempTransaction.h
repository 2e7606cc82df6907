#pragma once

#include "datacore/records/edit/DBTransaction.h"

namespace Zelto {

class TFWindowModel;

/// While it lives, it stands in for its window's transaction. Made by TFWindowModel::GetTempTransactionObject.
class TFTempTransaction : public DBTransaction {
public:
    ~TFTempTransaction() override;

private:
    friend class TFWindowModel;

    TFTempTransaction(TFWindowModel& window, bool temporary);

    /// Null once the window has gone.
    TFWindowModel* mWindow;
    TFTempTransaction* mOuter;
};

}  // namespace Zelto
