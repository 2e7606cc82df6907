#pragma once

#include "basekit/io/UniversalPath.h"
#include "datacore/store/DBError.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

class TFSession;
class TFWindowModel;
class Task;

/// Records what a window shows (file, layout, found set, current record, view, mode and sort order) as an XML
/// document, and brings a window back to that.
class XMLUIState {
public:
    using Document = RefCountedObjPtr<TF_XML_Results>;

    /// The caller's side of a restore.
    class UIStateHost : public RefCountedObj {
    public:
        /// Opens or finds the file at one of the paths, and a window on it. Null when it does not.
        virtual TFWindowModel* OpenDatabaseWindow(const UniversalPathList& paths, const HBAbstractKey& layout,
                                                  DBError& error) = 0;
        /// The error that the caller is to see.
        virtual DBError MapError(DBError error) = 0;
        virtual TFSession& GetSession() = 0;
    };
    class UIStateLoader;
    class RestoreUIStateTrigger;

    /// Without `rows` only the current record is noted. `task` may be null; the result is, when that is canceled.
    static Document GenerateDocument(TFWindowModel& window, bool rows, Task* task);
    static TF_XML_Result* GenerateUIState(const Document& document, TF_XML_Result* parent, TFWindowModel& window,
                                          bool rows, Task* task);

    /// Fails with kNotADatabaseFile for any other document, kLayoutMissing when the layout now shows another table,
    /// and kRecordMissing when all was restored but records that have gone. kDeferredByTrigger: it is finished after
    /// the running trigger script, and errors then go to the session. A failure leaves the window as far as it got.
    static DBError RestoreDocument(const Document& document, const RefCountedObjPtr<UIStateHost>& host);
    static DBError RestoreUIState(const Document& document, const TF_XML_Result* state,
                                  const RefCountedObjPtr<UIStateHost>& host);

    /// The id of a row of a foreign table, as the upper-case hexadecimal digits of its UTF-8. In decoding, any other
    /// character counts as 0, and an odd length gives the empty id.
    static unistring EncodeForeignID(const unistring& id);
    static unistring DecodeForeignID(const unistring& digits);
    /// Reads up to the next separator, and moves past it. False at the end.
    static bool ReadLine(const unistring& text, unistring& line, size_t& position, char16_t separator);
    /// KUnknown for a text that is no number above 0.
    static HBAbstractKey GetSafeSerialKey(const unistring& number);
};

}  // namespace Zelto
