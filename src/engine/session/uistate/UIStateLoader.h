#pragma once

#include "datacore/calc/DBData.h"
#include "engine/session/TriggerFlags.h"
#include "engine/session/uistate/XMLUIState.h"
#include "engine/xml/classic/Vocabulary.h"

#include <memory>

namespace Zelto {

/// One restore of a window's state. It outlives the call that began it when it has to wait for a trigger script.
class XMLUIState::UIStateLoader : public std::enable_shared_from_this<UIStateLoader> {
public:
    UIStateLoader(Document document, const TF_XML_Result* state, RefCountedObjPtr<UIStateHost> host);

    DBError Load();
    /// After kDeferredByTrigger, it is tried again when the trigger script has ended.
    DBError LoadOrDefer();
    UIStateHost& GetHost() const { return *mHost; }

private:
    /// The last child of that name, or null.
    const TF_XML_Result* Find(XMLWord element) const;
    unistring GetAttribute(XMLWord element, XMLWord attribute) const;

    DBError OpenWindow(TFWindowModel*& window);
    DBError RestoreMode(TFWindowModel& window);
    DBError CheckTable(const TFWindowModel& window) const;
    DBError RestoreLayout(TFWindowModel& window);
    DBError RestoreView(TFWindowModel& window);
    void RestoreFoundSet(TFWindowModel& window);
    DBError RestoreCurrentRow(TFWindowModel& window);
    DBError RestoreSort(TFWindowModel& window) const;
    void QueueTriggers(TFWindowModel& window) const;

    const Document mDocument;
    const TF_XML_Result* const mState;
    const RefCountedObjPtr<UIStateHost> mHost;
    const HBAbstractKey mLayout;
    /// 0 until the window is open. It may close while the restore waits.
    uint32_t mWindowID = 0;
    /// The triggers that are due for what has changed.
    TriggerFlags mChanges = TriggerFlag::kNone;
    /// The ids of the restored records, as they were listed.
    DBData mListedOrder;
    bool mRowsAreMissing = false;
};

}  // namespace Zelto
