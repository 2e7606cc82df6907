#pragma once

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/schema/DBFieldSpec.h"

namespace Zelto {

class DBFileUser;
class InteractiveErrorHandler;

/// Tells which field an error is about, and in which record.
class DBFieldError : public ExtendedError {
public:
    DBFieldError(Error::Code code, const DBFileUser& file, const DBFieldSpec& field,
                 const HBAbstractKey& record = KUnknown);

    /// The detail of `error`, or null.
    static const DBFieldError* Retrieve(const Error& error) { return error.GetExtendedError<DBFieldError>(); }

    /// The file in which the spec names the field. The error does not keep it alive.
    DBFileUser& GetFileUser() const { return *mFile; }
    const DBFieldSpec& GetFieldSpec() const { return mField; }
    const HBAbstractKey& GetRecordKey() const { return mRecord; }
    /// The field's name.
    unistring GetText() const override;

private:
    DBFileUser* mFile;
    DBFieldSpec mField;
    HBAbstractKey mRecord;
    unistring mName;
};

/// Makes `error` a DBFieldError of the field, and lets the handler, if there is one, rewrite it.
void ProcessFieldError(const DBFileUser& file, const DBFieldSpec& field, InteractiveErrorHandler* handler,
                       Error& error);

}  // namespace Zelto
