/*
 * Ties an error code to a field and a record, and passes the result to a handler if there is one.
 */
#include "datacore/records/edit/DBFieldError.h"

#include "datacore/catalog/InteractiveErrorHandler.h"
#include "datacore/file/DBFileUser.h"

namespace Zelto {

// The name is looked up now and kept, so GetText needs no file later.
DBFieldError::DBFieldError(Error::Code code, const DBFileUser& file, const DBFieldSpec& field,
                           const HBAbstractKey& record)
    : ExtendedError(code),
      mFile(const_cast<DBFileUser*>(&file)),
      mField(field),
      mRecord(record),
      mName(field.GetName(file, DBFieldSpec::NameForm::kPlain)) {}

unistring DBFieldError::GetText() const { return mName; }

void ProcessFieldError(const DBFileUser& file, const DBFieldSpec& field, InteractiveErrorHandler* handler,
                       Error& error) {
    if (!error) return;
    // Only the code of the old error survives; any detail it carried is replaced.
    error = DBFieldError(error.GetCode(), file, field);
    if (handler) handler->Process(error);
}

}  // namespace Zelto
