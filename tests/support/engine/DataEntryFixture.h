/*
 * Lets a test drive data entry in a window without a user at the dialogs. HostSession makes
 * HostWindows, whose overrides answer alerts, replace dialogs and find results from members that
 * the test sets beforehand, and keep some of what they were told. The fixture adds the sample
 * records first, then offers short calls to move, type and read back. Layout changes must come
 * before the first call that needs the window, while a second session shows what is committed or
 * holds a lock.
 */
#pragma once

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBResultSet.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/dataentry/DataEntryValidationHandler.h"
#include "engine/dataentry/ReplaceSettings.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/session/TFWindowModel.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>

namespace Zelto::Test {

/// Remembers its last alert, and gives a set answer.
class ValidationAlerts : public DataEntryValidationHandler {
public:
    explicit ValidationAlerts(TFWindowModel* window) : DataEntryValidationHandler(true, false, false, false, window) {}

    // Stays until the next alert replaces it, so a test that expects no further alert must clear
    // it first.
    std::string message;
    bool overridable = false;
    int answer = kUndecided;

protected:
    int PostAlert(const unistring& text, bool, bool allowOverride) override {
        message = DBData::FromText(text).GetAsUTF8();
        overridable = allowOverride;
        return answer;
    }
};

/// A window as an application would make it, whose dialogs the test answers.
class HostWindow : public TFWindowModel {
public:
    using TFWindowModel::TFWindowModel;

    std::unique_ptr<ActiveObjectBase> CreateActiveObject() override {
        // This class hands out the window's own handler whatever the arguments, so alerts land in
        // `validation`, where the test can read them. The window keeps ownership, and the cast
        // holds because only a HostWindow creates this class.
        struct Active : ActiveObjectBase {
            using ActiveObjectBase::ActiveObjectBase;
            InteractiveErrorHandler* GetValidationHandler(bool, bool) const override {
                return &static_cast<HostWindow&>(GetWindow()).validation;
            }
        };
        return std::make_unique<Active>(*this);
    }
    DBError SpecifyReplace(ReplaceSettings& settings, DBData&, const DBField&) override {
        // Without a hook the settings stay as they came; either way no error is returned.
        if (specifyReplace) specifyReplace(settings);
        return {};
    }
    void SetBulkError(DBError&, const unistring& count, const unistring&) override { failedRecords = count; }
    void ConfirmQueryResult(DBError& error) override {
        // Cancelling is tested last and so wins: with both flags set, a failed find gets kRetry
        // and then kUserCanceled. It also applies to a find that succeeded, while kRetry needs an
        // error.
        if (error && modifiesFailedFinds) error = Error::kRetry;
        if (cancelsFinds) error = Error::kUserCanceled;
    }

    ValidationAlerts validation{this};
    std::function<void(ReplaceSettings&)> specifyReplace;
    unistring failedRecords;
    bool modifiesFailedFinds = false;
    bool cancelsFinds = false;
};

// Makes its windows HostWindows, on which the unchecked cast in Host() relies. The using
// declaration keeps the base's other overloads visible, which the override would otherwise hide.
class HostSession : public TestSession {
protected:
    using TestSession::CreateWindowObject;
    std::unique_ptr<TFWindowModel> CreateWindowObject(TFFileUser& file, const HBAbstractKey& layout,
                                                      const unistring* name, const CoordRect* rect,
                                                      DocWndAdvancedStyle style, TFWindowModel* cardParent) override {
        return std::make_unique<HostWindow>(file, layout, name, rect, style, cardParent);
    }
};

/// The sample records, in a window on the customers that opens when it is first used.
class DataEntryFixture : public testing::Test, public SessionFixture {
protected:
    using Numbers = std::vector<int>;

    DataEntryFixture() : SessionFixture([] { return std::make_unique<HostSession>(); }) { AddSampleRecords(); }

    HostWindow& Host() { return static_cast<HostWindow&>(Window()); }
    DataEntryModel& Model() { return Window().GetDataEntryModel(); }
    ActiveObjectBase& Active() { return Window().GetActive(); }

    /// Changes the customers' layout, before the window opens.
    void EditLayout(const std::function<void(LayoutBuilder&)>& edit) {
        LayoutBuilder builder(File(), customers.layout);
        edit(builder);
        builder->SetChanged();
        builder.Commit();
    }
    // The name must be on the layout. An object that is not an `Object` makes the reference cast
    // throw std::bad_cast.
    template <class Object = FieldLayoutObject>
    static Object& Named(const TFLayout& layout, const unistring& name) {
        return dynamic_cast<Object&>(*layout.GetObjectStore().FindObjectByName(name));
    }
    /// Adds a field to the customers, and to their layout under the same name.
    DBFieldSpec AddShownField(const unistring& name, DBDataType type,
                              const std::function<void(DBField&)>& configure = {}) {
        // The field is committed first, since the layout object refers to it. The object name is
        // what Named and Focus go by.
        const DBFieldSpec field = AddField(File(), customers.occurrence, name, type, configure);
        EditLayout([&](LayoutBuilder& layout) { layout.AddField(field).SetObjectName(name); });
        return field;
    }

    DBError Enter(const DBFieldSpec& field, int64_t portalRow = 0) {
        return Model().GotoField(File(), field, portalRow);
    }
    DBError Tab(bool forward = true) { return Model().GotoNextObject(true, forward, false, false); }
    /// At the insertion point.
    Error Keys(const unistring& text) {
        DBData typed = DBData::FromText(text);
        return Active().InsertData(UndoOperations::kTyping, typed, false);
    }
    void Fill(const DBFieldSpec& field, const unistring& text) { Type(Window(), field, text); }

    // Reads the active object's data, whereas CurrentName goes to the window's cursor and
    // Committed to another session, so the three can differ during an edit.
    std::string Edited() { return Active().GetData().GetAsUTF8(); }
    /// The name of the active object, and its portal row if it has one: "item 2".
    std::string Focus() {
        const std::string name = DBData::FromText(Active().GetLayoutObjName()).GetAsUTF8();
        // Row 0 counts as no portal row and leaves just the name.
        return Active().GetPortalRow() ? name + " " + std::to_string(Active().GetPortalRow()) : name;
    }
    std::string CurrentName() { return GetText(Window().GetCursor(), customers.name); }
    Texts FoundNames() { return GetColumn(Window().GetFoundSet(), customers.name); }
    /// What another user sees.
    Texts Committed(const DBFieldSpec& field) { return GetColumn(OtherUser(), field); }

    // Opened on the first call and then reused, so Committed and LockCustomer act as the same
    // user.
    TFFileUser& OtherUser() { return *(mOtherUser ? mOtherUser : mOtherUser = &OpenInNewSession()); }
    /// Has that user hold a customer for as long as the transaction lasts.
    std::unique_ptr<DBTransaction> LockCustomer(int64_t row) {
        // The caller must keep the result for as long as the lock is needed, as destroying it ends
        // the transaction. The cursor serves only to add the record and can go at the return.
        auto transaction = std::make_unique<DBTransaction>();
        DBRecordCursor cursor(OtherUser(), customers.occurrence);
        cursor.Get(row);
        Must(transaction->Add(cursor));
        return transaction;
    }

private:
    TFFileUser* mOtherUser = nullptr;
};

}  // namespace Zelto::Test
